#pragma once

// Pipes on Linux: the form of FileAccess for "pipe://" paths and for the
// pipes of child processes. A "pipe://" name is a named FIFO in the
// operating system's temporary directory ("pipe://chan/a" is "chan_a" there),
// made with owner-only permissions by the first opener; every opener reads
// and writes it. Reads and writes never block: a reader polls `get_length`
// for the bytes waiting. A pipe has no position or attributes.

#include "core/io/file_access.h"

class FileAccessLinuxPipe : public FileAccess {
	QNCLASS(FileAccessLinuxPipe, FileAccess);

	// Read and write descriptors, -1 when absent; one descriptor for both
	// when opened by name.
	int fd[2] = { -1, -1 };
	mutable Error error_state = OK;
	String pipe_path;
	String given_path;

public:
	static Ref<FileAccess> create_pipe();
	// Installs this class for the pipe type.
	static void make_default();

	// Takes over two existing descriptors (either may be -1); with
	// p_blocking false they are made non-blocking.
	Error open_existing(int p_rfd, int p_wfd, bool p_blocking);

	Error open_internal(const String &p_path, int p_mode_flags) override;
	bool is_open() const override;

	String get_path() const override;
	String get_path_absolute() const override;

	void seek(uint64_t p_position) override {}
	void seek_end(int64_t p_position = 0) override {}
	uint64_t get_position() const override { return 0; }
	// The number of bytes waiting to be read.
	uint64_t get_length() const override;
	bool eof_reached() const override { return false; }

	using FileAccess::get_buffer;
	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;

	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	using FileAccess::store_buffer;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;

	bool file_exists(const String &p_path) override { return false; }

	uint64_t _get_modified_time(const String &p_file) override { return 0; }
	uint64_t _get_access_time(const String &p_file) override { return 0; }
	int64_t _get_size(const String &p_file) override { return -1; }
	uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &p_file) override { return false; }
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override { return false; }
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	void close() override;

	FileAccessLinuxPipe() {}
	~FileAccessLinuxPipe() override;
};
