#pragma once

// RequiredParam<T>: a bound method's parameter that must be an object of
// class T, never null. The binding passes whatever object (or null) the
// caller gave; the method checks it itself before use.
//
// RequiredResult<T>: a bound method's result that is never null. It holds a
// counted reference for a reference-counted class and the pointer for any
// other class, and reaches callers like a Ref (or the pointer).

#include "core/object/ref_counted.h"

#include <type_traits>

template <typename T>
class RequiredParam {
	T *value = nullptr;

public:
	QUARN_FORCE_INLINE bool is_null() const { return value == nullptr; }
	QUARN_FORCE_INLINE T *ptr() const { return value; }
	QUARN_FORCE_INLINE T *operator->() const { return value; }
	QUARN_FORCE_INLINE operator T *() const { return value; }

	RequiredParam(T *p_value) :
			value(p_value) {}
	template <typename T_Other>
	RequiredParam(const Ref<T_Other> &p_ref) :
			value(Object::cast_to<T>(p_ref.ptr())) {}
	RequiredParam() {}
};

template <typename T>
class RequiredResult {
public:
	typedef std::conditional_t<std::is_base_of_v<RefCounted, T>, Ref<T>, T *> Holder;

private:
	Holder value = Holder();

public:
	QUARN_FORCE_INLINE const Holder &get_holder() const { return value; }
	QUARN_FORCE_INLINE T *ptr() const {
		if constexpr (std::is_base_of_v<RefCounted, T>) {
			return value.ptr();
		} else {
			return value;
		}
	}
	QUARN_FORCE_INLINE T *operator->() const { return ptr(); }

	RequiredResult(T *p_value) :
			value(p_value) {}
	template <typename T_Other>
	RequiredResult(const Ref<T_Other> &p_ref) :
			value(Object::cast_to<T>(p_ref.ptr())) {}
};
