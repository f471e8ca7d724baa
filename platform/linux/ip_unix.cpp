#include "platform/linux/ip_unix.h"

#include "core/base/verbose.h"
#include "core/string/print_string.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>

namespace ip_unix_local {

// The address of an IPv4 or IPv6 socket address; invalid for other families.
IPAddress address_from_sockaddr(const struct sockaddr *p_addr) {
	IPAddress ip;
	if (p_addr == nullptr) {
		return ip;
	}
	if (p_addr->sa_family == AF_INET) {
		ip.set_ipv4(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const struct sockaddr_in *>(p_addr)->sin_addr));
	} else if (p_addr->sa_family == AF_INET6) {
		ip.set_ipv6(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const struct sockaddr_in6 *>(p_addr)->sin6_addr));
	}
	return ip;
}

} // namespace ip_unix_local

void IPUnix::_platform_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
	struct addrinfo hints;
	memset(&hints, 0, sizeof(hints));
	if (p_type == TYPE_IPV4) {
		hints.ai_family = AF_INET;
	} else if (p_type == TYPE_IPV6) {
		hints.ai_family = AF_INET6;
	} else {
		hints.ai_family = AF_UNSPEC;
		hints.ai_flags = AI_ADDRCONFIG;
	}
	hints.ai_socktype = SOCK_STREAM; // One entry per address.

	struct addrinfo *result = nullptr;
	const int s = getaddrinfo(p_hostname.utf8().get_data(), nullptr, &hints, &result);
	if (s != 0) {
		print_verbose("getaddrinfo failed! Cannot resolve hostname.");
		return;
	}
	if (result == nullptr || result->ai_addr == nullptr) {
		print_verbose("Invalid response from getaddrinfo.");
		if (result) {
			freeaddrinfo(result);
		}
		return;
	}

	for (struct addrinfo *next = result; next != nullptr; next = next->ai_next) {
		const IPAddress ip = ip_unix_local::address_from_sockaddr(next->ai_addr);
		if (ip.is_valid() && !r_addresses.find(ip)) {
			r_addresses.push_back(ip);
		}
	}
	freeaddrinfo(result);
}

void IPUnix::get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const {
	struct ifaddrs *ifaddr = nullptr;
	if (getifaddrs(&ifaddr) == -1) {
		ERR_PRINT(vformat("Call to getifaddrs failed with error %d.", errno));
		return;
	}

	for (struct ifaddrs *ifa = ifaddr; ifa != nullptr; ifa = ifa->ifa_next) {
		if (ifa->ifa_addr == nullptr) {
			continue;
		}
		const IPAddress ip = ip_unix_local::address_from_sockaddr(ifa->ifa_addr);
		if (!ip.is_valid()) {
			continue; // Link-layer and other families.
		}
		const String name = String::from_utf8(ifa->ifa_name);
		HashMap<String, InterfaceInfo>::Iterator E = r_interfaces->find(name);
		if (!E) {
			InterfaceInfo info;
			info.name = name;
			info.friendly = name;
			info.index = itos(if_nametoindex(ifa->ifa_name));
			E = r_interfaces->insert(name, info);
			ERR_CONTINUE(!E);
		}
		E->value.addresses.push_back(ip);
	}
	freeifaddrs(ifaddr);
}

IP *IPUnix::_create_unix() {
	return memnew(IPUnix);
}

void IPUnix::make_default() {
	_create = _create_unix;
}
