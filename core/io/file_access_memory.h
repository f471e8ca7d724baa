#pragma once

// A file over a byte buffer that already exists in memory, so code written
// against the file interface can read, and overwrite in place, bytes that
// never touch the disk. The buffer never grows: writes only overwrite bytes
// that exist. A second way in, opening by path, binds a buffer registered
// under that path in a process-wide table.

#include "core/io/file_access.h"

class FileAccessMemory : public FileAccess {
	QNCLASS(FileAccessMemory, FileAccess);

	uint8_t *data = nullptr;
	uint64_t length = 0;
	mutable uint64_t pos = 0;

public:
	// Stores a copy of p_data under the path (globalised while project
	// settings exist), replacing an earlier entry.
	static void register_memory_file(const String &p_name, const Vector<uint8_t> &p_data);
	static void clear_memory_files();
	static Ref<FileAccess> create_memory_access();

	// Binds the caller's buffer, which must stay alive and unmoved while the
	// object uses it.
	virtual Error open_memory(uint8_t *p_data, uint64_t p_len);

	Error open_internal(const String &p_path, int p_mode_flags) override;
	bool is_open() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position) override;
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

	uint64_t _get_modified_time(const String &p_file) override { return 0; }
	uint64_t _get_access_time(const String &p_file) override { return 0; }
	int64_t _get_size(const String &p_file) override { return -1; }
	uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return FAILED; }
	bool _get_hidden_attribute(const String &p_file) override { return false; }
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override { return false; }
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	void close() override {}

	FileAccessMemory() {}
};
