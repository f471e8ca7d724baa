// File access against the C library's streams on the same work: reading
// lines and 32-bit words from a file, and random-seek reads of a
// block-compressed file against a plain one.

#include "bench/bench_pairs.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/io/file_access.h"
#include "core/io/file_access_compressed.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench_file_access {

// The operating-system object with its file classes, and the input files,
// made once for the whole program.
struct Setup {
	OS_Linux *os = nullptr;
	std::string dir;
	std::string lines_path;
	std::string words_path;
	std::string compressed_path;
	std::string plain_path;
	static constexpr int LINES = 20000;
	static constexpr int WORDS = 262144;
	static constexpr int CONTENT = 4 * 1024 * 1024;

	Setup() {
		Thread::make_main_thread();
		StringName::setup();
		os = memnew(OS_Linux);
		os->initialize();
		char pattern[] = "/tmp/quarn_bench_files_XXXXXX";
		dir = mkdtemp(pattern);
		lines_path = dir + "/lines.txt";
		words_path = dir + "/words.bin";
		compressed_path = dir + "/content.qcpf";
		plain_path = dir + "/content.bin";

		std::mt19937 rng(1);
		FILE *f = fopen(lines_path.c_str(), "wb");
		for (int i = 0; i < LINES; i++) {
			const int length = int(rng() % 120);
			for (int j = 0; j < length; j++) {
				fputc('a' + int(rng() % 26), f);
			}
			fputc('\n', f);
		}
		fclose(f);
		f = fopen(words_path.c_str(), "wb");
		for (int i = 0; i < WORDS; i++) {
			const uint32_t word = rng();
			fwrite(&word, 4, 1, f);
		}
		fclose(f);

		std::string content(CONTENT, '\0');
		for (size_t i = 0; i < content.size(); i++) {
			content[i] = char('a' + (rng() % 8));
		}
		f = fopen(plain_path.c_str(), "wb");
		fwrite(content.data(), 1, content.size(), f);
		fclose(f);
		Ref<FileAccess> out = FileAccess::open_compressed(String::from_utf8(compressed_path.c_str()), FileAccess::WRITE, FileAccess::COMPRESSION_ZSTD);
		out->store_buffer(reinterpret_cast<const uint8_t *>(content.data()), content.size());
		out->close();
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
};

Setup &setup() {
	static Setup instance;
	return instance;
}

void get_line_loop(benchmark::State &state) {
	const String path = String::from_utf8(setup().lines_path.c_str());
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		int64_t total = 0;
		while (!f->eof_reached()) {
			total += f->get_line().length();
		}
		benchmark::DoNotOptimize(total);
	}
}

void stdio_getline_loop(benchmark::State &state) {
	const std::string &path = setup().lines_path;
	for (auto _ : state) {
		FILE *f = fopen(path.c_str(), "rb");
		char *line = nullptr;
		size_t capacity = 0;
		int64_t total = 0;
		ssize_t got;
		while ((got = getline(&line, &capacity, f)) >= 0) {
			// Decoded into text as the engine does.
			const String text = String::from_utf8(line, int(got > 0 && line[got - 1] == '\n' ? got - 1 : got));
			total += text.length();
		}
		free(line);
		fclose(f);
		benchmark::DoNotOptimize(total);
	}
}

void get_32_loop(benchmark::State &state) {
	const String path = String::from_utf8(setup().words_path.c_str());
	for (auto _ : state) {
		Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
		uint64_t sum = 0;
		for (int i = 0; i < Setup::WORDS; i++) {
			sum += f->get_32();
		}
		benchmark::DoNotOptimize(sum);
	}
}

void stdio_fread_32_loop(benchmark::State &state) {
	const std::string &path = setup().words_path;
	for (auto _ : state) {
		FILE *f = fopen(path.c_str(), "rb");
		uint64_t sum = 0;
		for (int i = 0; i < Setup::WORDS; i++) {
			uint32_t word = 0;
			if (fread(&word, 4, 1, f) == 1) {
				sum += word;
			}
		}
		fclose(f);
		benchmark::DoNotOptimize(sum);
	}
}

// 1000 reads of 256 bytes at random positions.
std::vector<uint64_t> seek_positions() {
	std::mt19937 rng(2);
	std::vector<uint64_t> positions(1000);
	for (uint64_t &p : positions) {
		p = rng() % (Setup::CONTENT - 256);
	}
	return positions;
}

void compressed_random_reads(benchmark::State &state) {
	const String path = String::from_utf8(setup().compressed_path.c_str());
	const std::vector<uint64_t> positions = seek_positions();
	Ref<FileAccess> f = FileAccess::open_compressed(path, FileAccess::READ, FileAccess::COMPRESSION_ZSTD);
	uint8_t buffer[256];
	for (auto _ : state) {
		uint64_t sum = 0;
		for (uint64_t p : positions) {
			f->seek(p);
			f->get_buffer(buffer, sizeof(buffer));
			sum += buffer[0];
		}
		benchmark::DoNotOptimize(sum);
	}
}

void plain_random_reads(benchmark::State &state) {
	const String path = String::from_utf8(setup().plain_path.c_str());
	const std::vector<uint64_t> positions = seek_positions();
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
	uint8_t buffer[256];
	for (auto _ : state) {
		uint64_t sum = 0;
		for (uint64_t p : positions) {
			f->seek(p);
			f->get_buffer(buffer, sizeof(buffer));
			sum += buffer[0];
		}
		benchmark::DoNotOptimize(sum);
	}
}

} // namespace bench_file_access

BENCHMARK(bench_file_access::get_line_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_file_access::stdio_getline_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_file_access::get_32_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_file_access::stdio_fread_32_loop)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_file_access::compressed_random_reads)->Unit(benchmark::kMillisecond);
BENCHMARK(bench_file_access::plain_random_reads)->Unit(benchmark::kMillisecond);

QUARN_BENCH_PAIR(bench_file_access::get_line_loop, bench_file_access::stdio_getline_loop, 3.0);
QUARN_BENCH_PAIR(bench_file_access::get_32_loop, bench_file_access::stdio_fread_32_loop, 3.0);
QUARN_BENCH_PAIR(bench_file_access::compressed_random_reads, bench_file_access::plain_random_reads, 0);
QUARN_BENCH_PAIRS_MAIN();
