#include "core/string/ustring.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_ustring_paths {

String u8(const char *p_utf8) {
	return String::from_utf8(p_utf8);
}

struct PathCase {
	const char *path;
	const char *base_dir;
	const char *file;
	const char *basename;
	const char *extension;
};

TEST(StringPaths, ComponentsOfPaths) {
	const PathCase cases[] = {
		{ "res://a/b.png", "res://a", "b.png", "res://a/b", "png" },
		{ "res://b.png", "res://", "b.png", "res://b", "png" },
		{ "user://saves/slot1.dat", "user://saves", "slot1.dat", "user://saves/slot1", "dat" },
		{ "C:\\x\\y.txt", "C:\\x", "y.txt", "C:\\x\\y", "txt" },
		{ "C:/x/y.txt", "C:/x", "y.txt", "C:/x/y", "txt" },
		{ "C:/y.txt", "C:/", "y.txt", "C:/y", "txt" },
		{ "/usr", "/", "usr", "/usr", "" },
		{ "/usr/lib/x.so", "/usr/lib", "x.so", "/usr/lib/x", "so" },
		{ "//server/share/f", "//server/share/", "f", "//server/share/f", "" },
		{ "\\\\server\\share\\f", "\\\\server\\share\\", "f", "\\\\server\\share\\f", "" },
		{ "//server", "/", "server", "//server", "" },
		{ "file.txt", "", "file.txt", "file", "txt" },
		{ "a/b\\c", "a/b", "c", "a/b\\c", "" },
		{ "archive.tar.gz", "", "archive.tar.gz", "archive.tar", "gz" },
		{ "dir.d/file", "dir.d", "file", "dir.d/file", "" },
		{ "dir.d\\file", "dir.d", "file", "dir.d\\file", "" },
		{ ".hidden", "", ".hidden", "", "hidden" },
		{ "a/", "a", "", "a/", "" },
		{ "", "", "", "", "" },
	};
	for (const PathCase &c : cases) {
		SCOPED_TRACE(c.path);
		const String path(c.path);
		EXPECT_EQ(path.get_base_dir(), c.base_dir);
		EXPECT_EQ(path.get_file(), c.file);
		EXPECT_EQ(path.get_basename(), c.basename);
		EXPECT_EQ(path.get_extension(), c.extension);
	}
}

TEST(StringPaths, ExtensionIsComparesLowerCase) {
	EXPECT_TRUE(String("a/b.PNG").extension_is("png"));
	EXPECT_TRUE(String("a/b.png").extension_is("png"));
	EXPECT_FALSE(String("a/b.png").extension_is("PNG"));
	EXPECT_FALSE(String("a.png/b").extension_is("png"));
	EXPECT_TRUE(String("noext").extension_is(""));
}

TEST(StringPaths, PathJoin) {
	const char *cases[][3] = {
		{ "", "a", "a" },
		{ "res://", "a", "res://a" },
		{ "a", "b", "a/b" },
		{ "a/", "b", "a/b" },
		{ "a", "/b", "a/b" },
		{ "a/", "/b", "a//b" },
		{ "a\\", "b", "a\\/b" },
		{ "a", "", "a/" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c[0]) + " + " + c[1]);
		EXPECT_EQ(String(c[0]).path_join(c[1]), c[2]);
	}
}

TEST(StringPaths, SimplifyPath) {
	const char *cases[][2] = {
		{ "res://a/./b/../c", "res://a/c" },
		{ "res://./a//b/../c/.", "res://a/c" },
		{ "user://../x", "user://x" },
		{ "res://../x", "res://../x" },
		{ "/a/../../b", "/b" },
		{ "a/../../b", "../b" },
		{ "../a/./b", "../a/b" },
		{ "a/b/../../..", ".." },
		{ "//server/share/../x", "//server/x" },
		{ "\\\\server\\share\\..\\x", "\\\\server/x" },
		{ "C:\\x\\..\\y", "C:\\y" },
		{ "C:\\..\\y", "C:\\y" },
		{ "C:/a//b/./c", "C:/a/b/c" },
		{ "a/b:/c", "a/b:/c" },
		{ "a\\b\\\\c", "a/b/c" },
		{ "/", "/" },
		{ "./", "" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c[0]);
		EXPECT_EQ(String(c[0]).simplify_path(), c[1]);
	}
}

TEST(StringPaths, AbsoluteRelativeShareAndResourceTests) {
	for (const char *path : { "res://x", "/x", "\\x", "C:\\x", "C:/x", "/", "\\", "//server/share" }) {
		SCOPED_TRACE(path);
		EXPECT_TRUE(String(path).is_absolute_path());
		EXPECT_FALSE(String(path).is_relative_path());
	}
	for (const char *path : { "x/y", "", "x", ":", "C:", "a\\b" }) {
		SCOPED_TRACE(path);
		EXPECT_FALSE(String(path).is_absolute_path());
		EXPECT_TRUE(String(path).is_relative_path());
	}
	EXPECT_TRUE(String("//server/share").is_network_share_path());
	EXPECT_TRUE(String("\\\\server\\share").is_network_share_path());
	EXPECT_FALSE(String("/server").is_network_share_path());
	EXPECT_FALSE(String("\\/server").is_network_share_path());

	EXPECT_TRUE(String("res://a/b.tres").is_resource_file_path());
	EXPECT_FALSE(String("res://a/b.tres::1").is_resource_file_path());
	EXPECT_FALSE(String("user://a/b.tres").is_resource_file_path());
	EXPECT_FALSE(String("/res://a").is_resource_file_path());
}

TEST(StringPaths, RelativePathTo) {
	const char *cases[][3] = {
		{ "res://a/b", "res://a/c", "../c/" },
		{ "res://a/b", "res://a/b", "./" },
		{ "res://a/b/", "res://a/b", "./" },
		{ "res://a", "res://a/b/c", "b/c/" },
		{ "res://a/b/c", "res://a", "../../" },
		{ "res://", "res://a", "a/" },
		{ "res://a", "res://", "../" },
		{ "user://x", "user://y/z", "../y/z/" },
		{ "/usr/lib", "/usr/share/doc", "../share/doc/" },
		{ "C:/a", "D:/b", "D:/b" },
		{ "C:\\a\\b", "C:\\a\\c", "../c/" },
		{ "C:/a", "/b", "/b" },
		{ "res://a", "user://a", "user://a" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c[0]) + " -> " + c[1]);
		EXPECT_EQ(String(c[0]).relative_path_to(c[1]), c[2]);
	}
}

TEST(StringPaths, RelativePathToFile) {
	const char *cases[][3] = {
		{ "res://a", "res://a/b/f.png", "b/f.png" },
		{ "res://a", "res://a/f.png", "./f.png" },
		{ "res://a/b", "res://c/f.png", "../../c/f.png" },
		{ "C:\\a", "C:\\a\\b\\f.png", "b/f.png" },
		{ "C:/a", "D:\\b\\f.png", "D:\\b\\f.png" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c[0]) + " -> " + c[1]);
		EXPECT_EQ(String(c[0]).relative_path_to_file(c[1]), c[2]);
	}
}

struct UrlCase {
	const char *url;
	Error error;
	const char *scheme;
	const char *host;
	int port;
	const char *path;
	const char *fragment;
};

TEST(StringPaths, SplitUrl) {
	const UrlCase cases[] = {
		{ "Web://User@Host:8080/a/b?q=1#top", OK, "web://", "host", 8080, "/a/b?q=1", "top" },
		{ "web://[::1]:80/", OK, "web://", "::1", 80, "/", "" },
		{ "web://[FE80::1]/x", OK, "web://", "fe80::1", 0, "/x", "" },
		{ "host", OK, "", "host", 0, "", "" },
		{ "svn+ssh://h.example:22", OK, "svn+ssh://", "h.example", 22, "", "" },
		{ "1a://h", OK, "1a://", "h", 0, "", "" },
		{ "web://h:65535", OK, "web://", "h", 65535, "", "" },
		{ "web://h#frag/with/slash", OK, "web://", "h", 0, "", "frag/with/slash" },
		{ "web://:80", ERR_INVALID_PARAMETER, "web://", "", 0, "", "" },
		{ "web://a:b:c", ERR_INVALID_PARAMETER, "web://", "", 0, "", "" },
		{ "web://h:0", ERR_INVALID_PARAMETER, "web://", "h", 0, "", "" },
		{ "web://h:65536/p", ERR_INVALID_PARAMETER, "web://", "h", 65536, "/p", "" },
		{ "web://h:x", ERR_INVALID_PARAMETER, "web://", "h", 0, "", "" },
		{ "web://h:", ERR_INVALID_PARAMETER, "web://", "h", 0, "", "" },
		{ "web://[::1", ERR_INVALID_PARAMETER, "web://", "", 0, "", "" },
		{ "a_b://h", ERR_INVALID_PARAMETER, "", "a_b", 0, "//h", "" },
		{ "web:///path", ERR_INVALID_PARAMETER, "web://", "", 0, "/path", "" },
	};
	for (const UrlCase &c : cases) {
		SCOPED_TRACE(c.url);
		String scheme = "stale", host = "stale", path = "stale", fragment = "stale";
		int port = -7;
		EXPECT_EQ(String(c.url).split_url(scheme, host, port, path, fragment), c.error);
		EXPECT_EQ(scheme, c.scheme);
		EXPECT_EQ(host, c.host);
		EXPECT_EQ(port, c.port);
		EXPECT_EQ(path, c.path);
		EXPECT_EQ(fragment, c.fragment);
	}
}

// Expected texts computed with Python's urllib.parse.quote(text, safe='').
TEST(StringPaths, UriEncodeMatchesPythonQuote) {
	const char *cases[][2] = {
		{ u8"a b/é", "a%20b%2F%C3%A9" },
		{ "hello world", "hello%20world" },
		{ "100%", "100%25" },
		{ "key=value&x=y", "key%3Dvalue%26x%3Dy" },
		{ "~user/_file-name.txt", "~user%2F_file-name.txt" },
		{ u8"日本語", "%E6%97%A5%E6%9C%AC%E8%AA%9E" },
		{ u8"emoji 😀", "emoji%20%F0%9F%98%80" },
		{ "C:\\Program Files\\x", "C%3A%5CProgram%20Files%5Cx" },
		{ "a+b", "a%2Bb" },
		{ "tab\tnl\n", "tab%09nl%0A" },
		{ "\"quoted\" <tag>", "%22quoted%22%20%3Ctag%3E" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c[0]);
		const String text = u8(c[0]);
		EXPECT_EQ(text.uri_encode(), c[1]);
		EXPECT_EQ(String(c[1]).uri_decode(), text);
		EXPECT_EQ(String(c[1]).uri_file_decode(), text);
	}
}

// Expected texts computed with Python's urllib.parse.unquote (uri_file_decode)
// and unquote_plus (uri_decode). Lower-case escapes are decoded too.
TEST(StringPaths, UriDecodeMatchesPythonUnquote) {
	const char *cases[][3] = {
		{ "a%20b%2Fc", "a b/c", "a b/c" },
		{ "%e6%97%a5%E6%9C%AC", u8"日本", u8"日本" },
		{ "a+b%2bc", "a+b+c", "a b+c" },
		{ "%41%42%43", "ABC", "ABC" },
		{ "%7euser", "~user", "~user" },
		{ "100%25", "100%", "100%" },
		{ "%F0%9F%98%80", u8"😀", u8"😀" },
		{ "a+b%2f", "a+b/", "a b/" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c[0]);
		EXPECT_EQ(String(c[0]).uri_file_decode(), u8(c[1]));
		EXPECT_EQ(String(c[0]).uri_decode(), u8(c[2]));
	}
}

// Percent signs that do not start an escape.
TEST(StringPaths, UriDecodeOfBrokenEscapes) {
	const char *cases[][2] = {
		{ "a%", "a%" },
		{ "a%4", "a%4" },
		{ "%%41", "%A" },
		{ "%zz", "%zz" },
		{ "%2z", "2z" },
		{ "%+41", "% 41" },
		{ "50% off", "50% off" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c[0]);
		EXPECT_EQ(String(c[0]).uri_decode(), c[1]);
	}
	EXPECT_EQ(String("a+b").uri_file_decode(), "a+b");
}

} // namespace test_ustring_paths
