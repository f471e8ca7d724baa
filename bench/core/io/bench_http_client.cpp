// HTTP downloads from a python3 server on the loopback interface: 16 MiB
// bodies through HTTPClient (a new connection per download, non-blocking
// reads of 64 KiB) against curl fetching the same body into /dev/null, timed
// by curl's own total time so that its process start does not count.

#include "bench/bench_pairs.h"
#include "bench/core/io/net_bench_support.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/crypto/crypto.h"
#include "core/io/http_client.h"
#include "core/io/ip.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace bench_http_client {

constexpr int BODY = 16 * 1024 * 1024;

const char *const SERVER = R"PY(
import os, sys, threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
BLOCK = bytes(range(256)) * 1024
class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def do_GET(self):
        n = int(self.path.split("=", 1)[1])
        self.send_response(200)
        self.send_header("Content-Length", str(n))
        self.end_headers()
        view = memoryview(BLOCK)
        while n > 0:
            part = min(n, len(BLOCK))
            self.wfile.write(view[:part])
            n -= part
server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(os.getpid(), server.server_address[1], flush=True)
server.serve_forever()
)PY";

// The operating-system object and the server, made once for the program.
struct Setup {
	FILE *server = nullptr;
	int server_pid = 0;
	int port = 0;

	Setup() {
		// The shared environment is made first, so it outlives the server.
		net_bench_support::environment();

		char path[] = "/tmp/quarn_bench_http_XXXXXX";
		const int fd = mkstemp(path);
		if (fd >= 0) {
			(void)!write(fd, SERVER, strlen(SERVER));
			close(fd);
			script = path;
			server = popen(("exec python3 " + script).c_str(), "r");
		}
		if (server == nullptr || std::fscanf(server, "%d %d", &server_pid, &port) != 2) {
			port = 0;
		}
	}
	~Setup() {
		if (server_pid > 0) {
			kill(server_pid, SIGTERM);
		}
		if (server != nullptr) {
			pclose(server);
		}
		if (!script.empty()) {
			unlink(script.c_str());
		}
	}

	std::string script;
};

Setup &setup() {
	static Setup instance;
	return instance;
}

std::string url() {
	return "/blob?n=" + std::to_string(BODY);
}

void download_http_client(benchmark::State &state) {
	Setup &s = setup();
	if (s.port == 0) {
		state.SkipWithError("the python3 server did not start");
		return;
	}
	Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
	for (auto _ : state) {
		client->connect_to_host("127.0.0.1", s.port);
		while (client->get_status() == HTTPClient::STATUS_CONNECTING) {
			client->poll();
		}
		client->request(HTTPClient::METHOD_GET, String::from_utf8(url().c_str()), Vector<String>(), nullptr, 0);
		while (client->get_status() == HTTPClient::STATUS_REQUESTING) {
			client->poll();
		}
		int64_t received = 0;
		while (client->get_status() == HTTPClient::STATUS_BODY) {
			received += client->read_response_body_chunk().size();
		}
		if (received != BODY) {
			state.SkipWithError("short body");
			return;
		}
		client->close();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * BODY);
}

void download_curl(benchmark::State &state) {
	Setup &s = setup();
	if (s.port == 0 || std::system("command -v curl >/dev/null 2>&1") != 0) {
		state.SkipWithError("curl or the server is missing");
		return;
	}
	const std::string command = "curl -s -o /dev/null -w '%{time_total}' 'http://127.0.0.1:" + std::to_string(s.port) + url() + "'";
	for (auto _ : state) {
		FILE *out = popen(command.c_str(), "r");
		double seconds = 0.0;
		if (out == nullptr || std::fscanf(out, "%lf", &seconds) != 1) {
			if (out != nullptr) {
				pclose(out);
			}
			state.SkipWithError("curl gave no time");
			return;
		}
		pclose(out);
		state.SetIterationTime(seconds);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * BODY);
}

BENCHMARK(download_http_client)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(download_curl)->UseManualTime()->Unit(benchmark::kMillisecond);
QUARN_BENCH_PAIR(download_http_client, download_curl, 1.5);

} // namespace bench_http_client

QUARN_BENCH_PAIRS_MAIN();
