#include "core/io/file_access_encrypted.h"

#include "core/base/memory.h"
#include "core/base/mutex.h"
#include "core/crypto/crypto_core.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace file_access_encrypted_local {

constexpr uint32_t MAGIC = 0x43454E51; // "QNEC"

// The random source of fresh IVs, shared by every writer. It is made, used
// and freed under one lock, since writers on several threads share it.
struct IVGenerator {
	BinaryMutex mutex;
	CryptoCore::RandomSource *source = nullptr;
};

IVGenerator &iv_generator() {
	static IVGenerator generator;
	return generator;
}

Error random_iv(Vector<uint8_t> &r_iv) {
	IVGenerator &generator = iv_generator();
	MutexLock lock(generator.mutex);
	if (generator.source == nullptr) {
		generator.source = memnew(CryptoCore::RandomSource);
		if (generator.source->init() != OK) {
			memdelete(generator.source);
			generator.source = nullptr;
			ERR_FAIL_V_MSG(FAILED, "Failed to initialize random number generator.");
		}
	}
	r_iv.resize(16);
	const Error err = generator.source->get_random_bytes(r_iv.ptrw(), 16);
	ERR_FAIL_COND_V(err != OK, err);
	return OK;
}

} // namespace file_access_encrypted_local

void FileAccessEncrypted::free_iv_generator() {
	file_access_encrypted_local::IVGenerator &generator = file_access_encrypted_local::iv_generator();
	MutexLock lock(generator.mutex);
	if (generator.source) {
		memdelete(generator.source);
		generator.source = nullptr;
	}
}

Error FileAccessEncrypted::open_and_parse(Ref<FileAccess> p_base, const Vector<uint8_t> &p_key, Mode p_mode, bool p_with_magic, const Vector<uint8_t> &p_iv) {
	ERR_FAIL_COND_V_MSG(file.is_valid(), ERR_ALREADY_IN_USE, vformat("Can't open file while another file from path '%s' is open.", file->get_path_absolute()));
	ERR_FAIL_COND_V(p_key.size() != 32, ERR_INVALID_PARAMETER);

	pos = 0;
	eof_flag = false;
	with_magic = p_with_magic;

	if (p_mode == MODE_ENCRYPT) {
		// The IV is checked before anything is taken, so a refused open
		// leaves the object unbound.
		Vector<uint8_t> new_iv;
		if (p_iv.is_empty()) {
			const Error err = file_access_encrypted_local::random_iv(new_iv);
			if (err != OK) {
				return err;
			}
		} else {
			ERR_FAIL_COND_V(p_iv.size() != 16, ERR_INVALID_PARAMETER);
			new_iv = p_iv;
		}
		data.resize(0);
		writing = true;
		file = p_base;
		key = p_key;
		iv = new_iv;
		return OK;
	}

	if (p_mode == MODE_DECRYPT) {
		writing = false;
		key = p_key;

		if (p_with_magic) {
			const uint32_t magic = p_base->get_32();
			ERR_FAIL_COND_V(magic != 0x43454E51, ERR_FILE_UNRECOGNIZED);
		}

		unsigned char md5d[CryptoCore::MD5_SIZE] = {};
		p_base->get_buffer(md5d, CryptoCore::MD5_SIZE);
		length = p_base->get_64();
		iv.resize(16);
		p_base->get_buffer(iv.ptrw(), 16);
		base = p_base->get_position();

		// Compared without adding, so a forged length cannot wrap around.
		const uint64_t file_length = p_base->get_length();
		ERR_FAIL_COND_V(file_length < base || file_length - base < length, ERR_FILE_CORRUPT);

		const uint64_t ds = (length + 15) & ~uint64_t(15);
		ERR_FAIL_COND_V(data.resize(int64_t(ds)) != OK, ERR_FILE_CORRUPT);
		const uint64_t blen = ds > 0 ? p_base->get_buffer(data.ptrw(), ds) : 0;
		ERR_FAIL_COND_V(blen != ds, ERR_FILE_CORRUPT);

		{
			CryptoCore::AESCipher cipher;
			cipher.set_encryption_key(key.ptr(), 256);
			if (ds > 0) {
				cipher.decrypt_cfb(size_t(ds), iv.ptrw(), data.ptr(), data.ptrw());
			}
		}

		data.resize(int64_t(length));

		unsigned char hash[CryptoCore::MD5_SIZE];
		ERR_FAIL_COND_V(CryptoCore::md5(data.ptr(), size_t(data.size()), hash) != OK, ERR_BUG);
		const bool digest_matches = String::hex_from_md5_digest(hash) == String::hex_from_md5_digest(md5d);
		if (!digest_matches) {
			// Nothing of a wrongly decrypted file stays readable.
			data.resize(0);
		}
		ERR_FAIL_COND_V_MSG(!digest_matches, ERR_FILE_CORRUPT, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");

		file = p_base;
	}
	return OK;
}

Error FileAccessEncrypted::open_and_parse_password(Ref<FileAccess> p_base, const String &p_key, Mode p_mode) {
	const String cs = p_key.md5_text();
	ERR_FAIL_COND_V(cs.length() != 32, ERR_INVALID_PARAMETER);
	Vector<uint8_t> key_md5;
	key_md5.resize(32);
	for (int i = 0; i < 32; i++) {
		key_md5.set(i, uint8_t(cs[i]));
	}
	return open_and_parse(p_base, key_md5, p_mode, true);
}

void FileAccessEncrypted::_close() {
	if (file.is_null()) {
		return;
	}

	if (writing) {
		unsigned char hash[CryptoCore::MD5_SIZE];
		if (CryptoCore::md5(data.ptr(), size_t(data.size()), hash) != OK) {
			data.resize(0);
			file.unref();
			ERR_FAIL_MSG("Condition \"CryptoCore::md5(data.ptr(), data.size(), hash) != OK\" is true.");
		}

		const uint64_t len = uint64_t(data.size());
		Vector<uint8_t> compressed = data;
		compressed.resize(int64_t((len + 15) & ~uint64_t(15)));
		if (uint64_t(compressed.size()) > len) {
			memset(compressed.ptrw() + len, 0, size_t(uint64_t(compressed.size()) - len));
		}

		CryptoCore::AESCipher cipher;
		cipher.set_encryption_key(key.ptr(), 256);

		if (with_magic) {
			file->store_32(file_access_encrypted_local::MAGIC);
		}
		file->store_buffer(hash, CryptoCore::MD5_SIZE);
		file->store_64(len);
		file->store_buffer(iv.ptr(), 16);

		if (!compressed.is_empty()) {
			Vector<uint8_t> stream_iv = iv;
			cipher.encrypt_cfb(size_t(compressed.size()), stream_iv.ptrw(), compressed.ptr(), compressed.ptrw());
			file->store_buffer(compressed.ptr(), uint64_t(compressed.size()));
		}
		data.resize(0);
	}

	file.unref();
}

bool FileAccessEncrypted::is_open() const {
	return file.is_valid();
}

String FileAccessEncrypted::get_path() const {
	return file.is_valid() ? file->get_path() : String();
}

String FileAccessEncrypted::get_path_absolute() const {
	return file.is_valid() ? file->get_path_absolute() : String();
}

void FileAccessEncrypted::seek(uint64_t p_position) {
	const uint64_t size = uint64_t(data.size());
	pos = p_position > size ? size : p_position;
	eof_flag = false;
}

void FileAccessEncrypted::seek_end(int64_t p_position) {
	seek(uint64_t(data.size()) + uint64_t(p_position));
}

uint64_t FileAccessEncrypted::get_position() const {
	return pos;
}

uint64_t FileAccessEncrypted::get_length() const {
	return uint64_t(data.size());
}

bool FileAccessEncrypted::eof_reached() const {
	return eof_flag;
}

uint64_t FileAccessEncrypted::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);

	const uint64_t size = uint64_t(data.size());
	const uint64_t available = size > pos ? size - pos : 0;
	const uint64_t to_copy = p_length < available ? p_length : available;
	if (to_copy > 0) {
		memcpy(p_dst, data.ptr() + pos, size_t(to_copy));
	}
	pos += to_copy;
	if (to_copy < p_length) {
		eof_flag = true;
	}
	return to_copy;
}

Error FileAccessEncrypted::get_error() const {
	return eof_flag ? ERR_FILE_EOF : OK;
}

bool FileAccessEncrypted::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	if (pos + p_length >= uint64_t(data.size())) {
		ERR_FAIL_COND_V(data.resize(int64_t(pos + p_length)) != OK, false);
	}
	memcpy(data.ptrw() + pos, p_src, size_t(p_length));
	pos += p_length;
	return true;
}

void FileAccessEncrypted::flush() {
	ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
	// Everything is written on close.
}

bool FileAccessEncrypted::file_exists(const String &p_name) {
	return FileAccess::open(p_name, READ).is_valid();
}

uint64_t FileAccessEncrypted::_get_modified_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessEncrypted::_get_access_time(const String &p_file) {
	return file.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessEncrypted::_get_size(const String &p_file) {
	return file.is_valid() ? FileAccess::get_size(p_file) : -1;
}

uint32_t FileAccessEncrypted::_get_unix_permissions(const String &p_file) {
	return file.is_valid() ? file->_get_unix_permissions(p_file) : 0;
}

Error FileAccessEncrypted::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	return file.is_valid() ? file->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessEncrypted::_get_hidden_attribute(const String &p_file) {
	return file.is_valid() ? file->_get_hidden_attribute(p_file) : false;
}

Error FileAccessEncrypted::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return file.is_valid() ? file->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessEncrypted::_get_read_only_attribute(const String &p_file) {
	return file.is_valid() ? file->_get_read_only_attribute(p_file) : false;
}

Error FileAccessEncrypted::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return file.is_valid() ? file->_set_read_only_attribute(p_file, p_ro) : FAILED;
}

void FileAccessEncrypted::close() {
	_close();
}

FileAccessEncrypted::~FileAccessEncrypted() {
	_close();
}
