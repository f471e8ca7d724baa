#include "core/crypto/crypto_resource_format.h"

#include "core/crypto/crypto.h"
#include "core/variant/vformat.h"

Ref<Resource> ResourceFormatLoaderCrypto::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "crt") {
		Ref<X509Certificate> cert = Ref<X509Certificate>(X509Certificate::create());
		if (cert.is_valid()) {
			cert->load(p_path);
		}
		return cert;
	}
	if (extension == "key" || extension == "pub") {
		Ref<CryptoKey> key = Ref<CryptoKey>(CryptoKey::create());
		if (key.is_valid()) {
			key->load(p_path, extension == "pub");
		}
		return key;
	}
	return Ref<Resource>();
}

void ResourceFormatLoaderCrypto::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("crt");
	p_extensions->push_back("key");
	p_extensions->push_back("pub");
}

bool ResourceFormatLoaderCrypto::handles_type(const String &p_type) const {
	return p_type == "X509Certificate" || p_type == "CryptoKey";
}

String ResourceFormatLoaderCrypto::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "crt") {
		return "X509Certificate";
	}
	if (extension == "key" || extension == "pub") {
		return "CryptoKey";
	}
	return String();
}

Error ResourceFormatSaverCrypto::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	Error err = OK;
	Ref<X509Certificate> cert = p_resource;
	Ref<CryptoKey> key = p_resource;
	if (cert.is_valid()) {
		err = cert->save(p_path);
	} else if (key.is_valid()) {
		err = key->save(p_path, p_path.get_extension().to_lower() == "pub");
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot save Crypto resource to file '%s'.", p_path));
	return OK;
}

void ResourceFormatSaverCrypto::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	const X509Certificate *cert = Object::cast_to<X509Certificate>(p_resource.ptr());
	const CryptoKey *key = Object::cast_to<CryptoKey>(p_resource.ptr());
	if (cert) {
		p_extensions->push_back("crt");
	}
	if (key) {
		p_extensions->push_back(key->is_public_only() ? "pub" : "key");
	}
}

bool ResourceFormatSaverCrypto::recognize(const Ref<Resource> &p_resource) const {
	return Object::cast_to<X509Certificate>(p_resource.ptr()) || Object::cast_to<CryptoKey>(p_resource.ptr());
}
