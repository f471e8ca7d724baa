#include "core/io/resource_uid.h"

#include "core/io/file_test_support.h"

#include <string>
#include <vector>

namespace test_resource_uid {

// The resource directory of the test: "res://" maps into the scratch
// directory, where the cache file lies at .quarn/uid_cache.bin.
class UIDEnvironment {
public:
	FileEnvironment env;
	ResourceUID *uid = nullptr;
	static String resource_dir;

	UIDEnvironment() {
		resource_dir = env.engine_path("project");
		FileSystemRoots &roots = FileSystemRoots::get();
		roots.has_project_settings = []() { return true; };
		roots.get_resource_path = []() { return resource_dir; };
		EXPECT_EQ(std::system(("mkdir -p '" + env.path("project/.quarn") + "'").c_str()), 0);
		uid = memnew(ResourceUID);
		uid->path_lookup_enabled = true;
	}
	~UIDEnvironment() { memdelete(uid); }

	std::string cache_path() const { return env.path("project/.quarn/uid_cache.bin"); }
};

String UIDEnvironment::resource_dir;

// Little-endian cache file images.
struct CacheImage {
	std::string bytes;

	CacheImage &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes += char(p_value >> (8 * i));
		}
		return *this;
	}
	CacheImage &u64(uint64_t p_value) {
		for (int i = 0; i < 8; i++) {
			bytes += char(p_value >> (8 * i));
		}
		return *this;
	}
	CacheImage &record(int64_t p_id, const std::string &p_path) {
		u64(uint64_t(p_id)).u32(uint32_t(p_path.size()));
		bytes += p_path;
		return *this;
	}
};

TEST(ResourceUID, TextFormRoundTrips) {
	ObjectEnvironment objects;
	ResourceUID uid;
	const struct {
		int64_t id;
		const char *text;
	} cases[] = {
		{ 0, "uid://a" },
		{ 25, "uid://0" },
		{ 33, "uid://8" },
		{ 34, "uid://ba" },
		{ INT64_MAX, "uid://d4n4ub6itg400" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(uid.id_to_text(c.id), c.text);
		EXPECT_EQ(uid.text_to_id(c.text), c.id) << c.text;
	}
	EXPECT_EQ(uid.id_to_text(-1), "uid://<invalid>");
	EXPECT_EQ(uid.id_to_text(-5), "uid://<invalid>");

	// Readings the writer never produces.
	const struct {
		const char *text;
		int64_t id;
	} reads[] = {
		{ "uid://", 0 },
		{ "uid://z", 25 },
		{ "uid://9", 34 },
		{ "uid://A", -1 },
		{ "res://a", -1 },
		{ "uid://<invalid>", -1 },
		{ "uid://a-b", -1 },
	};
	for (const auto &r : reads) {
		EXPECT_EQ(uid.text_to_id(r.text), r.id) << r.text;
	}
	// Overflow wraps and the top bit is cleared: never negative.
	EXPECT_GE(uid.text_to_id("uid://88888888888888888888"), 0);
}

TEST(ResourceUID, TableOperationsAndReports) {
	ObjectEnvironment objects;
	ResourceUID uid;
	uid.path_lookup_enabled = true;

	// Unknown identifiers are silent until the table was first filled.
	EXPECT_EQ(uid.get_id_path(7), "");
	{
		ErrorCapture capture;
		EXPECT_EQ(uid.get_id_path(-1), "");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"p_id == INVALID_ID\" is true. Returning: String()");
		EXPECT_EQ(capture.last_message(), "Invalid UID.");
	}

	uid.add_id(7, "res://a.tres");
	EXPECT_TRUE(uid.has_id(7));
	EXPECT_TRUE(uid.is_dirty());
	EXPECT_EQ(uid.get_id_path(7), "res://a.tres");
	EXPECT_EQ(uid.find_id_for_path("res://a.tres"), 7);
	EXPECT_EQ(ResourceUID::path_to_uid("res://a.tres"), "uid://h");
	EXPECT_EQ(ResourceUID::path_to_uid("res://none.tres"), "res://none.tres");
	EXPECT_EQ(ResourceUID::uid_to_path("uid://h"), "res://a.tres");
	EXPECT_EQ(ResourceUID::ensure_path("uid://h"), "res://a.tres");
	EXPECT_EQ(ResourceUID::ensure_path("res://b.tres"), "res://b.tres");
	{
		ErrorCapture capture;
		EXPECT_EQ(uid.get_id_path(8), "");
		EXPECT_EQ(capture.last_error(), "Unrecognized UID: \"uid://i\".");
		uid.add_id(7, "res://other.tres");
		EXPECT_EQ(capture.last_error(), "Condition \"unique_ids.has(p_id)\" is true.");
		uid.set_id(8, "res://x.tres");
		EXPECT_EQ(capture.last_error(), "Condition \"!unique_ids.has(p_id)\" is true.");
		uid.remove_id(8);
		EXPECT_EQ(capture.last_error(), "Condition \"!unique_ids.has(p_id)\" is true.");
		EXPECT_EQ(capture.count(), 4u);
	}
	EXPECT_EQ(uid.get_id_path(7), "res://a.tres");

	// Moving the path moves the reverse entry.
	uid.set_id(7, "res://moved.tres");
	EXPECT_EQ(uid.find_id_for_path("res://a.tres"), -1);
	EXPECT_EQ(uid.find_id_for_path("res://moved.tres"), 7);

	uid.remove_id(7);
	EXPECT_FALSE(uid.has_id(7));
	EXPECT_EQ(uid.find_id_for_path("res://moved.tres"), -1);

	// Without the reverse lookup nothing is found by path.
	uid.path_lookup_enabled = false;
	uid.add_id(9, "res://c.tres");
	EXPECT_EQ(uid.find_id_for_path("res://c.tres"), -1);
}

TEST(ResourceUID, CreatedIdentifiers) {
	UIDEnvironment u;
	const ResourceUID::ID a = u.uid->create_id();
	const ResourceUID::ID b = u.uid->create_id();
	EXPECT_GE(a, 0);
	EXPECT_GE(b, 0);
	EXPECT_NE(a, b);

	// Same project, path (any letter case) and content: same identifier.
	write_raw(u.env.path("project/icon.png"), "pixels");
	write_raw(u.env.path("project/ICON.png"), "pixels");
	const ResourceUID::ID first = u.uid->create_id_for_path("res://icon.png");
	EXPECT_GE(first, 0);
	EXPECT_EQ(u.uid->create_id_for_path("res://ICON.png"), first);
	write_raw(u.env.path("project/icon.png"), "other pixels");
	EXPECT_NE(u.uid->create_id_for_path("res://icon.png"), first);
	// A taken identifier is not given out again.
	write_raw(u.env.path("project/icon.png"), "pixels");
	u.uid->add_id(first, "res://taken.png");
	const ResourceUID::ID next = u.uid->create_id_for_path("res://icon.png");
	EXPECT_NE(next, first);
	EXPECT_GE(next, 0);
}

TEST(ResourceUID, CacheFileReading) {
	UIDEnvironment u;
	EXPECT_EQ(ResourceUID::cache_file_path(), "res://.quarn/uid_cache.bin");

	// Missing file: nothing changes.
	EXPECT_EQ(u.uid->load_from_cache(true), ERR_CANT_OPEN);

	// An empty table still counts as filled.
	write_raw(u.cache_path(), CacheImage().u32(0).bytes);
	EXPECT_EQ(u.uid->load_from_cache(true), OK);
	{
		ErrorCapture capture;
		u.uid->get_id_path(3);
		EXPECT_EQ(capture.count(), 1u);
	}

	// The later of two records for one identifier wins.
	write_raw(u.cache_path(), CacheImage().u32(3).record(5, "res://first.tres").record(6, "res://six.tres").record(5, "res://second.tres").bytes);
	EXPECT_EQ(u.uid->load_from_cache(true), OK);
	EXPECT_EQ(u.uid->get_id_path(5), "res://second.tres");
	EXPECT_EQ(u.uid->get_id_path(6), "res://six.tres");
	EXPECT_EQ(u.uid->find_id_for_path("res://six.tres"), 6);
	EXPECT_EQ(u.uid->get_file_entries(), 3u);
	EXPECT_FALSE(u.uid->is_dirty());

	// uid:// paths open through the table.
	write_raw(u.env.path("project/six.tres"), "six");
	Ref<FileAccess> f = FileAccess::open("uid://g", FileAccess::READ);
	EXPECT_EQ(read_rest(f), "six");
}

TEST(ResourceUID, DamagedCacheFiles) {
	UIDEnvironment u;
	struct Case {
		const char *name;
		std::string bytes;
		std::string error;
	};
	const std::string head = CacheImage().record(1, "res://one.tres").record(2, "res://two.tres").bytes;
	const Case cases[] = {
		// The last record declares 10 path bytes but holds 4.
		{ "truncated path", CacheImage().u32(3).bytes + head + CacheImage().u64(3).u32(10).bytes + "res:", "Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
		// A length that could never be allocated is refused before use.
		{ "huge length", CacheImage().u32(3).bytes + head + CacheImage().u64(3).u32(0xFFFFFFFF).bytes + "res://x", "Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
		// A count far beyond the file ends at the first missing record.
		{ "forged count", CacheImage().u32(0xFFFFFFFF).bytes + head, "Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
		{ "cut record head", CacheImage().u32(3).bytes + head + "\x03\x00\x00", "Condition \"rl != len\" is true. Returning: ERR_FILE_CORRUPT" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		write_raw(u.cache_path(), c.bytes);
		ErrorCapture capture;
		EXPECT_EQ(u.uid->load_from_cache(true), ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), c.error);
		EXPECT_EQ(u.uid->get_id_path(1), "res://one.tres");
		EXPECT_EQ(u.uid->get_id_path(2), "res://two.tres");
		EXPECT_FALSE(u.uid->has_id(3));
	}
}

TEST(ResourceUID, CacheFileWritingAndAppending) {
	UIDEnvironment u;
	// The directory is made when missing.
	EXPECT_EQ(std::system(("rm -rf '" + u.env.path("project/.quarn") + "'").c_str()), 0);
	u.uid->add_id(1, "res://a.tres");
	u.uid->add_id(2, String::from_utf8("res://\xc3\xa9.tres"));
	// First append with nothing in the file writes it whole.
	EXPECT_EQ(u.uid->append_cache_file(), OK);
	EXPECT_EQ(read_raw(u.cache_path()), CacheImage().u32(2).record(1, "res://a.tres").record(2, "res://\xc3\xa9.tres").bytes);

	u.uid->add_id(3, "res://b.tres");
	u.uid->set_id(1, "res://a2.tres");
	EXPECT_EQ(u.uid->append_cache_file(), OK);
	EXPECT_EQ(read_raw(u.cache_path()), CacheImage().u32(4).record(1, "res://a.tres").record(2, "res://\xc3\xa9.tres").record(1, "res://a2.tres").record(3, "res://b.tres").bytes);
	// Nothing changed: nothing written.
	EXPECT_EQ(u.uid->append_cache_file(), OK);
	EXPECT_EQ(u.uid->get_file_entries(), 4u);

	// A removed identifier comes back from the file until a full write.
	u.uid->remove_id(3);
	EXPECT_EQ(u.uid->load_from_cache(true), OK);
	EXPECT_EQ(u.uid->get_id_path(3), "res://b.tres");
	EXPECT_EQ(u.uid->get_id_path(1), "res://a2.tres");
	u.uid->remove_id(3);
	EXPECT_EQ(u.uid->write_cache_file(), OK);
	EXPECT_EQ(u.uid->load_from_cache(true), OK);
	EXPECT_FALSE(u.uid->has_id(3));
	EXPECT_EQ(u.uid->get_id_path(2), String::from_utf8("res://\xc3\xa9.tres"));

	// One identifier looked up in the file without the table.
	Ref<FileAccess> f = FileAccess::open(ResourceUID::cache_file_path(), FileAccess::READ);
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "uid://c"), String::from_utf8("res://\xc3\xa9.tres"));
	f->seek(0);
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "uid://z9"), "");
	f->seek(0);
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "res://x"), "");
}

TEST(ResourceUID, PathFromCacheRefusesForgedLengths) {
	UIDEnvironment u;
	write_raw(u.cache_path(), CacheImage().u32(2).record(1, "res://a").u64(2).u32(1000).bytes + "res://b");
	Ref<FileAccess> f = FileAccess::open(ResourceUID::cache_file_path(), FileAccess::READ);
	ErrorCapture capture;
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "uid://c"), "");
	EXPECT_EQ(capture.last_error(), "Condition \"cs.size() != len + 1\" is true. Returning: String()");
	f->seek(0);
	EXPECT_EQ(ResourceUID::get_path_from_cache(f, "uid://d"), "");
	EXPECT_EQ(capture.last_error(), "Condition \"p_cache_file->eof_reached()\" is true. Returning: String()");
}

TEST(ResourceUID, SecondInstanceKeepsTheFirst) {
	ObjectEnvironment objects;
	ResourceUID first;
	ErrorCapture capture;
	{
		ResourceUID second;
		EXPECT_EQ(capture.last_error(), "Condition \"singleton != nullptr\" is true.");
	}
	EXPECT_EQ(ResourceUID::get_singleton(), &first);
}

} // namespace test_resource_uid
