#include "core/variant/array.h"

#include "core/base/atomic_count.h"
#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "core/variant/variant_payload_access.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <utility>

class ArrayPrivate {
public:
	SharedBlockCount refcount;
	Vector<Variant> array;
	// Set once the block is read-only: the scratch value that writable
	// access hands out instead of an element.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;
};

namespace array_local {

constexpr int MAX_RECURSION = 100;
// The MurmurHash3 block step of the ARRAY type tag from the seed.
constexpr uint32_t HASH_START = 0x4516F40E;

// The < operator as sorting and binary search use it: a pair without an
// evaluator is not less. Integers and floats among themselves are compared
// directly, as their evaluators do.
struct VariantLess {
	QUARN_FORCE_INLINE bool operator()(const Variant &p_l, const Variant &p_r) const {
		const Variant::Type type = p_l.get_type();
		if (type == p_r.get_type()) {
			if (type == Variant::INT) {
				return *VariantPayloadAccess::get_int(&p_l) < *VariantPayloadAccess::get_int(&p_r);
			}
			if (type == Variant::FLOAT) {
				return *VariantPayloadAccess::get_float(&p_l) < *VariantPayloadAccess::get_float(&p_r);
			}
		}
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_l, p_r, result, valid);
		return valid && result.booleanize();
	}
};

// Calls p_callable with one element, taken by copy since the callable may
// change the array meanwhile; false, with the error's text in r_error, when
// the call failed.
bool call_with(const Callable &p_callable, const Variant p_element, Variant &r_result, String &r_error) {
	const Variant *argptrs[1] = { &p_element };
	Callable::CallError ce;
	p_callable.callp(argptrs, 1, r_result, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		r_error = Variant::get_callable_error_text(p_callable, argptrs, 1, ce);
		return false;
	}
	return true;
}

} // namespace array_local

/* Sharing */

void Array::_ref(const Array &p_from) const {
	ArrayPrivate *_fp = p_from._p;
	ERR_FAIL_NULL(_fp);
	if (_fp == _p) {
		return;
	}
	const bool success = _fp->refcount.ref();
	ERR_FAIL_COND(!success); // The block is being freed.
	_unref();
	_p = _fp;
}

void Array::_unref() const {
	if (!_p) {
		return;
	}
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

/* Iteration and elements */

Array::Iterator Array::begin() {
	Variant *first = _p->array.ptrw();
	return Iterator { first, _p->read_only };
}

Array::Iterator Array::end() {
	Variant *first = _p->array.ptrw();
	return Iterator { first + _p->array.size(), _p->read_only };
}

Array::ConstIterator Array::begin() const {
	return ConstIterator { _p->array.ptr() };
}

Array::ConstIterator Array::end() const {
	return ConstIterator { _p->array.ptr() + _p->array.size() };
}

Variant &Array::operator[](int p_idx) {
	CRASH_BAD_INDEX(p_idx, _p->array.size());
	if (QUARN_UNLIKELY(_p->read_only)) {
		*_p->read_only = _p->array.ptr()[p_idx];
		return *_p->read_only;
	}
	return _p->array.ptrw()[p_idx];
}

const Variant &Array::operator[](int p_idx) const {
	CRASH_BAD_INDEX(p_idx, _p->array.size());
	return _p->array.ptr()[p_idx];
}

const Variant &Array::get(int p_idx) const {
	return operator[](p_idx);
}

void Array::set(int p_idx, const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "set"));
	CRASH_BAD_INDEX(p_idx, _p->array.size());
	_p->array.ptrw()[p_idx] = std::move(value);
}

int Array::size() const {
	return int(_p->array.size());
}

bool Array::is_empty() const {
	return _p->array.is_empty();
}

Span<Variant> Array::as_span() const {
	return Span<Variant>(_p->array.ptr(), uint64_t(_p->array.size()));
}

Variant Array::front() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array.ptr()[0];
}

Variant Array::back() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array.ptr()[_p->array.size() - 1];
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	return _p->array.ptr()[Math::rand() % uint32_t(_p->array.size())];
}

/* Changes */

void Array::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.resize(0);
}

Error Array::resize(int p_new_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	const Variant::Type element_type = _p->typed.type;
	const int old_size = int(_p->array.size());
	const Error err = _p->array.resize(p_new_size);
	if (err != OK || element_type == Variant::NIL || element_type == Variant::OBJECT || p_new_size <= old_size) {
		return err;
	}
	// Each new element is the element type's zero value of its own (a new
	// container per element, not a shared one).
	Variant *w = _p->array.ptrw();
	Callable::CallError ce;
	for (int i = old_size; i < p_new_size; i++) {
		Variant::construct(element_type, w[i], nullptr, 0, ce);
	}
	return OK;
}

Error Array::reserve(int p_size) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return _p->array.reserve(p_size);
}

void Array::push_back(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
	_p->array.push_back(value);
}

void Array::push_front(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
	_p->array.insert(0, value);
}

void Array::append_array(const Array &p_array) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (!is_typed() || _p->typed.accepts_all_of(p_array._p->typed)) {
		_p->array.append_array(p_array._p->array);
		return;
	}
	// Validate a copy, so that a refusal appends nothing.
	Vector<Variant> validated_array = p_array._p->array;
	Variant *write = validated_array.ptrw();
	for (int64_t i = 0; i < validated_array.size(); ++i) {
		ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
	}
	_p->array.append_array(validated_array);
}

Error Array::insert(int p_pos, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);
	if (p_pos < 0) {
		p_pos += size(); // Counts from the end.
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER, vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));
	return _p->array.insert(p_pos, value);
}

void Array::remove_at(int p_pos) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (p_pos < 0) {
		p_pos += size(); // Counts from the end.
	}
	ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(), vformat("The calculated index %d is out of bounds (the array has %d elements). Leaving the array untouched.", p_pos, _p->array.size()));
	_p->array.remove_at(p_pos);
}

void Array::erase(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
	_p->array.erase(value);
}

void Array::fill(const Variant &p_value) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	Variant value = p_value;
	ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
	_p->array.fill(value);
}

Variant Array::pop_back() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int64_t n = _p->array.size() - 1;
	const Variant ret = _p->array.ptr()[n];
	_p->array.resize(n);
	return ret;
}

Variant Array::pop_front() {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	const Variant ret = _p->array.ptr()[0];
	_p->array.remove_at(0);
	return ret;
}

Variant Array::pop_at(int p_pos) {
	ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return Variant();
	}
	if (p_pos < 0) {
		p_pos += size(); // Counts from the end.
	}
	ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size(), Variant(), vformat("The calculated index %s is out of bounds (the array has %s elements). Leaving the array untouched and returning `null`.", p_pos, _p->array.size()));
	const Variant ret = _p->array.ptr()[p_pos];
	_p->array.remove_at(p_pos);
	return ret;
}

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_p->array.reverse();
}

void Array::assign(const Array &p_array) {
	const ContainerTypeValidate &typed = _p->typed;
	const ContainerTypeValidate &source_typed = p_array._p->typed;

	if (typed == source_typed || typed.type == Variant::NIL || (source_typed.type == Variant::OBJECT && typed.accepts_all_of(source_typed))) {
		// Every element already fits: share the storage.
		_p->array = p_array._p->array;
		return;
	}

	const Variant *source = p_array._p->array.ptr();
	const int size = p_array.size();

	if ((source_typed.type == Variant::NIL && typed.type == Variant::OBJECT) || (source_typed.type == Variant::OBJECT && source_typed.accepts_all_of(typed))) {
		// Objects to a narrower object type: check each one.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() != Variant::NIL && (element.get_type() != Variant::OBJECT || !typed._internal_validate_object(element, "assign"))) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
			}
		}
		_p->array = p_array._p->array;
		return;
	}

	if (typed.type == Variant::OBJECT || source_typed.type == Variant::OBJECT) {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(source_typed.type), Variant::get_type_name(typed.type)));
	}

	Vector<Variant> array;
	array.resize(size);
	Variant *data = array.ptrw();

	if (source_typed.type == Variant::NIL) {
		// Untyped to typed: convert element by element.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			if (element.get_type() == typed.type) {
				data[i] = element;
				continue;
			}
			if (!Variant::can_convert_strict(element.get_type(), typed.type)) {
				ERR_FAIL_MSG(vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
			}
			Callable::CallError ce;
			const Variant *args[] = { &element };
			Variant::construct(typed.type, data[i], args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
		}
	} else if (Variant::can_convert_strict(source_typed.type, typed.type)) {
		// One typed array to another whose type it converts to.
		for (int i = 0; i < size; i++) {
			const Variant &element = source[i];
			Callable::CallError ce;
			const Variant *args[] = { &element };
			Variant::construct(typed.type, data[i], args, 1, ce);
			ERR_FAIL_COND_MSG(ce.error, vformat(R"(Unable to convert array index %d from "%s" to "%s".)", i, Variant::get_type_name(element.get_type()), Variant::get_type_name(typed.type)));
		}
	} else {
		ERR_FAIL_MSG(vformat(R"(Cannot assign contents of "Array[%s]" to "Array[%s]".)", Variant::get_type_name(source_typed.type), Variant::get_type_name(typed.type)));
	}

	_p->array = array;
}

/* Searching */

int Array::find(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
	if (p_from < 0) {
		return -1;
	}
	const Variant *data = _p->array.ptr();
	const int size = int(_p->array.size());
	for (int i = p_from; i < size; i++) {
		if (Variant::string_like_equal(data[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::rfind(const Variant &p_value, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
	const int size = int(_p->array.size());
	if (p_from < 0) {
		p_from += size; // Counts from the end.
	}
	if (p_from < 0 || p_from >= size) {
		p_from = size - 1;
	}
	const Variant *data = _p->array.ptr();
	for (int i = p_from; i >= 0; i--) {
		if (Variant::string_like_equal(data[i], value)) {
			return i;
		}
	}
	return -1;
}

int Array::count(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
	int amount = 0;
	for (const Variant &element : _p->array) {
		if (Variant::string_like_equal(element, value)) {
			amount++;
		}
	}
	return amount;
}

bool Array::has(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
	return find(value) != -1;
}

namespace array_local {

// The first position whose element is not less than p_value (p_before) or
// that p_value is less than (otherwise).
template <typename Less>
int binary_search(const Variant *p_data, int p_size, const Variant &p_value, bool p_before, const Less &p_less) {
	int lo = 0;
	int hi = p_size;
	while (lo < hi) {
		const int mid = (lo + hi) / 2;
		if (p_before) {
			if (p_less(p_data[mid], p_value)) {
				lo = mid + 1;
			} else {
				hi = mid;
			}
		} else {
			if (p_less(p_value, p_data[mid])) {
				hi = mid;
			} else {
				lo = mid + 1;
			}
		}
	}
	return lo;
}

} // namespace array_local

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return array_local::binary_search(_p->array.ptr(), size(), value, p_before, array_local::VariantLess());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	return array_local::binary_search(_p->array.ptr(), size(), value, p_before, CallableComparator { p_callable });
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;
	if (p_from < 0 || size() == 0) {
		return ret;
	}
	for (int i = p_from; i < size(); i++) {
		Variant res;
		String error;
		if (!array_local::call_with(p_callable, _p->array.ptr()[i], res, error)) {
			ERR_FAIL_V_MSG(ret, vformat("Error calling method from 'find_custom': %s.", error));
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	if (_p->array.is_empty()) {
		return -1;
	}
	const int count = size();
	if (p_from < 0) {
		p_from += count; // Counts from the end.
	}
	if (p_from < 0 || p_from >= count) {
		p_from = count - 1;
	}
	for (int i = p_from; i >= 0; i--) {
		if (i >= size()) {
			continue; // The callable shortened the array.
		}
		Variant res;
		String error;
		if (!array_local::call_with(p_callable, _p->array.ptr()[i], res, error)) {
			ERR_FAIL_V_MSG(-1, vformat("Error calling method from 'rfind_custom': %s.", error));
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return -1;
}

namespace array_local {

// The index of the best element under p_op (OP_LESS for the minimum,
// OP_GREATER for the maximum), the earliest of equals; -1 when two elements
// cannot be compared.
int extreme_index(const Vector<Variant> &p_array, Variant::Operator p_op) {
	const Variant *data = p_array.ptr();
	const int size = int(p_array.size());
	int best = 0;
	for (int i = 1; i < size; i++) {
		bool valid = false;
		Variant result;
		Variant::evaluate(p_op, data[i], data[best], result, valid);
		if (!valid) {
			return -1;
		}
		if (result.booleanize()) {
			best = i;
		}
	}
	return best;
}

} // namespace array_local

Variant Array::min() const {
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int best = array_local::extreme_index(_p->array, Variant::OP_LESS);
	return best < 0 ? Variant() : _p->array.ptr()[best];
}

Variant Array::max() const {
	if (_p->array.is_empty()) {
		return Variant();
	}
	const int best = array_local::extreme_index(_p->array, Variant::OP_GREATER);
	return best < 0 ? Variant() : _p->array.ptr()[best];
}

/* Reordering */

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t size = _p->array.size();
	if (size == 0) {
		return;
	}
	// Values of types without an order between them make the comparator
	// inconsistent: the checked sort keeps every access inside the array,
	// silently, since the order of such values is left open.
	SortArray<Variant, array_local::VariantLess, true, false> sorter;
	sorter.sort(_p->array.ptrw(), size);
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t size = _p->array.size();
	if (size == 0) {
		return;
	}
	SortArray<Variant, CallableComparator, true> sorter { { p_callable } };
	sorter.sort(_p->array.ptrw(), size);
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	for (int i = n; i > 1; i--) {
		const uint32_t j = Math::rand() % uint32_t(i);
		std::swap(data[i - 1], data[j]);
	}
}

/* Derived arrays and folds */

Array Array::filter(const Callable &p_callable) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;
	const int count = size();
	new_arr._p->array.resize(count);
	Variant *write = new_arr._p->array.ptrw();
	int accepted_count = 0;
	for (int i = 0; i < count && i < size(); i++) {
		Variant result;
		String error;
		const Variant element = _p->array.ptr()[i];
		if (!array_local::call_with(p_callable, element, result, error)) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'filter': %s.", error));
		}
		if (result.operator bool()) {
			write[accepted_count++] = element;
		}
	}
	new_arr._p->array.resize(accepted_count);
	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	Array new_arr;
	const int count = size();
	new_arr._p->array.resize(count);
	Variant *write = new_arr._p->array.ptrw();
	for (int i = 0; i < count && i < size(); i++) {
		String error;
		if (!array_local::call_with(p_callable, _p->array.ptr()[i], write[i], error)) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'map': %s.", error));
		}
	}
	return new_arr;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	int start = 0;
	Variant ret = p_accum;
	if (ret == Variant() && size() > 0) {
		ret = front();
		start = 1;
	}
	for (int i = start; i < size(); i++) {
		const Variant element = _p->array.ptr()[i];
		const Variant *argptrs[2] = { &ret, &element };
		Variant result;
		Callable::CallError ce;
		p_callable.callp(argptrs, 2, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'reduce': %s.", Variant::get_callable_error_text(p_callable, argptrs, 2, ce)));
		}
		ret = result;
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	for (int i = 0; i < size(); i++) {
		Variant result;
		String error;
		if (!array_local::call_with(p_callable, _p->array.ptr()[i], result, error)) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'any': %s.", error));
		}
		if (result.operator bool()) {
			return true;
		}
	}
	return false;
}

bool Array::all(const Callable &p_callable) const {
	for (int i = 0; i < size(); i++) {
		Variant result;
		String error;
		if (!array_local::call_with(p_callable, _p->array.ptr()[i], result, error)) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'all': %s.", error));
		}
		if (!result.operator bool()) {
			return false;
		}
	}
	return true;
}

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();
	if (s == 0 || (p_begin < -s && p_step < 0) || (p_begin >= s && p_step > 0)) {
		return result;
	}

	int begin = std::clamp(p_begin, -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	// -s - 1 becomes -1, before the first element, so that a negative step
	// reaches element 0.
	int end = std::clamp(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int result_size = (end - begin) / p_step + (((end - begin) % p_step != 0) ? 1 : 0);
	result._p->array.resize(result_size);
	Variant *write = result._p->array.ptrw();
	const Variant *data = _p->array.ptr();
	for (int src_idx = begin, dest_idx = 0; dest_idx < result_size; ++dest_idx) {
		write[dest_idx] = p_deep ? data[src_idx].duplicate(true) : data[src_idx];
		src_idx += p_step;
	}
	return result;
}

/* Copies, comparison and hashing */

Array Array::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Array Array::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Array Array::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Array new_arr;
	new_arr._p->typed = _p->typed;

	if (p_recursion_count > array_local::MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return new_arr;
	}

	if (!p_deep) {
		new_arr._p->array = _p->array;
		return new_arr;
	}
	const int element_count = size();
	new_arr._p->array.resize(element_count);
	Variant *write = new_arr._p->array.ptrw();
	const Variant *data = _p->array.ptr();
	for (int i = 0; i < element_count; i++) {
		write[i] = data[i].recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
	}
	return new_arr;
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
		if (!a1.ptr()[i].hash_compare(a2.ptr()[i], p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

bool Array::operator==(const Array &p_array) const {
	return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
	return !recursive_equal(p_array, 0);
}

bool Array::operator<(const Array &p_array) const {
	const int a_len = size();
	const int b_len = p_array.size();
	const int min_cmp = std::min(a_len, b_len);
	const Variant *a = _p->array.ptr();
	const Variant *b = p_array._p->array.ptr();
	for (int i = 0; i < min_cmp; i++) {
		if (a[i] < b[i]) {
			return true;
		} else if (b[i] < a[i]) {
			return false;
		}
	}
	return a_len < b_len;
}

bool Array::operator<=(const Array &p_array) const {
	return !operator>(p_array);
}

bool Array::operator>(const Array &p_array) const {
	return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
	return !operator<(p_array);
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

/* Typing and state */

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT, "Class names can only be set for type OBJECT");
	const Ref<Script> script = p_script;
	ERR_FAIL_COND_MSG(script.is_valid() && p_class_name == StringName(), "Script class can only be set together with base class name");
	_p->typed.type = Variant::Type(p_type);
	_p->typed.class_name = p_class_name;
	_p->typed.script = script;
	_p->typed.where = "TypedArray";
}

void Array::set_typed(const ContainerElementType &p_element_type) {
	set_typed(uint32_t(p_element_type.type), p_element_type.class_name, Variant(p_element_type.script));
}

bool Array::is_typed() const {
	return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
	return _p->typed == p_other._p->typed;
}

uint32_t Array::get_typed_builtin() const {
	return uint32_t(_p->typed.type);
}

StringName Array::get_typed_class_name() const {
	return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
	return Variant(_p->typed.script);
}

ContainerElementType Array::get_element_type() const {
	return _p->typed.get_element_type();
}

bool Array::is_read_only() const {
	return _p->read_only != nullptr;
}

void Array::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

Array Array::create_read_only_empty() {
	Array array;
	array.make_read_only();
	return array;
}

const void *Array::identity() const {
	return _p;
}

bool Array::is_same_instance(const Array &p_other) const {
	return _p == p_other._p;
}

/* Construction */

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

Array::Array(const Array &p_base, uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
	_p = memnew(ArrayPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
	set_typed(p_type, p_class_name, p_script);
	assign(p_base);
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
