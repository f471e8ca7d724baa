// The gzip stream peer against the gzip command on the same 16 MiB of
// word-like text (about 3:1): compressing at the default level, and
// expanding. The command reads a file and writes to /dev/null; its time is
// the wall time of the whole run, process start included (well under a
// millisecond against hundreds).

#include "bench/bench_pairs.h"

#include "core/base/thread.h"
#include "core/io/stream_peer_gzip.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace bench_stream_peer_gzip {

constexpr int INPUT = 16 * 1024 * 1024;
constexpr int STEP = 64 * 1024;

struct Data {
	std::vector<uint8_t> text;
	std::vector<uint8_t> packed;
	std::string text_path;
	std::string packed_path;

	Data() {
		Thread::make_main_thread();
		StringName::setup();
		static const char *const words[] = { "the ", "engine ", "stream ", "packs ", "bytes ", "into ", "a ", "ring ", "of ", "output ", "while ", "reading\n" };
		uint32_t state = 7;
		while (text.size() < size_t(INPUT)) {
			state = state * 1664525u + 1013904223u;
			const char *word = words[(state >> 16) % 12];
			text.insert(text.end(), word, word + strlen(word));
		}
		text.resize(INPUT);
		text_path = write_temp(text);
		std::system(("gzip -c " + text_path + " > " + text_path + ".gz").c_str());
		packed_path = text_path + ".gz";
		FILE *f = std::fopen(packed_path.c_str(), "rb");
		if (f != nullptr) {
			uint8_t buffer[65536];
			size_t n = 0;
			while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) {
				packed.insert(packed.end(), buffer, buffer + n);
			}
			std::fclose(f);
		}
	}
	~Data() {
		unlink(text_path.c_str());
		unlink(packed_path.c_str());
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}

	static std::string write_temp(const std::vector<uint8_t> &p_bytes) {
		char path[] = "/tmp/quarn_bench_gzip_XXXXXX";
		const int fd = mkstemp(path);
		if (fd >= 0) {
			(void)!write(fd, p_bytes.data(), p_bytes.size());
			close(fd);
		}
		return path;
	}
};

Data &data() {
	static Data instance;
	return instance;
}

// Feeds the input in steps, draining the output as it comes; the bytes out.
int64_t run(StreamPeerGZIP *p_peer, const std::vector<uint8_t> &p_input, bool p_finish) {
	std::vector<uint8_t> out(65536);
	int64_t produced = 0;
	size_t offset = 0;
	while (offset < p_input.size()) {
		const int step = int(std::min(p_input.size() - offset, size_t(STEP)));
		int sent = 0;
		p_peer->put_partial_data(p_input.data() + offset, step, sent);
		offset += size_t(sent);
		int got = 0;
		p_peer->get_partial_data(out.data(), int(out.size()), got);
		produced += got;
	}
	if (p_finish) {
		p_peer->finish();
	}
	int got = 0;
	do {
		p_peer->get_partial_data(out.data(), int(out.size()), got);
		produced += got;
	} while (got > 0);
	return produced;
}

void compress_stream_peer(benchmark::State &state) {
	const Data &d = data();
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	for (auto _ : state) {
		peer->start_compression();
		benchmark::DoNotOptimize(run(peer.ptr(), d.text, true));
		peer->clear();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * INPUT);
}

void decompress_stream_peer(benchmark::State &state) {
	const Data &d = data();
	Ref<StreamPeerGZIP> peer;
	peer.instantiate();
	for (auto _ : state) {
		peer->start_decompression();
		if (run(peer.ptr(), d.packed, false) != INPUT) {
			state.SkipWithError("wrong output size");
			return;
		}
		peer->clear();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * INPUT);
}

void command(benchmark::State &state, const std::string &p_command) {
	if (std::system("command -v gzip >/dev/null 2>&1") != 0) {
		state.SkipWithError("gzip is missing");
		return;
	}
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if (std::system(p_command.c_str()) != 0) {
			state.SkipWithError("gzip failed");
			return;
		}
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * INPUT);
}

void compress_gzip_command(benchmark::State &state) {
	command(state, "gzip -c " + data().text_path + " > /dev/null");
}

void decompress_gzip_command(benchmark::State &state) {
	command(state, "gzip -dc " + data().packed_path + " > /dev/null");
}

BENCHMARK(compress_stream_peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(compress_gzip_command)->UseManualTime()->Unit(benchmark::kMillisecond);
QUARN_BENCH_PAIR(compress_stream_peer, compress_gzip_command, 1.2);
BENCHMARK(decompress_stream_peer)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(decompress_gzip_command)->UseManualTime()->Unit(benchmark::kMillisecond);
QUARN_BENCH_PAIR(decompress_stream_peer, decompress_gzip_command, 1.2);

} // namespace bench_stream_peer_gzip

QUARN_BENCH_PAIRS_MAIN();
