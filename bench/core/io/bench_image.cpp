// Image resizing per filter, mipmap chains, conversion and fills on a
// 4096 x 4096 RGBA8 image. Pillow's resize of the same size is timed inside
// Python for comparison; when shrinking, Pillow widens its bilinear, bicubic
// and Lanczos kernels to the scale (more taps per pixel) where these filters
// keep theirs, so the pairs are close but not the same work.

#include "core/io/image.h"
#include "core/math/color.h"
#include "core/math/rect2i.h"

#include "bench/bench_pairs.h"
#include "bench/core/io/pillow_reference.h"
#include "bench/core/object/object_bench_support.h"

#include <benchmark/benchmark.h>

#include <random>

namespace bench_image {

// Images are objects: their classes register, by name, on first use. The
// name table is set up before any benchmark and released after the last.
const ObjectBenchEnvironment &environment = bench_pairs::until_end<ObjectBenchEnvironment>();

constexpr int SIZE = 4096;

void random_fill(Image &r_img) {
	std::mt19937 rng(5);
	uint8_t *w = r_img.ptrw();
	for (int64_t i = 0; i < r_img.get_data_size(); i++) {
		w[i] = uint8_t(rng());
	}
}

const Image &source() {
	// Kept until the benchmarks are over: an image is an object, which must
	// go before the object database at exit.
	static Image &img = *[]() {
		Image *made = memnew(Image(SIZE, SIZE, false, Image::FORMAT_RGBA8));
		bench_pairs::release_at_end([made]() { memdelete(made); });
		return made;
	}();
	static bool filled = false;
	if (!filled) {
		random_fill(img);
		filled = true;
	}
	return img;
}

const char *const interpolation_names[] = { "nearest", "bilinear", "cubic", "trilinear", "lanczos" };

// 4096 x 4096 to 2048 x 2048 (range 0) or to 6000 x 6000 (range 1).
void BM_Resize(benchmark::State &state) {
	const Image::Interpolation interpolation = Image::Interpolation(state.range(0));
	const int target = state.range(1) ? 6000 : SIZE / 2;
	Image src;
	src._copy_internals(source());
	if (interpolation == Image::INTERPOLATE_TRILINEAR) {
		src.generate_mipmaps();
	}
	for (auto _ : state) {
		Image img;
		img._copy_internals(src);
		img.resize(target, target, interpolation);
		benchmark::DoNotOptimize(img.ptr());
	}
	state.SetLabel(interpolation_names[state.range(0)]);
	state.SetItemsProcessed(state.iterations() * int64_t(target) * target);
}

void BM_PillowResize(benchmark::State &state) {
	static const char *const filters[] = { "NEAREST", "BILINEAR", "BICUBIC", "", "LANCZOS" };
	const int target = state.range(1) ? 6000 : SIZE / 2;
	const std::string setup = "img = Image.frombytes('RGBA', (4096, 4096), os.urandom(4096 * 4096 * 4))";
	const std::string statement = "img.resize((" + std::to_string(target) + ", " + std::to_string(target) + "), Image.Resampling." + filters[state.range(0)] + ")";
	const double seconds = pillow_reference::seconds_per_run(setup, statement, 3);
	if (seconds < 0) {
		state.SkipWithError("Pillow (python3-pil) is not available");
		return;
	}
	for (auto _ : state) {
		state.SetIterationTime(seconds);
	}
	state.SetLabel(std::string("Pillow ") + filters[state.range(0)]);
	state.SetItemsProcessed(state.iterations() * int64_t(target) * target);
}

// Includes the copy of the base level that growing a shared array makes.
void BM_GenerateMipmaps(benchmark::State &state) {
	const Image &src = source();
	for (auto _ : state) {
		Image img;
		img._copy_internals(src);
		img.generate_mipmaps(state.range(0) != 0);
		benchmark::DoNotOptimize(img.ptr());
	}
	state.SetLabel(state.range(0) ? "renormalized" : "plain");
	state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}

// range 0: the target format. RGB8 and LA8 are direct byte copies, RGBAF and
// RGBAH go through colours.
void BM_Convert(benchmark::State &state) {
	const Image::Format to = Image::Format(state.range(0));
	const Image &src = source();
	for (auto _ : state) {
		Image img;
		img._copy_internals(src);
		img.convert(to);
		benchmark::DoNotOptimize(img.ptr());
	}
	state.SetLabel(Image::get_format_name(to).utf8().get_data());
	state.SetItemsProcessed(state.iterations() * int64_t(SIZE) * SIZE);
}

void BM_Fill(benchmark::State &state) {
	Image img(SIZE, SIZE, true, Image::Format(state.range(0)));
	for (auto _ : state) {
		img.fill(Color(0.25f, 0.5f, 0.75f, 1.0f));
		benchmark::DoNotOptimize(img.ptr());
	}
	state.SetBytesProcessed(state.iterations() * img.get_data_size());
}

void BM_FillRect(benchmark::State &state) {
	Image img(SIZE, SIZE, false, Image::FORMAT_RGBA8);
	for (auto _ : state) {
		img.fill_rect(Rect2i(100, 100, SIZE - 200, SIZE - 200), Color(0.25f, 0.5f, 0.75f, 1.0f));
		benchmark::DoNotOptimize(img.ptr());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(SIZE - 200) * (SIZE - 200));
}

void resize_args(benchmark::internal::Benchmark *b) {
	for (int up = 0; up <= 1; up++) {
		for (int i = 0; i <= Image::INTERPOLATE_LANCZOS; i++) {
			b->Args({ i, up });
		}
	}
}

void pillow_args(benchmark::internal::Benchmark *b) {
	for (int up = 0; up <= 1; up++) {
		for (int i : { 0, 1, 2, 4 }) {
			b->Args({ i, up });
		}
	}
}

BENCHMARK(BM_Resize)->Apply(resize_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PillowResize)->Apply(pillow_args)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_GenerateMipmaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert)->Arg(Image::FORMAT_RGB8)->Arg(Image::FORMAT_LA8)->Arg(Image::FORMAT_RGBAF)->Arg(Image::FORMAT_RGBAH)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Arg(Image::FORMAT_RGBA8)->Arg(Image::FORMAT_RGBAF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRect)->Unit(benchmark::kMillisecond);

} // namespace bench_image

QUARN_BENCH_PAIRS_MAIN();
