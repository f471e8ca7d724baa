#include "core/io/net_socket.h"

NetSocket *(*NetSocket::_create)() = nullptr;

Ref<NetSocket> NetSocket::create() {
	ERR_FAIL_NULL_V_MSG(_create, Ref<NetSocket>(), "Unable to create network socket, platform not supported");
	return Ref<NetSocket>(_create());
}

IP::Type NetSocket::ip_type_for(const IPAddress &p_address) {
	if (p_address.is_wildcard()) {
		return IP::TYPE_ANY;
	}
	return p_address.is_ipv4() ? IP::TYPE_IPV4 : IP::TYPE_IPV6;
}

int NetSocket::get_local_port() const {
	SocketAddress local;
	if (get_socket_address(&local) != OK) {
		return 0;
	}
	return local.port();
}
