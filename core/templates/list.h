#pragma once

// List: a doubly linked list with stable element handles.
//
// An empty list is one null pointer. Its bookkeeping block (first, last and
// the element count) is created with the first element and freed with the
// last one. Every element points back at the block of the list that owns it,
// so operations that take an element refuse, with a report, elements of
// another list.

#include "core/base/memory.h"
#include "core/error/error_macros.h"
#include "core/templates/sort_array.h"

#include <initializer_list>
#include <utility>

template <typename T, typename A = DefaultAllocator>
class List {
	struct Data;

public:
	class Element {
		friend class List<T, A>;

		T value;
		Element *next_ptr = nullptr;
		Element *prev_ptr = nullptr;
		Data *data = nullptr;

		template <typename V>
		Element(V &&p_value, Data *p_data) :
				value(std::forward<V>(p_value)), data(p_data) {}

	public:
		// The next element toward the back, or null at the end.
		QUARN_FORCE_INLINE Element *next() { return next_ptr; }
		QUARN_FORCE_INLINE const Element *next() const { return next_ptr; }
		// The previous element toward the front, or null at the start.
		QUARN_FORCE_INLINE Element *prev() { return prev_ptr; }
		QUARN_FORCE_INLINE const Element *prev() const { return prev_ptr; }

		QUARN_FORCE_INLINE T &get() { return value; }
		QUARN_FORCE_INLINE const T &get() const { return value; }
		QUARN_FORCE_INLINE void set(const T &p_value) { value = p_value; }
		QUARN_FORCE_INLINE T &operator*() { return value; }
		QUARN_FORCE_INLINE const T &operator*() const { return value; }
		QUARN_FORCE_INLINE T *operator->() { return &value; }
		QUARN_FORCE_INLINE const T *operator->() const { return &value; }

		Element(const Element &) = delete;
		Element &operator=(const Element &) = delete;
	};

private:
	struct Data {
		Element *first = nullptr;
		Element *last = nullptr;
		int size_cache = 0;

		bool erase(const Element *p_I) {
			ERR_FAIL_NULL_V(p_I, false);
			ERR_FAIL_COND_V(p_I->data != this, false);

			Element *e = const_cast<Element *>(p_I);
			if (first == e) {
				first = e->next_ptr;
			}
			if (last == e) {
				last = e->prev_ptr;
			}
			if (e->prev_ptr) {
				e->prev_ptr->next_ptr = e->next_ptr;
			}
			if (e->next_ptr) {
				e->next_ptr->prev_ptr = e->prev_ptr;
			}
			memdelete_allocator(e, A);
			size_cache--;
			return true;
		}
	};

	Data *_data = nullptr;

	bool _ensure_data() {
		if (!_data) {
			_data = memnew_allocator(Data, A);
			ERR_FAIL_NULL_V(_data, false);
		}
		return true;
	}

	// Frees the block once it holds no element.
	void _release_data_if_empty() {
		if (_data && _data->size_cache == 0) {
			memdelete_allocator(_data, A);
			_data = nullptr;
		}
	}

	// Takes p_E out of the chain without freeing it.
	void _unlink(Element *p_E) {
		if (p_E->prev_ptr) {
			p_E->prev_ptr->next_ptr = p_E->next_ptr;
		} else {
			_data->first = p_E->next_ptr;
		}
		if (p_E->next_ptr) {
			p_E->next_ptr->prev_ptr = p_E->prev_ptr;
		} else {
			_data->last = p_E->prev_ptr;
		}
		p_E->next_ptr = nullptr;
		p_E->prev_ptr = nullptr;
	}

	template <typename V>
	Element *_push_back(V &&p_value) {
		if (!_ensure_data()) {
			return nullptr;
		}
		Element *n = memnew_allocator(Element(std::forward<V>(p_value), _data), A);
		if (!n) {
			_release_data_if_empty();
			ERR_FAIL_V_MSG(nullptr, "Out of memory");
		}
		_link_before(nullptr, n);
		return n;
	}

	template <typename V>
	Element *_push_front(V &&p_value) {
		if (!_ensure_data()) {
			return nullptr;
		}
		Element *n = memnew_allocator(Element(std::forward<V>(p_value), _data), A);
		if (!n) {
			_release_data_if_empty();
			ERR_FAIL_V_MSG(nullptr, "Out of memory");
		}
		_link_after(nullptr, n);
		return n;
	}

	// Links p_new (not yet in the chain) right after p_at, or first when
	// p_at is null.
	void _link_after(Element *p_at, Element *p_new) {
		Element *next = p_at ? p_at->next_ptr : _data->first;
		p_new->prev_ptr = p_at;
		p_new->next_ptr = next;
		(next ? next->prev_ptr : _data->last) = p_new;
		(p_at ? p_at->next_ptr : _data->first) = p_new;
		_data->size_cache++;
	}

	// Links p_new (not yet in the chain) right before p_at, or last when
	// p_at is null.
	void _link_before(Element *p_at, Element *p_new) {
		Element *prev = p_at ? p_at->prev_ptr : _data->last;
		p_new->next_ptr = p_at;
		p_new->prev_ptr = prev;
		(prev ? prev->next_ptr : _data->first) = p_new;
		(p_at ? p_at->prev_ptr : _data->last) = p_new;
		_data->size_cache++;
	}

	template <typename C>
	struct AuxiliaryComparator {
		C compare;
		QUARN_FORCE_INLINE bool operator()(const Element *a, const Element *b) const { return compare(a->value, b->value); }
	};

public:
	QUARN_FORCE_INLINE Element *front() { return _data ? _data->first : nullptr; }
	QUARN_FORCE_INLINE const Element *front() const { return _data ? _data->first : nullptr; }
	QUARN_FORCE_INLINE Element *back() { return _data ? _data->last : nullptr; }
	QUARN_FORCE_INLINE const Element *back() const { return _data ? _data->last : nullptr; }

	QUARN_FORCE_INLINE int size() const { return _data ? _data->size_cache : 0; }
	QUARN_FORCE_INLINE bool is_empty() const { return size() == 0; }

	// Adds a copy of the value at the end and returns its element.
	Element *push_back(const T &p_value) { return _push_back(p_value); }
	Element *push_back(T &&p_value) { return _push_back(std::move(p_value)); }
	// Adds a copy of the value at the start and returns its element.
	Element *push_front(const T &p_value) { return _push_front(p_value); }
	Element *push_front(T &&p_value) { return _push_front(std::move(p_value)); }

	// Adds a copy of the value right after p_element, which must belong to
	// this list.
	Element *insert_after(Element *p_element, const T &p_value) {
		ERR_FAIL_NULL_V(p_element, nullptr);
		ERR_FAIL_COND_V(p_element->data != _data, nullptr);
		Element *n = memnew_allocator(Element(p_value, _data), A);
		ERR_FAIL_NULL_V_MSG(n, nullptr, "Out of memory");
		_link_after(p_element, n);
		return n;
	}

	// Adds a copy of the value right before p_element, which must belong to
	// this list.
	Element *insert_before(Element *p_element, const T &p_value) {
		ERR_FAIL_NULL_V(p_element, nullptr);
		ERR_FAIL_COND_V(p_element->data != _data, nullptr);
		Element *n = memnew_allocator(Element(p_value, _data), A);
		ERR_FAIL_NULL_V_MSG(n, nullptr, "Out of memory");
		_link_before(p_element, n);
		return n;
	}

	// Removes p_I, which must belong to this list. An element of another list
	// is reported and nothing changes.
	bool erase(const Element *p_I) {
		if (!_data) {
			// Without a block, whatever element was given belongs elsewhere.
			ERR_FAIL_NULL_V(p_I, false);
			report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"p_I->data != this\" is true. Returning: false");
			return false;
		}
		bool ret = _data->erase(p_I);
		_release_data_if_empty();
		return ret;
	}

	void pop_front() {
		if (front()) {
			erase(front());
		}
	}
	void pop_back() {
		if (back()) {
			erase(back());
		}
	}

	void clear() {
		while (front()) {
			erase(front());
		}
	}

	// The first element holding a value equal to p_value, or null.
	Element *find(const T &p_value) {
		for (Element *it = front(); it; it = it->next_ptr) {
			if (it->value == p_value) {
				return it;
			}
		}
		return nullptr;
	}
	const Element *find(const T &p_value) const {
		return const_cast<List *>(this)->find(p_value);
	}

	// The value at position p_index; the index must be valid.
	const T &get(int p_index) const {
		CRASH_BAD_INDEX(p_index, size());
		const Element *it = front();
		for (int i = 0; i < p_index; i++) {
			it = it->next_ptr;
		}
		return it->value;
	}
	T &get(int p_index) {
		CRASH_BAD_INDEX(p_index, size());
		Element *it = front();
		for (int i = 0; i < p_index; i++) {
			it = it->next_ptr;
		}
		return it->value;
	}

	void move_to_back(Element *p_I) {
		ERR_FAIL_NULL(p_I);
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->next_ptr) {
			return; // Already last.
		}
		_unlink(p_I);
		p_I->prev_ptr = _data->last;
		_data->last->next_ptr = p_I;
		_data->last = p_I;
	}

	void move_to_front(Element *p_I) {
		ERR_FAIL_NULL(p_I);
		ERR_FAIL_COND(p_I->data != _data);
		if (!p_I->prev_ptr) {
			return; // Already first.
		}
		_unlink(p_I);
		p_I->next_ptr = _data->first;
		_data->first->prev_ptr = p_I;
		_data->first = p_I;
	}

	// Reverses the order of the elements; the elements stay the same.
	void reverse() {
		if (!_data) {
			return;
		}
		Element *it = _data->first;
		while (it) {
			Element *next = it->next_ptr;
			it->next_ptr = it->prev_ptr;
			it->prev_ptr = next;
			it = next;
		}
		std::swap(_data->first, _data->last);
	}

	// Sorts the values by less-than; not stable. Elements keep their values,
	// so handles stay valid and follow their values.
	void sort() { sort_custom<DefaultComparator<T>>(); }

	// Sorts with comparator C, built from p_args; not stable.
	template <typename C, typename... Args>
	void sort_custom(Args &&...p_args) {
		const int s = size();
		if (s < 2) {
			return;
		}
		Element **aux = memnew_arr(Element *, s);
		ERR_FAIL_NULL_MSG(aux, "Out of memory");
		int i = 0;
		for (Element *E = _data->first; E; E = E->next_ptr) {
			aux[i++] = E;
		}

		SortArray<Element *, AuxiliaryComparator<C>> sorter { AuxiliaryComparator<C> { C(std::forward<Args>(p_args)...) } };
		sorter.sort(aux, s);

		_data->first = aux[0];
		_data->last = aux[s - 1];
		for (i = 0; i < s; i++) {
			aux[i]->prev_ptr = i > 0 ? aux[i - 1] : nullptr;
			aux[i]->next_ptr = i < s - 1 ? aux[i + 1] : nullptr;
		}
		memdelete_arr(aux);
	}

	// Iteration over the values, front to back.
	template <typename E, typename V>
	class IteratorBase {
		E *E_ptr = nullptr;

	public:
		explicit IteratorBase(E *p_E) :
				E_ptr(p_E) {}
		QUARN_FORCE_INLINE V &operator*() const { return E_ptr->get(); }
		QUARN_FORCE_INLINE V *operator->() const { return &E_ptr->get(); }
		QUARN_FORCE_INLINE IteratorBase &operator++() {
			E_ptr = E_ptr->next();
			return *this;
		}
		QUARN_FORCE_INLINE IteratorBase &operator--() {
			E_ptr = E_ptr->prev();
			return *this;
		}
		QUARN_FORCE_INLINE bool operator==(const IteratorBase &p_it) const { return E_ptr == p_it.E_ptr; }
		QUARN_FORCE_INLINE bool operator!=(const IteratorBase &p_it) const { return E_ptr != p_it.E_ptr; }
	};
	using Iterator = IteratorBase<Element, T>;
	using ConstIterator = IteratorBase<const Element, const T>;

	QUARN_FORCE_INLINE Iterator begin() { return Iterator(front()); }
	QUARN_FORCE_INLINE Iterator end() { return Iterator(nullptr); }
	QUARN_FORCE_INLINE ConstIterator begin() const { return ConstIterator(front()); }
	QUARN_FORCE_INLINE ConstIterator end() const { return ConstIterator(nullptr); }

	List &operator=(const List &p_list) {
		if (this == &p_list) {
			return *this; // Clearing first would lose the values.
		}
		clear();
		for (const Element *it = p_list.front(); it; it = it->next_ptr) {
			push_back(it->value);
		}
		return *this;
	}

	List &operator=(List &&p_list) {
		if (this == &p_list) {
			return *this;
		}
		clear();
		_data = p_list._data;
		p_list._data = nullptr;
		return *this;
	}

	List() {}
	List(const List &p_list) {
		for (const Element *it = p_list.front(); it; it = it->next_ptr) {
			push_back(it->value);
		}
	}
	List(List &&p_list) {
		_data = p_list._data;
		p_list._data = nullptr;
	}
	List(std::initializer_list<T> p_init) {
		for (const T &E : p_init) {
			push_back(E);
		}
	}

	~List() {
		clear();
		if (_data) {
			ERR_FAIL_COND(_data->size_cache);
			memdelete_allocator(_data, A);
		}
	}
};
