// Digests of a String's UTF-8 bytes.

#include "core/crypto/crypto_core.h"
#include "core/string/ustring.h"

namespace ustring_digest_local {

typedef Error (*DigestFunction)(const uint8_t *, size_t, unsigned char *);

// The digest of the text's UTF-8 bytes, without the terminating 0. The
// output starts zeroed; a failing digest leaves it as the function wrote it.
template <int SIZE>
PackedByteArray digest(const String &p_text, DigestFunction p_function) {
	const CharString cs = p_text.utf8();
	PackedByteArray out;
	out.resize(SIZE);
	uint8_t *w = out.ptrw();
	memset(w, 0, SIZE);
	p_function(reinterpret_cast<const uint8_t *>(cs.get_data()), size_t(cs.length()), w);
	return out;
}

} // namespace ustring_digest_local

PackedByteArray String::md5_buffer() const {
	return ustring_digest_local::digest<CryptoCore::MD5_SIZE>(*this, &CryptoCore::md5);
}

PackedByteArray String::sha1_buffer() const {
	return ustring_digest_local::digest<CryptoCore::SHA1_SIZE>(*this, &CryptoCore::sha1);
}

PackedByteArray String::sha256_buffer() const {
	return ustring_digest_local::digest<CryptoCore::SHA256_SIZE>(*this, &CryptoCore::sha256);
}

String String::md5_text() const {
	const PackedByteArray d = md5_buffer();
	return hex_from_md5_digest(d.ptr());
}

String String::sha1_text() const {
	const PackedByteArray d = sha1_buffer();
	return hex_from_bytes(d.ptr(), d.size());
}

String String::sha256_text() const {
	const PackedByteArray d = sha256_buffer();
	return hex_from_bytes(d.ptr(), d.size());
}
