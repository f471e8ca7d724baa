#include "core/variant/dictionary.h"

#include "core/base/atomic_count.h"
#include "core/variant/array.h"

#include <atomic>

class DictionaryPrivate {
public:
	std::atomic<uint32_t> refcount { 1 };
	// Set once the block is read-only: the scratch value that writable
	// access hands out instead of a stored value.
	Variant *read_only = nullptr;
	Dictionary::VariantMap variant_map;
};

namespace dictionary_local {

constexpr int MAX_RECURSION = 100;
// The MurmurHash3 block step of the DICTIONARY type tag from the seed.
constexpr uint32_t HASH_START = 393116525;

} // namespace dictionary_local

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryPrivate *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	const bool success = atomic_increment_unless_zero(_fp->refcount) != 0;
	ERR_FAIL_COND(!success); // The block is being freed.
	_unref();
	_p = _fp;
}

void Dictionary::_unref() const {
	if (!_p) {
		return;
	}
	if (_p->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

Dictionary::VariantMap::ConstIterator Dictionary::begin() const {
	return _p->variant_map.begin();
}

Dictionary::VariantMap::ConstIterator Dictionary::end() const {
	return _p->variant_map.end();
}

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.size() == 0;
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

bool Dictionary::has(const Variant &p_key) const {
	return _p->variant_map.has(p_key);
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	const Variant *result = _p->variant_map.getptr(p_key);
	return result ? *result : p_default;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	return _p->variant_map.getptr(p_key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	Variant *result = const_cast<Variant *>(std::as_const(_p->variant_map).getptr(p_key));
	if (result && QUARN_UNLIKELY(_p->read_only)) {
		*_p->read_only = *result;
		return _p->read_only;
	}
	return result;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	_p->variant_map[p_key] = p_value;
	return true;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	if (QUARN_UNLIKELY(_p->read_only)) {
		const Variant *value = _p->variant_map.getptr(p_key);
		*_p->read_only = value ? *value : Variant();
		return *_p->read_only;
	}
	return _p->variant_map[p_key];
}

bool Dictionary::erase(const Variant &p_key) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(p_key);
}

Array Dictionary::keys() const {
	Array result;
	result.resize(size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
		result.set(i++, kv.key);
	}
	return result;
}

Array Dictionary::values() const {
	Array result;
	result.resize(size());
	int i = 0;
	for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
		result.set(i++, kv.value);
	}
	return result;
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > dictionary_local::MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = dictionary_local::HASH_START;
	for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
		h = hash_murmur3_one_32(kv.key.recursive_hash(p_recursion_count + 1), h);
		h = hash_murmur3_one_32(kv.value.recursive_hash(p_recursion_count + 1), h);
	}
	return hash_fmix32(h);
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(p_recursion_count > dictionary_local::MAX_RECURSION, true, "Max recursion reached");
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &this_kv : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(this_kv.key);
		if (!other_value || !this_kv.value.hash_compare(*other_value, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

const void *Dictionary::identity() const {
	return _p;
}

bool Dictionary::shares_block_with(const Dictionary &p_other) const {
	return _p == p_other._p;
}

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_p = nullptr;
	_ref(p_from);
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
}

Dictionary::~Dictionary() {
	_unref();
}
