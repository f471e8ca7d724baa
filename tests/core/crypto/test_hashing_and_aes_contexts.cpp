#include "core/crypto/aes_context.h"
#include "core/crypto/hashing_context.h"

#include "core/crypto/crypto_core.h"
#include "core/object/class_db_test_support.h"
#include "core/object/method_bind.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test_hashing_and_aes_contexts {

PackedByteArray bytes_of(const std::string &p_text) {
	PackedByteArray out;
	for (char c : p_text) {
		out.push_back(uint8_t(c));
	}
	return out;
}

PackedByteArray counting(int p_count, uint8_t p_first = 0) {
	PackedByteArray out;
	for (int i = 0; i < p_count; i++) {
		out.push_back(uint8_t(p_first + i));
	}
	return out;
}

TEST(HashingContext, PiecesEqualTheWhole) {
	ObjectEnvironment env;
	const struct {
		HashingContext::HashType type;
		int size;
	} kinds[] = { { HashingContext::HASH_MD5, 16 }, { HashingContext::HASH_SHA1, 20 }, { HashingContext::HASH_SHA256, 32 } };
	for (const auto &kind : kinds) {
		Ref<HashingContext> ctx;
		ctx.instantiate();
		ASSERT_EQ(ctx->start(kind.type), OK);
		EXPECT_EQ(ctx->update(bytes_of("a")), OK);
		EXPECT_EQ(ctx->update(bytes_of("bc")), OK);
		const PackedByteArray pieces = ctx->finish();
		ASSERT_EQ(pieces.size(), kind.size);
		ASSERT_EQ(ctx->start(kind.type), OK);
		{
			// An empty piece fails and leaves the digest as it was.
			ErrorCapture capture;
			EXPECT_EQ(ctx->update(PackedByteArray()), FAILED);
			EXPECT_EQ(capture.last_error(), "Condition \"len == 0\" is true. Returning: FAILED");
		}
		ctx->update(bytes_of("abc"));
		EXPECT_EQ(ctx->finish(), pieces);
	}

	Ref<HashingContext> ctx;
	ctx.instantiate();
	ctx->start(HashingContext::HASH_MD5);
	ctx->update(bytes_of("abc"));
	const PackedByteArray digest = ctx->finish();
	unsigned char expected[16];
	CryptoCore::md5(reinterpret_cast<const uint8_t *>("abc"), 3, expected);
	EXPECT_EQ(String::hex_from_md5_digest(digest.ptr()), String::hex_from_md5_digest(expected));

	ErrorCapture capture;
	EXPECT_TRUE(ctx->finish().is_empty());
	EXPECT_EQ(capture.last_error(), "Parameter \"ctx\" is null.");
	EXPECT_EQ(ctx->update(bytes_of("x")), ERR_UNCONFIGURED);
	EXPECT_EQ(ctx->start(HashingContext::HashType(3)), ERR_UNAVAILABLE);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA256), OK);
	EXPECT_EQ(ctx->start(HashingContext::HASH_SHA256), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.last_error(), "Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE");
}

TEST(AESContext, EcbAndCbcStreams) {
	ObjectEnvironment env;
	const PackedByteArray key = counting(32);
	const PackedByteArray plain = counting(32, 100);

	Ref<AESContext> aes;
	aes.instantiate();
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, key), OK);
	const PackedByteArray ecb = aes->update(plain);
	aes->finish();
	ASSERT_EQ(ecb.size(), 32);
	// ECB: each block on its own, as the cipher gives it.
	CryptoCore::AESCipher cipher;
	cipher.set_encryption_key(key.ptr(), 256);
	uint8_t block[16];
	cipher.encrypt_ecb(plain.ptr() + 16, block);
	EXPECT_EQ(memcmp(ecb.ptr() + 16, block, 16), 0);
	ASSERT_EQ(aes->start(AESContext::MODE_ECB_DECRYPT, key), OK);
	EXPECT_EQ(aes->update(ecb), plain);
	aes->finish();

	// CBC in two calls equals one call; the IV state is the last block.
	const PackedByteArray iv = counting(16, 200);
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key.slice(0, 16), iv), OK);
	const PackedByteArray whole = aes->update(plain);
	aes->finish();
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, key.slice(0, 16), iv), OK);
	PackedByteArray parts = aes->update(plain.slice(0, 16));
	EXPECT_EQ(aes->get_iv_state(), parts);
	parts.append_array(aes->update(plain.slice(16, 32)));
	aes->finish();
	EXPECT_EQ(parts, whole);
	ASSERT_EQ(aes->start(AESContext::MODE_CBC_DECRYPT, key.slice(0, 16), iv), OK);
	EXPECT_EQ(aes->update(whole), plain);
	EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
	aes->finish();
}

TEST(AESContext, RefusedCalls) {
	ObjectEnvironment env;
	Ref<AESContext> aes;
	aes.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, counting(24)), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "start", "Condition \"key_bits != 128 && key_bits != 256\" is true. Returning: ERR_INVALID_PARAMETER", "AES key must be either 16 or 32 bytes");
	EXPECT_EQ(aes->start(AESContext::MODE_MAX, counting(16)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(aes->start(AESContext::MODE_CBC_ENCRYPT, counting(16), counting(15)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_message(), "The initialization vector (IV) must be exactly 16 bytes.");
	EXPECT_TRUE(aes->update(counting(16)).is_empty());
	EXPECT_EQ(capture.last_message(), "AESContext not started. Call 'start' before calling 'update'.");

	ASSERT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, counting(16)), OK);
	EXPECT_EQ(aes->start(AESContext::MODE_ECB_ENCRYPT, counting(16)), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(aes->update(counting(15)).is_empty());
	EXPECT_EQ(capture.last_message(), "The number of bytes to be encrypted must be multiple of 16. Add padding if needed");
	EXPECT_TRUE(aes->get_iv_state().is_empty());
	EXPECT_EQ(capture.last_message(), "Calling 'get_iv_state' only makes sense when the context is started in CBC mode.");
	const size_t reports = capture.count();
	EXPECT_TRUE(aes->update(PackedByteArray()).is_empty());
	EXPECT_EQ(capture.count(), reports);
}

// Both classes as scripts reach them: created by name, driven by method name.
TEST(CryptoContextsScript, CreatedAndCalledByName) {
	ObjectEnvironment env;
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	for (const char *name : { "HashingContext", "AESContext" }) {
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
		EXPECT_EQ(ClassDB::get_parent_class(name), StringName("RefCounted")) << name;
	}
	expect_bound_constants({
			{ "HashingContext", "HASH_MD5", 0, "HashType" },
			{ "HashingContext", "HASH_SHA1", 1, "HashType" },
			{ "HashingContext", "HASH_SHA256", 2, "HashType" },
			{ "AESContext", "MODE_ECB_ENCRYPT", 0, "Mode" },
			{ "AESContext", "MODE_ECB_DECRYPT", 1, "Mode" },
			{ "AESContext", "MODE_CBC_ENCRYPT", 2, "Mode" },
			{ "AESContext", "MODE_CBC_DECRYPT", 3, "Mode" },
			{ "AESContext", "MODE_MAX", 4, "Mode" },
	});
	EXPECT_EQ(ClassDB::get_method("AESContext", "start")->get_default_arguments(), Vector<Variant>({ Variant(PackedByteArray()) }));

	Object *hashing = ClassDB::instantiate("HashingContext");
	ASSERT_NE(hashing, nullptr);
	Ref<HashingContext> hashing_ref(Object::cast_to<HashingContext>(hashing));
	EXPECT_EQ(hashing->call("start", int64_t(HashingContext::HASH_SHA256)), Variant(int64_t(OK)));
	EXPECT_EQ(hashing->call("update", bytes_of("a")), Variant(int64_t(OK)));
	EXPECT_EQ(hashing->call("update", bytes_of("bc")), Variant(int64_t(OK)));
	const PackedByteArray digest = hashing->call("finish");
	unsigned char expected[32];
	CryptoCore::sha256(reinterpret_cast<const uint8_t *>("abc"), 3, expected);
	ASSERT_EQ(digest.size(), 32);
	EXPECT_EQ(memcmp(digest.ptr(), expected, 32), 0);
	EXPECT_EQ(digest[0], 0xba); // The published digest of "abc" begins ba 78.
	EXPECT_EQ(digest[1], 0x78);

	Object *aes = ClassDB::instantiate("AESContext");
	ASSERT_NE(aes, nullptr);
	Ref<AESContext> aes_ref(Object::cast_to<AESContext>(aes));
	// ECB needs no IV: the default stands in for it.
	EXPECT_EQ(aes->call("start", int64_t(AESContext::MODE_ECB_ENCRYPT), counting(16)), Variant(int64_t(OK)));
	const PackedByteArray cipher = aes->call("update", counting(32, 7));
	aes->call("finish");
	EXPECT_EQ(aes->call("start", int64_t(AESContext::MODE_ECB_DECRYPT), counting(16)), Variant(int64_t(OK)));
	EXPECT_EQ(aes->call("update", cipher), Variant(counting(32, 7)));
	aes->call("finish");
	EXPECT_EQ(aes->call("start", int64_t(AESContext::MODE_CBC_ENCRYPT), counting(16), counting(16, 100)), Variant(int64_t(OK)));
	EXPECT_EQ(aes->call("get_iv_state"), Variant(counting(16, 100)));
}

} // namespace test_hashing_and_aes_contexts
