#include "core/io/file_access_zip.h"
#include "core/io/zip_io.h"

#include "core/io/pack_test_support.h"
#include "tool_support.h"

#include <minizip/unzip.h>

#include <string>

namespace test_file_access_zip {

// An archive made by zip: dir/a.txt stored, big.txt deflated, and a member
// whose name is longer than 256 bytes.
class ZipFixture {
public:
	PackEnvironment p;
	std::string big;
	std::string long_name;

	ZipFixture() {
		for (int i = 0; i < 20000; i++) {
			big += std::to_string(i % 97) + ",";
		}
		long_name = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(100, 'f') + ".txt";
		EXPECT_EQ(std::system(("mkdir -p '" + p.path("src/dir") + "' '" + p.path("src/" + long_name.substr(0, 201)) + "'").c_str()), 0);
		write_raw(p.path("src/dir/a.txt"), "stored text");
		write_raw(p.path("src/big.txt"), big);
		write_raw(p.path("src/" + long_name), "long");
		const std::string cd = "cd '" + p.path("src") + "' && ";
		EXPECT_TRUE(run_tool(cd + "zip -q -0 ../game.zip dir/a.txt && zip -q -9 ../game.zip big.txt '" + long_name + "'", "", nullptr));
		p.registry->add_source(ZipArchive::get_singleton());
	}
};

TEST(ZipArchive, MembersMountUnderTheResourceRoot) {
	QUARN_SKIP_WITHOUT_TOOL("zip");
	ZipFixture z;
	PackEnvironment &p = z.p;
	ASSERT_TRUE(path_exists(p.path("game.zip")));

	// Only the zip and pcz extensions, in any letter case.
	EXPECT_EQ(std::system(("cp '" + p.path("game.zip") + "' '" + p.path("game.zip7") + "'").c_str()), 0);
	EXPECT_EQ(std::system(("cp '" + p.path("game.zip") + "' '" + p.path("game.ZIP") + "'").c_str()), 0);
	EXPECT_EQ(std::system(("cp '" + p.path("game.zip") + "' '" + p.path("patch.pcz") + "'").c_str()), 0);
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("game.zip7")), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(p.registry->list_paths().is_empty());
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("patch.pcz")), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("game.ZIP")), OK);

	EXPECT_EQ(PackEnvironment::read("res://dir/a.txt"), "stored text");
	EXPECT_EQ(PackEnvironment::read("res://big.txt"), z.big);
	// The long name is read whole.
	EXPECT_EQ(PackEnvironment::read(String::from_utf8(("res://" + z.long_name).c_str())), "long");
	EXPECT_TRUE(FileAccess::exists("res://dir/a.txt"));
	EXPECT_EQ(FileAccess::get_size("res://dir/a.txt"), 0);

	DirAccessPack da;
	EXPECT_TRUE(da.dir_exists("dir"));
	EXPECT_TRUE(da.file_exists("dir/a.txt"));

	Ref<FileAccess> f = FileAccess::open("res://dir/a.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_class("FileAccessZip"));
	EXPECT_EQ(f->get_length(), 11u);

	// The member table is keyed by the exact text.
	ErrorCapture capture;
	Ref<FileAccess> doubled = FileAccess::open("res://dir//a.txt", FileAccess::READ);
	ASSERT_TRUE(doubled.is_valid());
	EXPECT_FALSE(doubled->is_open());
	EXPECT_EQ(doubled->get_error(), ERR_UNCONFIGURED);
	ASSERT_GE(capture.count(), 1u);
	expect_report(capture, 0, "get_file_handle", "Condition \"!file_exists(p_file)\" is true. Returning: nullptr", "File 'res://dir//a.txt' doesn't exist.");
}

TEST(ZipArchive, SeeksAndReads) {
	QUARN_SKIP_WITHOUT_TOOL("zip");
	ZipFixture z;
	PackEnvironment &p = z.p;
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("game.zip")), OK);

	for (const char *name : { "res://big.txt", "res://dir/a.txt" }) {
		SCOPED_TRACE(name);
		const std::string expected = std::string(name) == "res://big.txt" ? z.big : std::string("stored text");
		Ref<FileAccess> f = FileAccess::open(name, FileAccess::READ);
		ASSERT_TRUE(f.is_valid() && f->is_open());
		const uint64_t far = expected.size() - 5;
		f->seek(far);
		EXPECT_EQ(f->get_position(), far);
		EXPECT_EQ(read_rest(f), expected.substr(far));
		// Backwards: decompression starts again and skips forward.
		f->seek(3);
		EXPECT_EQ(f->get_position(), 3u);
		EXPECT_EQ(to_std(f->get_buffer(4)), expected.substr(3, 4));
		f->seek_end(-2);
		uint8_t buf[8] = {};
		EXPECT_EQ(f->get_buffer(buf, 8), 2u);
		EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 2), expected.substr(expected.size() - 2));
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
		EXPECT_EQ(f->get_buffer(buf, 8), 0u);
	}

	Ref<FileAccessZip> f = FileAccess::open("res://dir/a.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->open_internal("res://dir/a.txt", FileAccess::WRITE), FAILED);
	EXPECT_EQ(capture.last_error(), "Condition \"p_mode_flags & FileAccess::WRITE\" is true. Returning: FAILED");
	EXPECT_FALSE(f->is_open());
	EXPECT_EQ(f->get_buffer(nullptr, 1), uint64_t(-1));
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->open_internal("res://dir/a.txt", FileAccess::READ), OK);
	EXPECT_EQ(read_rest(f), "stored text");
}

TEST(ZipArchive, DamagedArchivesAreRefused) {
	QUARN_SKIP_WITHOUT_TOOL("zip");
	ZipFixture z;
	PackEnvironment &p = z.p;
	const std::string whole = read_raw(p.path("game.zip"));

	// Cut inside the central directory: minizip finds no end record.
	write_raw(p.path("cut.zip"), whole.substr(0, whole.size() - 30));
	ErrorCapture capture;
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("cut.zip")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last_error(), "Parameter \"zfile\" is null.");

	// A forged member count: the members that exist are registered, the
	// walk stops at the end of the directory.
	std::string forged = whole;
	const size_t end_record = forged.rfind("PK\x05\x06");
	ASSERT_NE(end_record, std::string::npos);
	forged[end_record + 8] = char(0xFF);
	forged[end_record + 10] = char(0xFF);
	write_raw(p.path("forged.zip"), forged);
	capture.clear();
	const Error err = p.registry->mount_pack(p.engine_path("forged.zip"));
	if (err == OK) {
		EXPECT_EQ(p.registry->list_paths().size(), 3u);
		EXPECT_EQ(PackEnvironment::read("res://big.txt"), z.big);
	} else {
		EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
		EXPECT_FALSE(capture.empty());
	}
}

TEST(ZipArchive, EntryNamesAndCallbacks) {
	QUARN_SKIP_WITHOUT_TOOL("zip");
	ZipFixture z;
	PackEnvironment &p = z.p;

	// The general callback table over FileAccess.
	Ref<FileAccess> fa;
	zlib_filefunc_def io = zipio_function_table(&fa);
	unzFile file = unzOpen2(p.path("game.zip").c_str(), &io);
	ASSERT_NE(file, nullptr);
	EXPECT_EQ(unzip_find_entry(file, "BIG.TXT", true), UNZ_END_OF_LIST_OF_FILE);
	EXPECT_EQ(unzip_find_entry(file, "BIG.TXT", false), UNZ_OK);
	String name;
	EXPECT_EQ(unzip_current_entry_name(file, name), UNZ_OK);
	EXPECT_EQ(name, "big.txt");
	EXPECT_EQ(unzip_find_entry(file, String::from_utf8(z.long_name.c_str()), true), UNZ_OK);
	EXPECT_EQ(unzip_current_entry_name(file, name), UNZ_OK);
	EXPECT_EQ(to_std(name), z.long_name);
	// No member open: seeking is refused.
	EXPECT_EQ(unzSeekInCurrentFile(file, 0), UNZ_PARAMERROR);
	EXPECT_EQ(unzSeekInCurrentFile(nullptr, 0), UNZ_PARAMERROR);
	unzClose(file);
	EXPECT_TRUE(fa.is_null());

	ErrorCapture capture;
	EXPECT_EQ(zipio_read(nullptr, nullptr, nullptr, 1), 0u);
	EXPECT_EQ(capture.last_error(), "Parameter \"fa\" is null.");
	EXPECT_EQ(zipio_tell(&fa, nullptr), 0);
	EXPECT_EQ(capture.last_error(), "Condition \"fa->is_null()\" is true. Returning: 0");
	EXPECT_EQ(zipio_testerror(nullptr, nullptr), 1);
	EXPECT_EQ(zipio_testerror(&fa, nullptr), 0);

	ZipArchive *arch = ZipArchive::get_singleton();
	capture.clear();
	arch->close_handle(nullptr);
	expect_report(capture, 0, "close_handle", "Parameter \"p_file\" is null.", "Cannot close a file if none is open.");
	EXPECT_FALSE(arch->try_open_pack(p.engine_path("game.zip"), true, 4));
	EXPECT_EQ(capture.last_message(), "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");
}

} // namespace test_file_access_zip
