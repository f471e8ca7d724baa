#include "core/io/file_access_pack.h"

#include "core/io/pack_test_support.h"
#include "core/os/os.h"
#include "platform/linux/elf_section.h"
#include "tool_support.h"

#include <string>
#include <vector>

namespace test_file_access_pack {

PackLayout simple_pack(const std::string &p_text = "pack data") {
	PackLayout layout;
	layout.entries.push_back({ "x.txt", p_text });
	layout.entries.push_back({ "dir/sub/a.txt", "nested" });
	layout.entries.push_back({ "dir/b.bin", std::string("\0\1\2", 3) });
	return layout;
}

TEST(PackRegistry, PathKeys) {
	using Key = PackRegistry::PathKey;
	EXPECT_EQ(Key("res://a/b.png"), Key("a/b.png"));
	EXPECT_EQ(Key("res://a/./b.png"), Key("a/b.png"));
	EXPECT_NE(Key("res://A/b.png"), Key("a/b.png"));
	// The halves are the MD5 digest of the path, read little-endian.
	const Key key("x.txt");
	std::string out;
	if (tool_available("md5sum") && run_tool("md5sum", "x.txt", &out)) {
		char hex[17] = {};
		for (int i = 0; i < 8; i++) {
			snprintf(hex + 2 * i, 3, "%02x", unsigned((key.a >> (8 * i)) & 0xFF));
		}
		EXPECT_EQ(out.substr(0, 16), hex);
	}
	EXPECT_EQ(Key::hash(key), Key::hash(Key("res://x.txt")));
	EXPECT_NE(Key::hash(key), Key::hash(Key("y.txt")));
}

TEST(PackRegistry, PacksComeBeforeLooseFiles) {
	PackEnvironment p;
	write_raw(p.project("x.txt"), "loose");
	write_raw(p.path("game.pck"), simple_pack().build());
	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "loose");
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("game.pck")), OK);

	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "pack data");
	EXPECT_EQ(PackEnvironment::read("x.txt"), "pack data");
	EXPECT_EQ(PackEnvironment::read("res://./x.txt"), "pack data");
	EXPECT_EQ(PackEnvironment::read("res://dir/../x.txt"), "pack data");
	EXPECT_EQ(PackEnvironment::read("res://dir/sub/a.txt"), "nested");
	// Keys are case-sensitive; bypassing the packs reads the loose file.
	EXPECT_FALSE(FileAccess::exists("res://X.txt"));
	EXPECT_EQ(PackEnvironment::read("res://x.txt", FileAccess::READ | FileAccess::SKIP_PACK), "loose");
	EXPECT_EQ(PackEnvironment::read("res://x.txt", FileAccess::READ_WRITE), "loose");

	EXPECT_TRUE(FileAccess::exists("res://dir/b.bin"));
	EXPECT_EQ(FileAccess::get_size("res://dir/b.bin"), 3);
	EXPECT_EQ(FileAccess::get_size("res://dir"), -1);
	EXPECT_EQ(p.registry->list_paths().size(), 3u);
	EXPECT_TRUE(p.registry->list_paths().has("dir/sub/a.txt"));

	// Mounting something that is not a pack.
	write_raw(p.path("notes.txt"), "just text, long enough to look for a trailer");
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("notes.txt")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("missing.pck")), ERR_FILE_UNRECOGNIZED);

	// A disabled registry is not consulted.
	p.registry->set_disabled(true);
	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "loose");
	p.registry->set_disabled(false);
}

TEST(PackRegistry, ReplacingRemovingAndDeltas) {
	PackEnvironment p;
	write_raw(p.path("a.pck"), simple_pack("from A").build());
	write_raw(p.path("b.pck"), simple_pack("from B").build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("a.pck"), false), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("b.pck"), false), OK);
	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "from A");
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("b.pck"), true), OK);
	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "from B");

	// Deltas accumulate; a later full entry drops them.
	const uint8_t md5[16] = {};
	p.registry->register_entry("d.pck", "res://x.txt", 0, 0, md5, nullptr, false, false, false, true);
	p.registry->register_entry("d.pck", "x.txt", 0, 0, md5, nullptr, false, false, false, true);
	EXPECT_TRUE(p.registry->has_deltas("res://x.txt"));
	EXPECT_EQ(p.registry->get_deltas("x.txt").size(), 2);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("a.pck"), true), OK);
	EXPECT_FALSE(p.registry->has_deltas("res://x.txt"));

	// A removal entry of a later pack removes the path whatever the
	// replace flag says; its directory is still listed.
	PackLayout removal;
	removal.entries.push_back({ "dir/sub/a.txt", "", 2 });
	write_raw(p.path("r.pck"), removal.build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("r.pck"), false), OK);
	EXPECT_FALSE(FileAccess::exists("res://dir/sub/a.txt"));
	EXPECT_EQ(PackEnvironment::read("res://dir/sub/a.txt"), "<not open>");
	DirAccessPack da;
	EXPECT_TRUE(da.dir_exists("dir/sub"));
	EXPECT_FALSE(da.file_exists("dir/sub/a.txt"));
	EXPECT_TRUE(da.file_exists("res://dir/b.bin"));
}

TEST(PackRegistry, PackFileReads) {
	PackEnvironment p;
	PackLayout layout;
	layout.entries.push_back({ "ten.bin", "0123456789" });
	write_raw(p.path("t.pck"), layout.build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("t.pck")), OK);

	Ref<FileAccess> f = FileAccess::open("res://ten.bin", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_class("FileAccessPack"));
	EXPECT_EQ(f->get_path(), "res://ten.bin");
	EXPECT_EQ(f->get_length(), 10u);
	uint8_t buf[8] = {};
	f->seek(8);
	EXPECT_EQ(f->get_buffer(buf, 4), 2u);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 2), "89");
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buf, 4), 0u);
	f->seek(10);
	EXPECT_FALSE(f->eof_reached());
	f->seek(11);
	EXPECT_TRUE(f->eof_reached());
	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 7u);
	EXPECT_EQ(f->get_buffer(nullptr, 0), 0u);
	f->seek(0);
	EXPECT_EQ(f->get_32(), 0x33323130u);

	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	expect_report(capture, 0, "store_buffer", "Method/function failed. Returning: false", "");
	EXPECT_EQ(f->get_buffer(nullptr, 2), uint64_t(-1));
	EXPECT_EQ(capture.last_error(), "Condition \"!p_dst && p_length > 0\" is true. Returning: -1");
	f->close();
	EXPECT_EQ(f->get_buffer(buf, 1), uint64_t(-1));
	EXPECT_EQ(capture.last_message(), "File must be opened before use.");
}

TEST(PackRegistry, EntryOutlivesItsPackFile) {
	PackEnvironment p;
	PackLayout layout;
	layout.entries.push_back({ "gone.txt", "abc" });
	write_raw(p.path("g.pck"), layout.build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("g.pck")), OK);
	unlink(p.path("g.pck").c_str());
	ErrorCapture capture;
	Ref<FileAccess> f = FileAccess::open("res://gone.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_FALSE(f->is_open());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"err != OK\" is true.");
	EXPECT_EQ(capture.last_message(), "Can't open pack-referenced file \"res://gone.txt\" from pack \"" + p.path("g.pck") + "\" due to error \"File not found\".");
}

TEST(PackRegistry, PackDirectoryListing) {
	PackEnvironment p;
	PackLayout layout;
	layout.entries.push_back({ "z.txt", "z" });
	layout.entries.push_back({ "b/one.txt", "1" });
	layout.entries.push_back({ "a.txt", "a" });
	layout.entries.push_back({ "a/two.txt", "2" });
	write_raw(p.path("l.pck"), layout.build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("l.pck")), OK);

	DirAccessPack da;
	EXPECT_EQ(da.get_current_dir(), "res://");
	EXPECT_EQ(da.get_filesystem_type(), "PCK");
	ASSERT_EQ(da.list_dir_begin(), OK);
	std::vector<std::pair<std::string, bool>> listed;
	for (String name = da.get_next(); !name.is_empty(); name = da.get_next()) {
		listed.push_back({ to_std(name), da.current_is_dir() });
	}
	const std::vector<std::pair<std::string, bool>> expected = { { "b", true }, { "a", true }, { "z.txt", false }, { "a.txt", false } };
	EXPECT_EQ(listed, expected);

	EXPECT_EQ(da.change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da.change_dir("b"), OK);
	EXPECT_EQ(da.get_current_dir(), "res://b");
	EXPECT_TRUE(da.file_exists("one.txt"));
	EXPECT_TRUE(da.dir_exists("../a"));
	EXPECT_EQ(da.change_dir("missing"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(da.change_dir("res://a"), OK);
	EXPECT_EQ(da.get_current_dir(), "res://a");
	EXPECT_EQ(da.change_dir("/b"), OK);
	EXPECT_EQ(da.change_dir("res://"), OK);
	EXPECT_EQ(da.get_current_dir(), "res://");
	EXPECT_EQ(da.make_dir("new"), ERR_UNAVAILABLE);
	EXPECT_EQ(da.remove("z.txt"), ERR_UNAVAILABLE);
}

TEST(PackRegistry, ResourceDirectorySource) {
	PackEnvironment p;
	write_raw(p.project("top.txt"), "top");
	write_raw(p.project(".hidden"), "h");
	EXPECT_EQ(std::system(("mkdir -p '" + p.project("sub") + "'").c_str()), 0);
	write_raw(p.project("sub/inner.txt"), "inner");

	PackedSourceDirectory *dir = memnew(PackedSourceDirectory);
	p.registry->add_source(dir);
	{
		ErrorCapture capture;
		EXPECT_FALSE(dir->try_open_pack("res://", true, 4));
		expect_report(capture, 0, "try_open_pack", "Condition \"p_offset != 0\" is true. Returning: false", "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
		EXPECT_FALSE(dir->try_open_pack("res://sub", true, 0));
		EXPECT_EQ(capture.count(), 1u);
	}
	ASSERT_EQ(p.registry->mount_pack("res://"), OK);
	EXPECT_TRUE(p.registry->contains_path("res://.hidden"));
	EXPECT_TRUE(p.registry->contains_path("res://sub/inner.txt"));
	EXPECT_EQ(PackEnvironment::read("res://sub/inner.txt"), "inner");
	// Loose files answer no size from the registry.
	EXPECT_EQ(FileAccess::get_size("res://top.txt"), -1);
}

TEST(PackFormat, FoundThreeWays) {
	QUARN_SKIP_WITHOUT_TOOL("objcopy");
	QUARN_SKIP_WITHOUT_TOOL("readelf");
	PackEnvironment p;
	const std::string pack = simple_pack().build();

	// 1. A pack file, magic at offset 0.
	write_raw(p.path("plain.pck"), pack);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("plain.pck")), OK);
	EXPECT_EQ(PackEnvironment::read("res://dir/sub/a.txt"), "nested");
	p.registry->reset();

	// 2. Appended to a program with the trailer.
	const std::string program = read_raw("/bin/true");
	ASSERT_FALSE(program.empty());
	write_raw(p.path("appended"), program + with_trailer(pack));
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("appended")), OK);
	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "pack data");
	p.registry->reset();

	// 3. In the ELF section "pck" of the executable.
	write_raw(p.path("section.bin"), with_trailer(pack));
	write_raw(p.path("game"), program);
	const std::string objcopy = "objcopy --add-section pck='" + p.path("section.bin") + "' --set-section-flags pck=noload,readonly '" + p.path("game") + "'";
	ASSERT_TRUE(run_tool(objcopy, "", nullptr));
	std::string sections;
	ASSERT_TRUE(run_tool("readelf -SW '" + p.path("game") + "'", "", &sections));
	const size_t at = sections.find(" pck ");
	ASSERT_NE(at, std::string::npos) << sections;
	// Name, type, address, then the offset in hexadecimal.
	std::istringstream fields(sections.substr(at));
	std::string name, type, address, offset_hex;
	fields >> name >> type >> address >> offset_hex;
	const uint64_t offset = std::stoull(offset_hex, nullptr, 16);
	EXPECT_EQ(elf_section_file_offset(p.path("game").c_str(), "pck"), offset);
	EXPECT_EQ(elf_section_file_offset(p.path("game").c_str(), "nope"), 0u);
	EXPECT_EQ(elf_section_file_offset(p.path("section.bin").c_str(), "pck"), 0u);
	EXPECT_EQ(read_raw(p.path("game")).substr(offset, 4), "ZUZE");

	// Not the executable: the section is not looked at, and the trailer is
	// not at the end of the file.
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("game")), ERR_FILE_UNRECOGNIZED);

	p.env.get_os()->embedded_pck_executable = p.engine_path("game");
	List<String> no_args;
	p.env.get_os()->set_cmdline(p.path("game").c_str(), no_args, no_args);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("game")), OK);
	EXPECT_EQ(PackEnvironment::read("res://dir/b.bin"), std::string("\0\1\2", 3));
}

TEST(PackFormat, VersionsAndLayouts) {
	PackEnvironment p;
	struct Case {
		uint32_t version, major, minor, patch;
		bool accepted;
		std::string message;
	};
	const Case cases[] = {
		{ 5, 4, 7, 2, false, "Pack version unsupported: 5." },
		{ 1, 4, 7, 2, false, "Pack version unsupported: 1." },
		{ 4, 4, 8, 0, false, "Pack created with a newer version of the engine: 4.8.0." },
		{ 4, 5, 0, 0, false, "Pack created with a newer version of the engine: 5.0.0." },
		{ 4, 4, 7, 9, true, "" },
		{ 3, 3, 9, 0, true, "" },
		{ 2, 4, 7, 2, true, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.version * 1000 + c.major * 100 + c.minor * 10 + c.patch);
		PackLayout layout = simple_pack();
		layout.version = c.version;
		layout.major = c.major;
		layout.minor = c.minor;
		layout.patch = c.patch;
		write_raw(p.path("v.pck"), layout.build());
		p.registry->reset();
		ErrorCapture capture;
		EXPECT_EQ(p.registry->mount_pack(p.engine_path("v.pck")) == OK, c.accepted);
		if (c.accepted) {
			EXPECT_TRUE(capture.empty());
			EXPECT_EQ(PackEnvironment::read("res://dir/sub/a.txt"), "nested");
		} else {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.last_message(), c.message);
			EXPECT_EQ(capture.reports()[0].function, "try_open_pack");
			EXPECT_TRUE(p.registry->list_paths().is_empty());
		}
	}

	// Version 2: the stored file base is absolute without the relative
	// flag and counts from the pack start with it.
	for (uint32_t flags : { 0u, 2u }) {
		SCOPED_TRACE(flags);
		PackLayout layout = simple_pack();
		layout.version = 2;
		layout.flags = flags;
		layout.pack_start = 16;
		write_raw(p.path("v2.pck"), std::string(16, 'j') + layout.build());
		p.registry->reset();
		ASSERT_EQ(p.registry->mount_pack(p.engine_path("v2.pck"), true, 16), OK);
		EXPECT_EQ(PackEnvironment::read("res://x.txt"), "pack data");
	}

	// A pack at a non-zero offset; a wrong offset is refused.
	write_raw(p.path("off.pck"), std::string(40, 'j') + simple_pack().build());
	p.registry->reset();
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("off.pck"), true, 40), OK);
	EXPECT_EQ(PackEnvironment::read("res://x.txt"), "pack data");
	ErrorCapture capture;
	EXPECT_EQ(p.registry->mount_pack(p.engine_path("off.pck"), true, 12), ERR_FILE_UNRECOGNIZED);
	expect_report(capture, 0, "try_open_pack", "Method/function failed. Returning: false", "Loading self-contained executable with offset not supported.");
}

TEST(PackFormat, SparseBundlesReadLooseFiles) {
	PackEnvironment p;
	EXPECT_EQ(std::system(("mkdir -p '" + p.project("art") + "'").c_str()), 0);
	write_raw(p.project("art/b.txt"), "loose bundle file");
	PackLayout layout;
	layout.flags = 2 | 4;
	layout.entries.push_back({ "art/b.txt", "" });
	layout.entries[0].size = 17;
	write_raw(p.path("sparse.pck"), layout.build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("sparse.pck")), OK);
	// The entry itself stands in the registry; its bytes come from the
	// loose file, read past the packs.
	EXPECT_EQ(FileAccess::get_size("res://art/b.txt"), 17);
	EXPECT_EQ(PackEnvironment::read("res://art/b.txt"), "loose bundle file");
	EXPECT_EQ(PackEnvironment::read("res://art/./b.txt"), "loose bundle file");
}

TEST(PackFormat, DamagedDirectoriesAreRefused) {
	PackEnvironment p;
	struct Case {
		const char *name;
		PackLayout layout;
		size_t cut;
		size_t registered;
	};
	std::vector<Case> cases;
	{
		PackLayout s = simple_pack();
		s.entry_count = 0x7FFFFFFF;
		cases.push_back({ "forged count", s, 0, 3 });
	}
	{
		PackLayout s = simple_pack();
		s.entries[1].path_length = 0xFFFFFFF0;
		cases.push_back({ "forged path length", s, 0, 1 });
	}
	{
		PackLayout s = simple_pack();
		s.entries[2].size = int64_t(1) << 40;
		cases.push_back({ "data beyond the file", s, 0, 2 });
	}
	{
		PackLayout s = simple_pack();
		s.entries[0].offset = int64_t(-16) & INT64_MAX;
		cases.push_back({ "offset beyond the file", s, 0, 0 });
	}
	cases.push_back({ "truncated directory", simple_pack(), 30, 2 });
	cases.push_back({ "directory offset beyond the file", simple_pack(), 170, 0 });

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::string bytes = c.layout.build();
		if (c.cut) {
			bytes.resize(bytes.size() - c.cut);
		}
		write_raw(p.path("bad.pck"), bytes);
		p.registry->reset();
		ErrorCapture capture;
		EXPECT_EQ(p.registry->mount_pack(p.engine_path("bad.pck")), ERR_FILE_UNRECOGNIZED);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_EQ(p.registry->list_paths().size(), c.registered);
	}
}

} // namespace test_file_access_pack
