#include "core/io/remote_filesystem_client.h"

#include "core/io/file_access.h"
#include "core/io/net_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <utime.h>

namespace test_remote_filesystem_client {

// A file server on loopback. Its first argument is the answer, one file a
// line: "path time content" (content "-" for a removed file), and a line
// "cut k" to close the connection halfway through the content of file k.
// It prints its port, then what the client sent: header, version, password
// in hexadecimal, the tags, the list size and the compressed list in
// hexadecimal.
const char *const SERVER = R"(
import socket, struct, sys
answer = open(sys.argv[1]).read().splitlines()
files = []
cut = -1
for line in answer:
    parts = line.split(" ", 2)
    if parts[0] == "cut":
        cut = int(parts[1])
    else:
        files.append((parts[0], int(parts[1]), parts[2]))
l = socket.socket()
l.bind(("127.0.0.1", 0))
l.listen(1)
print(l.getsockname()[1], flush=True)
c, _ = l.accept()
def read(n):
    got = b""
    while len(got) < n:
        part = c.recv(n - len(got))
        if not part:
            raise SystemExit(3)
        got += part
    return got
header = read(4).decode()
version = struct.unpack("<I", read(4))[0]
password = read(32).hex()
tags = []
for _ in range(struct.unpack("<I", read(4))[0]):
    tags.append(read(struct.unpack("<I", read(4))[0]).decode())
list_size = struct.unpack("<I", read(4))[0]
compressed = ""
if list_size:
    compressed = read(struct.unpack("<I", read(4))[0]).hex()
print(header, version, password, ",".join(tags), list_size, compressed or "-", flush=True)
out = struct.pack("<I", len(files))
for path, time, _ in files:
    name = path.encode()
    out += struct.pack("<I", len(name)) + name + struct.pack("<Q", time)
try:
    c.sendall(out)
    for index, (path, time, content) in enumerate(files):
        if time == 0:
            continue
        data = content.encode()
        if index == cut:
            c.sendall(struct.pack("<Q", len(data)) + data[: len(data) // 2])
            break
        c.sendall(struct.pack("<Q", len(data)) + data)
    else:
        c.recv(1)
except OSError:
    pass # The client hung up first.
c.close()
)";

std::string read_file(const std::string &p_path) {
	std::ifstream f(p_path, std::ios::binary);
	std::ostringstream s;
	s << f.rdbuf();
	return s.str();
}

bool file_exists(const std::string &p_path) {
	struct stat st;
	return stat(p_path.c_str(), &st) == 0;
}

std::string from_hex(const std::string &p_hex) {
	std::string bytes;
	for (size_t i = 0; i + 1 < p_hex.size(); i += 2) {
		bytes.push_back(char(std::stoi(p_hex.substr(i, 2), nullptr, 16)));
	}
	return bytes;
}

struct RemoteFilesystemTest : public ::testing::Test {
	NetEnvironment net;
	std::string dir;
	std::string cache;
	std::string files;

	void SetUp() override {
		char pattern[] = "/tmp/quarn_rfs_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		dir = pattern;
		cache = dir + "/cache";
		files = cache + "/remote_filesystem_files";
	}
	void TearDown() override {
		std::system(("rm -rf '" + dir + "'").c_str());
	}

	// Runs one synchronisation against a server with p_answer; r_hello
	// receives the server's line about what the client sent.
	Error sync(const std::string &p_answer, std::string *r_hello, const String &p_password = "secret", String *r_path = nullptr) {
		const std::string answer_path = dir + "/answer.txt";
		std::ofstream(answer_path) << p_answer;
		PythonPeer server;
		EXPECT_TRUE(server.start(SERVER, "'" + answer_path + "'"));
		const int port = std::stoi(server.read_line());
		RemoteFilesystemClient client;
		String path = String::from_utf8(cache.c_str());
		const Error err = client.synchronize("127.0.0.1", port, p_password, path);
		if (r_hello) {
			*r_hello = server.read_line();
		}
		if (r_path) {
			*r_path = path;
		}
		return err;
	}

	std::string index() const { return read_file(cache + "/remote_filesystem.cache"); }
};

TEST_F(RemoteFilesystemTest, FirstAndSecondSynchronisation) {
	QUARN_SKIP_WITHOUT_PYTHON();
	QUARN_SKIP_WITHOUT_TOOL("zstd");
	std::string hello;
	String path;
	ASSERT_EQ(sync("a.txt 5 alpha\ndir/b.txt 6 beta\n", &hello, "secret", &path), OK);
	// No index yet: the list is empty. The password is padded to 32 bytes.
	EXPECT_EQ(hello, "QRFS 1 736563726574" + std::string(52, '0') + " linux,bptc,s3tc 0 -");
	EXPECT_EQ(std::string(path.utf8().get_data()), files);
	EXPECT_EQ(read_file(files + "/a.txt"), "alpha");
	EXPECT_EQ(read_file(files + "/dir/b.txt"), "beta");
	const std::string first_index = index();
	EXPECT_EQ(first_index.substr(0, 2), "1\n");
	EXPECT_NE(first_index.find("a.txt::5::"), std::string::npos);
	EXPECT_NE(first_index.find("dir/b.txt::6::"), std::string::npos);

	// The second time the client says what it holds; a time of 0 removes a
	// file, files the server does not mention stay.
	ASSERT_EQ(sync("a.txt 0 -\nc.txt 9 gamma\n", &hello), OK);
	std::istringstream fields(hello);
	std::string header, version, password, tags, list_size, compressed;
	fields >> header >> version >> password >> tags >> list_size >> compressed;
	std::string list;
	ASSERT_TRUE(run_tool("zstd -d -c", from_hex(compressed), &list));
	EXPECT_EQ(list, "a.txt::5\ndir/b.txt::6\n");
	EXPECT_EQ(list_size, std::to_string(list.size()));
	EXPECT_FALSE(file_exists(files + "/a.txt"));
	EXPECT_EQ(read_file(files + "/c.txt"), "gamma");
	EXPECT_EQ(read_file(files + "/dir/b.txt"), "beta");
	const std::string second_index = index();
	EXPECT_EQ(second_index.find("a.txt::"), std::string::npos);
	EXPECT_NE(second_index.find("c.txt::9::"), std::string::npos);
	EXPECT_NE(second_index.find("dir/b.txt::6::"), std::string::npos);
}

TEST_F(RemoteFilesystemTest, DisconnectDuringAFile) {
	QUARN_SKIP_WITHOUT_PYTHON();
	ASSERT_EQ(sync("old.txt 3 old\n", nullptr), OK);
	ErrorCapture capture;
	ASSERT_EQ(sync("x.txt 7 xx\ny.txt 8 yyyy\nz.txt 9 zz\ncut 1\n", nullptr), OK);
	expect_report(capture, 0, "_synchronize_with_server", "Error retrieving file from remote filesystem: 'y.txt'.", "");
	EXPECT_EQ(read_file(files + "/x.txt"), "xx");
	EXPECT_FALSE(file_exists(files + "/y.txt"));
	EXPECT_FALSE(file_exists(files + "/z.txt"));
	const std::string kept = index();
	EXPECT_NE(kept.find("x.txt::7::"), std::string::npos);
	EXPECT_EQ(kept.find("y.txt"), std::string::npos);
	EXPECT_EQ(kept.find("z.txt"), std::string::npos);
	EXPECT_NE(kept.find("old.txt::3::"), std::string::npos); // Not listed: kept.
}

TEST_F(RemoteFilesystemTest, PasswordAndIndexChecks) {
	QUARN_SKIP_WITHOUT_PYTHON();
	std::string hello;
	const std::string long_password(40, 'p');
	ASSERT_EQ(sync("", &hello, String(long_password.c_str())), OK);
	std::string cut_hex;
	for (int i = 0; i < 32; i++) {
		cut_hex += "70";
	}
	EXPECT_NE(hello.find(" " + cut_hex + " "), std::string::npos) << hello;

	// A file changed since it was stored is dropped and not announced.
	ASSERT_EQ(sync("a.txt 5 alpha\nb.txt 6 beta\n", nullptr), OK);
	struct utimbuf old_time = { 1000, 1000 };
	ASSERT_EQ(utime((files + "/a.txt").c_str(), &old_time), 0);
	ASSERT_EQ(sync("", &hello), OK);
	EXPECT_FALSE(file_exists(files + "/a.txt"));
	EXPECT_EQ(index().find("a.txt::"), std::string::npos);
	EXPECT_NE(index().find("b.txt::6::"), std::string::npos);

	// An index of another version is ignored whole.
	std::ofstream(cache + "/remote_filesystem.cache") << "2\nb.txt::6::1\n";
	ASSERT_EQ(sync("", &hello), OK);
	EXPECT_EQ(hello.substr(hello.size() - 4), " 0 -");
}

TEST_F(RemoteFilesystemTest, PathsLeavingTheCacheAreRefused) {
	QUARN_SKIP_WITHOUT_PYTHON();
	const char *answers[] = { "../evil.txt 5 evil\n", "/tmp/evil.txt 5 evil\n", "a/../../evil.txt 5 evil\n" };
	for (const char *answer : answers) {
		SCOPED_TRACE(answer);
		ErrorCapture capture;
		EXPECT_EQ(sync(answer, nullptr), ERR_CONNECTION_ERROR);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"!_is_safe_relative_path(file)\" is true. Returning: ERR_CONNECTION_ERROR");
	}
	EXPECT_FALSE(file_exists(dir + "/evil.txt"));
	EXPECT_FALSE(file_exists(cache + "/evil.txt"));
}

TEST_F(RemoteFilesystemTest, UnreachableServer) {
	ErrorCapture capture;
	RemoteFilesystemClient client;
	String path = String::from_utf8(cache.c_str());
	net.ip = NoNamesIP::replace(net.ip);
	EXPECT_EQ(client.synchronize("nowhere", 1, "", path), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "_synchronize_with_server", "Condition \"!ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER", "Unable to resolve remote filesystem server hostname: 'nowhere'.");
	// The cache directory was made where it was asked for.
	EXPECT_TRUE(file_exists(cache));
}

} // namespace test_remote_filesystem_client
