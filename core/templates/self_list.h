#pragma once

// SelfList: an intrusive doubly linked list. The link record is a member of
// the listed object, points back to it and knows which list holds it, so
// adding and removing allocate nothing and an object leaves its list in
// constant time. A list does not own its elements; an element removes itself
// from its list when it is destroyed.
//
//   struct Item {
//       SelfList<Item> link;
//       Item() : link(this) {}
//   };
//   SelfList<Item>::List items;
//   items.add(&item.link);

#include "core/error/error_macros.h"

template <typename T>
class SelfList {
public:
	class List {
		SelfList<T> *_first = nullptr;
		SelfList<T> *_last = nullptr;

		// Merges two null-terminated runs linked through _next; takes from the
		// second run only when its head is less, so equal elements keep their
		// order. The _prev links are rebuilt by the caller.
		template <typename C>
		static SelfList<T> *_merge(SelfList<T> *p_a, SelfList<T> *p_b, const C &p_less) {
			SelfList<T> head(nullptr);
			SelfList<T> *tail = &head;
			while (p_a && p_b) {
				if (p_less(*p_b->_self, *p_a->_self)) {
					tail->_next = p_b;
					p_b = p_b->_next;
				} else {
					tail->_next = p_a;
					p_a = p_a->_next;
				}
				tail = tail->_next;
			}
			tail->_next = p_a ? p_a : p_b;
			SelfList<T> *result = head._next;
			head._next = nullptr; // The local head is in no list.
			return result;
		}

		// Sorts a null-terminated run linked through _next.
		template <typename C>
		static SelfList<T> *_merge_sort(SelfList<T> *p_run, const C &p_less) {
			if (!p_run || !p_run->_next) {
				return p_run;
			}
			// The first half gets the middle element.
			SelfList<T> *slow = p_run;
			SelfList<T> *fast = p_run->_next;
			while (fast && fast->_next) {
				slow = slow->_next;
				fast = fast->_next->_next;
			}
			SelfList<T> *second = slow->_next;
			slow->_next = nullptr;
			return _merge(_merge_sort(p_run, p_less), _merge_sort(second, p_less), p_less);
		}

	public:
		// Puts the element first.
		void add(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_prev = nullptr;
			p_elem->_next = _first;
			if (_first) {
				_first->_prev = p_elem;
			} else {
				_last = p_elem;
			}
			_first = p_elem;
		}

		// Puts the element last.
		void add_last(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root);

			p_elem->_root = this;
			p_elem->_next = nullptr;
			p_elem->_prev = _last;
			if (_last) {
				_last->_next = p_elem;
			} else {
				_first = p_elem;
			}
			_last = p_elem;
		}

		void remove(SelfList<T> *p_elem) {
			ERR_FAIL_COND(p_elem->_root != this);

			if (p_elem->_next) {
				p_elem->_next->_prev = p_elem->_prev;
			}
			if (p_elem->_prev) {
				p_elem->_prev->_next = p_elem->_next;
			}
			if (_first == p_elem) {
				_first = p_elem->_next;
			}
			if (_last == p_elem) {
				_last = p_elem->_prev;
			}
			p_elem->_next = nullptr;
			p_elem->_prev = nullptr;
			p_elem->_root = nullptr;
		}

		void clear() {
			while (_first) {
				remove(_first);
			}
		}

		// Stable sort by a strict less-than on the listed objects:
		// p_less(const T &a, const T &b). An already sorted prefix is found
		// first and only the rest is merge-sorted.
		template <typename C>
		void sort_custom(const C &p_less) {
			if (_first == _last) {
				return;
			}
			SelfList<T> *r = _first;
			while (r != _last && !p_less(*r->_next->_self, *r->_self)) {
				r = r->_next;
			}
			if (r == _last) {
				return; // Already sorted.
			}

			SelfList<T> *rest = r->_next;
			r->_next = nullptr;
			rest = _merge_sort(rest, p_less);
			SelfList<T> *merged = _merge(_first, rest, p_less);

			// Rebuild the back links and the ends.
			SelfList<T> *prev = nullptr;
			for (SelfList<T> *e = merged; e; e = e->_next) {
				e->_prev = prev;
				prev = e;
			}
			_first = merged;
			_last = prev;
		}

		// The comparator is default-constructed: sort_custom<Less>().
		template <typename C>
		void sort_custom() {
			sort_custom(C());
		}

		QUARN_FORCE_INLINE SelfList<T> *first() { return _first; }
		QUARN_FORCE_INLINE const SelfList<T> *first() const { return _first; }
		QUARN_FORCE_INLINE bool is_empty() const { return _first == nullptr; }

		List() {}
		List(const List &) = delete;
		List &operator=(const List &) = delete;
		// Elements still listed are unlinked, so none keeps pointing at a
		// list that no longer exists.
		~List() { clear(); }
	};

private:
	List *_root = nullptr;
	T *_self = nullptr;
	SelfList<T> *_next = nullptr;
	SelfList<T> *_prev = nullptr;

public:
	QUARN_FORCE_INLINE bool in_list() const { return _root != nullptr; }
	QUARN_FORCE_INLINE SelfList<T> *next() { return _next; }
	QUARN_FORCE_INLINE SelfList<T> *prev() { return _prev; }
	QUARN_FORCE_INLINE const SelfList<T> *next() const { return _next; }
	QUARN_FORCE_INLINE const SelfList<T> *prev() const { return _prev; }
	QUARN_FORCE_INLINE T *self() const { return _self; }

	// The element of an object; the object passes itself.
	explicit SelfList(T *p_self) :
			_self(p_self) {}
	// An element belongs to one object and one list at most.
	SelfList(const SelfList &) = delete;
	SelfList &operator=(const SelfList &) = delete;

	~SelfList() {
		if (_root) {
			_root->remove(this);
		}
	}
};
