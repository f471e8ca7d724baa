#pragma once

// The plaintext of an encrypted file stored inside another, already open
// file. The whole plaintext lives in memory: reading decrypts everything and
// checks it against the stored digest when the file is bound; writing
// collects everything and encrypts it on close.
//
// Layout (little-endian): the magic "QNEC" (only when used with the magic),
// the MD5 digest of the plaintext (16 bytes), the plaintext length L (64-bit),
// the initialisation vector (16 bytes), then AES-256-CFB128 of the plaintext
// zero-padded to a multiple of 16. Anything after that is not part of it.
//
// This is obfuscation, not authenticated encryption: the digest is an MD5 of
// the plaintext, stored in clear beside the ciphertext, and a password key is
// the MD5 hexadecimal text of the password. Stored files rely on both, so
// they stay as they are. Every caller supplies its own key.

#include "core/io/file_access.h"

class FileAccessEncrypted : public FileAccess {
	QNCLASS(FileAccessEncrypted, FileAccess);

public:
	enum Mode : int32_t {
		MODE_DECRYPT,
		MODE_ENCRYPT,
		MODE_MAX,
	};

private:
	Vector<uint8_t> iv;
	Vector<uint8_t> key;
	bool writing = false;
	Ref<FileAccess> file;
	uint64_t base = 0;
	uint64_t length = 0;
	Vector<uint8_t> data;
	mutable uint64_t pos = 0;
	mutable bool eof_flag = false;
	bool with_magic = false;

	void _close();

public:
	// Binds the object to p_base. Reading decrypts and verifies the whole
	// content first. Without p_iv a fresh random one is used for writing.
	Error open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic = true, const Vector<uint8_t> &p_iv = Vector<uint8_t>());
	// The key is the 32 bytes of the password's lower-case hexadecimal MD5
	// text; the magic is used.
	Error open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode);

	// The IV generator shared by all writers; made on first use.
	static void free_iv_generator();

	Error open_internal(const String &p_path, int p_mode_flags) override { return OK; }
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

	FileAccessEncrypted() {}
	~FileAccessEncrypted() override;
};
