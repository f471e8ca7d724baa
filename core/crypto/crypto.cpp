#include "core/crypto/crypto.h"

#include "core/crypto/hashing_context_bind.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"

/* CryptoKey */

CryptoKey::CreateFunc CryptoKey::create_hook = nullptr;

CryptoKey *CryptoKey::create(bool p_notify_postinitialize) {
	return create_hook ? create_hook(p_notify_postinitialize) : nullptr;
}

void CryptoKey::_bind_methods() {
	ClassDB::bind_method("save", &CryptoKey::save, Variant(false));
	ClassDB::bind_method("load", &CryptoKey::load, Variant(false));
	ClassDB::bind_method("is_public_only", &CryptoKey::is_public_only);
	ClassDB::bind_method("save_to_string", &CryptoKey::save_to_string, Variant(false));
	ClassDB::bind_method("load_from_string", &CryptoKey::load_from_string, Variant(false));
}

/* X509Certificate */

X509Certificate::CreateFunc X509Certificate::create_hook = nullptr;

X509Certificate *X509Certificate::create(bool p_notify_postinitialize) {
	return create_hook ? create_hook(p_notify_postinitialize) : nullptr;
}

void X509Certificate::_bind_methods() {
	ClassDB::bind_method("save", &X509Certificate::save);
	ClassDB::bind_method("load", &X509Certificate::load);
	ClassDB::bind_method("save_to_string", &X509Certificate::save_to_string);
	ClassDB::bind_method("load_from_string", &X509Certificate::load_from_string);
}

/* TLSOptions */

Ref<TLSOptions> TLSOptions::client(const Ref<X509Certificate> &p_trusted_chain, const String &p_common_name_override) {
	Ref<TLSOptions> options;
	options.instantiate();
	options->tls_mode = TLS_VERIFY_FULL;
	options->trusted_ca_chain = p_trusted_chain;
	options->common_name = p_common_name_override;
	return options;
}

Ref<TLSOptions> TLSOptions::client_unsafe(const Ref<X509Certificate> &p_trusted_chain) {
	Ref<TLSOptions> options;
	options.instantiate();
	options->tls_mode = TLS_VERIFY_NONE;
	options->trusted_ca_chain = p_trusted_chain;
	return options;
}

Ref<TLSOptions> TLSOptions::server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate) {
	Ref<TLSOptions> options;
	options.instantiate();
	options->tls_mode = TLS_SERVER;
	options->private_key = p_own_key;
	options->own_certificate = p_own_certificate;
	return options;
}

void TLSOptions::_bind_methods() {
	ClassDB::bind_static_method(get_class_static(), "client", &TLSOptions::client, Variant(), Variant(String()));
	ClassDB::bind_static_method(get_class_static(), "client_unsafe", &TLSOptions::client_unsafe, Variant());
	ClassDB::bind_static_method(get_class_static(), "server", &TLSOptions::server);
	ClassDB::bind_method("is_server", &TLSOptions::is_server);
	ClassDB::bind_method("is_unsafe_client", &TLSOptions::is_unsafe_client);
	ClassDB::bind_method("get_common_name_override", &TLSOptions::get_common_name_override);
	ClassDB::bind_method("get_trusted_ca_chain", &TLSOptions::get_trusted_ca_chain);
	ClassDB::bind_method("get_private_key", &TLSOptions::get_private_key);
	ClassDB::bind_method("get_own_certificate", &TLSOptions::get_own_certificate);
}

/* HMACContext */

HMACContext::CreateFunc HMACContext::create_hook = nullptr;

HMACContext *HMACContext::create(bool p_notify_postinitialize) {
	if (create_hook) {
		return create_hook(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "HMACContext is not available when the mbedtls module is disabled.");
}

void HMACContext::_bind_methods() {
	ClassDB::bind_method("start", &HMACContext::start);
	ClassDB::bind_method("update", &HMACContext::update);
	ClassDB::bind_method("finish", &HMACContext::finish);
}

/* Crypto */

Crypto::CreateFunc Crypto::create_hook = nullptr;
Crypto::LoadDefaultCertificatesFunc Crypto::load_default_certificates_hook = nullptr;

Crypto *Crypto::create(bool p_notify_postinitialize) {
	if (create_hook) {
		return create_hook(p_notify_postinitialize);
	}
	ERR_FAIL_V_MSG(nullptr, "Crypto is not available when the mbedtls module is disabled.");
}

void Crypto::load_default_certificates(const String &p_path) {
	if (load_default_certificates_hook) {
		load_default_certificates_hook(p_path);
	}
}

PackedByteArray Crypto::hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg) {
	Ref<HMACContext> ctx = Ref<HMACContext>(HMACContext::create());
	ERR_FAIL_COND_V_MSG(ctx.is_null(), PackedByteArray(), "HMAC is not available without mbedtls module.");
	Error err = ctx->start(p_hash_type, p_key);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	err = ctx->update(p_msg);
	ERR_FAIL_COND_V(err != OK, PackedByteArray());
	return ctx->finish();
}

bool Crypto::constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received) {
	const int64_t length = p_trusted.size();
	if (length != p_received.size()) {
		return false;
	}
	const uint8_t *trusted = p_trusted.ptr();
	const uint8_t *received = p_received.ptr();
	uint8_t difference = 0;
	for (int64_t i = 0; i < length; i++) {
		difference |= trusted[i] ^ received[i];
	}
	return difference == 0;
}

void Crypto::_bind_methods() {
	ClassDB::bind_method("generate_random_bytes", &Crypto::generate_random_bytes);
	ClassDB::bind_method("generate_rsa", &Crypto::generate_rsa);
	ClassDB::bind_method("generate_self_signed_certificate", &Crypto::generate_self_signed_certificate, Variant(String("CN=myserver,O=myorganisation,C=IT")), Variant(String("20140101000000")), Variant(String("20340101000000")));
	ClassDB::bind_method("sign", &Crypto::sign);
	ClassDB::bind_method("verify", &Crypto::verify);
	ClassDB::bind_method("encrypt", &Crypto::encrypt);
	ClassDB::bind_method("decrypt", &Crypto::decrypt);
	ClassDB::bind_method("hmac_digest", &Crypto::hmac_digest);
	ClassDB::bind_static_method(get_class_static(), "constant_time_compare", &Crypto::constant_time_compare);
}
