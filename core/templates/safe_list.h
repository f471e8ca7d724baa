#pragma once

// SafeList: a lock-free singly linked list of pointer-sized values. Threads
// may insert, erase and iterate at the same time. New values go first.
// Erasing unlinks a node at once but frees it later: erased nodes wait in a
// graveyard until `try_cleanup` finds no iterator alive, then their deletion
// functions run and they are freed in one batch. An iterator standing on an
// erased node can still step onward.
//
// Erasure is claimed by setting the low bit of the node's `next` link. From
// then on that link no longer changes, so an unlink of the neighbour can never
// reattach the node, and exactly one caller unlinks it and hands it to the
// graveyard even when several threads erase at once.

#include "core/base/memory.h"
#include "core/error/error_macros.h"

#include <atomic>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
struct SafeListNode {
	// Address of the next live-chain node, with bit 0 set once the node is
	// being erased. Kept after erasure.
	std::atomic<uintptr_t> next { 0 };
	std::atomic<SafeListNode *> next_deleted { nullptr };
	// Run on the value when the node is freed.
	std::function<void(T)> deletion_fn = [](T) {};
	T value;

	static constexpr uintptr_t ERASED_BIT = 1;

	QUARN_FORCE_INLINE SafeListNode *get_next() const { return reinterpret_cast<SafeListNode *>(next.load() & ~ERASED_BIT); }
	QUARN_FORCE_INLINE bool is_erased() const { return (next.load() & ERASED_BIT) != 0; }
};

template <typename T, typename A = DefaultAllocator>
class SafeList {
	static_assert(std::atomic<T>::is_always_lock_free && sizeof(T) == sizeof(void *), "SafeList holds pointer-sized values that atomics handle without a lock.");

public:
	using Node = SafeListNode<T>;

	class Iterator {
		friend class SafeList;

		Node *cursor = nullptr;
		SafeList *list = nullptr;

		// Raises the iterator count before it reads the node to stand on:
		// read first, the node could be erased and freed by a cleanup that
		// still saw no iterator.
		template <typename Read>
		Iterator(SafeList *p_list, Read p_read) :
				list(p_list) {
			list->iterator_count.fetch_add(1);
			cursor = p_read();
		}

	public:
		Iterator(const Iterator &p_other) :
				cursor(p_other.cursor), list(p_other.list) {
			list->iterator_count.fetch_add(1);
		}

		Iterator &operator=(const Iterator &p_other) {
			if (list != p_other.list) {
				p_other.list->iterator_count.fetch_add(1);
				list->iterator_count.fetch_sub(1);
				list = p_other.list;
			}
			cursor = p_other.cursor;
			return *this;
		}

		~Iterator() { list->iterator_count.fetch_sub(1); }

		QUARN_FORCE_INLINE T &operator*() const { return cursor->value; }
		QUARN_FORCE_INLINE T *operator->() const { return &cursor->value; }

		Iterator &operator++() {
			cursor = cursor->get_next();
			return *this;
		}

		QUARN_FORCE_INLINE bool operator==(const Iterator &p_other) const { return cursor == p_other.cursor; }
		QUARN_FORCE_INLINE bool operator!=(const Iterator &p_other) const { return cursor != p_other.cursor; }
		QUARN_FORCE_INLINE bool is_end() const { return cursor == nullptr; }
	};

private:
	std::atomic<Node *> head { nullptr };
	std::atomic<Node *> graveyard { nullptr };
	std::atomic<uint32_t> iterator_count { 0 };

	static void _free_node(Node *p_node) {
		p_node->~Node();
		A::free(p_node);
	}

	// Claims the node for erasure; false when it is already being erased.
	static bool _claim(Node *p_node) {
		uintptr_t next = p_node->next.load();
		while (!(next & Node::ERASED_BIT)) {
			if (p_node->next.compare_exchange_strong(next, next | Node::ERASED_BIT)) {
				return true;
			}
		}
		return false;
	}

	// Unlinks a claimed node from the live chain. Only its claimer removes a
	// claimed node, so it stays reachable from the head until this succeeds.
	void _unlink(Node *p_node) {
		const uintptr_t node_address = reinterpret_cast<uintptr_t>(p_node);
		// The claimed link no longer changes: this is where the chain goes on.
		const uintptr_t after = p_node->next.load() & ~Node::ERASED_BIT;
		while (true) {
			// The walk holds an iterator, so no node it meets can be freed.
			Iterator walker = begin();
			Node *h = walker.cursor;
			Node *prev = nullptr;
			// One load of each link: a link read twice may have changed between.
			for (Node *n = h; n;) {
				Node *next = n->get_next();
				if (next == p_node) {
					prev = n;
					break;
				}
				n = next;
			}
			if (prev) {
				uintptr_t expected = node_address;
				if (prev->next.compare_exchange_strong(expected, after)) {
					return;
				}
				// The predecessor is being erased itself; look again once it is gone.
			} else if (h == p_node) {
				Node *expected = p_node;
				if (head.compare_exchange_strong(expected, reinterpret_cast<Node *>(after))) {
					return;
				}
			}
			// The chain changed under the walk: start again.
		}
	}

	void _bury(Node *p_node) {
		Node *g = graveyard.load();
		do {
			p_node->next_deleted.store(g);
		} while (!graveyard.compare_exchange_strong(g, p_node));
	}

	void _erase_node(Node *p_node, std::function<void(T)> *p_deletion_fn) {
		if (!_claim(p_node)) {
			return; // Already erased.
		}
		if (p_deletion_fn) {
			p_node->deletion_fn = std::move(*p_deletion_fn);
		}
		_unlink(p_node);
		_bury(p_node);
	}

public:
	Iterator insert(const T &p_value) {
		Node *node = new (A::alloc(sizeof(Node))) Node;
		node->value = p_value;

		// Counted before the node is published: once it is in the chain,
		// another thread may erase it at any time.
		return Iterator(this, [this, node]() {
			Node *h = head.load();
			do {
				node->next.store(reinterpret_cast<uintptr_t>(h));
			} while (!head.compare_exchange_strong(h, node));
			return node;
		});
	}

	Iterator begin() {
		return Iterator(this, [this]() { return head.load(); });
	}
	Iterator end() {
		return Iterator(this, []() { return static_cast<Node *>(nullptr); });
	}

	// The first node holding the value that is not being erased, or end().
	Iterator find(const T &p_value) {
		Iterator it = begin();
		while (it.cursor && (it.cursor->value != p_value || it.cursor->is_erased())) {
			++it;
		}
		return it;
	}

	void erase(const Iterator &p_iterator) {
		ERR_FAIL_COND(p_iterator.list != this);
		if (p_iterator.cursor == nullptr || find(p_iterator.cursor->value).is_end()) {
			return; // Already erased.
		}
		_erase_node(p_iterator.cursor, nullptr);
	}

	// Erases the first node holding the value; the function runs on the value
	// when the node is finally freed. Nothing happens when the value is absent.
	void erase(
			const T &p_value, std::function<void(T)> p_deletion_fn = [](T) {}) {
		Iterator it = find(p_value);
		if (it.cursor) {
			_erase_node(it.cursor, &p_deletion_fn);
		}
	}

	// Frees the erased nodes when no iterator is alive; false otherwise (they
	// then wait for the next call).
	bool try_cleanup() {
		Node *g = graveyard.load();
		do {
			// Read after the graveyard head: nodes buried later stay for the next call.
			if (iterator_count.load() != 0) {
				return false;
			}
		} while (!graveyard.compare_exchange_strong(g, nullptr));

		while (g) {
			Node *next = g->next_deleted.load();
			g->deletion_fn(g->value);
			_free_node(g);
			g = next;
		}
		return true;
	}

	SafeList() {}
	SafeList(const SafeList &) = delete;
	SafeList &operator=(const SafeList &) = delete;

	// Runs the pending deletion functions and frees every node. With iterators
	// still alive nothing is freed, so none of them is left on freed memory.
	~SafeList() {
		ERR_FAIL_COND(iterator_count.load() != 0);
		try_cleanup();
		Node *n = head.load();
		while (n) {
			Node *next = n->get_next();
			_free_node(n);
			n = next;
		}
	}
};
