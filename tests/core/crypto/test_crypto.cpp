#include "core/crypto/crypto.h"

#include "core/crypto/crypto_resource_format.h"
#include "core/io/resource_test_support.h"

#include <gtest/gtest.h>

namespace test_crypto {

PackedByteArray bytes(int p_count, uint8_t p_last) {
	PackedByteArray array;
	for (int i = 0; i < p_count; i++) {
		array.push_back(uint8_t(i == p_count - 1 ? p_last : i * 7));
	}
	return array;
}

TEST(Crypto, AbstractClassesWithoutAProviderGiveNothing) {
	ResourceEnvironment env;
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.reports()[0].message, "Crypto is not available when the mbedtls module is disabled.");
		EXPECT_EQ(capture.reports()[0].file, "core/crypto/crypto.cpp");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::instantiate("HMACContext"), nullptr);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "HMACContext is not available when the mbedtls module is disabled.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(CryptoKey::create(), nullptr);
		EXPECT_EQ(X509Certificate::create(), nullptr);
		EXPECT_TRUE(capture.empty());
	}
}

TEST(Crypto, ConstantTimeCompare) {
	const struct {
		PackedByteArray trusted;
		PackedByteArray received;
		bool equal;
	} cases[] = {
		{ bytes(32, 1), bytes(32, 1), true },
		{ bytes(32, 1), bytes(32, 2), false },
		{ bytes(31, 1), bytes(32, 1), false },
		{ PackedByteArray(), PackedByteArray(), true },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Crypto::constant_time_compare(c.trusted, c.received), c.equal) << c.trusted.size() << " " << c.received.size();
	}
}

TEST(Crypto, TLSOptions) {
	ResourceEnvironment env;
	Ref<TLSOptions> client = TLSOptions::client();
	EXPECT_EQ(client->get_tls_mode(), 0);
	EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
	EXPECT_EQ(client->get_common_name_override(), "");
	EXPECT_FALSE(client->is_server());
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_TRUE(TLSOptions::client_unsafe()->is_unsafe_client());
	Ref<TLSOptions> server = TLSOptions::server(Ref<CryptoKey>(), Ref<X509Certificate>());
	EXPECT_TRUE(server->is_server());
}

TEST(Crypto, ResourceFormatsLoadNothingWithoutAProvider) {
	ResourceEnvironment env;
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	EXPECT_TRUE(loader->recognize_path("res://a.CRT"));
	EXPECT_TRUE(loader->load("res://a.CRT").is_null());
	EXPECT_EQ(loader->get_resource_type("res://k.pub"), "CryptoKey");
	EXPECT_EQ(loader->get_resource_type("res://k.key"), "CryptoKey");
	EXPECT_EQ(loader->get_resource_type("res://c.crt"), "X509Certificate");
	EXPECT_EQ(loader->get_resource_type("res://k.pem"), "");
	EXPECT_EQ(loader->get_resource_uid("res://c.crt"), -1);
	EXPECT_TRUE(loader->has_custom_uid_support());

	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<Resource> plain;
	plain.instantiate();
	EXPECT_FALSE(saver->recognize(plain));
	ErrorCapture capture;
	EXPECT_EQ(saver->save(plain, "res://a.crt"), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "save", "Method/function failed. Returning: ERR_INVALID_PARAMETER", "");
}

} // namespace test_crypto
