#include "platform/linux/file_access_linux.h"

#include "core/io/file_test_support.h"
#include "platform/linux/file_access_linux_pipe.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace test_file_access_linux {

TEST(FileAccessLinux, ModesAndUpdateStreams) {
	FileEnvironment env;
	const String path = env.engine_path("f");
	Error err = OK;
	EXPECT_TRUE(FileAccess::open(path, 5, &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(FileAccess::open(path, FileAccess::READ_WRITE, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_path(), path);
	EXPECT_EQ(f->get_path_absolute(), path);
	// Write, read, write: each change of direction lands at the right offset.
	f->store_string("0123456789");
	f->seek(2);
	EXPECT_EQ(f->get_8(), '2');
	f->store_string("AB");
	EXPECT_EQ(f->get_8(), '5');
	EXPECT_EQ(f->get_length(), 10u);
	EXPECT_EQ(f->get_position(), 6u);
	f->seek_end(0);
	EXPECT_EQ(f->get_8(), 0);
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	f->store_string("!");
	EXPECT_EQ(f->resize(4), OK);
	f->close();
	EXPECT_EQ(read_raw(env.path("f")), "012A");

	f = FileAccess::open(path, FileAccess::READ);
	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(f->get_error(), ERR_FILE_CANT_WRITE);
	f->close();
	EXPECT_EQ(f->get_buffer(nullptr, 0), uint64_t(-1));
	EXPECT_EQ(capture.last_error(), "Parameter \"f\" is null.");
}

TEST(FileAccessLinux, SaveAndSwap) {
	FileEnvironment env;
	write_raw(env.path("save.dat"), "old");
	FileAccess::set_backup_save(true);
	const String path = env.engine_path("save.dat");
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_path(), path);
	const std::string temporary = to_std(f->get_path_absolute());
	EXPECT_TRUE(temporary.rfind(env.path("save.dat"), 0) == 0 && temporary.size() > 4 && temporary.substr(temporary.size() - 4) == ".tmp") << temporary;
	f->store_string("new");
	EXPECT_EQ(read_raw(env.path("save.dat")), "old");
	f.unref();
	EXPECT_EQ(read_raw(env.path("save.dat")), "new");
	EXPECT_FALSE(path_exists(temporary));

	// Update modes write in place.
	f = FileAccess::open(path, FileAccess::READ_WRITE);
	EXPECT_EQ(f->get_path_absolute(), path);
	f.unref();
}

TEST(FileAccessLinux, ExclusiveCreation) {
	FileEnvironment env;
	Ref<FileAccess> f = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
	ASSERT_EQ(f->create_exclusive(env.engine_path("new")), OK);
	f->store_string("x");
	f->close();
	struct stat info;
	ASSERT_EQ(stat(env.path("new").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	EXPECT_EQ(f->create_exclusive(env.engine_path("new")), ERR_ALREADY_EXISTS);

	// A planted link is never followed.
	write_raw(env.path("victim"), "intact");
	ASSERT_EQ(symlink(env.path("victim").c_str(), env.path("planted").c_str()), 0);
	EXPECT_EQ(f->create_exclusive(env.engine_path("planted")), ERR_ALREADY_EXISTS);
	EXPECT_EQ(read_raw(env.path("victim")), "intact");
}

TEST(FileAccessLinuxPipe, NamedPipesBetweenTwoObjects) {
	FileEnvironment env;
	setenv("TMPDIR", env.dir().c_str(), 1);
	Ref<FileAccess> a = FileAccess::open("pipe://chan/a", FileAccess::READ_WRITE);
	ASSERT_TRUE(a.is_valid());
	struct stat info;
	ASSERT_EQ(stat(env.path("chan_a").c_str(), &info), 0);
	EXPECT_TRUE(S_ISFIFO(info.st_mode));
	EXPECT_EQ(info.st_mode & 0777, 0600u);
	Ref<FileAccess> b = FileAccess::open("pipe://chan/a", FileAccess::READ);
	ASSERT_TRUE(b.is_valid());
	EXPECT_EQ(b->get_path(), "pipe://chan/a");

	EXPECT_TRUE(a->store_buffer(to_bytes("0123456789")));
	EXPECT_EQ(b->get_length(), 10u);
	EXPECT_EQ(to_std(b->get_buffer(10)), "0123456789");
	EXPECT_EQ(b->get_error(), OK);
	uint8_t buffer[16];
	EXPECT_EQ(b->get_buffer(buffer, 16), 0u);
	EXPECT_EQ(b->get_error(), ERR_FILE_CANT_READ);
	b->seek(5);
	b->flush();
	EXPECT_EQ(b->get_position(), 0u);
	EXPECT_EQ(b->resize(1), ERR_UNAVAILABLE);

	// Only a FIFO of our own is used.
	write_raw(env.path("plain"), "x");
	Error err = OK;
	EXPECT_TRUE(FileAccess::open("pipe://plain", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CANT_OPEN);
	EXPECT_TRUE(FileAccess::open("pipe://..", FileAccess::READ, &err).is_null());
	EXPECT_EQ(err, ERR_FILE_BAD_PATH);
	unsetenv("TMPDIR");
}

TEST(FileAccessLinuxPipe, ExistingDescriptors) {
	FileEnvironment env;
	int fds[2];
	ASSERT_EQ(pipe(fds), 0);
	Ref<FileAccessLinuxPipe> reader;
	reader.instantiate();
	ASSERT_EQ(reader->open_existing(fds[0], -1, false), OK);
	EXPECT_TRUE(reader->is_open());
	EXPECT_EQ(reader->get_path(), "");
	ASSERT_EQ(write(fds[1], "hey", 3), 3);
	EXPECT_EQ(to_std(reader->get_buffer(8)), "hey");
	ErrorCapture capture;
	EXPECT_FALSE(reader->store_8(1));
	expect_report(capture, 0, "store_buffer", "Condition \"fd[1] < 0\" is true. Returning: false", "Pipe must be opened before use.");
	reader->close();
	EXPECT_FALSE(reader->is_open());
	// Only the read end was the reader's: the write end is still ours.
	EXPECT_NE(fcntl(fds[1], F_GETFD), -1);
	close(fds[1]);
}

} // namespace test_file_access_linux
