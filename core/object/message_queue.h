#pragma once

// CallQueue: deferred work (method calls, property sets, notifications) kept
// as compact messages in 4096-byte pages and run, in push order, when the
// owner flushes the queue. MessageQueue is the main thread's queue, one per
// process, sized from the project settings; the main loop flushes it.
//
// A message names its target by ObjectID (inside its Callable), never by
// pointer: a message whose target was freed before the flush is dropped
// quietly. A call carries at most 169 arguments (a message never spans two
// pages).
//
// Threads: any thread may push to any queue; one recursive mutex serialises
// pushes and the bookkeeping of a flush, and is released while a message
// runs, so running code and other threads may push more (they run in the
// same flush). A thread may install a queue as its own (set_thread_override):
// MessageQueue::get_singleton then answers that queue on the thread, and the
// thread does not lock it.

#include "core/base/mutex.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

class Object;

class CallQueue {
public:
	static constexpr uint32_t PAGE_SIZE_BYTES = 4096;
	// Notification codes travel in 16 bits.
	static constexpr int MAX_NOTIFICATION_CODE = 32767;

	struct alignas(8) Page {
		uint8_t data[PAGE_SIZE_BYTES];
	};
	// Hands out zero-filled pages, 16 at a time from the system. Several
	// queues may share one.
	typedef PagedAllocator<Page, true, 16> Allocator;

private:
	enum {
		TYPE_CALL,
		TYPE_NOTIFICATION,
		TYPE_SET,
		TYPE_MASK = 0x1FFF,
		// The callable may run without a target object.
		FLAG_NULL_IS_OK = 1 << 13,
		FLAG_SHOW_ERROR = 1 << 14,
	};

	// The header of a message; its arguments follow it in the page.
	struct Message {
		Callable callable;
		int16_t type;
		// The argument count of a call or set, the code of a notification.
		int16_t count_or_code;
	};

	Mutex mutex;
	Allocator *allocator = nullptr;
	bool allocator_is_custom = false;
	LocalVector<Page *> pages;
	LocalVector<uint32_t> page_bytes;
	uint32_t max_pages = 0;
	uint32_t pages_used = 0;
	bool flushing = false;
	String error_text;

	friend struct CallQueueTestAccess;

	// Locks the queue unless it is the calling thread's own.
	void _lock();
	void _unlock();
	// Takes the first page; false when the allocator has none.
	bool _add_first_page();
	// Makes room for p_room_needed bytes in the last page in use; false
	// when the page limit is reached.
	bool _ensure_room(uint32_t p_room_needed);
	// Where the next message goes; room must have been made.
	uint8_t *_message_slot();
	static uint32_t _message_size(const Message *p_message);
	static Object *_message_target(const Message *p_message);
	static void _destroy_message(Message *p_message);
	// Calls the message's callable; p_target is its object when it has one,
	// found by the flush.
	static void _call_function(const Callable &p_callable, Object *p_target, const Variant *p_args, int p_argcount, bool p_show_error);
	// The out-of-memory report: p_what, the statistics, ERR_OUT_OF_MEMORY.
	Error _report_out_of_memory(const String &p_what);

public:
	Error push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error = false);
	Error push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value);
	Error push_set(Object *p_object, const StringName &p_prop, const Variant &p_value);
	// Codes from 0 to 32767.
	Error push_notification(ObjectID p_id, int p_notification);
	Error push_notification(Object *p_object, int p_notification);

	// Runs every message, also those pushed while it runs; ERR_BUSY when a
	// flush of this queue is already running.
	Error flush();
	// Drops every message without running it.
	void clear();
	bool has_messages();
	bool is_flushing() const;
	// The bytes of every page the queue has obtained.
	int get_max_buffer_bytes();
	// Prints the queued messages, counted by property, callable and code.
	void print_statistics();

	// p_allocator null: the queue makes its own. p_max_pages limits the
	// pages in use; p_error_text ends the out-of-memory reports.
	CallQueue(Allocator *p_allocator = nullptr, uint32_t p_max_pages = 8192, const String &p_error_text = String());
	virtual ~CallQueue();
	CallQueue(const CallQueue &) = delete;
	CallQueue &operator=(const CallQueue &) = delete;
};

class MessageQueue : public CallQueue {
	friend class CallQueue;

	static CallQueue *main_singleton;
	static thread_local CallQueue *thread_override;

	// The page limit from "memory/limits/message_queue/max_size_mb".
	static uint32_t _read_max_pages();

public:
	// The calling thread's own queue, else the main queue (null before it
	// exists).
	QUARN_FORCE_INLINE static CallQueue *get_singleton() { return thread_override ? thread_override : main_singleton; }
	static CallQueue *get_main_singleton() { return main_singleton; }
	// Installs p_queue as the calling thread's own queue (null: none).
	static void set_thread_override(CallQueue *p_queue);

	MessageQueue();
	~MessageQueue();
};
