#pragma once

// Files on Linux: the storage form of FileAccess for "res://", "user://" and
// file-system paths, over buffered C streams opened from POSIX descriptors.
// Relative paths are taken against the process's working directory. With the
// save-and-swap switch on, a file opened for WRITE only is written to a
// temporary file beside its target, which replaces the target on close.
// Extended attributes are the file system's "user." attributes.

#include "core/io/file_access.h"

#include <cstdio>

class FileAccessLinux : public FileAccess {
	QNCLASS(FileAccessLinux, FileAccess);

	FILE *f = nullptr;
	int open_mode = 0;
	// The last transfer on an update stream: 0 none, 1 read, 2 write.
	mutable int last_io = 0;
	mutable Error error_state = OK;
	// A write or flush failed since the file was opened.
	mutable bool write_failed = false;
	String open_path;
	String given_path;
	// The target of a pending safe save; `open_path` is then the temporary.
	String swap_target;

	void check_errors(bool p_write) const;
	void _close();
	// The path's status; false when the path cannot be queried.
	bool _stat(const String &p_path, struct stat &r_stat) const;

public:
	static Ref<FileAccess> create_linux();
	// Installs this class for the resource, user-data and file-system types.
	static void make_default();

	String fix_path(const String &p_path) const override;
	Error open_internal(const String &p_path, int p_mode_flags) override;
	Error create_exclusive(const String &p_path) override;
	bool is_open() const override;

	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	// One byte straight from the stream's buffer, the same as a one-byte
	// `get_buffer`: lines and tokens are read this way.
	uint8_t get_8() const override;
	// The same lines as FileAccess reads, scanned in the stream's buffer.
	String get_line() const override;
	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize(int64_t p_length) override;
	void flush() override;
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	bool file_exists(const String &p_path) override;

	uint64_t _get_modified_time(const String &p_file) override;
	uint64_t _get_access_time(const String &p_file) override;
	int64_t _get_size(const String &p_file) override;
	uint32_t _get_unix_permissions(const String &p_file) override;
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override;
	bool _get_hidden_attribute(const String &p_file) override;
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override;
	bool _get_read_only_attribute(const String &p_file) override;
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override;

	PackedByteArray _get_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	Error _set_extended_attribute(const String &p_file, const String &p_attribute_name, const PackedByteArray &p_data) override;
	Error _remove_extended_attribute(const String &p_file, const String &p_attribute_name) override;
	PackedStringArray _get_extended_attributes_list(const String &p_file) override;

	void close() override;

	FileAccessLinux() {}
	~FileAccessLinux() override;
};
