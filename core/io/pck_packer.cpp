#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/object/class_db_bind.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "core/version.h"

void PCKPacker::_bind_methods() {
	ClassDB::bind_method("pck_start", &PCKPacker::pck_start, Variant(32), Variant(String("0000000000000000000000000000000000000000000000000000000000000000")), Variant(false));
	ClassDB::bind_method("add_file", &PCKPacker::add_file, Variant(false));
	ClassDB::bind_method("add_file_from_buffer", &PCKPacker::add_file_from_buffer, Variant(false));
	ClassDB::bind_method("add_file_removal", &PCKPacker::add_file_removal);
	ClassDB::bind_method("flush", &PCKPacker::flush, Variant(false));
}

uint64_t PCKPacker::pad_size(uint64_t p_position, uint64_t p_alignment) {
	if (p_alignment == 0) {
		return 0;
	}
	const uint64_t r = p_position % p_alignment;
	return r == 0 ? 0 : p_alignment - r;
}

void PCKPacker::_pad(uint64_t p_alignment) {
	const uint64_t pad = pad_size(file->get_position(), p_alignment);
	for (uint64_t i = 0; i < pad; i++) {
		file->store_8(0);
	}
}

Error PCKPacker::pck_start(const String &p_pck_path, int p_alignment, const String &p_key, bool p_encrypt_directory) {
	ERR_FAIL_COND_V_MSG((p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64), ERR_CANT_CREATE, "Invalid Encryption Key (must be 64 characters long).");
	ERR_FAIL_COND_V_MSG(p_alignment <= 0, ERR_CANT_CREATE, "Invalid alignment, must be greater then 0.");

	const String lower = p_key.to_lower();
	key.resize(32);
	for (int i = 0; i < 32; i++) {
		int v = 0;
		for (int j = 0; j < 2; j++) {
			const char32_t c = lower[i * 2 + j];
			const int nibble = (c >= '0' && c <= '9') ? int(c - '0') : int(c - 'a' + 10);
			v = (v << 4) | nibble;
		}
		key.set(i, uint8_t(v));
	}
	encrypt_directory = p_encrypt_directory;

	file = FileAccess::open(p_pck_path, FileAccess::WRITE);
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_CANT_CREATE, vformat("Can't open file to write: '%s'.", p_pck_path));

	alignment = p_alignment;

	file->store_32(PACK_HEADER_MAGIC);
	file->store_32(PACK_FORMAT_VERSION);
	file->store_32(QUARN_VERSION_MAJOR);
	file->store_32(QUARN_VERSION_MINOR);
	file->store_32(QUARN_VERSION_PATCH);

	uint32_t pack_flags = PACK_REL_FILEBASE;
	if (encrypt_directory) {
		pack_flags |= PACK_DIR_ENCRYPTED;
	}
	file->store_32(pack_flags);

	file_base_field = file->get_position();
	file->store_64(0);
	dir_offset_field = file->get_position();
	file->store_64(0);
	for (int i = 0; i < 16; i++) {
		file->store_32(0);
	}

	_pad(uint64_t(alignment));
	file_base = file->get_position();
	file->seek(file_base_field);
	file->store_64(file_base);
	file->seek(file_base);

	entries.clear();
	return OK;
}

Error PCKPacker::add_file_removal(const String &p_target_path) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	PendingEntry pf;
	pf.path = PackRegistry::normalise_path(p_target_path);
	pf.src_path = p_target_path;
	pf.offset = file->get_position();
	pf.size = 0;
	pf.removal = true;
	pf.md5.resize(16);
	pf.md5.fill(0);
	entries.push_back(pf);
	return OK;
}

Error PCKPacker::add_file_from_buffer(const String &p_target_path, const Vector<uint8_t> &p_data, bool p_encrypt) {
	return _add_file(p_target_path, "<PackedByteArray>", p_data, p_encrypt);
}

Error PCKPacker::add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");
	Ref<FileAccess> f = FileAccess::open(p_source_path, FileAccess::READ);
	if (f.is_null()) {
		return ERR_FILE_CANT_OPEN;
	}
	f.unref();
	return _add_file(p_target_path, p_source_path, FileAccess::get_file_as_bytes(p_source_path), p_encrypt);
}

Error PCKPacker::_add_file(const String &p_target_path, const String &p_source_path, const Vector<uint8_t> &p_data, bool p_encrypt) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	PendingEntry pf;
	pf.path = PackRegistry::normalise_path(p_target_path);
	pf.src_path = p_source_path;
	pf.offset = file->get_position();
	pf.size = uint64_t(p_data.size());
	pf.md5.resize(16);
	CryptoCore::md5(p_data.ptr(), size_t(p_data.size()), pf.md5.ptrw());
	pf.encrypted = p_encrypt;

	if (p_encrypt) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_ENCRYPT, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		if (!p_data.is_empty()) {
			fae->store_buffer(p_data.ptr(), uint64_t(p_data.size()));
		}
		// Releasing it writes out the encrypted stream.
		fae.unref();
	} else if (!p_data.is_empty()) {
		file->store_buffer(p_data.ptr(), uint64_t(p_data.size()));
	}
	_pad(uint64_t(alignment));

	entries.push_back(pf);
	return OK;
}

Error PCKPacker::flush(bool p_verbose) {
	ERR_FAIL_COND_V_MSG(file.is_null(), ERR_INVALID_PARAMETER, "File must be opened before use.");

	_pad(uint64_t(alignment));
	const uint64_t dir_offset = file->get_position();
	file->seek(dir_offset_field);
	file->store_64(dir_offset);
	file->seek(dir_offset);

	file->store_32(uint32_t(entries.size()));

	Ref<FileAccessEncrypted> fae;
	Ref<FileAccess> fhead = file;
	if (encrypt_directory) {
		fae.instantiate();
		ERR_FAIL_COND_V(fae.is_null(), ERR_CANT_CREATE);
		const Error err = fae->open_and_parse(file, key, FileAccessEncrypted::MODE_ENCRYPT, false);
		ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);
		fhead = fae;
	}

	const uint32_t count = entries.size();
	for (uint32_t i = 0; i < count; i++) {
		const PendingEntry &pf = entries[i];
		const CharString utf8 = pf.path.utf8();
		const uint32_t string_len = uint32_t(utf8.length());
		const uint32_t pad = uint32_t(pad_size(string_len, 4));

		fhead->store_32(string_len + pad);
		fhead->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), string_len);
		for (uint32_t j = 0; j < pad; j++) {
			fhead->store_8(0);
		}
		fhead->store_64(pf.offset - file_base);
		fhead->store_64(pf.size);
		fhead->store_buffer(pf.md5.ptr(), 16);

		uint32_t flags = 0;
		if (pf.encrypted) {
			flags |= PACK_FILE_ENCRYPTED;
		}
		if (pf.removal) {
			flags |= PACK_FILE_REMOVAL;
		}
		fhead->store_32(flags);

		if (p_verbose) {
			print_line(vformat("[%d/%d - %d%%] PCKPacker flush: %s -> %s", i + 1, count, int((i + 1) * 100.0 / count), pf.src_path, pf.path));
		}
	}

	fae.unref();
	fhead.unref();
	file.unref();
	return OK;
}

PCKPacker::~PCKPacker() {
	if (file.is_valid()) {
		flush();
	}
}
