#include "core/object/message_queue.h"

#include "core/config/settings_front.h"
#include "core/object/object.h"
#include "core/string/print_string.h"
#include "core/templates/hash_map.h"

#include <alloca.h>

/* CallQueue: locking and pages */

void CallQueue::_lock() {
	if (MessageQueue::thread_override != this) {
		mutex.lock();
	}
}

void CallQueue::_unlock() {
	if (MessageQueue::thread_override != this) {
		mutex.unlock();
	}
}

bool CallQueue::_add_first_page() {
	if (!pages.is_empty()) {
		return true;
	}
	pages.push_back(allocator->alloc());
	page_bytes.push_back(0);
	pages_used = 1;
	return true;
}

bool CallQueue::_ensure_room(uint32_t p_room_needed) {
	if (page_bytes[pages_used - 1] + p_room_needed <= PAGE_SIZE_BYTES) {
		return true;
	}
	if (pages_used == max_pages) {
		return false;
	}
	if (pages_used == page_bytes.size()) {
		pages.push_back(allocator->alloc());
		page_bytes.push_back(0);
	}
	page_bytes[pages_used] = 0;
	pages_used++;
	return true;
}

uint8_t *CallQueue::_message_slot() {
	return pages[pages_used - 1]->data + page_bytes[pages_used - 1];
}

uint32_t CallQueue::_message_size(const Message *p_message) {
	if ((p_message->type & TYPE_MASK) == TYPE_NOTIFICATION) {
		return sizeof(Message);
	}
	return sizeof(Message) + sizeof(Variant) * uint32_t(p_message->count_or_code);
}

Object *CallQueue::_message_target(const Message *p_message) {
	return p_message->callable.get_object();
}

void CallQueue::_destroy_message(Message *p_message) {
	if ((p_message->type & TYPE_MASK) != TYPE_NOTIFICATION) {
		Variant *args = reinterpret_cast<Variant *>(p_message + 1);
		for (int i = 0; i < p_message->count_or_code; i++) {
			args[i].~Variant();
		}
	}
	p_message->~Message();
}

Error CallQueue::_report_out_of_memory(const String &p_what) {
	_print_error(p_what + " Message queue out of memory. " + error_text);
	print_statistics();
	_unlock();
	return ERR_OUT_OF_MEMORY;
}

/* CallQueue: pushing */

Error CallQueue::push_callablep(const Callable &p_callable, const Variant **p_args, int p_argcount, bool p_show_error) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant) * uint32_t(p_argcount);
	ERR_FAIL_COND_V_MSG(room_needed > uint32_t(PAGE_SIZE_BYTES), ERR_INVALID_PARAMETER, "Message is too large to fit on a page (" + itos(PAGE_SIZE_BYTES) + " bytes), consider passing less arguments.");

	_lock();
	_add_first_page();
	if (!_ensure_room(room_needed)) {
		return _report_out_of_memory("Failed method: " + String(p_callable) + ".");
	}

	Message *message = memnew_placement(_message_slot(), Message);
	message->callable = p_callable;
	message->count_or_code = int16_t(p_argcount);
	message->type = TYPE_CALL;
	if (p_show_error) {
		message->type |= FLAG_SHOW_ERROR;
	}
	if (p_callable.get_object_id().is_null() && p_callable.is_valid()) {
		message->type |= FLAG_NULL_IS_OK; // Static and custom callables run without an object.
	}
	Variant *args = reinterpret_cast<Variant *>(message + 1);
	for (int i = 0; i < p_argcount; i++) {
		memnew_placement(&args[i], Variant(*p_args[i]));
	}
	page_bytes[pages_used - 1] += room_needed;
	_unlock();
	return OK;
}

Error CallQueue::push_callp(ObjectID p_id, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callablep(Callable(p_id, p_method), p_args, p_argcount, p_show_error);
}

Error CallQueue::push_callp(Object *p_object, const StringName &p_method, const Variant **p_args, int p_argcount, bool p_show_error) {
	return push_callp(p_object->get_instance_id(), p_method, p_args, p_argcount, p_show_error);
}

Error CallQueue::push_set(ObjectID p_id, const StringName &p_prop, const Variant &p_value) {
	const uint32_t room_needed = sizeof(Message) + sizeof(Variant);
	_lock();
	_add_first_page();
	if (!_ensure_room(room_needed)) {
		Object *target = ObjectDB::get_instance(p_id);
		const String class_name = target ? target->get_class() : String();
		return _report_out_of_memory("Failed set: " + class_name + ": " + String(p_prop) + " target ID: " + itos(int64_t(uint64_t(p_id))) + ".");
	}

	Message *message = memnew_placement(_message_slot(), Message);
	message->callable = Callable(p_id, p_prop);
	message->count_or_code = 1;
	message->type = TYPE_SET;
	memnew_placement(reinterpret_cast<Variant *>(message + 1), Variant(p_value));
	page_bytes[pages_used - 1] += room_needed;
	_unlock();
	return OK;
}

Error CallQueue::push_set(Object *p_object, const StringName &p_prop, const Variant &p_value) {
	return push_set(p_object->get_instance_id(), p_prop, p_value);
}

Error CallQueue::push_notification(ObjectID p_id, int p_notification) {
	ERR_FAIL_COND_V(p_notification < 0, ERR_INVALID_PARAMETER);
	// The code is stored in 16 bits; a larger one would deliver another.
	ERR_FAIL_COND_V_MSG(p_notification > MAX_NOTIFICATION_CODE, ERR_INVALID_PARAMETER, "Notification " + itos(p_notification) + " cannot be queued: queued notification codes go up to " + itos(MAX_NOTIFICATION_CODE) + ".");

	const uint32_t room_needed = sizeof(Message);
	const Callable callable(p_id, StringName("notification"));
	_lock();
	_add_first_page();
	if (!_ensure_room(room_needed)) {
		return _report_out_of_memory("Failed notification: " + itos(p_notification) + " target ID: " + itos(int64_t(uint64_t(p_id))) + ".");
	}

	Message *message = memnew_placement(_message_slot(), Message);
	message->callable = callable;
	message->count_or_code = int16_t(p_notification);
	message->type = TYPE_NOTIFICATION;
	page_bytes[pages_used - 1] += room_needed;
	_unlock();
	return OK;
}

Error CallQueue::push_notification(Object *p_object, int p_notification) {
	return push_notification(p_object->get_instance_id(), p_notification);
}

/* CallQueue: running */

void CallQueue::_call_function(const Callable &p_callable, Object *p_target, const Variant *p_args, int p_argcount, bool p_show_error) {
	const Variant **argptrs = nullptr;
	if (p_argcount) {
		argptrs = static_cast<const Variant **>(alloca(sizeof(Variant *) * p_argcount));
		for (int i = 0; i < p_argcount; i++) {
			argptrs[i] = &p_args[i];
		}
	}
	Callable::CallError ce;
	Variant ret;
	if (p_callable.is_standard() && p_target) {
		ret = p_target->callp(p_callable.get_method(), argptrs, p_argcount, ce); // Found already.
	} else {
		p_callable.callp(argptrs, p_argcount, ret, ce);
	}
	if (p_show_error && ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT("Error calling deferred method: " + Variant::get_callable_error_text(p_callable, argptrs, p_argcount, ce) + ".");
	}
}

Error CallQueue::flush() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return OK; // Nothing was ever pushed.
	}
	if (flushing) {
		_unlock();
		return ERR_BUSY;
	}
	flushing = true;

	// The bounds are read again on every pass, so messages pushed while the
	// flush runs are run by it too.
	uint32_t i = 0;
	uint32_t offset = 0;
	while (i < pages_used && offset < page_bytes[i]) {
		Message *message = reinterpret_cast<Message *>(pages[i]->data + offset);
		const uint32_t advance = _message_size(message);
		Object *target = _message_target(message);

		_unlock();

		Variant *args = reinterpret_cast<Variant *>(message + 1);
		switch (message->type & TYPE_MASK) {
			case TYPE_CALL: {
				if (target || (message->type & FLAG_NULL_IS_OK)) {
					_call_function(message->callable, target, args, message->count_or_code, message->type & FLAG_SHOW_ERROR);
				}
			} break;
			case TYPE_NOTIFICATION: {
				if (target) {
					target->notification(message->count_or_code);
				}
			} break;
			case TYPE_SET: {
				if (target) {
					target->set(message->callable.get_method(), args[0]);
				}
			} break;
		}
		_destroy_message(message);

		_lock();
		offset += advance;
		if (offset == page_bytes[i]) {
			i++;
			offset = 0;
		}
	}

	page_bytes[0] = 0;
	pages_used = 1;
	flushing = false;
	_unlock();
	return OK;
}

void CallQueue::clear() {
	_lock();
	if (pages.is_empty()) {
		_unlock();
		return;
	}
	for (uint32_t i = 0; i < pages_used; i++) {
		uint32_t offset = 0;
		while (offset < page_bytes[i]) {
			Message *message = reinterpret_cast<Message *>(pages[i]->data + offset);
			offset += _message_size(message);
			_destroy_message(message);
		}
	}
	page_bytes[0] = 0;
	pages_used = 1;
	_unlock();
}

bool CallQueue::has_messages() {
	_lock();
	bool result;
	if (pages_used == 0) {
		result = false;
	} else if (pages_used > 1) {
		result = true;
	} else {
		result = page_bytes[0] != 0;
	}
	_unlock();
	return result;
}

bool CallQueue::is_flushing() const {
	return flushing;
}

int CallQueue::get_max_buffer_bytes() {
	_lock();
	const int bytes = int(pages.size() * PAGE_SIZE_BYTES);
	_unlock();
	return bytes;
}

void CallQueue::print_statistics() {
	_lock();
	HashMap<StringName, int> set_count;
	HashMap<Callable, int> call_count;
	HashMap<int, int> notify_count;
	int null_count = 0;

	for (uint32_t i = 0; i < pages_used; i++) {
		uint32_t offset = 0;
		while (offset < page_bytes[i]) {
			const Message *message = reinterpret_cast<const Message *>(pages[i]->data + offset);
			offset += _message_size(message);

			const Object *target = _message_target(message);
			const int kind = message->type & TYPE_MASK;
			const bool runs = target || (kind == TYPE_CALL && (message->type & FLAG_NULL_IS_OK));
			if (!runs) {
				_print_line("Object was deleted while awaiting a callback.");
				null_count++;
				continue;
			}
			switch (kind) {
				case TYPE_CALL:
					call_count[message->callable]++;
					break;
				case TYPE_NOTIFICATION:
					notify_count[message->count_or_code]++;
					break;
				case TYPE_SET:
					set_count[message->callable.get_method()]++;
					break;
			}
		}
	}

	_print_line("TOTAL PAGES: " + itos(pages_used) + " (" + itos(int64_t(pages_used) * PAGE_SIZE_BYTES) + " bytes).");
	_print_line("NULL count: " + itos(null_count) + ".");
	for (const KeyValue<StringName, int> &entry : set_count) {
		_print_line("SET " + String(entry.key) + ": " + itos(entry.value) + ".");
	}
	for (const KeyValue<Callable, int> &entry : call_count) {
		_print_line("CALL " + String(entry.key) + ": " + itos(entry.value) + ".");
	}
	for (const KeyValue<int, int> &entry : notify_count) {
		_print_line("NOTIFY " + itos(entry.key) + ": " + itos(entry.value) + ".");
	}
	_unlock();
}

CallQueue::CallQueue(Allocator *p_allocator, uint32_t p_max_pages, const String &p_error_text) {
	if (p_allocator) {
		allocator = p_allocator;
		allocator_is_custom = true;
	} else {
		allocator = memnew(Allocator(16));
		allocator_is_custom = false;
	}
	max_pages = p_max_pages;
	error_text = p_error_text;
}

CallQueue::~CallQueue() {
	clear();
	for (Page *page : pages) {
		allocator->free(page);
	}
	if (!allocator_is_custom) {
		memdelete(allocator);
	}
}

/* MessageQueue */

CallQueue *MessageQueue::main_singleton = nullptr;
thread_local CallQueue *MessageQueue::thread_override = nullptr;

void MessageQueue::set_thread_override(CallQueue *p_queue) {
	thread_override = p_queue;
}

uint32_t MessageQueue::_read_max_pages() {
	const int size_mb = define_project_setting(PropertyInfo(Variant::INT, "memory/limits/message_queue/max_size_mb", PROPERTY_HINT_RANGE, "1,512,1,or_greater"), 32, true);
	// Mebibytes of 4096-byte pages.
	return uint32_t(size_mb) * 256;
}

MessageQueue::MessageQueue() :
		CallQueue(nullptr, _read_max_pages(), "Message queue out of memory. Try increasing 'memory/limits/message_queue/max_size_mb' in project settings.") {
	ERR_FAIL_COND_MSG(main_singleton != nullptr, "A MessageQueue singleton already exists.");
	main_singleton = this;
}

MessageQueue::~MessageQueue() {
	if (main_singleton == this) {
		main_singleton = nullptr;
	}
}
