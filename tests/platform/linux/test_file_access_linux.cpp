#include "platform/linux/file_access_linux.h"

#include "core/io/file_test_support.h"
#include "platform/linux/file_access_linux_pipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

// Bytes that differ at every offset of a file several stream buffers long,
// so a read from the wrong place shows.
std::string patterned(size_t p_size) {
	std::string bytes(p_size, '\0');
	for (size_t i = 0; i < p_size; i++) {
		bytes[i] = char(i * 131 + i / 256);
	}
	return bytes;
}

TEST(FileAccessLinux, SeeksThenReadsGiveTheBytesAtThePosition) {
	FileEnvironment env;
	const std::string bytes = patterned(3 * 4096 + 100);
	const uint64_t size = bytes.size();
	write_raw(env.path("data"), bytes);
	struct Step {
		int64_t seek; // from the start; below zero: seek_end by that much
		uint64_t read;
		uint64_t position; // after the seek
	};
	// One file object runs the whole table, so each step starts from what
	// the previous one left in the stream's buffer.
	const Step steps[] = {
		{ 0, 10, 0 },
		{ 5, 3, 5 }, // back, inside what the first read buffered
		{ 4000, 200, 4000 }, // forward inside it, reading across its end
		{ 4200, 10, 4200 }, // where the stream already stands
		{ 4210, 10, 4210 },
		{ 100, 10, 100 }, // back outside the buffered range
		{ 9000, 4000, 9000 }, // forward outside it, to past the end
		{ 2, 1, 2 },
		{ int64_t(size) - 8, 8, size - 8 }, // exactly the last bytes
		{ -5, 5, size - 5 },
		{ 4096, 4096, 4096 }, // one buffer's worth on its boundaries
	};
	for (int mode : { FileAccess::READ, FileAccess::READ_WRITE }) {
		SCOPED_TRACE(mode);
		Ref<FileAccess> f = FileAccess::open(env.engine_path("data"), mode);
		ASSERT_TRUE(f.is_valid());
		for (const Step &step : steps) {
			SCOPED_TRACE(step.seek);
			if (step.seek < 0) {
				f->seek_end(step.seek);
			} else {
				f->seek(uint64_t(step.seek));
			}
			EXPECT_EQ(f->get_position(), step.position);
			const uint64_t expected = std::min(step.read, size - step.position);
			EXPECT_EQ(to_std(f->get_buffer(int64_t(step.read))), bytes.substr(step.position, expected));
			EXPECT_EQ(f->get_position(), step.position + expected);
			EXPECT_EQ(f->eof_reached(), expected < step.read);
			EXPECT_EQ(f->get_length(), size);
			EXPECT_EQ(f->get_position(), step.position + expected);
		}

		// At the end, nothing is read yet; the first read there finds it.
		f->seek_end(0);
		EXPECT_EQ(f->get_position(), size);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_8(), 0);
		EXPECT_TRUE(f->eof_reached());
		EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
		// A seek to where the stream stands still clears the end flag.
		f->seek(size);
		EXPECT_FALSE(f->eof_reached());
		EXPECT_EQ(f->get_position(), size);
		// Past the end a seek succeeds and a read gives nothing.
		f->seek(size + 50);
		EXPECT_EQ(f->get_position(), size + 50);
		EXPECT_EQ(f->get_buffer(4).size(), 0);
		EXPECT_TRUE(f->eof_reached());
		f->seek(1);
		EXPECT_EQ(f->get_8(), uint8_t(bytes[1]));
	}
}

TEST(FileAccessLinux, SeeksBetweenWritesAndReadsOfAnUpdateFile) {
	FileEnvironment env;
	const std::string bytes = patterned(2 * 4096);
	std::string expected = bytes;
	Ref<FileAccess> f = FileAccess::open(env.engine_path("rw"), FileAccess::WRITE_READ);
	ASSERT_TRUE(f.is_valid());
	ASSERT_TRUE(f->store_buffer(to_bytes(bytes)));
	// Unwritten bytes past the old end count in the length.
	EXPECT_EQ(f->get_length(), bytes.size());

	// Read, seek to the same place, write: the write lands there.
	f->seek(100);
	EXPECT_EQ(f->get_8(), uint8_t(bytes[100]));
	f->seek(f->get_position());
	f->store_string("WX");
	expected.replace(101, 2, "WX");
	// Write, seek to the same place, read: the byte after the write.
	f->seek(f->get_position());
	EXPECT_EQ(f->get_8(), uint8_t(bytes[103]));
	EXPECT_EQ(f->get_position(), 104u);

	// A write inside the buffered range is what a read there gives.
	f->seek(50);
	f->store_string("yz");
	expected.replace(50, 2, "yz");
	f->seek(49);
	EXPECT_EQ(to_std(f->get_buffer(4)), expected.substr(49, 4));

	// A write across the buffer's end and past the end of the file.
	f->seek(bytes.size() - 3);
	f->store_string("tail!");
	expected.replace(bytes.size() - 3, 3, "tail!");
	EXPECT_EQ(f->get_position(), expected.size());
	EXPECT_EQ(f->get_length(), expected.size());
	f->seek(4090);
	EXPECT_EQ(to_std(f->get_buffer(12)), expected.substr(4090, 12));
	f->seek(0);
	EXPECT_EQ(to_std(f->get_buffer(int64_t(expected.size()))), expected);
	f->close();
	EXPECT_EQ(read_raw(env.path("rw")), expected);
}

TEST(FileAccessLinux, ReadsSeeWhatOthersChanged) {
	FileEnvironment env;
	const std::string bytes = patterned(3 * 4096);
	write_raw(env.path("shared"), bytes);
	Ref<FileAccess> f = FileAccess::open(env.engine_path("shared"), FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_8(), uint8_t(bytes[0]));

	// Another writer changes bytes beyond what the stream has buffered and
	// adds to the end.
	{
		std::fstream other(env.path("shared"), std::ios::binary | std::ios::in | std::ios::out);
		other.seekp(9000);
		other.write("CHANGED", 7);
		other.seekp(0, std::ios::end);
		other.write("more", 4);
	}
	EXPECT_EQ(f->get_length(), bytes.size() + 4);
	EXPECT_EQ(f->get_position(), 1u);
	f->seek(9000);
	EXPECT_EQ(to_std(f->get_buffer(7)), "CHANGED");

	// A reader that hit the end reads what was added after a seek.
	f->seek_end(0);
	EXPECT_EQ(f->get_buffer(8).size(), 0);
	EXPECT_TRUE(f->eof_reached());
	{
		std::ofstream other(env.path("shared"), std::ios::binary | std::ios::app);
		other.write("later", 5);
	}
	f->seek(f->get_position());
	EXPECT_EQ(to_std(f->get_buffer(8)), "later");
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
