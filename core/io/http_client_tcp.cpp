#include "core/io/http_client_tcp.h"

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_socket.h"
#include "core/io/stream_peer_tls.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"
#include "core/version.h"

#include <algorithm>

namespace http_client_tcp_local {

// The version numbers, release status and build name, joined by dots.
const char *const USER_AGENT = "User-Agent: QuarnEngine/" QUARN_MKSTR(QUARN_VERSION_MAJOR) "." QUARN_MKSTR(QUARN_VERSION_MINOR) "." QUARN_MKSTR(QUARN_VERSION_PATCH) "." QUARN_VERSION_STATUS "." QUARN_VERSION_BUILD;

bool ends_with_line_end(const Vector<uint8_t> &p_bytes) {
	const int64_t size = p_bytes.size();
	return size >= 2 && p_bytes[size - 2] == '\r' && p_bytes[size - 1] == '\n';
}

// The value of a hexadecimal digit, -1 for any other byte.
int hex_digit(uint8_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return p_char - '0';
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return p_char - 'a' + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return p_char - 'A' + 10;
	}
	return -1;
}

// Stores a proxy, or clears it when the host is empty or the port -1.
void set_proxy(String &r_host, int &r_port, const String &p_host, int p_port) {
	if (p_host.is_empty() || p_port == -1) {
		r_host = String();
		r_port = -1;
	} else {
		r_host = p_host;
		r_port = p_port;
	}
}

} // namespace http_client_tcp_local

HTTPClient *HTTPClientTCP::_create_func(bool p_notify_postinitialize) {
	return static_cast<HTTPClientTCP *>(ClassDB::creator<HTTPClientTCP>(p_notify_postinitialize));
}

HTTPClient *(*HTTPClient::_create)(bool p_notify_postinitialize) = HTTPClientTCP::_create_func;

Error HTTPClientTCP::connect_to_host(const String &p_host, int p_port, const Ref<TLSOptions> &p_options) {
	close();

	conn_port = p_port;
	conn_host = p_host;
	tls_options = p_options;
	ip_candidates.clear();

	const String host_lower = conn_host.to_lower();
	if (host_lower.begins_with("http://")) {
		conn_host = conn_host.substr(7);
		tls_options.unref();
	} else if (host_lower.begins_with("https://")) {
		if (tls_options.is_null()) {
			tls_options = TLSOptions::client();
		}
		conn_host = conn_host.substr(8);
	}

	ERR_FAIL_COND_V(tls_options.is_valid() && tls_options->is_server(), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(tls_options.is_valid() && !StreamPeerTLS::is_available(), ERR_UNAVAILABLE, "HTTPS is not available in this build.");
	ERR_FAIL_COND_V(conn_host.length() < HOST_MIN_LEN, ERR_INVALID_PARAMETER);

	if (conn_port < 0) {
		conn_port = tls_options.is_valid() ? DEFAULT_HTTPS_PORT : DEFAULT_HTTP_PORT;
	}

	connection = tcp_connection;

	if (tls_options.is_null() && http_proxy_port != -1) {
		server_host = http_proxy_host;
		server_port = http_proxy_port;
	} else if (tls_options.is_valid() && https_proxy_port != -1) {
		proxy_client.instantiate();
		server_host = https_proxy_host;
		server_port = https_proxy_port;
	} else {
		server_host = conn_host;
		server_port = conn_port;
	}

	if (server_host.is_valid_ip_address()) {
		const Error err = tcp_connection->connect_to_host(IPAddress(server_host), server_port);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
		status = STATUS_CONNECTING;
		return OK;
	}

	resolving = IP::get_singleton()->resolve_hostname_queue_item(server_host);
	if (resolving == IP::RESOLVER_INVALID_ID) {
		status = STATUS_CANT_RESOLVE;
		return ERR_CANT_RESOLVE;
	}
	status = STATUS_RESOLVING;
	return OK;
}

void HTTPClientTCP::set_connection(const Ref<StreamPeer> &p_connection) {
	ERR_FAIL_COND_MSG(p_connection.is_null(), "Connection is not a reference to a valid StreamPeer object.");
	if (tls_options.is_valid()) {
		ERR_FAIL_NULL_MSG(Object::cast_to<StreamPeerTLS>(p_connection.ptr()), "Connection is not a reference to a valid StreamPeerTLS object.");
	}
	if (connection == p_connection) {
		return;
	}
	close();
	connection = p_connection;
	status = STATUS_CONNECTED;
}

Ref<StreamPeer> HTTPClientTCP::get_connection() const {
	return connection;
}

bool HTTPClientTCP::_check_request_url(Method p_method, const String &p_url) {
	switch (p_method) {
		case METHOD_CONNECT: {
			// An authority: a host, a ':' and a port.
			const int pos = p_url.find_char(':');
			return pos > 0 && pos < p_url.length() - 1;
		}
		case METHOD_OPTIONS: {
			if (p_url == "*") {
				return true;
			}
			[[fallthrough]];
		}
		default:
			return p_url.begins_with("/") || p_url.begins_with("http://") || p_url.begins_with("https://");
	}
}

Error HTTPClientTCP::request(Method p_method, const String &p_url, const Vector<String> &p_headers, const uint8_t *p_body, int p_body_size) {
	ERR_FAIL_INDEX_V(p_method, METHOD_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(!_check_request_url(p_method, p_url), ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(status != STATUS_CONNECTED, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(connection.is_null(), ERR_INVALID_DATA);

	const Error err = verify_headers(p_headers);
	if (err != OK) {
		return err;
	}

	String uri = p_url;
	if (tls_options.is_null() && http_proxy_port != -1) {
		uri = vformat("http://%s:%d%s", conn_host, conn_port, p_url);
	}

	String request = String(_methods[p_method]) + " " + uri + " HTTP/1.1\r\n";
	bool add_host = true;
	bool add_content_length = p_body_size > 0;
	bool add_user_agent = true;
	bool add_accept = true;
	for (const String &header : p_headers) {
		request += header + "\r\n";
		const String lower = header.to_lower();
		if (add_host && lower.begins_with("host:")) {
			add_host = false;
		}
		if (add_content_length && lower.begins_with("content-length:")) {
			add_content_length = false;
		}
		if (add_user_agent && lower.begins_with("user-agent:")) {
			add_user_agent = false;
		}
		if (add_accept && lower.begins_with("accept:")) {
			add_accept = false;
		}
	}
	if (add_host) {
		const int default_port = tls_options.is_valid() ? DEFAULT_HTTPS_PORT : DEFAULT_HTTP_PORT;
		request += "Host: " + conn_host;
		if (conn_port != default_port) {
			request += ":" + itos(conn_port);
		}
		request += "\r\n";
	}
	if (add_content_length) {
		request += "Content-Length: " + itos(p_body_size) + "\r\n";
	}
	if (add_user_agent) {
		const String os_name = OS::get_singleton() ? OS::get_singleton()->get_name() : String();
		request += String(http_client_tcp_local::USER_AGENT) + " (" + os_name + ")\r\n";
	}
	if (add_accept) {
		request += "Accept: */*\r\n";
	}
	request += "\r\n";

	const CharString head = request.utf8();
	request_buffer->clear();
	request_buffer->put_data(reinterpret_cast<const uint8_t *>(head.get_data()), head.length());
	if (p_body_size > 0) {
		request_buffer->put_data(p_body, p_body_size);
	}
	request_buffer->seek(0);

	status = STATUS_REQUESTING;
	head_request = p_method == METHOD_HEAD;
	return OK;
}

bool HTTPClientTCP::has_response() const {
	return response_headers.size() != 0;
}

bool HTTPClientTCP::is_response_chunked() const {
	return chunked;
}

int HTTPClientTCP::get_response_code() const {
	return response_num;
}

Error HTTPClientTCP::get_response_headers(List<String> *r_response) {
	if (response_headers.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	for (const String &header : response_headers) {
		r_response->push_back(header);
	}
	response_headers.resize(0);
	return OK;
}

void HTTPClientTCP::close() {
	if (tcp_connection->get_status() != StreamPeerSocket::STATUS_NONE) {
		tcp_connection->disconnect_from_host();
	}

	connection.unref();
	proxy_client.unref();
	status = STATUS_DISCONNECTED;
	head_request = false;
	if (resolving != IP::RESOLVER_INVALID_ID) {
		IP::get_singleton()->erase_resolve_item(resolving);
		resolving = IP::RESOLVER_INVALID_ID;
	}

	ip_candidates.clear();
	response_headers.resize(0);
	response_str.resize(0);
	request_buffer->clear();
	chunk.resize(0);
	body_size = -1;
	body_left = 0;
	chunk_left = 0;
	chunk_trailer_part = false;
	read_until_eof = false;
	response_num = 0;
	handshaking = false;
}

Error HTTPClientTCP::_connect_to_candidates(Error p_none, bool p_disconnect_first) {
	Error err = p_none;
	while (ip_candidates.size() > 0) {
		if (p_disconnect_first) {
			tcp_connection->disconnect_from_host();
		}
		const IPAddress address = IPAddress(String(ip_candidates.pop_front()));
		err = tcp_connection->connect_to_host(address, server_port);
		if (err == OK) {
			return OK;
		}
	}
	return err;
}

Error HTTPClientTCP::_poll_resolving() {
	ERR_FAIL_COND_V(resolving == IP::RESOLVER_INVALID_ID, ERR_BUG);
	IP *ip = IP::get_singleton();
	switch (ip->get_resolve_item_status(resolving)) {
		case IP::RESOLVER_STATUS_WAITING:
			return OK;
		case IP::RESOLVER_STATUS_DONE: {
			ip_candidates = ip->get_resolve_item_addresses(resolving);
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			const Error err = _connect_to_candidates(ERR_BUG, false);
			if (err != OK) {
				status = STATUS_CANT_CONNECT;
				return err;
			}
			status = STATUS_CONNECTING;
			return OK;
		}
		case IP::RESOLVER_STATUS_NONE:
		case IP::RESOLVER_STATUS_ERROR: {
			ip->erase_resolve_item(resolving);
			resolving = IP::RESOLVER_INVALID_ID;
			close();
			status = STATUS_CANT_RESOLVE;
			return ERR_CANT_RESOLVE;
		}
	}
	return OK;
}

Error HTTPClientTCP::_poll_connecting() {
	switch (tcp_connection->get_status()) {
		case StreamPeerSocket::STATUS_CONNECTING:
			return OK;
		case StreamPeerSocket::STATUS_CONNECTED: {
			if (tls_options.is_valid()) {
				if (proxy_client.is_valid()) {
					return _poll_proxy_tunnel();
				}
				return _poll_tls_handshake();
			}
			ip_candidates.clear();
			status = STATUS_CONNECTED;
			return OK;
		}
		case StreamPeerSocket::STATUS_ERROR:
		case StreamPeerSocket::STATUS_NONE: {
			const Error err = _connect_to_candidates(ERR_CANT_CONNECT, true);
			if (err == OK) {
				return OK;
			}
			close();
			status = STATUS_CANT_CONNECT;
			return err;
		}
	}
	return OK;
}

Error HTTPClientTCP::_poll_proxy_tunnel() {
	Error err = proxy_client->poll();
	if (err == ERR_UNCONFIGURED) {
		// Not started: ask the proxy for a tunnel over our connection.
		proxy_client->set_connection(tcp_connection);
		const String target = vformat("%s:%d", conn_host, conn_port);
		Vector<String> headers;
		headers.push_back("Host: " + target);
		err = proxy_client->request(METHOD_CONNECT, target, headers, nullptr, 0);
		if (err != OK) {
			status = STATUS_CANT_CONNECT;
			return err;
		}
	} else if (err != OK) {
		status = STATUS_CANT_CONNECT;
		return err;
	}
	switch (proxy_client->get_status()) {
		case STATUS_REQUESTING:
			return OK;
		case STATUS_BODY:
			proxy_client->read_response_body_chunk();
			return OK;
		case STATUS_CONNECTED: {
			if (proxy_client->get_response_code() != RESPONSE_OK) {
				status = STATUS_CANT_CONNECT;
				return ERR_CANT_CONNECT;
			}
			proxy_client.unref(); // The tunnel stands; TLS starts at the next poll.
			return OK;
		}
		case STATUS_DISCONNECTED:
		case STATUS_RESOLVING:
		case STATUS_CONNECTING: {
			status = STATUS_CANT_CONNECT;
			ERR_FAIL_V(ERR_BUG);
		}
		default:
			status = STATUS_CANT_CONNECT;
			return ERR_CANT_CONNECT;
	}
}

Error HTTPClientTCP::_poll_tls_handshake() {
	Ref<StreamPeerTLS> tls;
	if (!handshaking) {
		tls = Ref<StreamPeerTLS>(StreamPeerTLS::create());
		if (tls.is_null() || tls->connect_to_stream(tcp_connection, conn_host, tls_options) != OK) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		connection = tls;
		handshaking = true;
	} else {
		tls = Ref<StreamPeerTLS>(Object::cast_to<StreamPeerTLS>(connection.ptr()));
		if (tls.is_null()) {
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
		}
		tls->poll();
	}

	switch (tls->get_status()) {
		case StreamPeerTLS::STATUS_CONNECTED:
			handshaking = false;
			ip_candidates.clear();
			status = STATUS_CONNECTED;
			return OK;
		case StreamPeerTLS::STATUS_HANDSHAKING:
			return OK;
		default:
			close();
			status = STATUS_TLS_HANDSHAKE_ERROR;
			return ERR_CANT_CONNECT;
	}
}

Error HTTPClientTCP::_poll_requesting() {
	while (request_buffer->get_available_bytes() > 0) {
		const int avail = request_buffer->get_available_bytes();
		int pos = request_buffer->get_position();
		const Vector<uint8_t> data = request_buffer->get_data_array();
		int wrote = 0;
		Error err = OK;
		if (blocking) {
			err = connection->put_data(data.ptr() + pos, avail);
			if (err == OK) {
				wrote = avail;
			}
		} else {
			err = connection->put_partial_data(data.ptr() + pos, avail, wrote);
		}
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		pos += wrote;
		request_buffer->seek(pos);
		if (avail - wrote > 0) {
			return OK; // The rest goes at the next poll.
		}
	}
	request_buffer->clear();
	return _read_response_head();
}

Error HTTPClientTCP::_read_response_head() {
	while (true) {
		uint8_t byte = 0;
		int received = 0;
		const Error err = _get_http_data(&byte, 1, received);
		if (err != OK) {
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
		if (received == 0) {
			return OK;
		}

		response_str.push_back(byte);
		const int64_t size = response_str.size();
		const uint8_t *bytes = response_str.ptr();
		const bool lf_lf = size >= 2 && bytes[size - 2] == '\n' && byte == '\n';
		const bool crlf_crlf = size >= 4 && bytes[size - 4] == '\r' && bytes[size - 3] == '\n' && bytes[size - 2] == '\r' && byte == '\n';
		if (lf_lf || crlf_crlf) {
			_parse_response_head();
			return OK;
		}
		if (size >= MAX_RESPONSE_HEAD) {
			// A server may not make the head grow without end.
			ERR_PRINT(vformat("HTTP response head is longer than %d bytes.", MAX_RESPONSE_HEAD));
			close();
			status = STATUS_CONNECTION_ERROR;
			return ERR_CONNECTION_ERROR;
		}
	}
}

void HTTPClientTCP::_parse_response_head() {
	const String response = String::from_utf8(reinterpret_cast<const char *>(response_str.ptr()), int(response_str.size()));
	const Vector<String> lines = response.split("\n");
	body_size = -1;
	chunked = false;
	body_left = 0;
	chunk_left = 0;
	chunk_trailer_part = false;
	chunk.resize(0); // Whatever a broken earlier body left.
	read_until_eof = false;
	response_str.resize(0);
	response_headers.resize(0);
	response_num = RESPONSE_OK;

	bool keep_alive = true;
	bool bad_length = false;
	for (int i = 0; i < lines.size(); i++) {
		const String line = lines[i].strip_edges();
		const String line_lower = line.to_lower();
		if (line.is_empty()) {
			continue;
		}
		if (line_lower.begins_with("content-length:")) {
			body_size = line.substr(line.find_char(':') + 1).strip_edges().to_int();
			body_left = body_size;
			bad_length = bad_length || body_size < 0;
		} else if (line_lower.begins_with("transfer-encoding:")) {
			const String encoding = line.substr(line.find_char(':') + 1).strip_edges();
			if (encoding == "chunked") {
				chunked = true;
			}
		} else if (line_lower.begins_with("connection: close")) {
			keep_alive = false;
		}

		if (i == 0 && lines[i].begins_with("HTTP")) {
			response_num = lines[i].get_slicec(' ', 1).to_int();
		} else {
			response_headers.push_back(line);
		}
	}

	if (bad_length && !head_request) {
		// A negative length would leave the body without an end.
		ERR_PRINT("HTTP Invalid Content-Length (negative)");
		close();
		status = STATUS_CONNECTION_ERROR;
		return;
	}

	if (head_request) {
		// No body follows a head response, whatever its headers say.
		body_size = 0;
		body_left = 0;
		chunked = false;
		status = STATUS_BODY;
	} else if (body_size != -1 || chunked) {
		status = STATUS_BODY;
	} else if (!keep_alive) {
		read_until_eof = true;
		status = STATUS_BODY;
	} else {
		status = STATUS_CONNECTED;
	}
}

int64_t HTTPClientTCP::get_response_body_length() const {
	return body_size;
}

PackedByteArray HTTPClientTCP::_read_chunked_body(Error &r_err) {
	using namespace http_client_tcp_local;
	PackedByteArray ret;
	while (true) {
		if (chunk_trailer_part) {
			// Trailer lines up to the empty one that ends the body.
			uint8_t byte = 0;
			int received = 0;
			r_err = _get_http_data(&byte, 1, received);
			if (received == 0) {
				break;
			}
			chunk.push_back(byte);
			if (ends_with_line_end(chunk)) {
				const bool body_over = chunk.size() == 2;
				chunk.resize(0);
				if (body_over) {
					chunk_trailer_part = false;
					status = STATUS_CONNECTED;
					break;
				}
			}
		} else if (chunk_left == 0) {
			// The size line.
			uint8_t byte = 0;
			int received = 0;
			r_err = _get_http_data(&byte, 1, received);
			if (received == 0) {
				break;
			}
			chunk.push_back(byte);
			if (chunk.size() > 32) {
				ERR_PRINT("HTTP Invalid chunk hex len");
				status = STATUS_CONNECTION_ERROR;
				break;
			}
			if (chunk.size() > 2 && ends_with_line_end(chunk)) {
				int64_t len = 0;
				for (int64_t i = 0; i < chunk.size() - 2; i++) {
					const int digit = hex_digit(chunk[i]);
					if (digit < 0) {
						ERR_PRINT("HTTP Chunk len not in hex!!");
						status = STATUS_CONNECTION_ERROR;
						return ret;
					}
					len = (len << 4) | digit;
					if (len > (1 << 24)) {
						ERR_PRINT("HTTP Chunk too big!! >16mb");
						status = STATUS_CONNECTION_ERROR;
						return ret;
					}
				}
				if (len == 0) {
					chunk_trailer_part = true;
					chunk.resize(0);
					break;
				}
				chunk_left = int(len) + 2;
				chunk.resize(chunk_left);
			}
		} else {
			// The chunk's data and its CR LF.
			int received = 0;
			r_err = _get_http_data(chunk.ptrw() + chunk.size() - chunk_left, chunk_left, received);
			if (received == 0) {
				break;
			}
			chunk_left -= received;
			if (chunk_left == 0) {
				if (!ends_with_line_end(chunk)) {
					ERR_PRINT("HTTP Invalid chunk terminator (not \\r\\n)");
					status = STATUS_CONNECTION_ERROR;
					break;
				}
				ret = chunk;
				ret.resize(ret.size() - 2);
				chunk.resize(0);
			}
			break;
		}
	}
	return ret;
}

PackedByteArray HTTPClientTCP::read_response_body_chunk() {
	ERR_FAIL_COND_V(status != STATUS_BODY, PackedByteArray());

	PackedByteArray ret;
	Error err = OK;
	if (chunked) {
		ret = _read_chunked_body(err);
	} else {
		int to_read = read_chunk_size;
		if (!read_until_eof) {
			to_read = int(std::min<int64_t>(body_left, read_chunk_size));
		}
		ret.resize(to_read);
		int offset = 0;
		while (to_read > 0) {
			int received = 0;
			err = _get_http_data(ret.ptrw() + offset, to_read, received);
			if (received <= 0) {
				break;
			}
			offset += received;
			to_read -= received;
			if (!read_until_eof) {
				body_left -= received;
			}
			if (err != OK) {
				break;
			}
		}
		ret.resize(offset);
	}

	if (err != OK) {
		close();
		status = err == ERR_FILE_EOF ? STATUS_DISCONNECTED : STATUS_CONNECTION_ERROR;
	} else if (!chunked && !read_until_eof && body_left == 0) {
		status = STATUS_CONNECTED;
	}
	return ret;
}

Error HTTPClientTCP::_get_http_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (!blocking) {
		return connection->get_partial_data(p_buffer, p_bytes, r_received);
	}
	// Blocking: partial reads until everything wanted is there.
	r_received = 0;
	if (p_bytes == 0) {
		return ERR_FILE_EOF;
	}
	while (r_received < p_bytes) {
		int read = 0;
		const Error err = connection->get_partial_data(p_buffer + r_received, p_bytes - r_received, read);
		r_received += read;
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

Error HTTPClientTCP::poll() {
	if (tcp_connection.is_valid()) {
		tcp_connection->poll();
	}
	switch (status) {
		case STATUS_DISCONNECTED:
			return ERR_UNCONFIGURED;
		case STATUS_RESOLVING:
			return _poll_resolving();
		case STATUS_CANT_RESOLVE:
			return ERR_CANT_RESOLVE;
		case STATUS_CANT_CONNECT:
			return ERR_CANT_CONNECT;
		case STATUS_CONNECTION_ERROR:
		case STATUS_TLS_HANDSHAKE_ERROR:
			return ERR_CONNECTION_ERROR;
		case STATUS_CONNECTING:
			return _poll_connecting();
		case STATUS_CONNECTED:
		case STATUS_BODY: {
			// Is the connection still there?
			if (tls_options.is_valid()) {
				StreamPeerTLS *tls = Object::cast_to<StreamPeerTLS>(connection.ptr());
				if (tls != nullptr) {
					tls->poll();
				}
				if (tls == nullptr || tls->get_status() != StreamPeerTLS::STATUS_CONNECTED) {
					status = STATUS_CONNECTION_ERROR;
					return ERR_CONNECTION_ERROR;
				}
			} else if (tcp_connection->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
				status = STATUS_CONNECTION_ERROR;
				return ERR_CONNECTION_ERROR;
			}
			return OK;
		}
		case STATUS_REQUESTING:
			return _poll_requesting();
	}
	return OK;
}

HTTPClient::Status HTTPClientTCP::get_status() const {
	return status;
}

void HTTPClientTCP::set_blocking_mode(bool p_enable) {
	blocking = p_enable;
}

bool HTTPClientTCP::is_blocking_mode_enabled() const {
	return blocking;
}

void HTTPClientTCP::set_read_chunk_size(int p_size) {
	ERR_FAIL_COND(p_size < 256 || p_size > (1 << 24));
	read_chunk_size = p_size;
}

int HTTPClientTCP::get_read_chunk_size() const {
	return read_chunk_size;
}

void HTTPClientTCP::set_http_proxy(const String &p_host, int p_port) {
	http_client_tcp_local::set_proxy(http_proxy_host, http_proxy_port, p_host, p_port);
}

void HTTPClientTCP::set_https_proxy(const String &p_host, int p_port) {
	http_client_tcp_local::set_proxy(https_proxy_host, https_proxy_port, p_host, p_port);
}

HTTPClientTCP::HTTPClientTCP() {
	request_buffer.instantiate();
	tcp_connection.instantiate();
}

HTTPClientTCP::~HTTPClientTCP() {
	// A name still being looked up gives its resolver slot back.
	if (resolving != IP::RESOLVER_INVALID_ID && IP::get_singleton() != nullptr) {
		IP::get_singleton()->erase_resolve_item(resolving);
	}
}
