// Packs: mounting packs of 10k and 100k entries; opening and reading small
// entries from a pack against the same files loose on disk; reading a ZIP
// member against minizip used directly and against `unzip -p`; applying a
// delta patch against libzstd with the same prefix.

#include "bench/bench_pairs.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/io/delta_encoding.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/pck_packer.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <zstd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench_packs {

constexpr int SMALL_FILES = 1000;
constexpr int ZIP_MEMBER_SIZE = 4 * 1024 * 1024;

struct Setup {
	OS_Linux *os = nullptr;
	std::string dir;
	std::string old_data;
	std::string new_data;
	Vector<uint8_t> delta;

	static String engine(const std::string &p_path) { return String::from_utf8(p_path.c_str()); }

	void write_pack(const std::string &p_path, int p_count) {
		Ref<PCKPacker> packer;
		packer.instantiate();
		packer->pck_start(engine(p_path));
		Vector<uint8_t> data;
		data.resize(16);
		for (int i = 0; i < p_count; i++) {
			data.set(0, uint8_t(i));
			packer->add_file_from_buffer(engine("dir" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".bin"), data);
		}
		packer->flush();
	}

	Setup() {
		Thread::make_main_thread();
		StringName::setup();
		os = memnew(OS_Linux);
		os->initialize();
		char pattern[] = "/tmp/quarn_bench_packs_XXXXXX";
		dir = mkdtemp(pattern);

		write_pack(dir + "/10000.pck", 10000);
		write_pack(dir + "/100000.pck", 100000);

		// The same small files in a pack and loose.
		std::mt19937 rng(3);
		Ref<PCKPacker> packer;
		packer.instantiate();
		packer->pck_start(engine(dir + "/small.pck"));
		const std::string loose = dir + "/loose";
		mkdir_p(loose);
		for (int i = 0; i < SMALL_FILES; i++) {
			std::string bytes(200 + rng() % 800, '\0');
			for (char &c : bytes) {
				c = char(rng());
			}
			const std::string name = "f" + std::to_string(i) + ".bin";
			FILE *f = fopen((loose + "/" + name).c_str(), "wb");
			fwrite(bytes.data(), 1, bytes.size(), f);
			fclose(f);
			packer->add_file(engine(name), engine(loose + "/" + name));
		}
		packer->flush();

		// One deflated ZIP member.
		std::string text;
		while (text.size() < size_t(ZIP_MEMBER_SIZE)) {
			text += "resource line " + std::to_string(rng() % 5000) + "\n";
		}
		text.resize(ZIP_MEMBER_SIZE);
		FILE *f = fopen((dir + "/member.txt").c_str(), "wb");
		fwrite(text.data(), 1, text.size(), f);
		fclose(f);
		const std::string zip = "cd '" + dir + "' && zip -q game.zip member.txt";
		if (std::system(zip.c_str()) != 0) {
			fprintf(stderr, "zip failed\n");
		}

		// A delta between two versions of a text.
		old_data = text;
		new_data = text;
		for (int i = 0; i < 200; i++) {
			new_data.replace(rng() % (new_data.size() - 16), 8, "CHANGED!");
		}
		DeltaEncoding::encode_delta(Span<uint8_t>(reinterpret_cast<const uint8_t *>(old_data.data()), old_data.size()), Span<uint8_t>(reinterpret_cast<const uint8_t *>(new_data.data()), new_data.size()), delta, 3);
	}
	~Setup() {
		const std::string command = "rm -rf '" + dir + "'";
		if (std::system(command.c_str()) != 0) {
			fprintf(stderr, "could not remove %s\n", dir.c_str());
		}
		os->finalize();
		os->finalize_core();
		memdelete(os);
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
	static void mkdir_p(const std::string &p_dir) {
		const std::string command = "mkdir -p '" + p_dir + "'";
		if (std::system(command.c_str()) != 0) {
			fprintf(stderr, "could not make %s\n", p_dir.c_str());
		}
	}
};

Setup &setup() {
	static Setup instance;
	return instance;
}

void mount_pack(benchmark::State &state) {
	const String path = Setup::engine(setup().dir + "/" + std::to_string(state.range(0)) + ".pck");
	for (auto _ : state) {
		PackRegistry *registry = memnew(PackRegistry);
		benchmark::DoNotOptimize(registry->mount_pack(path));
		state.PauseTiming();
		memdelete(registry);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

uint64_t read_all(const std::vector<String> &p_paths) {
	uint64_t sum = 0;
	uint8_t buffer[1024];
	for (const String &path : p_paths) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		sum += f->get_buffer(buffer, sizeof(buffer));
	}
	return sum;
}

void pack_small_reads(benchmark::State &state) {
	PackRegistry *registry = memnew(PackRegistry);
	registry->mount_pack(Setup::engine(setup().dir + "/small.pck"));
	std::vector<String> paths;
	for (int i = 0; i < SMALL_FILES; i++) {
		paths.push_back(Setup::engine("res://f" + std::to_string(i) + ".bin"));
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(read_all(paths));
	}
	memdelete(registry);
	state.SetItemsProcessed(state.iterations() * SMALL_FILES);
}

void loose_small_reads(benchmark::State &state) {
	std::vector<String> paths;
	for (int i = 0; i < SMALL_FILES; i++) {
		paths.push_back(Setup::engine(setup().dir + "/loose/f" + std::to_string(i) + ".bin"));
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(read_all(paths));
	}
	state.SetItemsProcessed(state.iterations() * SMALL_FILES);
}

void zip_member_read(benchmark::State &state) {
	PackRegistry *registry = memnew(PackRegistry);
	registry->add_source(ZipArchive::get_singleton());
	registry->mount_pack(Setup::engine(setup().dir + "/game.zip"));
	std::vector<uint8_t> buffer(ZIP_MEMBER_SIZE);
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open("res://member.txt", FileAccess::READ);
		benchmark::DoNotOptimize(f->get_buffer(buffer.data(), buffer.size()));
	}
	memdelete(registry);
	state.SetBytesProcessed(state.iterations() * ZIP_MEMBER_SIZE);
}

void minizip_member_read(benchmark::State &state) {
	const std::string path = setup().dir + "/game.zip";
	std::vector<uint8_t> buffer(ZIP_MEMBER_SIZE);
	for (auto _ : state) {
		unzFile zip = unzOpen(path.c_str());
		unzLocateFile(zip, "member.txt", 1);
		unzOpenCurrentFile(zip);
		benchmark::DoNotOptimize(unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size())));
		unzCloseCurrentFile(zip);
		unzClose(zip);
	}
	state.SetBytesProcessed(state.iterations() * ZIP_MEMBER_SIZE);
}

void unzip_p_member_read(benchmark::State &state) {
	const std::string command = "unzip -p '" + setup().dir + "/game.zip' member.txt";
	std::vector<char> buffer(65536);
	for (auto _ : state) {
		FILE *p = popen(command.c_str(), "r");
		size_t total = 0;
		size_t got;
		while ((got = fread(buffer.data(), 1, buffer.size(), p)) > 0) {
			total += got;
		}
		pclose(p);
		benchmark::DoNotOptimize(total);
	}
	state.SetBytesProcessed(state.iterations() * ZIP_MEMBER_SIZE);
}

void delta_apply(benchmark::State &state) {
	const Setup &s = setup();
	const Span<uint8_t> old_span(reinterpret_cast<const uint8_t *>(s.old_data.data()), s.old_data.size());
	const Span<uint8_t> delta_span(s.delta.ptr(), uint64_t(s.delta.size()));
	for (auto _ : state) {
		Vector<uint8_t> out;
		benchmark::DoNotOptimize(DeltaEncoding::decode_delta(old_span, delta_span, out));
	}
	state.SetBytesProcessed(state.iterations() * int64_t(s.new_data.size()));
}

void zstd_prefix_apply(benchmark::State &state) {
	const Setup &s = setup();
	const uint8_t *frame = s.delta.ptr() + DeltaEncoding::DELTA_HEADER_SIZE;
	const size_t frame_size = size_t(s.delta.size()) - DeltaEncoding::DELTA_HEADER_SIZE;
	for (auto _ : state) {
		std::vector<uint8_t> out(ZSTD_getFrameContentSize(frame, frame_size));
		ZSTD_DCtx *dctx = ZSTD_createDCtx();
		ZSTD_DCtx_refPrefix(dctx, s.old_data.data(), s.old_data.size());
		benchmark::DoNotOptimize(ZSTD_decompressDCtx(dctx, out.data(), out.size(), frame, frame_size));
		ZSTD_freeDCtx(dctx);
	}
	state.SetBytesProcessed(state.iterations() * int64_t(s.new_data.size()));
}

} // namespace bench_packs

BENCHMARK(bench_packs::mount_pack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packs::pack_small_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packs::loose_small_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packs::zip_member_read)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packs::minizip_member_read)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packs::unzip_p_member_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bench_packs::delta_apply)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_packs::zstd_prefix_apply)->Unit(benchmark::kMillisecond);

QUARN_BENCH_PAIR(bench_packs::pack_small_reads, bench_packs::loose_small_reads, 2.0);
QUARN_BENCH_PAIR(bench_packs::zip_member_read, bench_packs::minizip_member_read, 1.3);
QUARN_BENCH_PAIR(bench_packs::zip_member_read, bench_packs::unzip_p_member_read, 0);
QUARN_BENCH_PAIR(bench_packs::delta_apply, bench_packs::zstd_prefix_apply, 1.2);
QUARN_BENCH_PAIRS_MAIN();
