#include "core/io/file_access_memory.h"

#include "core/io/file_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_file_access_memory {

TEST(FileAccessMemory, ReadsWritesAndSeeksInsideTheBuffer) {
	FileEnvironment env;
	uint8_t bytes[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	Ref<FileAccessMemory> f;
	f.instantiate();
	EXPECT_FALSE(f->is_open());
	ASSERT_EQ(f->open_memory(bytes, 8), OK);
	EXPECT_EQ(f->get_32(), 0x04030201u);
	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 5u);
	f->seek(8);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	{
		ErrorCapture capture;
		f->seek(9);
		EXPECT_EQ(capture.last_error(), "Condition \"p_position > length\" is true.");
		f->seek_end(-9);
		EXPECT_EQ(capture.last_error(), "Condition \"(int64_t)length + p_position < 0\" is true.");
		EXPECT_EQ(f->get_position(), 8u);
	}

	{
		// A short read gives what exists with a warning; a short write
		// writes what fits and fails.
		ErrorCapture capture;
		f->seek(4);
		uint8_t out[10];
		EXPECT_EQ(f->get_buffer(out, 10), 4u);
		EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
		EXPECT_EQ(capture.last_error(), "Reading less data than requested");
		EXPECT_TRUE(f->eof_reached());

		f->seek(2);
		const uint8_t in[10] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9 };
		EXPECT_FALSE(f->store_buffer(in, 10));
		expect_report(capture, 1, "store_buffer", "Condition \"write < p_length\" is true. Returning: false", "Writing less data than requested.");
		EXPECT_EQ(f->get_position(), 8u);
	}
	EXPECT_EQ(bytes[1], 2);
	EXPECT_EQ(bytes[2], 9);
	EXPECT_EQ(bytes[7], 9);
	EXPECT_EQ(f->resize(4), ERR_UNAVAILABLE);
	EXPECT_EQ(f->_get_size("anything"), -1);
}

TEST(FileAccessMemory, RegisteredFilesByPath) {
	FileEnvironment env;
	Ref<FileAccess> f = FileAccessMemory::create_memory_access();
	{
		ErrorCapture capture;
		EXPECT_EQ(f->open_internal("/virtual/a", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.last_error(), "Parameter \"files\" is null.");
	}
	Vector<uint8_t> kept = to_bytes("registered");
	FileAccessMemory::register_memory_file("/virtual/a", kept);
	EXPECT_TRUE(f->file_exists("/virtual/a"));
	EXPECT_TRUE(f->file_exists("\\virtual\\a"));
	EXPECT_FALSE(f->file_exists("/virtual/b"));
	ASSERT_EQ(f->open_internal("/virtual/a", FileAccess::READ), OK);
	EXPECT_EQ(read_rest(f), "registered");

	// Writes reach the registered bytes, never a vector the caller kept.
	f->seek(0);
	f->store_string("RE");
	Ref<FileAccess> again = FileAccessMemory::create_memory_access();
	ASSERT_EQ(again->open_internal("/virtual/a", FileAccess::READ), OK);
	EXPECT_EQ(read_rest(again), "REgistered");
	EXPECT_EQ(to_std(kept), "registered");
	{
		ErrorCapture capture;
		EXPECT_EQ(again->open_internal("/virtual/b", FileAccess::READ), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.last_message(), "Can't find file '/virtual/b'.");
	}
	// The open objects point into the registry: they go before it does.
	f.unref();
	again.unref();
	FileAccessMemory::clear_memory_files();
}

} // namespace test_file_access_memory
