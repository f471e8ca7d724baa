#include "core/io/socket_server.h"

#include "core/io/ip_address_bind.h"
#include "core/object/class_db_bind.h"

/* SocketServer */

bool SocketServer::is_connection_available() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open() && _sock->poll(NetSocket::POLL_TYPE_IN, 0) == OK;
}

bool SocketServer::is_listening() const {
	ERR_FAIL_COND_V(_sock.is_null(), false);
	return _sock->is_open();
}

void SocketServer::stop() {
	if (_sock.is_valid()) {
		_sock->close();
	}
}

Error SocketServer::_listen_on(const SocketAddress &p_addr) {
	_sock->set_blocking_enabled(false);
	if (_sock->bind(p_addr) != OK) {
		_sock->close();
		return ERR_ALREADY_IN_USE;
	}
	if (_sock->listen(LISTEN_BACKLOG) != OK) {
		_sock->close();
		return FAILED;
	}
	return OK;
}

SocketServer::SocketServer() {
	_sock = NetSocket::create();
}

SocketServer::~SocketServer() {
	stop();
}

/* TCPServer */

Error TCPServer::listen(uint16_t p_port, const IPAddress &p_bind_address) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_bind_address.is_valid() && !p_bind_address.is_wildcard(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = NetSocket::ip_type_for(p_bind_address);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	_sock->set_reuse_address_enabled(true);
	return _listen_on(SocketAddress(p_bind_address, p_port));
}

int TCPServer::get_local_port() const {
	ERR_FAIL_COND_V(_sock.is_null(), 0);
	return _sock->get_local_port();
}

Ref<StreamPeerTCP> TCPServer::take_connection() {
	return _accept_as<StreamPeerTCP>();
}

Ref<StreamPeerSocket> TCPServer::take_socket_connection() {
	return take_connection();
}

/* UDSServer */

Error UDSServer::listen(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	ERR_FAIL_COND_V(err != OK, ERR_CANT_CREATE);

	return _listen_on(SocketAddress(p_path.utf8()));
}

Ref<StreamPeerUDS> UDSServer::take_connection() {
	return _accept_as<StreamPeerUDS>();
}

Ref<StreamPeerSocket> UDSServer::take_socket_connection() {
	return take_connection();
}

/* Script interface */

void SocketServer::_bind_methods() {
	ClassDB::bind_method("is_connection_available", &SocketServer::is_connection_available);
	ClassDB::bind_method("is_listening", &SocketServer::is_listening);
	ClassDB::bind_method("stop", &SocketServer::stop);
	ClassDB::bind_method("take_socket_connection", &SocketServer::take_socket_connection);
}

void TCPServer::_bind_methods() {
	ClassDB::bind_method("listen", &TCPServer::listen, Variant("*"));
	ClassDB::bind_method("get_local_port", &TCPServer::get_local_port);
	ClassDB::bind_method("take_connection", &TCPServer::take_connection);
}

void UDSServer::_bind_methods() {
	ClassDB::bind_method("listen", &UDSServer::listen);
	ClassDB::bind_method("take_connection", &UDSServer::take_connection);
}
