#include "core/io/stream_peer_socket.h"

#include "core/config/settings_front.h"
#include "core/io/ip_address_bind.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"

namespace stream_peer_socket_local {

// The project settings "network/limits/tcp/connect_timeout_seconds" and
// "network/limits/unix/connect_timeout_seconds".
uint64_t tcp_connect_timeout_seconds() {
	static CachedProjectSetting<int64_t> timeout("network/limits/tcp/connect_timeout_seconds", 30);
	return uint64_t(timeout.get());
}

uint64_t unix_connect_timeout_seconds() {
	static CachedProjectSetting<int64_t> timeout("network/limits/unix/connect_timeout_seconds", 30);
	return uint64_t(timeout.get());
}

} // namespace stream_peer_socket_local

/* StreamPeerSocket */

Error StreamPeerSocket::poll() {
	switch (status) {
		case STATUS_CONNECTED: {
			Error err = _sock->poll(NetSocket::POLL_TYPE_IN, 0);
			if (err == OK && _sock->get_available_bytes() == 0) {
				// Readable with nothing to read: the remote side closed.
				disconnect_from_host();
				return OK;
			}
			err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
			if (err == OK || err == ERR_BUSY) {
				return OK;
			}
			disconnect_from_host();
			status = STATUS_ERROR;
			return err;
		}
		case STATUS_CONNECTING: {
			const Error err = _sock->connect_to_host(remote_address);
			if (err == OK) {
				status = STATUS_CONNECTED;
				return OK;
			}
			if (err == ERR_BUSY && OS::get_singleton()->get_ticks_msec() <= connect_deadline) {
				return OK; // Still under way.
			}
			disconnect_from_host();
			status = STATUS_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		case STATUS_NONE:
		case STATUS_ERROR:
			break;
	}
	return OK;
}

Error StreamPeerSocket::_after_transfer_error(Error p_err, bool p_block, NetSocket::PollType p_wait_for) {
	if (p_err != ERR_BUSY) {
		disconnect_from_host();
		return FAILED;
	}
	if (!p_block) {
		return ERR_BUSY;
	}
	if (_sock->poll(p_wait_for, -1) != OK) {
		disconnect_from_host();
		return FAILED;
	}
	return OK;
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);

	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	int total_sent = 0;
	while (total_sent < p_bytes) {
		int sent = 0;
		Error err = _sock->send(p_data + total_sent, p_bytes - total_sent, sent);
		if (err == OK) {
			total_sent += sent;
			continue;
		}
		err = _after_transfer_error(err, p_block, NetSocket::POLL_TYPE_OUT);
		if (err == ERR_BUSY) {
			break;
		}
		if (err != OK) {
			return err;
		}
	}
	r_sent = total_sent;
	return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
	if (status != STATUS_CONNECTED) {
		return FAILED;
	}

	int total_read = 0;
	r_received = 0;
	while (total_read < p_bytes) {
		int read = 0;
		Error err = _sock->recv(p_buffer + total_read, p_bytes - total_read, read);
		if (err == OK && read == 0) {
			// The remote side closed.
			disconnect_from_host();
			r_received = total_read;
			return ERR_FILE_EOF;
		}
		if (err == OK) {
			total_read += read;
			if (!p_block) {
				break;
			}
			continue;
		}
		err = _after_transfer_error(err, p_block, NetSocket::POLL_TYPE_IN);
		if (err == ERR_BUSY) {
			break;
		}
		if (err != OK) {
			return err;
		}
	}
	r_received = total_read;
	return OK;
}

Error StreamPeerSocket::_start_connect(const SocketAddress &p_addr, uint64_t p_timeout_seconds) {
	connect_deadline = OS::get_singleton()->get_ticks_msec() + p_timeout_seconds * 1000;
	const Error err = _sock->connect_to_host(p_addr);
	if (err == OK) {
		status = STATUS_CONNECTED;
	} else if (err == ERR_BUSY) {
		status = STATUS_CONNECTING;
	} else {
		ERR_PRINT("Connection to remote host failed!");
		disconnect_from_host();
		return FAILED;
	}
	remote_address = p_addr;
	return OK;
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout) {
	ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
	return _sock->poll(p_type, p_timeout);
}

StreamPeerSocket::Status StreamPeerSocket::get_status() const {
	return status;
}

void StreamPeerSocket::disconnect_from_host() {
	if (_sock.is_valid() && _sock->is_open()) {
		_sock->close();
	}
	connect_deadline = 0;
	status = STATUS_NONE;
	remote_address = SocketAddress();
}

int StreamPeerSocket::get_available_bytes() const {
	ERR_FAIL_COND_V(_sock.is_null(), -1);
	return _sock->get_available_bytes();
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
	int total = 0;
	return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
	int total = 0;
	return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	return read(p_buffer, p_bytes, r_received, false);
}

StreamPeerSocket::StreamPeerSocket() {
	_sock = NetSocket::create();
}

StreamPeerSocket::~StreamPeerSocket() {
	disconnect_from_host();
}

/* StreamPeerTCP */

void StreamPeerTCP::adopt_socket(Ref<NetSocket> p_sock, const SocketAddress &p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	connect_deadline = 0;
	status = STATUS_CONNECTED;
	remote_address = p_addr;
}

Error StreamPeerTCP::bind(int p_port, const IPAddress &p_host) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_port < 0 || p_port > 65535, ERR_INVALID_PARAMETER, "The local port number must be between 0 and 65535 (inclusive).");

	IP::Type ip_type = NetSocket::ip_type_for(p_host);
	const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(SocketAddress(p_host, uint16_t(p_port)));
}

Error StreamPeerTCP::connect_to_host(const IPAddress &p_host, int p_port) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(status != STATUS_NONE, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(!p_host.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(p_port < 1 || p_port > 65535, ERR_INVALID_PARAMETER, "The remote port number must be between 1 and 65535 (inclusive).");

	if (!_sock->is_open()) {
		// Not bound beforehand.
		IP::Type ip_type = NetSocket::ip_type_for(p_host);
		const Error err = _sock->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, ip_type);
		if (err != OK) {
			return err;
		}
		_sock->set_blocking_enabled(false);
	}

	return _start_connect(SocketAddress(p_host, uint16_t(p_port)), stream_peer_socket_local::tcp_connect_timeout_seconds());
}

Error StreamPeerTCP::_connect_to_host(const String &p_host, int p_port) {
	const IPAddress ip = IP::address_or_resolve(p_host);
	if (!ip.is_valid()) {
		return ERR_CANT_RESOLVE;
	}
	return connect_to_host(ip, p_port);
}

IPAddress StreamPeerTCP::get_connected_host() const {
	return remote_address.ip();
}

int StreamPeerTCP::get_connected_port() const {
	return remote_address.port();
}

int StreamPeerTCP::get_local_port() const {
	ERR_FAIL_COND_V(_sock.is_null(), 0);
	return _sock->get_local_port();
}

void StreamPeerTCP::set_no_delay(bool p_enabled) {
	ERR_FAIL_COND(_sock.is_null() || !_sock->is_open());
	_sock->set_tcp_no_delay_enabled(p_enabled);
}

/* StreamPeerUDS */

void StreamPeerUDS::adopt_socket(Ref<NetSocket> p_sock, const SocketAddress &p_addr) {
	_sock = p_sock;
	_sock->set_blocking_enabled(false);
	connect_deadline = 0;
	status = STATUS_CONNECTED;
}

Error StreamPeerUDS::bind(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);

	IP::Type ip_type = IP::TYPE_NONE;
	const Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);
	return _sock->bind(SocketAddress(p_path.utf8()));
}

Error StreamPeerUDS::connect_to_host(const String &p_path) {
	ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
	ERR_FAIL_COND_V(_sock->is_open(), ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V(p_path.is_empty(), ERR_INVALID_PARAMETER);

	IP::Type ip_type = IP::TYPE_NONE;
	Error err = _sock->open(NetSocket::Family::UNIX, NetSocket::TYPE_NONE, ip_type);
	if (err != OK) {
		return err;
	}
	_sock->set_blocking_enabled(false);

	return _start_connect(SocketAddress(p_path.utf8()), stream_peer_socket_local::unix_connect_timeout_seconds());
}

String StreamPeerUDS::get_connected_path() const {
	String path;
	path.append_latin1(remote_address.get_path().get_data());
	return path;
}

/* Script interface */

QUARN_VARIANT_ENUM(StreamPeerSocket::Status)

void StreamPeerSocket::_bind_methods() {
	ClassDB::bind_method("poll", &StreamPeerSocket::poll);
	ClassDB::bind_method("get_status", &StreamPeerSocket::get_status);
	ClassDB::bind_method("disconnect_from_host", &StreamPeerSocket::disconnect_from_host);

	QUARN_BIND_ENUM_CONSTANT(STATUS_NONE);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTING);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_ERROR);
}

void StreamPeerTCP::_bind_methods() {
	ClassDB::bind_method("bind", &StreamPeerTCP::bind, Variant("*"));
	ClassDB::bind_method("connect_to_host", &StreamPeerTCP::_connect_to_host);
	ClassDB::bind_method("get_connected_host", &StreamPeerTCP::get_connected_host);
	ClassDB::bind_method("get_connected_port", &StreamPeerTCP::get_connected_port);
	ClassDB::bind_method("get_local_port", &StreamPeerTCP::get_local_port);
	ClassDB::bind_method("set_no_delay", &StreamPeerTCP::set_no_delay);
}

void StreamPeerUDS::_bind_methods() {
	ClassDB::bind_method("bind", &StreamPeerUDS::bind);
	ClassDB::bind_method("connect_to_host", &StreamPeerUDS::connect_to_host);
	ClassDB::bind_method("get_connected_path", &StreamPeerUDS::get_connected_path);
}
