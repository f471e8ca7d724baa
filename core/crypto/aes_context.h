#pragma once

// AES in ECB or CBC mode over data fed in multiples of 16 bytes, for scripts:
// `start` a mode with a 16- or 32-byte key, `update` any number of times (CBC
// continues one stream across calls), `finish`.

#include "core/crypto/crypto_core.h"
#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class AESContext : public RefCounted {
	QNCLASS(AESContext, RefCounted);

public:
	enum Mode : int32_t {
		MODE_ECB_ENCRYPT,
		MODE_ECB_DECRYPT,
		MODE_CBC_ENCRYPT,
		MODE_CBC_DECRYPT,
		MODE_MAX,
	};

private:
	Mode mode = MODE_MAX;
	CryptoCore::AESCipher ctx;
	PackedByteArray iv;

protected:
	static void _bind_methods();

public:
	Error start(Mode p_mode, const PackedByteArray &p_key, const PackedByteArray &p_iv = PackedByteArray());
	PackedByteArray update(const PackedByteArray &p_src);
	// The IV for the next block; only in a CBC mode.
	PackedByteArray get_iv_state();
	void finish();

	AESContext() {}
};
