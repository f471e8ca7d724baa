#include "platform/linux/net_socket_unix.h"

#include "core/string/print_string.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

NetSocket *NetSocketUnix::_create_func() {
	return memnew(NetSocketUnix);
}

void NetSocketUnix::setup() {
	ERR_FAIL_COND(_create != nullptr);
	_create = &NetSocketUnix::_create_func;
}

void NetSocketUnix::cleanup() {
	_create = nullptr;
}

NetSocketUnix::~NetSocketUnix() {
	close();
}

NetSocketUnix::NetError NetSocketUnix::_get_socket_error() const {
	const int err = errno;
	switch (err) {
		case EAGAIN:
#if EWOULDBLOCK != EAGAIN
		case EWOULDBLOCK:
#endif
		case EINTR:
			return ERR_NET_WOULD_BLOCK;
		case EISCONN:
			return ERR_NET_IS_CONNECTED;
		case EINPROGRESS:
		case EALREADY:
			return ERR_NET_IN_PROGRESS;
		case EADDRINUSE:
		case EADDRNOTAVAIL:
		case EINVAL:
			return ERR_NET_ADDRESS_INVALID_OR_UNAVAILABLE;
		case EACCES:
		case EPERM:
			return ERR_NET_UNAUTHORIZED;
		case EMSGSIZE:
		case ENOBUFS:
			return ERR_NET_BUFFER_TOO_SMALL;
		default:
			print_verbose("Socket error: " + itos(err) + ".");
			return ERR_NET_OTHER;
	}
}

Error NetSocketUnix::_transfer_result(ssize_t p_result, int &r_count) const {
	if (p_result >= 0) {
		r_count = int(p_result);
		return OK;
	}
	r_count = 0;
	switch (_get_socket_error()) {
		case ERR_NET_WOULD_BLOCK:
			return ERR_BUSY;
		case ERR_NET_BUFFER_TOO_SMALL:
			return ERR_OUT_OF_MEMORY;
		default:
			return FAILED;
	}
}

void NetSocketUnix::_set_socket(int p_sock, Family p_family, IP::Type p_ip_type, bool p_is_stream) {
	_sock = p_sock;
	_family = p_family;
	_ip_type = p_ip_type;
	_is_stream = p_is_stream;
}

bool NetSocketUnix::_can_use_ip(const IPAddress &p_ip, bool p_for_bind) const {
	if (p_for_bind && !(p_ip.is_valid() || p_ip.is_wildcard())) {
		return false;
	} else if (!p_for_bind && !p_ip.is_valid()) {
		return false;
	}
	const IP::Type type = p_ip.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
	return !(_ip_type != IP::TYPE_ANY && !p_ip.is_wildcard() && _ip_type != type);
}

size_t NetSocketUnix::_set_addr_storage(struct sockaddr_storage *p_addr, const IPAddress &p_ip, uint16_t p_port, IP::Type p_ip_type) {
	memset(p_addr, 0, sizeof(struct sockaddr_storage));
	if (p_ip_type == IP::TYPE_IPV6 || p_ip_type == IP::TYPE_ANY) {
		// An IPv4 address on a dual-stack socket goes in its mapped form.
		ERR_FAIL_COND_V(!p_ip.is_wildcard() && p_ip_type == IP::TYPE_IPV6 && p_ip.is_ipv4(), 0);
		struct sockaddr_in6 *addr6 = reinterpret_cast<struct sockaddr_in6 *>(p_addr);
		addr6->sin6_family = AF_INET6;
		addr6->sin6_port = htons(p_port);
		if (p_ip.is_valid()) {
			memcpy(&addr6->sin6_addr.s6_addr, p_ip.get_ipv6(), 16);
		} else {
			addr6->sin6_addr = in6addr_any;
		}
		return sizeof(struct sockaddr_in6);
	}
	ERR_FAIL_COND_V(!p_ip.is_wildcard() && !p_ip.is_ipv4(), 0);
	struct sockaddr_in *addr4 = reinterpret_cast<struct sockaddr_in *>(p_addr);
	addr4->sin_family = AF_INET;
	addr4->sin_port = htons(p_port);
	if (p_ip.is_valid()) {
		memcpy(&addr4->sin_addr.s_addr, p_ip.get_ipv4(), 4);
	} else {
		addr4->sin_addr.s_addr = INADDR_ANY;
	}
	return sizeof(struct sockaddr_in);
}

size_t NetSocketUnix::_set_unix_addr(struct sockaddr_storage *p_addr, const CharString &p_path) {
	memset(p_addr, 0, sizeof(struct sockaddr_storage));
	struct sockaddr_un *addr = reinterpret_cast<struct sockaddr_un *>(p_addr);
	ERR_FAIL_COND_V_MSG(size_t(p_path.length()) >= sizeof(addr->sun_path), 0, vformat("A Unix-domain socket path holds at most %d bytes.", int(sizeof(addr->sun_path) - 1)));
	addr->sun_family = AF_UNIX;
	if (p_path.length() == 0) {
		// No name: the system picks one (when binding).
		return offsetof(struct sockaddr_un, sun_path);
	}
	memcpy(addr->sun_path, p_path.get_data(), size_t(p_path.length()));
	return offsetof(struct sockaddr_un, sun_path) + size_t(p_path.length()) + 1;
}

void NetSocketUnix::_set_ip_port(const struct sockaddr_storage *p_addr, IPAddress *r_ip, uint16_t *r_port) {
	if (p_addr->ss_family == AF_INET) {
		const struct sockaddr_in *addr4 = reinterpret_cast<const struct sockaddr_in *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv4(reinterpret_cast<const uint8_t *>(&addr4->sin_addr.s_addr));
		}
		if (r_port) {
			*r_port = ntohs(addr4->sin_port);
		}
	} else if (p_addr->ss_family == AF_INET6) {
		const struct sockaddr_in6 *addr6 = reinterpret_cast<const struct sockaddr_in6 *>(p_addr);
		if (r_ip) {
			r_ip->set_ipv6(addr6->sin6_addr.s6_addr);
		}
		if (r_port) {
			*r_port = ntohs(addr6->sin6_port);
		}
	}
}

Error NetSocketUnix::open(Family p_family, Type p_sock_type, IP::Type &r_ip_type) {
	ERR_FAIL_COND_V(p_family == Family::NONE, ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(r_ip_type > IP::TYPE_ANY || r_ip_type < IP::TYPE_NONE, ERR_INVALID_PARAMETER);

	if (p_family == Family::UNIX) {
		// Local sockets are always streams here.
		const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		ERR_FAIL_COND_V(sock == -1, FAILED);
		_set_socket(sock, Family::UNIX, IP::TYPE_NONE, true);
		return OK;
	}

	const bool stream = p_sock_type == TYPE_TCP;
	const int type = (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
	const int protocol = stream ? IPPROTO_TCP : IPPROTO_UDP;
	int family = r_ip_type == IP::TYPE_IPV4 ? AF_INET : AF_INET6;
	int sock = ::socket(family, type, protocol);
	if (sock == -1 && r_ip_type == IP::TYPE_ANY) {
		// No IPv6 on this system: fall back to IPv4.
		r_ip_type = IP::TYPE_IPV4;
		family = AF_INET;
		sock = ::socket(family, type, protocol);
	}
	ERR_FAIL_COND_V(sock == -1, FAILED);
	_set_socket(sock, Family::INET, r_ip_type, stream);

	if (family == AF_INET6) {
		// Explicitly: the system default may differ.
		set_ipv6_only_enabled(r_ip_type != IP::TYPE_ANY);
	}
	if (!stream) {
		set_broadcasting_enabled(false);
	}
	return OK;
}

void NetSocketUnix::close() {
	if (_sock != -1) {
		::close(_sock);
	}
	_sock = -1;
	_family = Family::NONE;
	_ip_type = IP::TYPE_NONE;
	_is_stream = false;
}

Error NetSocketUnix::_system_address(const SocketAddress &p_addr, bool p_for_bind, struct sockaddr_storage *r_addr, size_t &r_size) const {
	if (p_addr.is_unix()) {
		ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
		ERR_FAIL_COND_V(_family != Family::UNIX, ERR_INVALID_PARAMETER);
		r_size = _set_unix_addr(r_addr, p_addr.get_path());
		return r_size == 0 ? ERR_INVALID_PARAMETER : OK; // A long path is reported.
	}
	ERR_FAIL_COND_V(!p_addr.is_inet(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	if (p_for_bind) {
		ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), true), ERR_INVALID_PARAMETER);
	} else {
		ERR_FAIL_COND_V(!_can_use_ip(p_addr.ip(), false), ERR_INVALID_PARAMETER);
	}
	r_size = _set_addr_storage(r_addr, p_addr.ip(), p_addr.port(), _ip_type);
	return OK;
}

Error NetSocketUnix::bind(const SocketAddress &p_addr) {
	struct sockaddr_storage addr;
	size_t addr_size = 0;
	const Error addr_err = _system_address(p_addr, true, &addr, addr_size);
	if (addr_err != OK) {
		return addr_err;
	}

	if (::bind(_sock, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)) != 0) {
		const NetError err = _get_socket_error();
		print_verbose("Failed to bind socket. Error: " + itos(err) + ".");
		close();
		return ERR_UNAVAILABLE;
	}
	return OK;
}

Error NetSocketUnix::listen(int p_max_pending) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	if (::listen(_sock, p_max_pending) != 0) {
		_get_socket_error();
		print_verbose("Failed to listen from socket.");
		close();
		return FAILED;
	}
	return OK;
}

Error NetSocketUnix::connect_to_host(const SocketAddress &p_addr) {
	struct sockaddr_storage addr;
	size_t addr_size = 0;
	const Error addr_err = _system_address(p_addr, false, &addr, addr_size);
	if (addr_err != OK) {
		return addr_err;
	}

	if (::connect(_sock, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size)) != 0) {
		switch (_get_socket_error()) {
			case ERR_NET_IS_CONNECTED:
				return OK;
			case ERR_NET_WOULD_BLOCK:
			case ERR_NET_IN_PROGRESS:
				return ERR_BUSY;
			default:
				print_verbose("Connection to remote host failed.");
				close();
				return FAILED;
		}
	}
	return OK;
}

Error NetSocketUnix::poll(PollType p_type, int p_timeout) const {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	struct pollfd pfd;
	pfd.fd = _sock;
	pfd.events = POLLIN;
	pfd.revents = 0;
	switch (p_type) {
		case POLL_TYPE_IN:
			pfd.events = POLLIN;
			break;
		case POLL_TYPE_OUT:
			pfd.events = POLLOUT;
			break;
		case POLL_TYPE_IN_OUT:
			pfd.events = POLLOUT | POLLIN;
			break;
	}

	int ret = -1;
	do {
		ret = ::poll(&pfd, 1, p_timeout);
	} while (ret == -1 && errno == EINTR);

	if (ret < 0 || (pfd.revents & (POLLERR | POLLNVAL))) {
		_get_socket_error();
		print_verbose("Exception when polling socket.");
		return FAILED;
	}
	if (ret == 0) {
		return ERR_BUSY;
	}
	return OK;
}

Error NetSocketUnix::recv(uint8_t *p_buffer, int p_len, int &r_read) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	ssize_t read = -1;
	while (true) {
		read = ::recv(_sock, p_buffer, size_t(p_len), 0);
		// The refusal left by an earlier datagram's ICMP answer is dropped.
		if (read < 0 && !_is_stream && errno == ECONNREFUSED) {
			continue;
		}
		break;
	}
	return _transfer_result(read, r_read);
}

Error NetSocketUnix::recvfrom(uint8_t *p_buffer, int p_len, int &r_read, IPAddress &r_ip, uint16_t &r_port, bool p_peek) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	struct sockaddr_storage from;
	socklen_t len = sizeof(from);
	ssize_t read = -1;
	while (true) {
		memset(&from, 0, sizeof(from));
		len = sizeof(from);
		read = ::recvfrom(_sock, p_buffer, size_t(p_len), p_peek ? MSG_PEEK : 0, reinterpret_cast<struct sockaddr *>(&from), &len);
		if (read < 0 && !_is_stream && errno == ECONNREFUSED) {
			continue;
		}
		break;
	}
	const Error err = _transfer_result(read, r_read);
	if (err != OK) {
		return err;
	}
	if (from.ss_family != AF_INET && from.ss_family != AF_INET6) {
		return FAILED;
	}
	_set_ip_port(&from, &r_ip, &r_port);
	return OK;
}

Error NetSocketUnix::send(const uint8_t *p_buffer, int p_len, int &r_sent) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	ssize_t sent = ::send(_sock, p_buffer, size_t(p_len), MSG_NOSIGNAL);
	if (sent < 0 && !_is_stream && errno == ECONNREFUSED) {
		// The refusal belonged to an earlier datagram; this one goes out.
		sent = ::send(_sock, p_buffer, size_t(p_len), MSG_NOSIGNAL);
	}
	return _transfer_result(sent, r_sent);
}

Error NetSocketUnix::sendto(const uint8_t *p_buffer, int p_len, int &r_sent, const IPAddress &p_ip, uint16_t p_port) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);

	struct sockaddr_storage addr;
	const size_t addr_size = _set_addr_storage(&addr, p_ip, p_port, _ip_type);
	if (addr_size == 0) {
		r_sent = 0;
		return FAILED;
	}
	const ssize_t sent = ::sendto(_sock, p_buffer, size_t(p_len), MSG_NOSIGNAL, reinterpret_cast<struct sockaddr *>(&addr), socklen_t(addr_size));
	return _transfer_result(sent, r_sent);
}

Ref<NetSocket> NetSocketUnix::accept(SocketAddress &r_addr) {
	Ref<NetSocket> out;
	ERR_FAIL_COND_V(!is_open(), out);

	struct sockaddr_storage their_addr;
	memset(&their_addr, 0, sizeof(their_addr));
	socklen_t size = sizeof(their_addr);
	const int fd = ::accept4(_sock, reinterpret_cast<struct sockaddr *>(&their_addr), &size, SOCK_CLOEXEC);
	if (fd == -1) {
		_get_socket_error();
		print_verbose("Error when accepting socket connection.");
		return out;
	}

	if (_family == Family::UNIX) {
		r_addr = SocketAddress(CharString());
	} else {
		IPAddress ip;
		uint16_t port = 0;
		_set_ip_port(&their_addr, &ip, &port);
		r_addr = SocketAddress(ip, port);
	}

	NetSocketUnix *ns = memnew(NetSocketUnix);
	ns->_set_socket(fd, _family, _ip_type, _is_stream);
	ns->set_blocking_enabled(false);
	out = Ref<NetSocket>(ns);
	return out;
}

int NetSocketUnix::get_available_bytes() const {
	ERR_FAIL_COND_V(!is_open(), -1);

	int len = 0;
	if (ioctl(_sock, FIONREAD, &len) != 0) {
		_get_socket_error();
		print_verbose("Error when checking available bytes on socket.");
		return -1;
	}
	return len;
}

Error NetSocketUnix::get_socket_address(SocketAddress *r_addr) const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	struct sockaddr_storage saddr;
	memset(&saddr, 0, sizeof(saddr));
	socklen_t len = sizeof(saddr);
	if (getsockname(_sock, reinterpret_cast<struct sockaddr *>(&saddr), &len) != 0) {
		_get_socket_error();
		print_verbose("Error when reading local socket address.");
		return FAILED;
	}
	if (r_addr) {
		if (saddr.ss_family == AF_UNIX) {
			const struct sockaddr_un *addr = reinterpret_cast<const struct sockaddr_un *>(&saddr);
			const size_t path_len = len > offsetof(struct sockaddr_un, sun_path) ? strnlen(addr->sun_path, len - offsetof(struct sockaddr_un, sun_path)) : 0;
			CharString path;
			path.resize(int(path_len) + 1);
			memcpy(path.ptrw(), addr->sun_path, path_len);
			path.ptrw()[path_len] = 0;
			*r_addr = SocketAddress(path);
		} else {
			IPAddress ip;
			uint16_t port = 0;
			_set_ip_port(&saddr, &ip, &port);
			*r_addr = SocketAddress(ip, port);
		}
	}
	return OK;
}

Error NetSocketUnix::set_broadcasting_enabled(bool p_enabled) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	// Broadcast is an IPv4 feature.
	if (_ip_type == IP::TYPE_IPV6) {
		return ERR_UNAVAILABLE;
	}

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_BROADCAST, &par, sizeof(par)) != 0) {
		WARN_PRINT("Unable to change broadcast setting.");
		return FAILED;
	}
	return OK;
}

void NetSocketUnix::set_blocking_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());

	int flags = fcntl(_sock, F_GETFL, 0);
	int ret = -1;
	if (flags != -1) {
		flags = p_enabled ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
		ret = fcntl(_sock, F_SETFL, flags);
	}
	if (ret != 0) {
		WARN_PRINT("Unable to change non-block mode.");
	}
}

void NetSocketUnix::set_ipv6_only_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	// IPV6_V6ONLY applies to IPv6 sockets only.
	ERR_FAIL_COND(_ip_type == IP::TYPE_IPV4);

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_IPV6, IPV6_V6ONLY, &par, sizeof(par)) != 0) {
		WARN_PRINT("Unable to change IPv4 address mapping over IPv6 option.");
	}
}

void NetSocketUnix::set_tcp_no_delay_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());
	ERR_FAIL_COND(!_is_stream); // Not a TCP socket.

	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, IPPROTO_TCP, TCP_NODELAY, &par, sizeof(par)) != 0) {
		WARN_PRINT("Unable to set TCP no delay option.");
	}
}

void NetSocketUnix::set_reuse_address_enabled(bool p_enabled) {
	ERR_FAIL_COND(!is_open());

	// On a stream socket the option lets a listener take a port whose old
	// connections still linger; two listeners on one port still collide.
	// On a datagram socket it would let two sockets share a port, which
	// this interface does not offer, so it is left alone there.
	if (!_is_stream || _family != Family::INET) {
		return;
	}
	const int par = p_enabled ? 1 : 0;
	if (setsockopt(_sock, SOL_SOCKET, SO_REUSEADDR, &par, sizeof(par)) != 0) {
		WARN_PRINT("Unable to set socket REUSEADDR option.");
	}
}

Error NetSocketUnix::_change_multicast_group(const IPAddress &p_group, const String &p_if_name, bool p_add) {
	ERR_FAIL_COND_V(!is_open(), ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(!_can_use_ip(p_group, false), ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(IP::get_singleton(), ERR_UNAVAILABLE);

	// The interface is looked up by name at each call.
	IPAddress if_ip;
	uint32_t if_v6id = 0;
	HashMap<String, IP::InterfaceInfo> if_info;
	IP::get_singleton()->get_local_interfaces(&if_info);
	for (const KeyValue<String, IP::InterfaceInfo> &E : if_info) {
		if (E.value.name != p_if_name) {
			continue;
		}
		if_v6id = uint32_t(E.value.index.to_int());
		if (_ip_type == IP::TYPE_IPV6) {
			break; // IPv6 uses the index.
		}
		for (const IPAddress &address : E.value.addresses) {
			if (address.is_ipv4()) {
				if_ip = address;
				break;
			}
		}
		break;
	}

	const bool ipv4 = _ip_type == IP::TYPE_IPV4 || (_ip_type == IP::TYPE_ANY && p_group.is_ipv4());
	int ret = -1;
	if (ipv4) {
		ERR_FAIL_COND_V(!if_ip.is_valid(), ERR_INVALID_PARAMETER);
		struct ip_mreq greq;
		memcpy(&greq.imr_multiaddr, p_group.get_ipv4(), 4);
		memcpy(&greq.imr_interface, if_ip.get_ipv4(), 4);
		ret = setsockopt(_sock, IPPROTO_IP, p_add ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &greq, sizeof(greq));
	} else {
		struct ipv6_mreq greq;
		memcpy(&greq.ipv6mr_multiaddr, p_group.get_ipv6(), 16);
		greq.ipv6mr_interface = if_v6id;
		ret = setsockopt(_sock, IPPROTO_IPV6, p_add ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP, &greq, sizeof(greq));
	}
	if (ret != 0) {
		_get_socket_error();
		return FAILED;
	}
	return OK;
}

Error NetSocketUnix::join_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, true);
}

Error NetSocketUnix::leave_multicast_group(const IPAddress &p_multi_address, const String &p_if_name) {
	return _change_multicast_group(p_multi_address, p_if_name, false);
}
