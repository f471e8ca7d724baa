#include "core/io/file_access.h"

#include "core/crypto/digest_tool.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_test_support.h"
#include "core/math/vector3.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace test_file_access {

// Writes p_bytes to a scratch file and opens it for reading.
Ref<FileAccess> open_bytes(const FileEnvironment &p_env, const std::string &p_bytes, const char *p_name = "in.bin") {
	EXPECT_TRUE(write_raw(p_env.path(p_name), p_bytes));
	Error err = FAILED;
	Ref<FileAccess> f = FileAccess::open(p_env.engine_path(p_name), FileAccess::READ, &err);
	EXPECT_EQ(err, OK);
	return f;
}

// Runs p_write on a new scratch file and returns the bytes it left.
template <typename F>
std::string written_bytes(const FileEnvironment &p_env, F p_write, bool p_big_endian = false) {
	{
		Ref<FileAccess> f = FileAccess::open(p_env.engine_path("out.bin"), FileAccess::WRITE);
		EXPECT_TRUE(f.is_valid());
		f->set_big_endian(p_big_endian);
		p_write(f);
	}
	return read_raw(p_env.path("out.bin"));
}

TEST(FileAccessTyped, IntegersInBothByteOrders) {
	FileEnvironment env;
	EXPECT_EQ(written_bytes(
					  env, [](const Ref<FileAccess> &f) { f->store_32(16909060); }, true),
			std::string("\x01\x02\x03\x04", 4));
	EXPECT_EQ(written_bytes(
					  env, [](const Ref<FileAccess> &f) { f->store_32(16909060); }, false),
			std::string("\x04\x03\x02\x01", 4));
	EXPECT_EQ(written_bytes(
					  env, [](const Ref<FileAccess> &f) { f->store_16(0x0102); f->store_64(0x0102030405060708ULL); f->store_8(9); }, true),
			std::string("\x01\x02\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11));
	// Single bytes and buffers are never reordered.
	EXPECT_EQ(written_bytes(
					  env, [](const Ref<FileAccess> &f) { f->store_buffer(to_bytes("abc")); }, true),
			"abc");

	Ref<FileAccess> f = open_bytes(env, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
	EXPECT_EQ(f->get_16(), 0x0201u);
	f->set_big_endian(true);
	EXPECT_EQ(f->get_16(), 0x0304u);
	f->seek(0);
	EXPECT_EQ(f->get_64(), 0x0102030405060708ULL);

	// A short read keeps the missing bytes zero: low-order little-endian,
	// high-order big-endian.
	f->seek(6);
	EXPECT_EQ(f->get_32(), 0x07080000u);
	f->set_big_endian(false);
	f->seek(6);
	EXPECT_EQ(f->get_32(), 0x00000807u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_8(), 0);
}

TEST(FileAccessTyped, HalfFloatsAndReals) {
	FileEnvironment env;
	const struct {
		float value;
		uint16_t bits;
	} cases[] = {
		{ 1.0f, 0x3C00 },
		{ 65504.0f, 0x7BFF },
		{ 70000.0f, 0x7C00 },
		{ -0.0f, 0x0000 },
		{ 1e-6f, 0x0000 },
		{ NAN, 0x7FFF },
		{ -INFINITY, 0xFC00 },
		{ -2.5f, 0xC100 },
	};
	for (const auto &c : cases) {
		const std::string bytes = written_bytes(env, [&](const Ref<FileAccess> &f) { f->store_half(c.value); });
		ASSERT_EQ(bytes.size(), 2u);
		EXPECT_EQ(uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8), c.bits) << c.value;
	}

	Ref<FileAccess> f = open_bytes(env, std::string("\x01\x00\x00\x7C\x00\xFC", 6));
	EXPECT_EQ(f->get_half(), std::ldexp(1.0f, -24));
	EXPECT_EQ(f->get_half(), INFINITY);
	EXPECT_EQ(f->get_half(), -INFINITY);

	// A real is a float, or a double read and narrowed when the file says so.
	EXPECT_EQ(written_bytes(env, [](const Ref<FileAccess> &f) { f->store_real(1.5f); }), std::string("\x00\x00\xC0\x3F", 4));
	f = open_bytes(env, written_bytes(env, [](const Ref<FileAccess> &f) { f->store_double(2.25); f->store_float(-3.5f); }), "reals.bin");
	f->set_real_is_double(true);
	EXPECT_EQ(f->get_real(), 2.25f);
	EXPECT_EQ(f->get_position(), 8u);
	f->set_real_is_double(false);
	EXPECT_EQ(f->get_real(), -3.5f);
}

TEST(FileAccessTyped, LinesAndTokens) {
	FileEnvironment env;
	Ref<FileAccess> f = open_bytes(env, "a\r\nb\rc\nd");
	EXPECT_EQ(f->get_line(), "a");
	EXPECT_EQ(f->get_line(), "b");
	EXPECT_EQ(f->get_line(), "c");
	EXPECT_EQ(f->get_line(), "d");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_line(), "");

	// A CR as the last byte ends its line; a line of 1000 bytes reads whole
	// (past the in-call buffer); a zero byte ends a line.
	const std::string long_line(1000, 'x');
	f = open_bytes(env, long_line + "\n" + std::string("ab\0cd\n", 6) + "end\r", "lines.bin");
	EXPECT_EQ(to_std(f->get_line()), long_line);
	EXPECT_EQ(f->get_line(), "ab");
	EXPECT_EQ(f->get_line(), "cd");
	EXPECT_EQ(f->get_line(), "end");
	EXPECT_EQ(f->get_line(), "");
	EXPECT_TRUE(f->eof_reached());

	f = open_bytes(env, "  foo\tbar\n", "tokens.bin");
	EXPECT_EQ(f->read_token(), "foo");
	EXPECT_EQ(f->read_token(), "bar");
	EXPECT_EQ(f->read_token(), "");
}

TEST(FileAccessTyped, CsvRecords) {
	FileEnvironment env;
	Ref<FileAccess> f = open_bytes(env, "a,\"b,c\",\"d\"\"e\",\nx,\"two\r\nlines\",y\n");
	Vector<String> fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 4);
	EXPECT_EQ(fields[0], "a");
	EXPECT_EQ(fields[1], "b,c");
	EXPECT_EQ(fields[2], "d\"e");
	EXPECT_EQ(fields[3], "");
	fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 3);
	EXPECT_EQ(fields[1], "two\nlines");
	EXPECT_EQ(fields[2], "y");

	// An empty file is one empty field; another delimiter works.
	f = open_bytes(env, "", "empty.csv");
	fields = f->get_csv_line();
	ASSERT_EQ(fields.size(), 1);
	EXPECT_EQ(fields[0], "");
	f = open_bytes(env, "1;\"2;3\"\n", "semi.csv");
	fields = f->get_csv_line(";");
	ASSERT_EQ(fields.size(), 2);
	EXPECT_EQ(fields[1], "2;3");

	{
		// An unclosed quote warns with the file's path.
		f = open_bytes(env, "p,\"open\nstill open", "open.csv");
		ErrorCapture capture;
		fields = f->get_csv_line();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
		EXPECT_EQ(capture.last_error(), "Reached end of file before closing '\"' in CSV file '" + env.path("open.csv") + "'.");
		ASSERT_EQ(fields.size(), 2);
		EXPECT_EQ(fields[1], "open\nstill open");
	}
	{
		ErrorCapture capture;
		EXPECT_TRUE(f->get_csv_line(",,").is_empty());
		expect_report(capture, 0, "get_csv_line", "Condition \"p_delim.length() != 1\" is true. Returning: Vector<String>()", "Only single character delimiters are supported to parse CSV lines.");
		EXPECT_TRUE(f->get_csv_line("\"").is_empty());
		EXPECT_EQ(capture.count(), 2u);
	}

	// Writing quotes what needs it and round-trips through the reader.
	const Vector<String> values = { "x", "y\"z", "p,q", "cr\ronly", "l\nf" };
	const std::string bytes = written_bytes(env, [&](const Ref<FileAccess> &out) { out->store_csv_line(values); });
	EXPECT_EQ(bytes, "x,\"y\"\"z\",\"p,q\",cr\ronly,\"l\nf\"\n");
	{
		ErrorCapture capture;
		EXPECT_FALSE(written_bytes(env, [](const Ref<FileAccess> &out) { EXPECT_FALSE(out->store_csv_line({ "a" }, "")); }).size());
		EXPECT_EQ(capture.last_error(), "Condition \"p_delim.length() != 1\" is true. Returning: false");
	}
}

TEST(FileAccessTyped, StringsAndBuffers) {
	FileEnvironment env;
	EXPECT_EQ(written_bytes(env, [](const Ref<FileAccess> &f) { f->store_pascal_string(String::chr(0xE9)); }), std::string("\x02\x00\x00\x00\xC3\xA9", 6));
	EXPECT_EQ(written_bytes(
					  env, [](const Ref<FileAccess> &f) { f->store_pascal_string("ab"); }, true),
			std::string("\x00\x00\x00\x02"
						"ab",
					6));
	EXPECT_EQ(written_bytes(env, [](const Ref<FileAccess> &f) { f->store_line("one"); f->store_string(""); f->store_string("two"); }), "one\ntwo");

	Ref<FileAccess> f = open_bytes(env, std::string("\x02\x00\x00\x00\xC3\xA9", 6) + "tail\r\nend");
	EXPECT_EQ(f->get_pascal_string(), String::chr(0xE9));

	Ref<FileAccess> text = open_bytes(env, "first\r\nsecond", "text.bin");
	text->seek(10);
	EXPECT_EQ(text->get_as_text(), "first\r\nsecond");
	EXPECT_EQ(text->get_position(), 10u);
	EXPECT_EQ(text->get_as_text_skip_cr(true), "first\nsecond");
	EXPECT_EQ(text->get_position(), 10u);
	{
		// The UTF-8 reading of the whole file needs the position at 0.
		ErrorCapture capture;
		EXPECT_EQ(text->get_as_utf8_string(), "");
		EXPECT_EQ(capture.last_error(), "Condition \"r != len\" is true. Returning: String()");
	}

	f->seek(6);
	EXPECT_EQ(to_std(f->get_buffer(4)), "tail");
	EXPECT_EQ(to_std(f->get_buffer(100)), "\r\nend");
	EXPECT_TRUE(f->get_buffer(0).is_empty());
	{
		ErrorCapture capture;
		EXPECT_TRUE(f->get_buffer(-1).is_empty());
		expect_report(capture, 0, "get_buffer", "Condition \"p_length < 0\" is true. Returning: data", "Length of buffer cannot be smaller than 0.");
	}
	EXPECT_TRUE(written_bytes(env, [](const Ref<FileAccess> &out) { EXPECT_TRUE(out->store_buffer(PackedByteArray())); }).empty());
}

TEST(FileAccessTyped, EncodedValues) {
	FileEnvironment env;
	Array values;
	values.push_back(42);
	values.push_back("text");
	values.push_back(Vector3(1, 2, 3));
	Dictionary d;
	d["k"] = values;
	{
		Ref<FileAccess> f = FileAccess::open(env.engine_path("v.bin"), FileAccess::WRITE);
		EXPECT_TRUE(f->store_var(d));
		EXPECT_TRUE(f->store_var(2.5));
	}
	std::string bytes = read_raw(env.path("v.bin"));
	Ref<FileAccess> f = open_bytes(env, bytes, "v2.bin");
	const Variant back = f->get_var();
	EXPECT_EQ(back.get_type(), Variant::DICTIONARY);
	EXPECT_EQ(back.stringify(), Variant(d).stringify());
	EXPECT_EQ(double(f->get_var()), 2.5);

	// A record cut short gives nil, and the position is after what was read.
	f = open_bytes(env, bytes.substr(0, 10), "cut.bin");
	ErrorCapture capture;
	EXPECT_EQ(f->get_var().get_type(), Variant::NIL);
	EXPECT_EQ(capture.last_error(), "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()");
	EXPECT_EQ(f->get_position(), 10u);
}

TEST(FileAccessFront, OpenAndAccessTypes) {
	FileEnvironment env;
	EXPECT_EQ(FileAccess::get_access_type_for_path("res://x"), FileAccess::ACCESS_RESOURCES);
	EXPECT_EQ(FileAccess::get_access_type_for_path("uid://abc"), FileAccess::ACCESS_RESOURCES);
	EXPECT_EQ(FileAccess::get_access_type_for_path("user://x"), FileAccess::ACCESS_USERDATA);
	EXPECT_EQ(FileAccess::get_access_type_for_path("pipe://x"), FileAccess::ACCESS_PIPE);
	EXPECT_EQ(FileAccess::get_access_type_for_path("/x"), FileAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(FileAccess::get_access_type_for_path("C:/x"), FileAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(FileAccess::create_for_path("user://a")->get_access_type(), FileAccess::ACCESS_USERDATA);

	Error err = OK;
	EXPECT_TRUE(FileAccess::open(env.engine_path("missing"), FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::open(String::from_utf8(env.dir().c_str()), FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	EXPECT_FALSE(FileAccess::exists(String::from_utf8(env.dir().c_str())));
	EXPECT_FALSE(FileAccess::exists(env.engine_path("missing")));
	write_raw(env.path("here"), "x");
	EXPECT_TRUE(FileAccess::exists(env.engine_path("here")));

	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::create(FileAccess::ACCESS_MAX).is_null());
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Index p_access = 4 is out of bounds (ACCESS_MAX = 4).");
	}
}

TEST(FileAccessFront, FixPathMapsOnlyTheRootPrefix) {
	FileEnvironment env;
	Ref<FileAccess> res = FileAccess::create(FileAccess::ACCESS_RESOURCES);
	Ref<FileAccess> user = FileAccess::create(FileAccess::ACCESS_USERDATA);
	Ref<FileAccess> plain = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);

	// Without project settings nothing is mapped.
	EXPECT_EQ(res->FileAccess::fix_path("res://a\\b"), "res://a/b");

	static String resource_dir;
	FileSystemRoots &roots = FileSystemRoots::get();
	roots.has_project_settings = []() { return true; };
	roots.get_resource_path = []() { return resource_dir; };
	roots.get_user_data_dir = []() { return String("/home/u/data"); };
	roots.uid_to_path = [](const String &p_uid) { return p_uid == "uid://known" ? String("res://known.tres") : String(); };

	resource_dir = "/game";
	EXPECT_EQ(res->FileAccess::fix_path("res://a\\b"), "/game/a/b");
	// Only the prefix: "res://" further inside is part of a name.
	EXPECT_EQ(res->FileAccess::fix_path("res://a/res://b"), "/game/a/res://b");
	EXPECT_EQ(res->FileAccess::fix_path("uid://known"), "/game/known.tres");
	EXPECT_EQ(res->FileAccess::fix_path("uid://unknown"), "");
	resource_dir = "";
	EXPECT_EQ(res->FileAccess::fix_path("res://a\\b"), "a/b");
	EXPECT_EQ(user->FileAccess::fix_path("user://s/user://t"), "/home/u/data/s/user://t");
	EXPECT_EQ(plain->FileAccess::fix_path("res://x\\y"), "res://x/y");

	// The platform class makes a relative result absolute.
	EXPECT_EQ(plain->fix_path("/abs/p"), "/abs/p");
	EXPECT_TRUE(plain->fix_path("rel/p").begins_with("/"));
	EXPECT_TRUE(plain->fix_path("rel/p").ends_with("/rel/p"));
}

TEST(FileAccessFront, PacksAreAskedFirstForReading) {
	FileEnvironment env;
	write_raw(env.path("both"), "loose");
	static std::string packed_path;
	packed_path = env.path("both");

	FileSystemRoots &roots = FileSystemRoots::get();
	roots.packs_consulted = []() { return true; };
	roots.open_from_packs = [](const String &p_path) -> Ref<FileAccess> {
		if (to_std(p_path) != packed_path) {
			return Ref<FileAccess>();
		}
		static Vector<uint8_t> bytes;
		bytes = to_bytes("packed");
		Ref<FileAccessMemory> f;
		f.instantiate();
		f->open_memory(bytes.ptrw(), uint64_t(bytes.size()));
		return f;
	};
	roots.pack_contains = [](const String &p_path) { return to_std(p_path) == packed_path; };
	roots.pack_has_path = [](const String &p_path) { return to_std(p_path) == packed_path; };
	roots.pack_file_size = [](const String &p_path) -> int64_t { return 6; };

	const String path = env.engine_path("both");
	EXPECT_EQ(read_rest(FileAccess::open(path, FileAccess::READ)), "packed");
	EXPECT_EQ(read_rest(FileAccess::open(path, FileAccess::READ | FileAccess::SKIP_PACK)), "loose");
	EXPECT_EQ(read_rest(FileAccess::open(path, FileAccess::READ_WRITE)), "loose");
	EXPECT_TRUE(FileAccess::exists(path));
	EXPECT_EQ(FileAccess::get_size(path), 6);
	EXPECT_EQ(FileAccess::get_modified_time(path), 0u);
	EXPECT_EQ(FileAccess::set_read_only_attribute(path, true), ERR_UNAVAILABLE);
	EXPECT_FALSE(FileAccess::get_read_only_attribute(path));

	// An entry whose pack cannot open it falls back to storage.
	write_raw(env.path("other"), "disk");
	EXPECT_EQ(read_rest(FileAccess::open(env.engine_path("other"), FileAccess::READ)), "disk");
}

TEST(FileAccessFront, TemporaryFiles) {
	FileEnvironment env;
	setenv("TMPDIR", env.dir().c_str(), 1);
	String kept_path;
	{
		Error err = FAILED;
		Ref<FileAccess> f = FileAccess::create_temp(FileAccess::READ, "my", ".txt", false, &err);
		ASSERT_EQ(err, OK);
		const std::string path = to_std(f->get_path_absolute());
		EXPECT_TRUE(std::regex_match(path, std::regex(env.dir() + "/my-[0-9]{14}[0-9]+\\.txt"))) << path;
		struct stat info;
		ASSERT_EQ(stat(path.c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 0777, 0600u);
		EXPECT_EQ(info.st_size, 0);
		EXPECT_EQ(f->get_length(), 0u);

		// Two at once get different names.
		Ref<FileAccess> g = FileAccess::create_temp(FileAccess::WRITE_READ, "", "", true, &err);
		ASSERT_EQ(err, OK);
		EXPECT_NE(g->get_path_absolute(), f->get_path_absolute());
		EXPECT_TRUE(g->store_string("keep"));
		kept_path = g->get_path_absolute();

		f.unref();
		EXPECT_FALSE(path_exists(path));
	}
	EXPECT_EQ(read_raw(to_std(kept_path)), "keep");

	for (const char *prefix : { "a/b", "c:d" }) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::READ, prefix, "", false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		expect_report(capture, 0, "create_temp", "Method/function failed. Returning: Ref<FileAccess>()", std::string("Error while creating temporary file: \"") + prefix + "\" is not a valid prefix.");
	}
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(FileAccess::create_temp(FileAccess::READ, "ok", "a/b", false, &err).is_null());
		EXPECT_EQ(err, ERR_FILE_BAD_PATH);
		EXPECT_EQ(capture.last_message(), "Error while creating temporary file: \"a/b\" is not a valid extension.");
	}
	unsetenv("TMPDIR");
}

TEST(FileAccessFront, WholeFilesAndDigests) {
	FileEnvironment env;
	std::string bytes;
	TestRandom rng(7);
	for (int i = 0; i < 100000; i++) {
		bytes += char(rng.bits());
	}
	write_raw(env.path("data"), bytes);
	write_raw(env.path("empty"), "");
	write_raw(env.path("text"), "h\xC3\xA9llo");

	Error err = FAILED;
	EXPECT_EQ(to_std(FileAccess::get_file_as_bytes(env.engine_path("data"), &err)), bytes);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(FileAccess::get_file_as_string(env.engine_path("text")), String::from_utf8("h\xC3\xA9llo"));

	EXPECT_EQ(FileAccess::get_md5(env.engine_path("empty")), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(FileAccess::get_md5(env.engine_path("missing")), "");
	{
		QUARN_SKIP_WITHOUT_TOOL("md5sum");
		EXPECT_EQ(to_std(FileAccess::get_md5(env.engine_path("data"))), digest_with_tool("md5sum", bytes));
		EXPECT_EQ(to_std(FileAccess::get_sha256(env.engine_path("data"))), digest_with_tool("sha256sum", bytes));
		EXPECT_EQ(to_std(FileAccess::get_multiple_md5({ env.engine_path("data"), env.engine_path("text") })), digest_with_tool("md5sum", bytes + "h\xC3\xA9llo"));
	}

	// The script forms report nothing and leave the reason for
	// get_open_error; the plain forms report when given no out-parameter.
	EXPECT_TRUE(FileAccess::_get_file_as_string(env.engine_path("missing")).is_empty());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(FileAccess::_open(env.engine_path("data"), FileAccess::READ).is_valid());
	EXPECT_EQ(FileAccess::get_open_error(), OK);
	EXPECT_TRUE(FileAccess::open_compressed(env.engine_path("data"), FileAccess::READ).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_UNRECOGNIZED);
	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::get_file_as_string(env.engine_path("missing")).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Can't get file as string from path '" + env.path("missing") + "'.");
		EXPECT_TRUE(FileAccess::get_file_as_bytes(env.engine_path("missing")).is_empty());
		EXPECT_EQ(capture.last_message(), "Can't open file from path '" + env.path("missing") + "'.");
	}
}

TEST(FileAccessFront, AttributesThroughTheLinuxClass) {
	FileEnvironment env;
	write_raw(env.path("f"), "12345");
	const String path = env.engine_path("f");
	EXPECT_EQ(FileAccess::get_size(path), 5);
	EXPECT_GT(FileAccess::get_modified_time(path), 1600000000u);
	EXPECT_EQ(FileAccess::set_unix_permissions(path, 0640), OK);
	EXPECT_EQ(FileAccess::get_unix_permissions(path), 0640u);
	EXPECT_FALSE(FileAccess::get_read_only_attribute(path));
	EXPECT_EQ(FileAccess::set_read_only_attribute(path, true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute(path));
	EXPECT_EQ(FileAccess::get_unix_permissions(path), 0440u);
	EXPECT_EQ(FileAccess::set_read_only_attribute(path, false), OK);
	EXPECT_FALSE(FileAccess::get_hidden_attribute(path));
	EXPECT_TRUE(FileAccess::get_hidden_attribute(env.engine_path(".dot")));
	{
		ErrorCapture capture;
		EXPECT_EQ(FileAccess::get_size(String::from_utf8(env.dir().c_str())), -1);
		EXPECT_EQ(capture.last_message(), "Failed to get size for: " + env.dir());
		EXPECT_EQ(FileAccess::get_modified_time(env.engine_path("missing")), 0u);
		EXPECT_EQ(capture.count(), 1u);
	}

	// Extended attributes: a text is stored with one zero byte after it.
	if (FileAccess::set_extended_attribute_string(path, "tag", "abc") != OK) {
		GTEST_SKIP() << "the file system keeps no user attributes";
	}
	EXPECT_EQ(to_std(FileAccess::get_extended_attribute(path, "tag")), std::string("abc\0", 4));
	EXPECT_EQ(FileAccess::get_extended_attribute_string(path, "tag"), "abc");
	const PackedStringArray names = FileAccess::get_extended_attributes_list(path);
	ASSERT_EQ(names.size(), 1);
	EXPECT_EQ(names[0], "tag");
	// Larger than one read step, within what one ext4 block holds.
	const std::string big(3000, 'z');
	EXPECT_EQ(FileAccess::set_extended_attribute(path, "big", to_bytes(big)), OK);
	EXPECT_TRUE(to_std(FileAccess::get_extended_attribute(path, "big")) == big);
	EXPECT_EQ(FileAccess::remove_extended_attribute(path, "tag"), OK);
	EXPECT_EQ(FileAccess::remove_extended_attribute(path, "big"), OK);
	EXPECT_TRUE(FileAccess::get_extended_attributes_list(path).is_empty());
	EXPECT_TRUE(FileAccess::get_extended_attribute(path, "tag").is_empty());
}

} // namespace test_file_access
