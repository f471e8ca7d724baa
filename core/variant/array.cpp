#include "core/variant/array.h"

#include "core/base/atomic_count.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

#include <atomic>
#include <utility>

class ArrayPrivate {
public:
	std::atomic<uint32_t> refcount { 1 };
	Vector<Variant> array;
	// Set once the block is read-only: the scratch value that writable
	// access hands out instead of an element.
	Variant *read_only = nullptr;
};

namespace array_local {

constexpr int MAX_RECURSION = 100;
// The MurmurHash3 block step of the ARRAY type tag from the seed.
constexpr uint32_t HASH_START = 0x4516F40E;

} // namespace array_local

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	const bool success = atomic_increment_unless_zero(_fp->refcount) != 0;
	ERR_FAIL_COND(!success); // The block is being freed.
	_unref();
	_p = _fp;
}

void Array::_unref() const {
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

Array::ConstIterator Array::begin() const {
	return ConstIterator { _p->array.ptr() };
}

Array::ConstIterator Array::end() const {
	return ConstIterator { _p->array.ptr() + _p->array.size() };
}

Variant &Array::operator[](int p_idx) {
	if (QUARN_UNLIKELY(_p->read_only)) {
		*_p->read_only = std::as_const(_p->array)[p_idx];
		return *_p->read_only;
	}
	return _p->array[p_idx];
}

const Variant &Array::operator[](int p_idx) const {
	return _p->array[p_idx];
}

const Variant &Array::get(int p_idx) const {
	return _p->array[p_idx];
}

void Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array[p_idx] = p_value;
}

int Array::size() const {
	return int(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.resize(0);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	return _p->array.resize(p_new_size);
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.push_back(p_value);
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

uint32_t Array::hash() const {
	return recursive_hash(0);
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > array_local::MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = array_local::HASH_START;
	for (const Variant &element : _p->array) {
		h = hash_murmur3_one_32(element.recursive_hash(p_recursion_count + 1), h);
	}
	return hash_fmix32(h);
}

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
	if (_p == p_array._p) {
		return true;
	}
	const Vector<Variant> &a1 = _p->array;
	const Vector<Variant> &a2 = p_array._p->array;
	const int64_t size = a1.size();
	if (size != a2.size()) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(p_recursion_count > array_local::MAX_RECURSION, true, "Max recursion reached");
	p_recursion_count++;
	for (int64_t i = 0; i < size; i++) {
		if (!a1[i].hash_compare(a2[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

const void *Array::identity() const {
	return _p;
}

bool Array::is_same_instance(const Array &p_other) const {
	return _p == p_other._p;
}

void Array::operator=(const Array &p_array) {
	if (this == &p_array) {
		return;
	}
	_ref(p_array);
}

Array::Array(const Array &p_from) {
	_p = nullptr;
	_ref(p_from);
}

Array::Array(std::initializer_list<Variant> p_init) {
	_p = memnew(ArrayPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
	_p->array.reserve_exact(int64_t(p_init.size()));
	for (const Variant &element : p_init) {
		_p->array.push_back(element);
	}
}

Array::Array() {
	_p = memnew(ArrayPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
}

Array::~Array() {
	_unref();
}
