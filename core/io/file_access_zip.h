#pragma once

// ZIP archives mounted as read-only packs: every member of an archive named
// "*.zip" or "*.pcz" becomes a file under "res://". Archives are read with
// minizip through callbacks over FileAccess, so an archive may lie inside a
// mounted pack. No archive stays open between operations: each opened member
// has its own archive handle.

#include "core/io/file_access_pack.h"

class ZipArchive : public PackSource {
public:
	struct File {
		int package = -1;
		// minizip's position of the member: the offset of its central
		// directory record and its number.
		uint32_t pos_in_zip_directory = 0;
		uint32_t num_of_file = 0;
	};

private:
	Vector<String> packages;
	HashMap<String, File> files;

	static ZipArchive *instance;

public:
	static ZipArchive *get_singleton();

	bool try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) override;
	Ref<FileAccess> get_file(const String &p_path, PackEntry *p_file) override;

	bool file_exists(const String &p_name) const;
	// The archive opened on the member, which is open for reading; null on
	// failure.
	void *get_file_handle(const String &p_file) const;
	void close_handle(void *p_file) const;

	ZipArchive();
	~ZipArchive();
};

class FileAccessZip : public FileAccess {
	QNCLASS(FileAccessZip, FileAccess);

	void *zfile = nullptr;
	uint64_t uncompressed_size = 0;
	mutable bool eof_flag = false;

	void _close();

public:
	uint32_t _get_unix_permissions(const String &p_file) override { return 0; }
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override { return FAILED; }
	bool _get_hidden_attribute(const String &p_file) override { return false; }
	Error _set_hidden_attribute(const String &p_file, bool p_hidden) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override { return false; }
	Error _set_read_only_attribute(const String &p_file, bool p_ro) override { return ERR_UNAVAILABLE; }

	Error open_internal(const String &p_path, int p_mode_flags) override;
	uint64_t _get_modified_time(const String &p_file) override { return 0; }
	uint64_t _get_access_time(const String &p_file) override { return 0; }
	int64_t _get_size(const String &p_file) override { return -1; }

	bool is_open() const override { return zfile != nullptr; }

	void seek(uint64_t p_position) override;
	void seek_end(int64_t p_position = 0) override;
	uint64_t get_position() const override;
	uint64_t get_length() const override;
	bool eof_reached() const override;

	uint64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override;
	Error get_error() const override;
	Error resize(int64_t p_length) override { return ERR_UNAVAILABLE; }
	void flush() override;
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override;
	void close() override { _close(); }
	bool file_exists(const String &p_name) override { return false; }

	FileAccessZip(const String &p_path, const PackEntry &p_file);
	~FileAccessZip();
};

// Seeks inside the member open on an archive handle: a compressed member
// restarts from its start when the position lies behind and skips forward in
// 512-byte reads. p_pos is the position in the uncompressed member.
int unzSeekInCurrentFile(void *p_file, int p_pos);

// The current member's name, read whole whatever its length. Returns
// minizip's result.
int unzip_current_entry_name(void *p_file, String &r_name);
// Makes the first member named p_path current (0), or returns the first
// error of the walk (the end of the list included).
int unzip_find_entry(void *p_file, const String &p_path, bool p_case_sensitive);
