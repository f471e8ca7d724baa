#pragma once

// RefCounted: the base of objects whose lifetime is governed by counted
// references (resources, files, streams, scripts). Ref<T> is the counted
// handle that engine code holds them by; an OBJECT Variant holds one
// reference the same way. WeakRef holds only an id.
//
// A new RefCounted starts with a count of 1, its creation reference. The
// first Ref (or Variant) that takes it over through init_ref keeps the count
// at 1; later ones raise it. Whoever gets true from unreference deletes the
// object. A RefCounted never handed to a Ref keeps its creation reference and
// must be deleted explicitly.

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant.h"

class RefCounted : public Object {
	QNCLASS_ANCESTRAL(RefCounted, Object, Object::ANCESTRY_REF_COUNTED);

	std::atomic<uint32_t> refcount { 1 };
	// 1 while the creation reference has not been handed to a first Ref.
	std::atomic<uint32_t> refcount_init { 1 };
	// Threads currently inside unreference.
	std::atomic<uint32_t> unreferences_in_progress { 0 };

	friend struct RefCountedTestAccess;

public:
	// True once the creation reference has been taken over.
	QUARN_FORCE_INLINE bool is_referenced() const { return refcount_init.load(std::memory_order_acquire) != 1; }
	// Takes the first counted reference of a new object (or one more).
	bool init_ref();
	// Takes a reference unless the object is already dying.
	bool reference();
	// Drops a reference; true means the caller must delete the object now.
	bool unreference();
	int get_reference_count() const;
	// Makes the next init_ref hand over a creation reference again.
	void rearm_initial_reference();

	RefCounted();
	~RefCounted() {}
};

template <typename T>
class Ref {
	T *reference = nullptr;

	// Installs p_ref (taking a reference with init_ref, or with reference
	// for an object that is already held elsewhere), then drops the previous
	// one.
	void _install(T *p_ref, bool p_first_reference) {
		T *previous = reference;
		reference = nullptr;
		if (p_ref) {
			const bool taken = p_first_reference ? p_ref->init_ref() : p_ref->reference();
			reference = taken ? p_ref : nullptr;
		}
		_release(previous);
	}

	static void _release(T *p_ref) {
		if (p_ref && p_ref->unreference()) {
			memdelete(p_ref);
		}
	}

	template <typename U>
	friend class Ref;

public:
	QUARN_FORCE_INLINE bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	QUARN_FORCE_INLINE bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	QUARN_FORCE_INLINE bool operator<(const Ref<T> &p_r) const { return reference < p_r.reference; }
	QUARN_FORCE_INLINE bool operator==(const Ref<T> &p_r) const { return reference == p_r.reference; }
	QUARN_FORCE_INLINE bool operator!=(const Ref<T> &p_r) const { return reference != p_r.reference; }

	QUARN_FORCE_INLINE T *operator*() const { return reference; }
	QUARN_FORCE_INLINE T *operator->() const { return reference; }
	QUARN_FORCE_INLINE T *ptr() const { return reference; }

	operator Variant() const { return Variant(static_cast<const Object *>(reference)); }

	QUARN_FORCE_INLINE bool is_valid() const { return reference != nullptr; }
	QUARN_FORCE_INLINE bool is_null() const { return reference == nullptr; }

	// The engine's 64-to-32-bit hash of the pointer.
	uint32_t hash() const { return hash_uint64(uint64_t(uintptr_t(reference))); }

	void operator=(const Ref &p_from) {
		if (p_from.reference != reference) {
			_install(p_from.reference, false);
		}
	}
	void operator=(Ref &&p_from) {
		if (reference == p_from.reference) {
			return;
		}
		T *previous = reference;
		reference = p_from.reference;
		p_from.reference = nullptr;
		_release(previous);
	}
	template <typename T_Other>
	void operator=(const Ref<T_Other> &p_from) {
		T *r = Object::cast_to<T>(p_from.ptr());
		if (r != reference) {
			_install(r, false);
		}
	}
	void operator=(T *p_from) {
		if (p_from != reference) {
			_install(p_from, true);
		}
	}
	// The value's object, only when it still lives and is a T.
	void operator=(const Variant &p_variant) {
		T *r = Object::cast_to<T>(p_variant.get_validated_object());
		if (r != reference) {
			_install(r, false);
		}
	}

	// Replaces the held object by a new T (first reference, then
	// post-initialisation).
	template <typename... VarArgs>
	void instantiate(VarArgs... p_params) {
		T *obj = new ("") T(p_params...);
		if (obj && !obj->init_ref()) {
			obj = nullptr; // Never the case for a new object.
		}
		if (obj) {
			post_initialize_object(obj);
		}
		T *previous = reference;
		reference = obj;
		_release(previous);
	}

	void unref() {
		T *previous = reference;
		reference = nullptr;
		_release(previous);
	}

	Ref(const Ref &p_from) { _install(p_from.reference, false); }
	Ref(Ref &&p_from) {
		reference = p_from.reference;
		p_from.reference = nullptr;
	}
	template <typename T_Other>
	Ref(const Ref<T_Other> &p_from) { _install(Object::cast_to<T>(p_from.ptr()), false); }
	Ref(T *p_reference) { _install(p_reference, true); }
	Ref(const Variant &p_variant) { _install(Object::cast_to<T>(p_variant.get_validated_object()), false); }

	Ref() {}
	~Ref() { unref(); }
};

// A reference that does not keep its object alive: only the object's id.
class WeakRef : public RefCounted {
	QNCLASS(WeakRef, RefCounted);

	ObjectID ref;

public:
	// Nil when the object is gone; otherwise a value holding it (with a new
	// reference for a RefCounted).
	Variant get_ref() const;
	void set_obj(Object *p_object);
	void set_ref(const Ref<RefCounted> &p_ref);

	WeakRef() {}
};
