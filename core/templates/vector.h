#pragma once

// Vector: the engine's value-semantics array over CowData. Copying costs one
// atomic increment; the first write to a shared buffer makes a private copy,
// so other holders keep what they had.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/templates/cowdata.h"
#include "core/templates/sort_array.h"
#include "core/templates/span.h"

#include <cstring>
#include <initializer_list>
#include <utility>

template <typename T>
class Vector {
public:
	typedef int64_t Size;

private:
	CowData<T> _cowdata;

	// Where a search from p_from starts (a negative start counts from the
	// end), or -1 when that lies outside the array.
	static Size _search_start(Size p_from, Size p_len) {
		const Size from = p_from < 0 ? p_from + p_len : p_from;
		return (from < 0 || from >= p_len) ? -1 : from;
	}

public:
	QUARN_FORCE_INLINE Size size() const { return _cowdata.size(); }
	QUARN_FORCE_INLINE bool is_empty() const { return _cowdata.is_empty(); }
	QUARN_FORCE_INLINE const T *ptr() const { return _cowdata.ptr(); }
	QUARN_FORCE_INLINE T *ptrw() { return _cowdata.ptrw(); }
	QUARN_FORCE_INLINE const T &get(Size p_index) const { return _cowdata.get(p_index); }
	QUARN_FORCE_INLINE void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }

	// A writable element; a shared buffer is copied first.
	QUARN_FORCE_INLINE T &operator[](Size p_index) {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ptrw()[p_index];
	}
	QUARN_FORCE_INLINE const T &operator[](Size p_index) const {
		CRASH_BAD_INDEX(p_index, ((Vector<T> *)(this))->_cowdata.size());
		return ptr()[p_index];
	}

	QUARN_FORCE_INLINE const T *begin() const { return ptr(); }
	QUARN_FORCE_INLINE const T *end() const { return ptr() + size(); }

	// True when the element could not be added.
	QUARN_FORCE_INLINE bool push_back(const T &p_elem) { return _cowdata.push_back(p_elem) != OK; }
	void append_array(const Vector<T> &p_other);
	QUARN_FORCE_INLINE Error insert(Size p_pos, const T &p_val) { return _cowdata.insert(p_pos, p_val); }
	QUARN_FORCE_INLINE void remove_at(Size p_index) { _cowdata.remove_at(p_index); }
	// Removes the first element equal to p_val; true when one was found.
	bool erase(const T &p_val);

	QUARN_FORCE_INLINE Error resize(Size p_size) { return _cowdata.resize(p_size); }
	Error reserve(Size p_size);
	Error reserve_exact(Size p_size);

	void fill(const T &p_elem);
	void sort();
	void reverse();

	// A negative start counts from the end.
	Size find(const T &p_val, Size p_from = 0) const;
	Size rfind(const T &p_val, Size p_from = -1) const;
	Size count(const T &p_val) const;
	QUARN_FORCE_INLINE bool has(const T &p_val) const { return find(p_val) != -1; }
	// Insertion index of p_value in this array, which must be sorted by
	// less-than: before the equal elements when p_before, else after them.
	Size bsearch(const T &p_value, bool p_before) const;

	// Elements [p_begin, p_end); negative bounds count from the end.
	Vector<T> slice(Size p_begin, Size p_end) const;
	// The elements' bytes in memory order.
	Vector<uint8_t> to_byte_array() const;

	bool operator==(const Vector<T> &p_other) const {
		return Span<T>(ptr(), size()) == Span<T>(p_other.ptr(), p_other.size());
	}
	bool operator!=(const Vector<T> &p_other) const { return !(*this == p_other); }

	Vector() {}
	Vector(std::initializer_list<T> p_init) :
			_cowdata(p_init) {}
	Vector(const Vector &p_from) = default;
	Vector(Vector &&p_from) = default;
	Vector &operator=(const Vector &p_from) = default;
	Vector &operator=(Vector &&p_from) = default;
};

template <typename T>
void Vector<T>::append_array(const Vector<T> &p_other) {
	const Size ds = p_other.size();
	if (ds == 0) {
		return;
	}
	const Size bs = size();
	if (resize(bs + ds) != OK) {
		return; // Reported by the allocation.
	}
	T *w = ptrw();
	// Read after the resize: p_other may be this very array.
	const T *r = p_other.ptr();
	for (Size i = 0; i < ds; i++) {
		w[bs + i] = r[i];
	}
}

template <typename T>
bool Vector<T>::erase(const T &p_val) {
	const Size idx = find(p_val);
	if (idx < 0) {
		return false;
	}
	remove_at(idx);
	return true;
}

template <typename T>
Error Vector<T>::reserve(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	if (p_size == 0) {
		return OK;
	}
	return _cowdata.reserve(p_size);
}

template <typename T>
Error Vector<T>::reserve_exact(Size p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return _cowdata.reserve_exact(p_size);
}

template <typename T>
void Vector<T>::fill(const T &p_elem) {
	T *p = ptrw();
	const Size len = size();
	for (Size i = 0; i < len; i++) {
		p[i] = p_elem;
	}
}

template <typename T>
void Vector<T>::sort() {
	const Size len = size();
	if (len == 0) {
		return;
	}
	T *data = ptrw();
	SortArray<T, DefaultComparator<T>> sorter;
	sorter.sort(data, len);
}

template <typename T>
void Vector<T>::reverse() {
	T *p = ptrw();
	const Size len = size();
	for (Size i = 0; i < len / 2; i++) {
		std::swap(p[i], p[len - 1 - i]);
	}
}

template <typename T>
typename Vector<T>::Size Vector<T>::find(const T &p_val, Size p_from) const {
	const Size len = size();
	const Size from = _search_start(p_from, len);
	if (from < 0) {
		return -1;
	}
	const T *p = ptr();
	for (Size i = from; i < len; i++) {
		if (p[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename Vector<T>::Size Vector<T>::rfind(const T &p_val, Size p_from) const {
	const Size from = _search_start(p_from, size());
	if (from < 0) {
		return -1;
	}
	const T *p = ptr();
	for (Size i = from; i >= 0; i--) {
		if (p[i] == p_val) {
			return i;
		}
	}
	return -1;
}

template <typename T>
typename Vector<T>::Size Vector<T>::count(const T &p_val) const {
	const Size len = size();
	const T *p = ptr();
	Size amount = 0;
	for (Size i = 0; i < len; i++) {
		if (p[i] == p_val) {
			amount++;
		}
	}
	return amount;
}

template <typename T>
typename Vector<T>::Size Vector<T>::bsearch(const T &p_value, bool p_before) const {
	const T *p = ptr();
	DefaultComparator<T> less;
	// Invariant: every element before lo belongs before the value, every
	// element from hi on belongs after it.
	Size lo = 0;
	Size hi = size();
	while (lo < hi) {
		const Size mid = lo + (hi - lo) / 2;
		const bool goes_before = p_before ? less(p[mid], p_value) : !less(p_value, p[mid]);
		if (goes_before) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return lo;
}

template <typename T>
Vector<T> Vector<T>::slice(Size p_begin, Size p_end) const {
	Vector<T> result;

	const Size s = size();
	Size begin = p_begin < -s ? -s : (p_begin > s ? s : p_begin);
	Size end = p_end < -s ? -s : (p_end > s ? s : p_end);
	if (begin < 0) {
		begin += s;
	}
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V(begin > end, result);

	const Size result_size = end - begin;
	if (result_size == 0 || result.resize(result_size) != OK) {
		return result;
	}
	T *w = result.ptrw();
	const T *r = ptr();
	for (Size i = 0; i < result_size; i++) {
		w[i] = r[begin + i];
	}
	return result;
}

template <typename T>
Vector<uint8_t> Vector<T>::to_byte_array() const {
	Vector<uint8_t> bytes;
	if (is_empty() || bytes.resize(size() * sizeof(T)) != OK) {
		return bytes;
	}
	memcpy(bytes.ptrw(), ptr(), bytes.size());
	return bytes;
}

// The packed arrays: the Vector of each element type that a Variant holds as
// one of its array types. The element types need only be declared here.
class String;
struct Vector2;
struct Vector3;
struct Vector4;
struct Color;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;
