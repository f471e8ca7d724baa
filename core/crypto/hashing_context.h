#pragma once

// A digest (MD5, SHA-1 or SHA-256) computed over data fed in pieces, for
// scripts: `start` a type, `update` any number of times, `finish`.

#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class HashingContext : public RefCounted {
	QNCLASS(HashingContext, RefCounted);

public:
	enum HashType : int32_t {
		HASH_MD5,
		HASH_SHA1,
		HASH_SHA256,
	};

private:
	// The CryptoCore hasher of `hash_type`; null when idle.
	void *ctx = nullptr;
	HashType hash_type = HASH_MD5;

	void _create_ctx(HashType p_type);
	void _delete_ctx();

protected:
	static void _bind_methods();

public:
	Error start(HashType p_type);
	Error update(const PackedByteArray &p_chunk);
	PackedByteArray finish();

	HashingContext() {}
	~HashingContext();
};
