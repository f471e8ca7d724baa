#pragma once

// A file stored as a sequence of independently compressed blocks inside
// another file. Writing collects the whole content in memory and compresses
// it block by block on close; reading decodes one block at a time, so a
// reader can seek anywhere while holding one decoded block.
//
// Layout (unsigned 32-bit little-endian integers): the four-character magic,
// the compression mode, the block size B, the total length T, one compressed
// size per block (T / B + 1 blocks; the last decodes to T mod B bytes), the
// compressed blocks back to back, and the magic again.

#include "core/io/compression.h"
#include "core/io/file_access.h"

class FileAccessCompressed : public FileAccess {
	QNCLASS(FileAccessCompressed, FileAccess);

	Compression::Mode compression_mode = Compression::MODE_ZSTD;
	bool writing = false;
	uint64_t write_position = 0;
	uint8_t *write_ptr = nullptr;
	uint64_t write_buffer_size = 0;
	uint64_t write_max = 0;
	uint32_t block_size = 0;
	mutable bool eof_flag = false;
	mutable bool end_reached = false;

	struct ReadBlock {
		uint32_t csize;
		uint64_t offset;
	};

	mutable Vector<uint8_t> compressed_block;
	mutable uint8_t *read_ptr = nullptr;
	mutable uint32_t current_block = 0;
	uint32_t block_count = 0;
	mutable uint32_t current_block_size = 0;
	mutable uint64_t block_offset = 0;
	Vector<ReadBlock> block_table;
	uint64_t read_total = 0;

	String magic = "QCMP";
	mutable Vector<uint8_t> buffer;
	Ref<FileAccess> f;

	// Reads and decodes block p_block into `buffer`; false when its bytes
	// cannot be read or decoded.
	bool _load_block(uint32_t p_block) const;
	// Writes the header, the blocks and the trailing magic.
	void _write_compressed();
	void _close();

public:
	// The largest block size written or read. A reader holds a whole decoded
	// block in memory, so a header may not claim more than this.
	static constexpr uint32_t MAX_BLOCK_SIZE = 1 << 20;

	// Refuses (and reports) a block size above MAX_BLOCK_SIZE, changing
	// nothing.
	void set_block_format(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size);

	// Reads the header after the four magic bytes and the first block.
	Error open_after_magic(Ref<FileAccess> p_base);

	Error open_internal(const String &p_path, int p_mode_flags) override;
	bool is_open() const override;

	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	bool file_exists(const String &p_name) override;

	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;
	uint32_t _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	void close() override;

	FileAccessCompressed() {}
	~FileAccessCompressed() override;
};
