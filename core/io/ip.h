#pragma once

// IP: the process-wide host-name resolver and interface lister. One instance
// exists, made by IP::create through the factory the platform registered; the
// platform subclass does the actual lookups.
//
// Names resolve either at once on the caller's thread (resolve_hostname and
// resolve_hostname_addresses) or queued (resolve_hostname_queue_item): the
// query takes one of 256 slots, which a background thread answers; the caller
// polls the slot's status and erases the slot once done. Answers with at least
// one address are cached per (type, host name) until clear_cache.
//
// Threads: any thread may call every operation. One recursive mutex guards the
// slots' names, types and answers and the cache; each slot's status is atomic
// and read without it.

#include "core/io/ip_address.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

struct _IP_ResolverPrivate;

class IP : public Object {
	QNCLASS(IP, Object);

public:
	enum ResolverStatus {
		RESOLVER_STATUS_NONE,
		RESOLVER_STATUS_WAITING,
		RESOLVER_STATUS_DONE,
		RESOLVER_STATUS_ERROR,
	};

	enum Type {
		TYPE_NONE = 0,
		TYPE_IPV4 = 1,
		TYPE_IPV6 = 2,
		TYPE_ANY = 3,
	};

	enum {
		RESOLVER_MAX_QUERIES = 256,
		RESOLVER_INVALID_ID = -1,
	};

	typedef int ResolverID;

	// One network interface as the platform lists it.
	struct InterfaceInfo {
		String name;
		String friendly;
		String index; // The system's interface index, in decimal.
		List<IPAddress> addresses;
	};

private:
	_IP_ResolverPrivate *resolver = nullptr;

	static IP *singleton;

protected:
	static IP *(*_create)();

	// Stops the resolver thread before any destructor runs, so no lookup
	// reaches a half-destroyed platform object.
	void _notification(int p_what);
	static void _bind_methods();

	// The script forms of the list queries; the interfaces come as an array
	// typed to Dictionary.
	PackedStringArray _get_local_addresses() const;
	Array _get_local_interfaces() const;

public:
	// Appends the local addresses: by default every address of every
	// interface, each put at the front of the list.
	virtual void get_local_addresses(List<IPAddress> *r_addresses) const;
	// Blocking lookup on the calling thread: appends the distinct valid
	// addresses found; leaves the list as it was when there are none.
	virtual void _platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const = 0;
	// One entry per interface, under its system name, in the platform's
	// order.
	virtual void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const = 0;

	// Blocking resolution through the cache: the first address, or an
	// invalid one.
	IPAddress resolve_hostname(const String &p_hostname, Type p_type = TYPE_ANY);
	// Blocking resolution through the cache: the text of every address.
	PackedStringArray resolve_hostname_addresses(const String &p_hostname, Type p_type = TYPE_ANY);

	// Queues a name for the resolver thread (or answers from the cache at
	// once). RESOLVER_INVALID_ID, with a warning, when every slot is taken.
	ResolverID resolve_hostname_queue_item(const String &p_hostname, Type p_type = TYPE_ANY);
	ResolverStatus get_resolve_item_status(ResolverID p_id) const;
	// The first valid address of a finished query.
	IPAddress get_resolve_item_address(ResolverID p_id) const;
	// The text of every valid address of a finished query.
	Array get_resolve_item_addresses(ResolverID p_id) const;
	// Frees the slot; its late answer, if any, is thrown away.
	void erase_resolve_item(ResolverID p_id);

	// Drops the cached answers of one name (all four types), or all of them
	// for the empty name.
	void clear_cache(const String &p_hostname = "");

	// An address text as it stands, anything else resolved as a host name
	// at once (for any address type); invalid when it does not resolve.
	static IPAddress address_or_resolve(const String &p_host);

	static IP *get_singleton();
	// Makes the one instance through the platform's factory.
	static IP *create();

	IP();
	~IP();
};
