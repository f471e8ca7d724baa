#include "core/crypto/hashing_context.h"

#include "core/base/memory.h"
#include "core/crypto/crypto_core.h"
#include "core/crypto/hashing_context_bind.h"
#include "core/object/class_db_bind.h"

Error HashingContext::start(HashType p_type) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	_create_ctx(p_type);
	ERR_FAIL_NULL_V(ctx, ERR_UNAVAILABLE);
	switch (hash_type) {
		case HASH_MD5:
			return static_cast<CryptoCore::MD5Hasher *>(ctx)->start();
		case HASH_SHA1:
			return static_cast<CryptoCore::SHA1Hasher *>(ctx)->start();
		case HASH_SHA256:
			return static_cast<CryptoCore::SHA256Hasher *>(ctx)->start();
	}
	return ERR_UNAVAILABLE;
}

Error HashingContext::update(const PackedByteArray &p_chunk) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	const size_t len = size_t(p_chunk.size());
	ERR_FAIL_COND_V(len == 0, FAILED);
	const uint8_t *r = p_chunk.ptr();
	switch (hash_type) {
		case HASH_MD5:
			return static_cast<CryptoCore::MD5Hasher *>(ctx)->update(r, len);
		case HASH_SHA1:
			return static_cast<CryptoCore::SHA1Hasher *>(ctx)->update(r, len);
		case HASH_SHA256:
			return static_cast<CryptoCore::SHA256Hasher *>(ctx)->update(r, len);
	}
	return ERR_UNAVAILABLE;
}

PackedByteArray HashingContext::finish() {
	ERR_FAIL_NULL_V(ctx, PackedByteArray());
	PackedByteArray out;
	Error err = FAILED;
	switch (hash_type) {
		case HASH_MD5:
			out.resize(CryptoCore::MD5_SIZE);
			err = static_cast<CryptoCore::MD5Hasher *>(ctx)->finish(out.ptrw());
			break;
		case HASH_SHA1:
			out.resize(CryptoCore::SHA1_SIZE);
			err = static_cast<CryptoCore::SHA1Hasher *>(ctx)->finish(out.ptrw());
			break;
		case HASH_SHA256:
			out.resize(CryptoCore::SHA256_SIZE);
			err = static_cast<CryptoCore::SHA256Hasher *>(ctx)->finish(out.ptrw());
			break;
	}
	_delete_ctx();
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return out;
}

void HashingContext::_create_ctx(HashType p_type) {
	hash_type = p_type;
	switch (p_type) {
		case HASH_MD5:
			ctx = memnew(CryptoCore::MD5Hasher);
			break;
		case HASH_SHA1:
			ctx = memnew(CryptoCore::SHA1Hasher);
			break;
		case HASH_SHA256:
			ctx = memnew(CryptoCore::SHA256Hasher);
			break;
		default:
			ctx = nullptr;
	}
}

void HashingContext::_delete_ctx() {
	switch (hash_type) {
		case HASH_MD5:
			memdelete(static_cast<CryptoCore::MD5Hasher *>(ctx));
			break;
		case HASH_SHA1:
			memdelete(static_cast<CryptoCore::SHA1Hasher *>(ctx));
			break;
		case HASH_SHA256:
			memdelete(static_cast<CryptoCore::SHA256Hasher *>(ctx));
			break;
	}
	ctx = nullptr;
}

HashingContext::~HashingContext() {
	if (ctx != nullptr) {
		_delete_ctx();
	}
}

void HashingContext::_bind_methods() {
	ClassDB::bind_method("start", &HashingContext::start);
	ClassDB::bind_method("update", &HashingContext::update);
	ClassDB::bind_method("finish", &HashingContext::finish);

	QUARN_BIND_ENUM_CONSTANT(HASH_MD5);
	QUARN_BIND_ENUM_CONSTANT(HASH_SHA1);
	QUARN_BIND_ENUM_CONSTANT(HASH_SHA256);
}
