#pragma once

// A python3 HTTP/1.1 server on the loopback interface, started and stopped
// by the test that owns it. It prints its port, then serves by path:
//
//   /echo        200; the body is the request line and headers as received,
//                then the request body
//   /chunked     a chunked body in three chunks and a trailer
//   /empty       204, no length, connection kept
//   /close       "Connection: close", no length; the body ends when the
//                server closes
//   /blob?n=N    N bytes of a fixed pattern, with a length (also for HEAD)
//   /raw/NAME    a fixed response sent byte for byte (framing faults)
//
// Everything else answers 404.

#include "core/io/net_test_support.h"

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace http_test_server {

const char *const SCRIPT = R"PY(
import sys, threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

RAW = {
    "bigchunk": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000001\r\n",
    "maxchunk": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1000000\r\nabc",
    "ext": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext\r\nhello\r\n0\r\n\r\n",
    "negative": b"HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nhello",
    "endless": b"HTTP/1.1 200 OK\r\nX-Filler: " + b"a" * 200000,
    "terminator": b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcXY",
}

PATTERN = bytes(range(256)) * 4096

class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def body(self):
        n = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(n) if n > 0 else b""

    def blob_size(self):
        return int(self.path.split("=", 1)[1])

    def do_HEAD(self):
        self.send_response(200)
        self.send_header("Content-Length", str(self.blob_size()))
        self.end_headers()

    def do_POST(self):
        self.do_GET()

    def do_PUT(self):
        self.do_GET()

    def do_GET(self):
        if self.path.startswith("http://"):
            # Absolute form, as sent to a proxy.
            self.path = "/" + self.path.split("/", 3)[3]
        if self.path == "/echo":
            head = self.requestline + "\r\n" + "".join("%s: %s\r\n" % kv for kv in self.headers.items())
            data = head.encode("utf-8") + b"\r\n" + self.body()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
        elif self.path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for part in (b"Hello, ", b"chunked ", b"world" * 100):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\nX-Trailer: yes\r\n\r\n")
        elif self.path == "/empty":
            self.send_response(204)
            self.end_headers()
        elif self.path == "/close":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"until the end")
            self.close_connection = True
        elif self.path.startswith("/blob?n="):
            n = self.blob_size()
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            sent = 0
            while sent < n:
                part = PATTERN[: min(len(PATTERN), n - sent)]
                self.wfile.write(part)
                sent += len(part)
        elif self.path.startswith("/raw/"):
            self.wfile.write(RAW[self.path[5:]])
            self.wfile.flush()
            self.close_connection = False
            # Hold the connection open until the client goes away.
            try:
                self.rfile.read(1)
            except OSError:
                pass
            self.close_connection = True
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # A client that goes away early is no news.

server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()  # Runs until the test closes our standard input.
)PY";

// The server as a child process: its standard input is a pipe whose closing
// stops it; its first line of output is the port.
class Server {
	pid_t pid = -1;
	int to_child = -1;
	int port = 0;
	ScratchFile script_file;

public:
	bool start() {
		if (!PythonPeer::available() || !script_file.ok() || !script_file.write(SCRIPT)) {
			return false;
		}
		int in_pipe[2];
		int out_pipe[2];
		if (pipe2(in_pipe, O_CLOEXEC) != 0) {
			return false;
		}
		if (pipe2(out_pipe, O_CLOEXEC) != 0) {
			::close(in_pipe[0]);
			::close(in_pipe[1]);
			return false;
		}
		pid = fork();
		if (pid == 0) {
			dup2(in_pipe[0], 0);
			dup2(out_pipe[1], 1);
			::close(in_pipe[0]);
			::close(in_pipe[1]);
			::close(out_pipe[0]);
			::close(out_pipe[1]);
			execl("/usr/bin/python3", "python3", script_file.path().c_str(), static_cast<char *>(nullptr));
			_exit(127);
		}
		::close(in_pipe[0]);
		::close(out_pipe[1]);
		to_child = in_pipe[1];
		std::string line;
		char c = 0;
		while (read(out_pipe[0], &c, 1) == 1 && c != '\n') {
			line.push_back(c);
		}
		::close(out_pipe[0]);
		port = std::atoi(line.c_str());
		return pid > 0 && port > 0;
	}

	int get_port() const { return port; }

	void stop() {
		if (to_child >= 0) {
			::close(to_child);
			to_child = -1;
		}
		if (pid > 0) {
			int status = 0;
			waitpid(pid, &status, 0);
			pid = -1;
		}
	}

	~Server() { stop(); }
};

} // namespace http_test_server
