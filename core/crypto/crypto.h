#pragma once

// The script-facing crypto interfaces. Crypto, CryptoKey, X509Certificate
// and HMACContext are abstract: only a TLS module can make them, through the
// creation hooks it installs. Without one, creating them gives nothing (with
// a report for Crypto and HMACContext). TLSOptions, a plain holder of TLS
// settings, and Crypto::constant_time_compare work without a module.

#include "core/crypto/hashing_context.h"
#include "core/io/resource.h"

class CryptoKey : public Resource {
	QNCLASS(CryptoKey, Resource);

protected:
	static void _bind_methods();

public:
	typedef CryptoKey *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc create_hook;
	static CryptoKey *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	virtual bool is_public_only() const = 0;
};

class X509Certificate : public Resource {
	QNCLASS(X509Certificate, Resource);

protected:
	static void _bind_methods();

public:
	typedef X509Certificate *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc create_hook;
	static X509Certificate *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error load(const String &p_path) = 0;
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string) = 0;
};

class TLSOptions : public RefCounted {
	QNCLASS(TLSOptions, RefCounted);

public:
	enum TLSVerifyMode : int32_t {
		TLS_VERIFY_FULL,
		TLS_VERIFY_NONE,
		TLS_SERVER,
	};

private:
	int32_t tls_mode = TLS_VERIFY_FULL;
	String common_name;
	Ref<X509Certificate> trusted_ca_chain;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

protected:
	static void _bind_methods();

public:
	static Ref<TLSOptions> client(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	static Ref<TLSOptions> client_unsafe(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate);

	int32_t get_tls_mode() const { return tls_mode; }
	bool is_server() const { return tls_mode == TLS_SERVER; }
	bool is_unsafe_client() const { return tls_mode == TLS_VERIFY_NONE; }
	String get_common_name_override() const { return common_name; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }
};

class HMACContext : public RefCounted {
	QNCLASS(HMACContext, RefCounted);

protected:
	static void _bind_methods();

public:
	typedef HMACContext *(*CreateFunc)(bool p_notify_postinitialize);
	static CreateFunc create_hook;
	static HMACContext *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;
};

class Crypto : public RefCounted {
	QNCLASS(Crypto, RefCounted);

protected:
	static void _bind_methods();

public:
	typedef Crypto *(*CreateFunc)(bool p_notify_postinitialize);
	typedef void (*LoadDefaultCertificatesFunc)(const String &p_path);
	static CreateFunc create_hook;
	static LoadDefaultCertificatesFunc load_default_certificates_hook;
	static Crypto *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
	virtual Ref<X509Certificate> generate_self_signed_certificate(const Ref<CryptoKey> &p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;
	virtual PackedByteArray sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const Ref<CryptoKey> &p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, const Ref<CryptoKey> &p_key) = 0;
	virtual PackedByteArray encrypt(const Ref<CryptoKey> &p_key, const PackedByteArray &p_plaintext) = 0;
	virtual PackedByteArray decrypt(const Ref<CryptoKey> &p_key, const PackedByteArray &p_ciphertext) = 0;

	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Compares every byte whatever the first difference, so the time taken
	// tells nothing about where the arrays differ.
	static bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);
};
