// PNG decoding and encoding of a 1024 x 1024 RGBA8 picture (smooth gradients
// with some noise, so that it compresses like artwork rather than like
// noise or a flat fill), against Pillow doing the same inside Python.

#include "drivers/png/png_driver_common.h"

#include "core/io/image.h"

#include "bench/bench_pairs.h"
#include "bench/core/io/pillow_reference.h"
#include "bench/core/object/object_bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace bench_png {

// Images are objects: their classes register, by name, on first use. The
// name table is set up before any benchmark and released after the last.
const ObjectBenchEnvironment &environment = bench_pairs::until_end<ObjectBenchEnvironment>();

constexpr int SIZE = 1024;

const Image &picture() {
	// Kept until the benchmarks are over: an image is an object, which must
	// go before the object database at exit.
	static Image &img = *[]() {
		Image *made = memnew(Image(SIZE, SIZE, false, Image::FORMAT_RGBA8));
		bench_pairs::release_at_end([made]() { memdelete(made); });
		return made;
	}();
	static bool made = false;
	if (!made) {
		std::mt19937 rng(9);
		uint8_t *w = img.ptrw();
		for (int y = 0; y < SIZE; y++) {
			for (int x = 0; x < SIZE; x++) {
				uint8_t *p = w + (int64_t(y) * SIZE + x) * 4;
				p[0] = uint8_t(x / 4 + (rng() & 7));
				p[1] = uint8_t(y / 4 + (rng() & 7));
				p[2] = uint8_t((x + y) / 8);
				p[3] = uint8_t(255 - ((x * y) >> 14));
			}
		}
		made = true;
	}
	return img;
}

const Vector<uint8_t> &encoded() {
	static Vector<uint8_t> png;
	if (png.is_empty()) {
		PNGDriverCommon::image_to_png(&picture(), png);
	}
	return png;
}

void BM_Decode(benchmark::State &state) {
	const Vector<uint8_t> &png = encoded();
	for (auto _ : state) {
		Image img;
		PNGDriverCommon::png_to_image(png.ptr(), size_t(png.size()), false, &img);
		benchmark::DoNotOptimize(img.ptr());
	}
	state.SetBytesProcessed(state.iterations() * int64_t(SIZE) * SIZE * 4);
}

void BM_Encode(benchmark::State &state) {
	for (auto _ : state) {
		Vector<uint8_t> png;
		PNGDriverCommon::image_to_png(&picture(), png);
		benchmark::DoNotOptimize(png.ptr());
	}
	state.SetBytesProcessed(state.iterations() * int64_t(SIZE) * SIZE * 4);
	state.counters["png_bytes"] = double(encoded().size());
}

// The same file, read and written by Pillow.
void pillow(benchmark::State &state, bool p_decode) {
	char path[] = "/tmp/quarn_bench_png_XXXXXX";
	const int fd = mkstemp(path);
	if (fd < 0) {
		state.SkipWithError("cannot write the PNG file");
		return;
	}
	const Vector<uint8_t> &png = encoded();
	const bool written = write(fd, png.ptr(), size_t(png.size())) == ssize_t(png.size());
	close(fd);
	const std::string setup = std::string("data = open('") + path + "', 'rb').read()\nimg = Image.open(io.BytesIO(data)); img.load()";
	const std::string statement = p_decode ? "Image.open(io.BytesIO(data)).load()" : "img.save(io.BytesIO(), 'PNG')";
	const double seconds = written ? pillow_reference::seconds_per_run(setup, statement, 5) : -1;
	unlink(path);
	if (seconds < 0) {
		state.SkipWithError("Pillow (python3-pil) is not available");
		return;
	}
	for (auto _ : state) {
		state.SetIterationTime(seconds);
	}
	state.SetBytesProcessed(state.iterations() * int64_t(SIZE) * SIZE * 4);
}

void BM_PillowDecode(benchmark::State &state) { pillow(state, true); }
void BM_PillowEncode(benchmark::State &state) { pillow(state, false); }

BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PillowDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PillowEncode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace bench_png

QUARN_BENCH_PAIRS_MAIN();
