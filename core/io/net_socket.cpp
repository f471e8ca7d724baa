#include "core/io/net_socket.h"

NetSocket *(*NetSocket::_create)() = nullptr;

Ref<NetSocket> NetSocket::create() {
	ERR_FAIL_NULL_V_MSG(_create, Ref<NetSocket>(), "Unable to create network socket, platform not supported");
	return Ref<NetSocket>(_create());
}
