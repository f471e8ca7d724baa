#include "core/io/file_access_compressed.h"

#include "core/io/file_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace test_file_access_compressed {

uint32_t word_at(const std::string &p_bytes, size_t p_offset) {
	uint32_t value = 0;
	for (int i = 0; i < 4; i++) {
		value |= uint32_t(uint8_t(p_bytes[p_offset + i])) << (8 * i);
	}
	return value;
}

std::string random_text(size_t p_size, unsigned p_seed) {
	// Compressible but not trivial: words from a small alphabet.
	TestRandom rng(p_seed);
	std::string s;
	while (s.size() < p_size) {
		s += char('a' + rng.below(6));
		if (rng.below(5) == 0) {
			s += ' ';
		}
	}
	s.resize(p_size);
	return s;
}

// Writes p_content as a block-compressed file and returns its bytes.
std::string write_compressed(const FileEnvironment &p_env, const std::string &p_content, Compression::Mode p_mode, uint32_t p_block_size, const char *p_name = "c.bin") {
	Ref<FileAccessCompressed> f;
	f.instantiate();
	f->set_block_format("QCPF", p_mode, p_block_size);
	EXPECT_EQ(f->open_internal(p_env.engine_path(p_name), FileAccess::WRITE), OK);
	EXPECT_TRUE(f->store_buffer(to_bytes(p_content)));
	EXPECT_EQ(f->get_length(), p_content.size());
	f->close();
	return read_raw(p_env.path(p_name));
}

Ref<FileAccessCompressed> open_compressed(const FileEnvironment &p_env, const char *p_name = "c.bin", Error *r_error = nullptr) {
	Ref<FileAccessCompressed> f;
	f.instantiate();
	f->set_block_format("QCPF", Compression::MODE_ZSTD, 4096);
	const Error err = f->open_internal(p_env.engine_path(p_name), FileAccess::READ);
	if (r_error) {
		*r_error = err;
	}
	return err == OK ? f : Ref<FileAccessCompressed>();
}

TEST(FileAccessCompressed, LayoutOfEmptyAndWholeBlockContent) {
	FileEnvironment env;
	const std::string empty = write_compressed(env, "", Compression::MODE_ZSTD, 4096);
	ASSERT_GE(empty.size(), 24u);
	EXPECT_EQ(empty.substr(0, 4), "QCPF");
	EXPECT_EQ(word_at(empty, 4), uint32_t(Compression::MODE_ZSTD));
	EXPECT_EQ(word_at(empty, 8), 4096u);
	EXPECT_EQ(word_at(empty, 12), 0u);
	const uint32_t block = word_at(empty, 16);
	EXPECT_EQ(empty.size(), 24u + block);
	EXPECT_EQ(empty.substr(empty.size() - 4), "QCPF");

	// Exactly one block size of content: a second, empty block.
	const std::string content = random_text(4096, 1);
	const std::string whole = write_compressed(env, content, Compression::MODE_ZSTD, 4096);
	EXPECT_EQ(word_at(whole, 12), 4096u);
	const uint32_t first = word_at(whole, 16);
	const uint32_t second = word_at(whole, 20);
	EXPECT_EQ(whole.size(), 16u + 8u + first + second + 4u);
	Ref<FileAccessCompressed> f = open_compressed(env);
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(read_rest(f), content);
}

TEST(FileAccessCompressed, RoundTripsInEveryWritableMode) {
	FileEnvironment env;
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	const size_t sizes[] = { 0, 1, 15, 16, 100, 4095, 4097, 20000 };
	for (Compression::Mode mode : modes) {
		for (size_t size : sizes) {
			const std::string content = random_text(size, unsigned(size + mode));
			write_compressed(env, content, mode, 4096);
			Ref<FileAccessCompressed> f = open_compressed(env);
			ASSERT_TRUE(f.is_valid()) << mode << " " << size;
			EXPECT_EQ(f->get_length(), size);
			EXPECT_TRUE(read_rest(f) == content) << mode << " " << size;
		}
	}
}

TEST(FileAccessCompressed, ReadingSeekingAndTheEnd) {
	FileEnvironment env;
	write_compressed(env, "0123456789", Compression::MODE_ZSTD, 4096);
	Ref<FileAccessCompressed> f = open_compressed(env);
	ASSERT_TRUE(f.is_valid());
	uint8_t buffer[16];
	EXPECT_EQ(f->get_buffer(buffer, 11), 10u);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buffer, 1), 0u);

	f->seek(0);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buffer, 10), 10u);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_buffer(buffer, 1), 0u);
	EXPECT_TRUE(f->eof_reached());

	// Seeking to the end changes nothing but the next read.
	f->seek(4);
	f->seek(10);
	EXPECT_EQ(f->get_position(), 4u);
	EXPECT_EQ(f->get_buffer(buffer, 1), 0u);
	EXPECT_TRUE(f->eof_reached());
	{
		ErrorCapture capture;
		f->seek(11);
		EXPECT_EQ(capture.last_error(), "Condition \"p_position > read_total\" is true.");
	}

	// Random seeks across many small blocks agree with the content.
	const std::string content = random_text(5000, 3);
	write_compressed(env, content, Compression::MODE_DEFLATE, 64, "small.bin");
	f = open_compressed(env, "small.bin");
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get_buffer(buffer, 16), 16u);
	f->seek_end(-3);
	EXPECT_EQ(f->get_position(), 4997u);
	EXPECT_EQ(read_rest(f), content.substr(4997));
	TestRandom rng(5);
	for (int i = 0; i < 200; i++) {
		const uint64_t at = rng.below(5000);
		const uint64_t len = rng.below(200);
		f->seek(at);
		EXPECT_EQ(f->get_position(), at);
		const std::string got = to_std(f->get_buffer(int64_t(len)));
		EXPECT_EQ(got, content.substr(at, len));
	}
}

TEST(FileAccessCompressed, LinesThroughTheTypedReads) {
	FileEnvironment env;
	write_compressed(env, std::string("a\r\nb\rc\nd\0e\nend\r", 15), Compression::MODE_ZSTD, 4);
	Ref<FileAccessCompressed> f = open_compressed(env);
	ASSERT_TRUE(f.is_valid());
	for (const char *line : { "a", "b", "c", "d", "e", "end" }) {
		EXPECT_EQ(f->get_line(), line);
	}
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_position(), 15u);
	EXPECT_EQ(f->get_line(), "");
	EXPECT_EQ(f->get_position(), 15u);
	EXPECT_TRUE(f->eof_reached());
}

TEST(FileAccessCompressed, WritingSeeksAndOverwrites) {
	FileEnvironment env;
	Ref<FileAccessCompressed> f;
	f.instantiate();
	f->set_block_format("QCPF", Compression::MODE_ZSTD, 8);
	ASSERT_EQ(f->open_internal(env.engine_path("w.bin"), FileAccess::WRITE), OK);
	EXPECT_FALSE(f->eof_reached());
	f->store_string("hello world, and more");
	f->seek(6);
	f->store_string("WORLD");
	EXPECT_EQ(f->get_position(), 11u);
	{
		ErrorCapture capture;
		f->seek(100);
		EXPECT_EQ(capture.last_error(), "Condition \"p_position > write_max\" is true.");
		uint8_t byte;
		EXPECT_EQ(f->get_buffer(&byte, 1), uint64_t(-1));
		expect_report(capture, 1, "get_buffer", "Condition \"writing\" is true. Returning: -1", "File has not been opened in read mode.");
	}
	f->close();
	Ref<FileAccessCompressed> r = open_compressed(env, "w.bin");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(read_rest(r), "hello WORLD, and more");
}

TEST(FileAccessCompressed, RefusedOpens) {
	FileEnvironment env;
	Ref<FileAccessCompressed> f;
	f.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(f->open_internal(env.engine_path("x"), FileAccess::READ_WRITE), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.last_error(), "Condition \"p_mode_flags == READ_WRITE\" is true. Returning: ERR_UNAVAILABLE");
	}
	write_raw(env.path("plain"), "not compressed at all");
	Error err = OK;
	EXPECT_TRUE(open_compressed(env, "plain", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(open_compressed(env, "missing", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	std::string zero_block("QCPF\x02\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00\x00", 16);
	write_raw(env.path("zero"), zero_block);
	{
		ErrorCapture capture;
		EXPECT_TRUE(open_compressed(env, "zero", &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		expect_report(capture, 0, "open_after_magic", "Method/function failed. Returning: ERR_FILE_CORRUPT", "Can't open compressed file '" + env.path("zero") + "' with block size 0, it is corrupted.");
	}
}

TEST(FileAccessCompressed, TruncatedAndForgedFilesAreRefused) {
	FileEnvironment env;
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	for (Compression::Mode mode : modes) {
		const std::string content = random_text(1500, 9);
		const std::string whole = write_compressed(env, content, mode, 512);
		// Every cut that loses part of a block must fail to open or to read,
		// and never crash or read outside the file: each cut in the header
		// and the start of the first block, then every eleventh. The trailing magic is not
		// needed.
		for (size_t cut = 0; cut + 4 < whole.size(); cut += cut < 48 ? 1 : 11) {
			write_raw(env.path("cut.bin"), whole.substr(0, cut));
			ErrorCapture capture;
			Error err = OK;
			Ref<FileAccessCompressed> f = open_compressed(env, "cut.bin", &err);
			if (f.is_null()) {
				EXPECT_TRUE(err == ERR_FILE_CORRUPT || err == ERR_FILE_UNRECOGNIZED) << cut;
				continue;
			}
			EXPECT_NE(read_rest(f), content) << mode << " cut at " << cut;
		}
	}

	// A forged header: a huge block count or block sizes past the end.
	std::string forged("QCPF\x02\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF", 16);
	write_raw(env.path("forged"), forged + std::string(64, '\0'));
	Error err = OK;
	EXPECT_TRUE(open_compressed(env, "forged", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	std::string sizes("QCPF\x02\x00\x00\x00\x00\x10\x00\x00\x0A\x00\x00\x00\xFF\xFF\xFF\x7F", 20);
	write_raw(env.path("sizes"), sizes + "QCPF");
	EXPECT_TRUE(open_compressed(env, "sizes", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	// A damaged later block is corrupt when it is reached, and reading
	// stops there.
	std::string whole = write_compressed(env, random_text(5000, 2), Compression::MODE_ZSTD, 1024);
	const size_t second = 16 + 4 * 5 + word_at(whole, 16);
	whole[second + 5] ^= 0x5A;
	whole[second + 6] ^= 0x5A;
	write_raw(env.path("damaged"), whole);
	Ref<FileAccessCompressed> f = open_compressed(env, "damaged");
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_buffer(1500), PackedByteArray());
	EXPECT_EQ(capture.last_message(), "Compressed file is corrupt.");
	EXPECT_TRUE(f->eof_reached());
}

// The peak resident size of this process in KiB since the last reset
// (`reset_peak_memory`), or -1 where the system does not tell.
long peak_memory_kib() {
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.rfind("VmHWM:", 0) == 0) {
			return std::stol(line.substr(6));
		}
	}
	return -1;
}

bool reset_peak_memory() {
	std::ofstream clear("/proc/self/clear_refs");
	clear << "5";
	clear.flush();
	return bool(clear);
}

TEST(FileAccessCompressed, AForgedBlockSizeIsRefusedBeforeAnythingIsSetAside) {
	FileEnvironment env;
	// A genuine block to stand behind each forged header.
	const std::string genuine = write_compressed(env, "tiny", Compression::MODE_ZSTD, 4096);
	const std::string block = genuine.substr(20, word_at(genuine, 16));

	auto word = [](uint32_t p_value) {
		std::string bytes(4, '\0');
		for (int i = 0; i < 4; i++) {
			bytes[i] = char(p_value >> (8 * i));
		}
		return bytes;
	};
	struct Forged {
		uint32_t block_size;
		uint32_t total;
		uint32_t blocks;
	};
	const Forged forged[] = {
		// Two blocks of 2 GiB each, by the header.
		{ 0x80000000u, 0x80000000u, 2 },
		// One block of almost 4 GiB.
		{ 0xFFFFFFFFu, 0xFFFFFFFEu, 1 },
		// A block one byte larger than any writer makes; the content itself
		// would decode.
		{ FileAccessCompressed::MAX_BLOCK_SIZE + 1, 4, 1 },
	};
	const bool measured = reset_peak_memory();
	const long before = peak_memory_kib();
	for (const Forged &header : forged) {
		std::string bytes = "QCPF" + word(Compression::MODE_ZSTD) + word(header.block_size) + word(header.total);
		for (uint32_t i = 0; i < header.blocks; i++) {
			bytes += word(uint32_t(block.size()));
		}
		for (uint32_t i = 0; i < header.blocks; i++) {
			bytes += block;
		}
		write_raw(env.path("forged"), bytes + "QCPF");
		Error err = OK;
		EXPECT_TRUE(open_compressed(env, "forged", &err).is_null()) << header.block_size;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << header.block_size;
	}
	if (measured && before > 0) {
		// Nothing near the claimed sizes was ever set aside and filled.
		EXPECT_LT(peak_memory_kib() - before, 64 * 1024);
	}
}

TEST(FileAccessCompressed, TheLargestBlockSizeIsWrittenAndReadAndALargerOneRefused) {
	FileEnvironment env;
	Ref<FileAccessCompressed> f;
	f.instantiate();
	f->set_block_format("QCPF", Compression::MODE_DEFLATE, 64);
	{
		ErrorCapture capture;
		f->set_block_format("XXXX", Compression::MODE_ZSTD, FileAccessCompressed::MAX_BLOCK_SIZE + 1);
		expect_report(capture, 0, "set_block_format", "Condition \"p_block_size > MAX_BLOCK_SIZE\" is true.", "Block size 1048577 is above the largest of 1048576.");
	}
	// The refused format changed nothing.
	ASSERT_EQ(f->open_internal(env.engine_path("kept.bin"), FileAccess::WRITE), OK);
	f->store_buffer(to_bytes(std::string(200, 'k')));
	f->close();
	const std::string kept = read_raw(env.path("kept.bin"));
	EXPECT_EQ(kept.substr(0, 4), "QCPF");
	EXPECT_EQ(word_at(kept, 4), uint32_t(Compression::MODE_DEFLATE));
	EXPECT_EQ(word_at(kept, 8), 64u);

	// Content over two of the largest blocks reads back whole.
	const std::string content = random_text(FileAccessCompressed::MAX_BLOCK_SIZE * 2 + 333, 4);
	write_compressed(env, content, Compression::MODE_ZSTD, FileAccessCompressed::MAX_BLOCK_SIZE, "large.bin");
	Ref<FileAccessCompressed> r = open_compressed(env, "large.bin");
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(read_rest(r), content);
}

} // namespace test_file_access_compressed
