#include "core/io/ip.h"

#include "core/base/mutex.h"
#include "core/base/semaphore.h"
#include "core/base/thread.h"
#include "core/io/ip_address_bind.h"
#include "core/object/class_db_bind.h"
#include "core/string/string_name.h"
#include "core/string/ustring_error.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <atomic>

IP *IP::singleton = nullptr;
IP *(*IP::_create)() = nullptr;

// The resolver's state: the query slots, the cache and the thread.
struct _IP_ResolverPrivate {
	struct QueueItem {
		std::atomic<int32_t> status { IP::RESOLVER_STATUS_NONE };
		// Raised each time the slot is queued, so that a lookup started for
		// an earlier query of the slot never answers a later one.
		uint32_t generation = 0;
		List<IPAddress> response;
		String hostname;
		IP::Type type = IP::TYPE_NONE;

		void clear() {
			status.store(IP::RESOLVER_STATUS_NONE);
			response.clear();
			type = IP::TYPE_NONE;
			hostname = String();
		}
	};

	QueueItem queue[IP::RESOLVER_MAX_QUERIES];
	Mutex mutex;
	Semaphore sem;
	Thread thread;
	std::atomic<bool> thread_abort { false };
	HashMap<String, List<IPAddress>> cache;

	static String get_cache_key(const String &p_hostname, IP::Type p_type) {
		return itos(p_type) + p_hostname;
	}

	IP::ResolverID find_empty_id() const {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() == IP::RESOLVER_STATUS_NONE) {
				return i;
			}
		}
		return IP::RESOLVER_INVALID_ID;
	}

	// Answers every waiting slot. The lookup runs without the mutex (unless
	// the caller holds it); an answer lands only in the query it was asked
	// for.
	void resolve_queues() {
		for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
			if (queue[i].status.load() != IP::RESOLVER_STATUS_WAITING) {
				continue;
			}

			mutex.lock();
			const String hostname = queue[i].hostname;
			const IP::Type type = queue[i].type;
			const uint32_t generation = queue[i].generation;
			mutex.unlock();

			List<IPAddress> response;
			IP::get_singleton()->_platform_resolve_hostname(response, hostname, type);

			MutexLock lock(mutex);
			if (queue[i].status.load() != IP::RESOLVER_STATUS_WAITING || queue[i].generation != generation) {
				continue; // Erased meanwhile, or queued again for another name.
			}
			if (!response.is_empty()) {
				cache[get_cache_key(hostname, type)] = response;
			}
			queue[i].response = response;
			queue[i].status.store(response.is_empty() ? IP::RESOLVER_STATUS_ERROR : IP::RESOLVER_STATUS_DONE);
		}
	}

	// Sets the stop flag, wakes the thread and waits for it; the thread
	// finishes the pass it is in first.
	void stop_thread() {
		if (!thread.is_started()) {
			return;
		}
		thread_abort.store(true);
		sem.post();
		thread.wait_to_finish();
	}

	static void _thread_function(void *p_self) {
		_IP_ResolverPrivate *ipr = static_cast<_IP_ResolverPrivate *>(p_self);
		while (!ipr->thread_abort.load()) {
			ipr->sem.wait();
			ipr->resolve_queues();
		}
	}
};

namespace ip_local {

void append_valid_texts(const List<IPAddress> &p_addresses, Array &r_array) {
	for (const IPAddress &address : p_addresses) {
		if (address.is_valid()) {
			r_array.push_back(String(address));
		}
	}
}

} // namespace ip_local

PackedStringArray IP::resolve_hostname_addresses(const String &p_hostname, Type p_type) {
	const String key = _IP_ResolverPrivate::get_cache_key(p_hostname, p_type);
	List<IPAddress> addresses;

	resolver->mutex.lock();
	if (resolver->cache.has(key)) {
		addresses = resolver->cache[key];
	} else {
		// The lookup may take long: the mutex is not held meanwhile.
		resolver->mutex.unlock();
		_platform_resolve_hostname(addresses, p_hostname, p_type);
		resolver->mutex.lock();
		if (!addresses.is_empty()) {
			resolver->cache[key] = addresses;
		}
	}
	resolver->mutex.unlock();

	PackedStringArray result;
	for (const IPAddress &address : addresses) {
		result.push_back(String(address));
	}
	return result;
}

IPAddress IP::resolve_hostname(const String &p_hostname, Type p_type) {
	const PackedStringArray addresses = resolve_hostname_addresses(p_hostname, p_type);
	return addresses.is_empty() ? IPAddress() : IPAddress(addresses[0]);
}

IP::ResolverID IP::resolve_hostname_queue_item(const String &p_hostname, Type p_type) {
	MutexLock lock(resolver->mutex);

	const ResolverID id = resolver->find_empty_id();
	if (id == RESOLVER_INVALID_ID) {
		WARN_PRINT("Out of resolver queries");
		return id;
	}

	_IP_ResolverPrivate::QueueItem &item = resolver->queue[id];
	const String key = _IP_ResolverPrivate::get_cache_key(p_hostname, p_type);
	item.hostname = p_hostname;
	item.type = p_type;
	item.generation++;
	if (resolver->cache.has(key)) {
		item.response = resolver->cache[key];
		item.status.store(RESOLVER_STATUS_DONE);
	} else {
		item.response = List<IPAddress>();
		item.status.store(RESOLVER_STATUS_WAITING);
		if (resolver->thread.is_started()) {
			resolver->sem.post();
		} else {
			resolver->resolve_queues();
		}
	}
	return id;
}

#define QUARN_IP_CHECK_RESOLVER_ID(m_id, m_retval) \
	ERR_FAIL_INDEX_V_MSG(m_id, IP::RESOLVER_MAX_QUERIES, m_retval, vformat("Too many concurrent DNS resolver queries (%d, but should be %d at most). Try performing less network requests at once.", m_id, IP::RESOLVER_MAX_QUERIES))

IP::ResolverStatus IP::get_resolve_item_status(ResolverID p_id) const {
	QUARN_IP_CHECK_RESOLVER_ID(p_id, RESOLVER_STATUS_NONE);

	const ResolverStatus status = ResolverStatus(resolver->queue[p_id].status.load());
	if (status == RESOLVER_STATUS_NONE) {
		ERR_PRINT("Condition status == IP::RESOLVER_STATUS_NONE");
		return RESOLVER_STATUS_NONE;
	}
	return status;
}

IPAddress IP::get_resolve_item_address(ResolverID p_id) const {
	QUARN_IP_CHECK_RESOLVER_ID(p_id, IPAddress());

	MutexLock lock(resolver->mutex);
	if (resolver->queue[p_id].status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", resolver->queue[p_id].hostname));
		return IPAddress();
	}
	for (const IPAddress &address : resolver->queue[p_id].response) {
		if (address.is_valid()) {
			return address;
		}
	}
	return IPAddress();
}

Array IP::get_resolve_item_addresses(ResolverID p_id) const {
	QUARN_IP_CHECK_RESOLVER_ID(p_id, Array());

	MutexLock lock(resolver->mutex);
	if (resolver->queue[p_id].status.load() != RESOLVER_STATUS_DONE) {
		ERR_PRINT(vformat("Resolve of '%s' didn't complete yet.", resolver->queue[p_id].hostname));
		return Array();
	}
	Array result;
	ip_local::append_valid_texts(resolver->queue[p_id].response, result);
	return result;
}

void IP::erase_resolve_item(ResolverID p_id) {
	QUARN_IP_CHECK_RESOLVER_ID(p_id, );

	resolver->queue[p_id].status.store(RESOLVER_STATUS_NONE);
}

#undef QUARN_IP_CHECK_RESOLVER_ID

void IP::clear_cache(const String &p_hostname) {
	MutexLock lock(resolver->mutex);

	if (p_hostname.is_empty()) {
		resolver->cache.clear();
		return;
	}
	const Type types[] = { TYPE_NONE, TYPE_IPV4, TYPE_IPV6, TYPE_ANY };
	for (const Type type : types) {
		resolver->cache.erase(_IP_ResolverPrivate::get_cache_key(p_hostname, type));
	}
}

void IP::get_local_addresses(List<IPAddress> *r_addresses) const {
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		for (const IPAddress &address : E.value.addresses) {
			r_addresses->push_front(address);
		}
	}
}

PackedStringArray IP::_get_local_addresses() const {
	PackedStringArray result;
	List<IPAddress> addresses;
	get_local_addresses(&addresses);
	for (const IPAddress &address : addresses) {
		result.push_back(String(address));
	}
	return result;
}

Array IP::_get_local_interfaces() const {
	HashMap<String, InterfaceInfo> interfaces;
	get_local_interfaces(&interfaces);

	// Each interface, and each of its addresses, goes to the front.
	List<Dictionary> entries;
	for (const KeyValue<String, InterfaceInfo> &E : interfaces) {
		Dictionary entry;
		entry["name"] = E.value.name;
		entry["friendly"] = E.value.friendly;
		entry["index"] = E.value.index;

		List<IPAddress> reversed;
		for (const IPAddress &address : E.value.addresses) {
			reversed.push_front(address);
		}
		Array addresses;
		for (const IPAddress &address : reversed) {
			addresses.push_back(String(address));
		}
		entry["addresses"] = addresses;
		entries.push_front(entry);
	}

	Array result;
	result.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const Dictionary &entry : entries) {
		result.push_back(entry);
	}
	return result;
}

void IP::_notification(int p_what) {
	if (p_what == NOTIFICATION_PREDELETE_FINAL) {
		resolver->stop_thread();
	}
}

IPAddress IP::address_or_resolve(const String &p_host) {
	if (p_host.is_valid_ip_address()) {
		return IPAddress(p_host);
	}
	ERR_FAIL_NULL_V(singleton, IPAddress());
	return singleton->resolve_hostname(p_host);
}

IP *IP::get_singleton() {
	return singleton;
}

IP *IP::create() {
	ERR_FAIL_COND_V_MSG(singleton, nullptr, "IP singleton already exists.");
	ERR_FAIL_NULL_V(_create, nullptr);
	return _create();
}

IP::IP() {
	singleton = this;
	resolver = memnew(_IP_ResolverPrivate);
	resolver->thread.start(&_IP_ResolverPrivate::_thread_function, resolver);
}

IP::~IP() {
	resolver->stop_thread();
	memdelete(resolver);
	resolver = nullptr;
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Script interface */

QUARN_VARIANT_ENUM(IP::Type)
QUARN_VARIANT_ENUM(IP::ResolverStatus)

void IP::_bind_methods() {
	ClassDB::bind_method("resolve_hostname", &IP::resolve_hostname, Variant(int64_t(TYPE_ANY)));
	ClassDB::bind_method("resolve_hostname_addresses", &IP::resolve_hostname_addresses, Variant(int64_t(TYPE_ANY)));
	ClassDB::bind_method("resolve_hostname_queue_item", &IP::resolve_hostname_queue_item, Variant(int64_t(TYPE_ANY)));
	ClassDB::bind_method("get_resolve_item_status", &IP::get_resolve_item_status);
	ClassDB::bind_method("get_resolve_item_address", &IP::get_resolve_item_address);
	ClassDB::bind_method("get_resolve_item_addresses", &IP::get_resolve_item_addresses);
	ClassDB::bind_method("erase_resolve_item", &IP::erase_resolve_item);
	ClassDB::bind_method("get_local_addresses", &IP::_get_local_addresses);
	ClassDB::bind_method("get_local_interfaces", &IP::_get_local_interfaces);
	ClassDB::bind_method("clear_cache", &IP::clear_cache, Variant(String()));

	QUARN_BIND_ENUM_CONSTANT(RESOLVER_STATUS_NONE);
	QUARN_BIND_ENUM_CONSTANT(RESOLVER_STATUS_WAITING);
	QUARN_BIND_ENUM_CONSTANT(RESOLVER_STATUS_DONE);
	QUARN_BIND_ENUM_CONSTANT(RESOLVER_STATUS_ERROR);

	QUARN_BIND_CONSTANT(RESOLVER_MAX_QUERIES);
	QUARN_BIND_CONSTANT(RESOLVER_INVALID_ID);

	QUARN_BIND_ENUM_CONSTANT(TYPE_NONE);
	QUARN_BIND_ENUM_CONSTANT(TYPE_IPV4);
	QUARN_BIND_ENUM_CONSTANT(TYPE_IPV6);
	QUARN_BIND_ENUM_CONSTANT(TYPE_ANY);
}
