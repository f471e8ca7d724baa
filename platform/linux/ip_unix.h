#pragma once

// The resolver and interface lister over POSIX: getaddrinfo for names,
// getifaddrs for the interfaces and their addresses.

#include "core/io/ip.h"

class IPUnix : public IP {
	QNCLASS(IPUnix, IP);

	static IP *_create_unix();

public:
	void _platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type = TYPE_ANY) const override;
	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override;

	// Registers this class as the factory of IP::create.
	static void make_default();

	IPUnix() {}
};
