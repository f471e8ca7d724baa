#include "core/io/file_access_compressed.h"

#include "core/variant/vformat.h"

#include <cstring>

void FileAccessCompressed::set_block_format(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
	ERR_FAIL_COND_MSG(p_block_size > MAX_BLOCK_SIZE, vformat("Block size %d is above the largest of %d.", p_block_size, MAX_BLOCK_SIZE));
	magic = p_magic.ascii().get_data();
	while (magic.length() < 4) {
		magic += " ";
	}
	magic = magic.substr(0, 4);
	compression_mode = p_mode;
	block_size = p_block_size;
}

bool FileAccessCompressed::_load_block(uint32_t p_block) const {
	const ReadBlock &block = block_table[p_block];
	if (f->get_buffer(compressed_block.ptrw(), block.csize) != block.csize) {
		return false;
	}
	// Each block is decoded with exactly its own length as room (a short
	// FastLZ block was padded when written, and is trimmed so). A decoder
	// that signals bad data in its own way (FastLZ gives 0, Zstandard a
	// negative code) or a block of the wrong length is as corrupt as one
	// that fails outright.
	const uint64_t expected = p_block == block_count - 1 ? read_total % block_size : block_size;
	const int64_t ret = Compression::decompress(read_ptr, int64_t(expected), compressed_block.ptr(), block.csize, compression_mode);
	if (ret < 0 || uint64_t(ret) != expected) {
		return false;
	}
	current_block = p_block;
	current_block_size = uint32_t(expected);
	return true;
}

Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
	f = p_base;
	const uint32_t mode = f->get_32();
	block_size = f->get_32();
	if (block_size == 0) {
		f.unref();
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Can't open compressed file '%s' with block size 0, it is corrupted.", p_base->get_path()));
	}
	compression_mode = Compression::Mode(mode);
	read_total = f->get_32();
	const uint64_t count = read_total / block_size + 1;

	// Every size word and every block must lie inside the file, and no block
	// may be larger than any writer makes, so a forged header cannot make us
	// allocate or read beyond what the file holds.
	const uint64_t file_length = f->get_length();
	uint64_t position = f->get_position();
	if (f->eof_reached() || mode > Compression::MODE_BROTLI || block_size > MAX_BLOCK_SIZE || position + 4 * count > file_length) {
		f.unref();
		return ERR_FILE_CORRUPT;
	}

	block_table.resize(0);
	if (block_table.resize(int64_t(count)) != OK) {
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	uint64_t offset = position + 4 * count;
	uint32_t max_size = 0;
	ReadBlock *table = block_table.ptrw();
	for (uint64_t i = 0; i < count; i++) {
		const uint32_t csize = f->get_32();
		table[i] = { csize, offset };
		offset += csize;
		max_size = csize > max_size ? csize : max_size;
	}
	if (offset > file_length) {
		block_table.resize(0);
		f.unref();
		return ERR_FILE_CORRUPT;
	}

	// One block decodes to at most B bytes, and a single block to T.
	const uint64_t room = count == 1 ? read_total : block_size;
	if (compressed_block.resize(max_size > 0 ? max_size : 1) != OK || buffer.resize(int64_t(room > 0 ? room : 1)) != OK) {
		block_table.resize(0);
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	read_ptr = buffer.ptrw();
	end_reached = false;
	eof_flag = false;
	block_count = uint32_t(count);
	block_offset = 0;

	if (!_load_block(0)) {
		block_table.resize(0);
		f.unref();
		return ERR_FILE_CORRUPT;
	}
	return OK;
}

Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
	_close();

	Error err;
	f = FileAccess::open(p_path, p_mode_flags, &err);
	if (err != OK) {
		f.unref();
		return err;
	}

	if (p_mode_flags & WRITE) {
		ERR_FAIL_COND_V_MSG(block_size == 0, ERR_UNCONFIGURED, "The block format must be set before writing.");
		buffer.resize(0);
		writing = true;
		write_position = 0;
		write_buffer_size = 256;
		buffer.resize(256);
		write_max = 0;
		write_ptr = buffer.ptrw();
		return OK;
	}

	uint8_t rmagic[4] = {};
	f->get_buffer(rmagic, 4);
	bool same = magic.length() == 4;
	for (int i = 0; same && i < 4; i++) {
		same = char32_t(rmagic[i]) == magic[i];
	}
	if (!same) {
		f.unref();
		return ERR_FILE_UNRECOGNIZED;
	}
	Ref<FileAccess> base = f;
	err = open_after_magic(base);
	if (err != OK) {
		f.unref();
		return err;
	}
	return OK;
}

void FileAccessCompressed::_write_compressed() {
	const CharString magic_bytes = magic.ascii();
	f->store_buffer(reinterpret_cast<const uint8_t *>(magic_bytes.get_data()), 4);
	f->store_32(compression_mode);
	f->store_32(block_size);
	f->store_32(uint32_t(write_max));

	const uint32_t count = uint32_t(write_max / block_size + 1);
	for (uint32_t i = 0; i < count; i++) {
		f->store_32(0);
	}

	Vector<uint32_t> block_sizes;
	block_sizes.resize(count);
	const int64_t scratch_size = Compression::get_max_compressed_buffer_size(count > 1 ? block_size : write_max % block_size, compression_mode);
	Vector<uint8_t> scratch;
	scratch.resize(scratch_size > 0 ? scratch_size : 1);

	for (uint32_t i = 0; i < count; i++) {
		const uint64_t bs = i < count - 1 ? block_size : write_max % block_size;
		const int64_t compressed_size = scratch_size < 0 ? -1 : Compression::compress(scratch.ptrw(), write_ptr + uint64_t(i) * block_size, int64_t(bs), compression_mode);
		// The target stays incomplete: its header has no block sizes.
		ERR_FAIL_COND_MSG(compressed_size < 0, "FileAccessCompressed: Error compressing data.");
		f->store_buffer(scratch.ptr(), uint64_t(compressed_size));
		block_sizes.set(i, uint32_t(compressed_size));
	}

	f->seek(16);
	for (uint32_t i = 0; i < count; i++) {
		f->store_32(block_sizes[i]);
	}
	f->seek_end();
	f->store_buffer(reinterpret_cast<const uint8_t *>(magic_bytes.get_data()), 4);
}

void FileAccessCompressed::_close() {
	if (f.is_null()) {
		return;
	}

	if (writing) {
		_write_compressed();
		buffer.resize(0);
		write_ptr = nullptr;
	} else {
		compressed_block.resize(0);
		buffer.resize(0);
		block_table.resize(0);
		read_ptr = nullptr;
	}

	writing = false;
	f.unref();
}

bool FileAccessCompressed::is_open() const {
	return f.is_valid();
}

String FileAccessCompressed::get_path() const {
	return f.is_valid() ? f->get_path() : String();
}

String FileAccessCompressed::get_path_absolute() const {
	return f.is_valid() ? f->get_path_absolute() : String();
}

void FileAccessCompressed::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");

	if (writing) {
		ERR_FAIL_COND(p_position > write_max);
		write_position = p_position;
		return;
	}

	ERR_FAIL_COND(p_position > read_total);
	if (p_position == read_total) {
		end_reached = true;
		return;
	}
	end_reached = false;
	eof_flag = false;
	const uint32_t block_id = uint32_t(p_position / block_size);
	if (block_id != current_block) {
		f->seek(block_table[block_id].offset);
		const int ret = _load_block(block_id) ? 0 : -1;
		if (ret == -1) {
			// Nothing of the damaged block may be read.
			current_block_size = 0;
			block_offset = 0;
			end_reached = true;
		}
		ERR_FAIL_COND_MSG(ret == -1, "Compressed file is corrupt.");
	}
	block_offset = p_position % block_size;
}

void FileAccessCompressed::seek_end(int64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	if (writing) {
		seek(write_max + p_position);
	} else {
		seek(read_total + p_position);
	}
}

uint64_t FileAccessCompressed::get_position() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	if (writing) {
		return write_position;
	}
	return uint64_t(current_block) * block_size + block_offset;
}

uint64_t FileAccessCompressed::get_length() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
	return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	return writing ? false : eof_flag;
}

uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");

	if (end_reached) {
		eof_flag = true;
		return 0;
	}

	uint64_t copied = 0;
	while (true) {
		const uint64_t available = current_block_size - block_offset;
		const uint64_t wanted = p_length - copied;
		const uint64_t step = wanted < available ? wanted : available;
		memcpy(p_dst + copied, read_ptr + block_offset, step);
		block_offset += step;
		copied += step;
		if (copied == p_length) {
			return p_length;
		}

		if (current_block + 1 >= block_count) {
			end_reached = true;
			eof_flag = true;
			return copied;
		}
		// Blocks are read in order, so the file stands at the next one.
		const int ret = _load_block(current_block + 1) ? 0 : -1;
		if (ret == -1) {
			current_block_size = 0;
			block_offset = 0;
			end_reached = true;
			eof_flag = true;
		}
		ERR_FAIL_COND_V_MSG(ret == -1, -1, "Compressed file is corrupt.");
		block_offset = 0;
	}
}

Error FileAccessCompressed::get_error() const {
	return eof_flag ? ERR_FILE_EOF : OK;
}

void FileAccessCompressed::flush() {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// Everything is written on close.
}

bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);
	// The total length is stored in 32 bits.
	ERR_FAIL_COND_V_MSG(p_length > UINT32_MAX || write_position + p_length > UINT32_MAX, false, "Compressed files must stay under 4 GiB.");

	if (write_position + p_length > write_max) {
		write_max = write_position + p_length;
	}
	if (write_max > write_buffer_size) {
		uint64_t new_size = write_buffer_size;
		while (new_size < write_max) {
			new_size <<= 1;
		}
		ERR_FAIL_COND_V(buffer.resize(int64_t(new_size)) != OK, false);
		write_buffer_size = new_size;
		write_ptr = buffer.ptrw();
	}

	memcpy(write_ptr + write_position, p_src, p_length);
	write_position += p_length;
	return true;
}

bool FileAccessCompressed::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
	return f.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
	return f.is_valid() ? FileAccess::get_size(p_file) : -1;
}

uint32_t FileAccessCompressed::_get_unix_permissions(const String &p_file) {
	return f.is_valid() ? f->_get_unix_permissions(p_file) : 0;
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	return f.is_valid() ? f->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
	return f.is_valid() ? f->_get_hidden_attribute(p_file) : false;
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return f.is_valid() ? f->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
	return f.is_valid() ? f->_get_read_only_attribute(p_file) : false;
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return f.is_valid() ? f->_set_read_only_attribute(p_file, p_ro) : FAILED;
}

void FileAccessCompressed::close() {
	_close();
}

FileAccessCompressed::~FileAccessCompressed() {
	_close();
}
