#include "core/io/dir_access.h"

#include "core/io/file_test_support.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace test_dir_access {

std::vector<std::string> listed(const PackedStringArray &p_names) {
	std::vector<std::string> out;
	for (const String &name : p_names) {
		out.push_back(to_std(name));
	}
	return out;
}

TEST(DirAccess, ListingsAreFilteredAndSorted) {
	FileEnvironment env;
	for (const char *name : { "b", "A", "a", ".hidden" }) {
		write_raw(env.path(name), "x");
	}
	mkdir(env.path("sub").c_str(), 0777);
	mkdir(env.path("Dir").c_str(), 0777);
	symlink(env.path("sub").c_str(), env.path("linked").c_str());

	Ref<DirAccess> da = DirAccess::open(env.engine_path(""));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(listed(da->get_files()), (std::vector<std::string> { "A", "a", "b" }));
	EXPECT_EQ(listed(da->get_directories()), (std::vector<std::string> { "Dir", "linked", "sub" }));
	da->set_include_hidden(true);
	EXPECT_EQ(listed(da->get_files()), (std::vector<std::string> { ".hidden", "A", "a", "b" }));
	da->set_include_navigational(true);
	EXPECT_EQ(listed(da->get_directories()), (std::vector<std::string> { ".", "..", "Dir", "linked", "sub" }));

	da->set_include_navigational(false);
	da->set_include_hidden(false);
	ASSERT_EQ(da->list_dir_begin(), OK);
	int count = 0;
	for (String name = da->get_next_visible(); !name.is_empty(); name = da->get_next_visible()) {
		EXPECT_NE(name, ".");
		EXPECT_NE(name, ".hidden");
		count++;
	}
	EXPECT_EQ(count, 6);
	EXPECT_EQ(da->get_next(), "");

	EXPECT_EQ(listed(DirAccess::get_files_at(env.engine_path("sub"))), std::vector<std::string>());
	ErrorCapture capture;
	EXPECT_TRUE(DirAccess::get_files_at(env.engine_path("missing")).is_empty());
	expect_report(capture, 0, "get_files_at", "Condition \"da.is_null()\" is true. Returning: PackedStringArray()", "Couldn't open directory at path \"" + env.path("missing") + "\".");
}

TEST(DirAccess, PathsAndTheCurrentDirectory) {
	FileEnvironment env;
	write_raw(env.path("file"), "x");
	EXPECT_FALSE(DirAccess::exists(env.engine_path("file")));
	EXPECT_TRUE(DirAccess::exists(env.engine_path("")));
	EXPECT_TRUE(DirAccess::dir_exists_absolute(env.engine_path("")));

	Error err = OK;
	EXPECT_TRUE(DirAccess::open(env.engine_path("missing"), &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(DirAccess::_open(env.engine_path("missing")).is_null());
	EXPECT_EQ(DirAccess::get_open_error(), ERR_INVALID_PARAMETER);

	Ref<DirAccess> da = DirAccess::open(env.engine_path(""));
	ASSERT_EQ(da->make_dir("a"), OK);
	EXPECT_EQ(da->make_dir("a"), ERR_ALREADY_EXISTS);
	ASSERT_EQ(da->change_dir("a"), OK);
	EXPECT_EQ(to_std(da->get_current_dir()), env.path("a"));
	EXPECT_EQ(da->change_dir("nothing"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(to_std(da->get_current_dir()), env.path("a"));
	ASSERT_EQ(da->change_dir(".."), OK);
	EXPECT_EQ(to_std(da->get_current_dir()), env.dir());
	EXPECT_TRUE(da->file_exists("file"));
	EXPECT_FALSE(da->dir_exists("file"));
	EXPECT_TRUE(da->dir_exists("a"));
	EXPECT_GT(da->get_space_left(), 0u);
	EXPECT_EQ(da->get_drive_count(), 1);
	EXPECT_EQ(da->get_drive(0), "/");
	EXPECT_EQ(da->get_drive(1), "");
	EXPECT_EQ(da->get_current_drive(), 0);
	EXPECT_FALSE(da->get_filesystem_type().is_empty());

	// A user-data object stays inside its root, which it shows as "user://".
	static String user_dir;
	user_dir = env.engine_path("");
	FileSystemRoots::get().get_user_data_dir = []() { return user_dir; };
	Ref<DirAccess> user = DirAccess::create(DirAccess::ACCESS_USERDATA);
	EXPECT_EQ(user->get_current_dir(), "user://");
	ASSERT_EQ(user->change_dir("a"), OK);
	EXPECT_EQ(user->get_current_dir(), "user://a");
	ASSERT_EQ(user->change_dir(".."), OK);
	EXPECT_EQ(user->change_dir(".."), ERR_INVALID_PARAMETER);
	EXPECT_EQ(user->get_current_dir(), "user://");
	EXPECT_TRUE(user->file_exists("user://file"));
	EXPECT_EQ(user->fix_path("user://b/user://c"), env.engine_path("b/user:/c"));
}

TEST(DirAccess, CopiesRenamesAndRemovals) {
	FileEnvironment env;
	std::string bytes;
	TestRandom rng(11);
	for (int i = 0; i < 200000; i++) {
		bytes += char(rng.bits());
	}
	write_raw(env.path("big"), bytes);
	Ref<DirAccess> da = DirAccess::open(env.engine_path(""));
	ASSERT_EQ(da->copy(env.engine_path("big"), env.engine_path("copy"), 0640), OK);
	EXPECT_TRUE(read_raw(env.path("copy")) == bytes);
	EXPECT_EQ(FileAccess::get_unix_permissions(env.engine_path("copy")), 0640u);
	ASSERT_EQ(DirAccess::copy_absolute(env.engine_path("big"), env.engine_path("copy2")), OK);
	EXPECT_TRUE(read_raw(env.path("copy2")) == bytes);
	{
		ErrorCapture capture;
		EXPECT_EQ(da->copy(env.engine_path("big"), env.engine_path("big")), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "copy", "Condition \"p_from == p_to\" is true. Returning: ERR_INVALID_PARAMETER", "Source and destination path are equal.");
		EXPECT_EQ(da->copy(env.engine_path("missing"), env.engine_path("x")), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.last_message(), "Failed to open '" + env.path("missing") + "'.");
	}
	if (path_exists("/dev/full")) {
		// A failed write at the very end is a failed copy.
		EXPECT_EQ(da->copy(env.engine_path("big"), "/dev/full"), ERR_FILE_CANT_WRITE);
	}

	ASSERT_EQ(da->rename("copy", "renamed"), OK);
	EXPECT_FALSE(path_exists(env.path("copy")));
	EXPECT_TRUE(path_exists(env.path("renamed")));
	ASSERT_EQ(DirAccess::rename_absolute(env.engine_path("renamed"), env.engine_path("copy2")), OK);
	EXPECT_TRUE(read_raw(env.path("copy2")) == bytes);
	EXPECT_EQ(da->remove("copy2"), OK);
	EXPECT_EQ(da->remove("copy2"), FAILED);

	// Links: read, made, and removed without touching their targets.
	ASSERT_EQ(da->create_link(env.engine_path("big"), env.engine_path("link")), OK);
	EXPECT_TRUE(da->is_link("link"));
	EXPECT_FALSE(da->is_link("big"));
	EXPECT_EQ(to_std(da->read_link("link")), env.path("big"));
	EXPECT_TRUE(da->is_equivalent(env.engine_path("link"), env.engine_path("big")));
	EXPECT_FALSE(da->is_equivalent(env.engine_path("link"), env.engine_path("nothing")));
	EXPECT_EQ(da->remove("link"), OK);
	EXPECT_TRUE(path_exists(env.path("big")));
}

TEST(DirAccess, RecursiveOperations) {
	FileEnvironment env;
	Ref<DirAccess> da = DirAccess::open(env.engine_path(""));
	EXPECT_EQ(da->make_dir_recursive(""), OK);
	ASSERT_EQ(da->make_dir_recursive("src/s/t"), OK);
	ASSERT_EQ(da->make_dir_recursive(env.engine_path("src/s/t")), OK);
	EXPECT_TRUE(DirAccess::exists(env.engine_path("src/s/t")));
	EXPECT_EQ(DirAccess::make_dir_recursive_absolute(env.engine_path("x//y/./z")), OK);
	EXPECT_TRUE(DirAccess::exists(env.engine_path("x/y/z")));
	{
		ErrorCapture capture;
		EXPECT_EQ(da->make_dir_recursive("//server/share"), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.last_error(), "Condition \"pos < 0\" is true. Returning: ERR_INVALID_PARAMETER");
		write_raw(env.path("blocker"), "");
		EXPECT_EQ(da->make_dir_recursive("blocker/inner"), ERR_CANT_CREATE);
		EXPECT_EQ(capture.last_message(), "Could not create directory: '" + env.path("blocker/inner") + "'.");
	}

	write_raw(env.path("src/f1"), "one");
	write_raw(env.path("src/f2"), "two");
	write_raw(env.path("src/s/f3"), "three");
	write_raw(env.path("outside"), "keep me");
	symlink(env.path("outside").c_str(), env.path("src/s/lnk").c_str());

	const String before = da->get_current_dir();
	ASSERT_EQ(da->copy_dir(env.engine_path("src"), env.engine_path("dst/deep"), -1, true), OK);
	EXPECT_EQ(da->get_current_dir(), before);
	EXPECT_EQ(read_raw(env.path("dst/deep/f1")), "one");
	EXPECT_EQ(read_raw(env.path("dst/deep/f2")), "two");
	EXPECT_EQ(read_raw(env.path("dst/deep/s/f3")), "three");
	EXPECT_TRUE(DirAccess::exists(env.engine_path("dst/deep/s/t")));
	char target[256] = {};
	ASSERT_GT(readlink(env.path("dst/deep/s/lnk").c_str(), target, sizeof(target) - 1), 0);
	EXPECT_EQ(std::string(target), env.path("outside"));
	{
		ErrorCapture capture;
		EXPECT_EQ(da->copy_dir(env.engine_path("none"), env.engine_path("dst2")), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.last_message(), "Source directory doesn't exist.");
	}

	// Removal empties the tree, removing links but never what they point at.
	ASSERT_EQ(da->change_dir("src"), OK);
	ASSERT_EQ(da->remove_contents_recursive(), OK);
	EXPECT_EQ(to_std(da->get_current_dir()), env.path("src"));
	EXPECT_TRUE(da->get_files().is_empty());
	EXPECT_TRUE(da->get_directories().is_empty());
	EXPECT_EQ(read_raw(env.path("outside")), "keep me");
}

TEST(DirAccess, TemporaryDirectories) {
	FileEnvironment env;
	setenv("TMPDIR", env.dir().c_str(), 1);
	std::string removed;
	std::string kept;
	{
		Error err = FAILED;
		Ref<DirAccess> temp = DirAccess::create_temp("my", false, &err);
		ASSERT_EQ(err, OK);
		removed = to_std(temp->get_current_dir());
		EXPECT_TRUE(std::regex_match(removed, std::regex(env.dir() + "/my-[0-9]+"))) << removed;
		ASSERT_EQ(temp->make_dir_recursive("a/b"), OK);
		write_raw(removed + "/a/b/f", "x");
		write_raw(removed + "/g", "y");

		Ref<DirAccess> keep = DirAccess::_create_temp("", true);
		ASSERT_TRUE(keep.is_valid());
		kept = to_std(keep->get_current_dir());
		EXPECT_NE(kept, removed);
	}
	EXPECT_FALSE(path_exists(removed));
	EXPECT_TRUE(path_exists(kept));

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(DirAccess::create_temp("a/b", false, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	expect_report(capture, 0, "create_temp", "Method/function failed. Returning: Ref<DirAccess>()", "Error while creating temporary directory: \"a/b\" is not a valid prefix.");
	unsetenv("TMPDIR");
}

} // namespace test_dir_access
