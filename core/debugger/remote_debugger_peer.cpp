#include "core/debugger/remote_debugger_peer.h"

#include "core/config/settings_front.h"
#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/io/marshalls.h"
#include "core/io/stream_peer_socket.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

RemoteDebuggerPeer::RemoteDebuggerPeer() {
	max_queued_messages = int(settings_front::read_setting_with_override(StringName("network/limits/debugger/max_queued_messages"), 2048));
}

/* The TCP peer */

RemoteDebuggerPeerTCP::RemoteDebuggerPeerTCP(Ref<StreamPeerSocket> p_stream) :
		stream(p_stream) {
	out_buf.resize(OUT_BUFFER_SIZE);
	in_buf.resize(IN_BUFFER_SIZE);
	connected.store(true);
	running.store(true);
	thread.start(_thread_func, this);
}

RemoteDebuggerPeerTCP::~RemoteDebuggerPeerTCP() {
	close();
}

bool RemoteDebuggerPeerTCP::is_peer_connected() {
	return connected.load(std::memory_order_acquire);
}

int RemoteDebuggerPeerTCP::get_max_message_size() const {
	return 8 << 20;
}

bool RemoteDebuggerPeerTCP::has_message() {
	return in_count.load(std::memory_order_acquire) > 0;
}

Error RemoteDebuggerPeerTCP::put_message(const Array &p_arr) {
	MutexLock lock(mutex);
	if (out_queue.size() >= max_queued_messages) {
		return ERR_OUT_OF_MEMORY;
	}
	out_queue.push_back(p_arr);
	return OK;
}

Array RemoteDebuggerPeerTCP::get_message() {
	MutexLock lock(mutex);
	ERR_FAIL_NULL_V_MSG(in_queue.front(), Array(), "No remote debugger messages in queue.");
	const Array msg = in_queue.front()->get();
	in_queue.pop_front();
	in_count.store(in_queue.size(), std::memory_order_release);
	return msg;
}

void RemoteDebuggerPeerTCP::close() {
	running.store(false);
	if (thread.is_started()) {
		thread.wait_to_finish();
	}
	stream->disconnect_from_host();
	out_buf.resize(0);
	in_buf.resize(0);
}

void RemoteDebuggerPeerTCP::poll() {
	// Everything happens on the I/O thread.
}

void RemoteDebuggerPeerTCP::_disconnect_with_error(const String &p_message) {
	ERR_PRINT(p_message);
	stream->disconnect_from_host();
}

void RemoteDebuggerPeerTCP::_write_out() {
	while (stream->get_status() == StreamPeerSocket::STATUS_CONNECTED && stream->wait(NetSocket::POLL_TYPE_OUT) == OK) {
		uint8_t *buf = out_buf.ptrw();
		if (out_left <= 0) {
			Array arr;
			{
				MutexLock lock(mutex);
				if (out_queue.is_empty()) {
					break;
				}
				arr = out_queue.front()->get();
				out_queue.pop_front();
			}
			int size = 0;
			Error err = encode_variant(arr, nullptr, size, false);
			// A message that cannot be sent is lost; the ones behind it go on.
			ERR_CONTINUE(err != OK || size > out_buf.size() - 4);
			encode_variant(arr, buf + 4, size, false);
			buf[0] = uint8_t(size);
			buf[1] = uint8_t(size >> 8);
			buf[2] = uint8_t(size >> 16);
			buf[3] = uint8_t(size >> 24);
			out_left = size + 4;
			out_pos = 0;
		}
		int sent = 0;
		if (stream->put_partial_data(buf + out_pos, out_left, sent) != OK) {
			break;
		}
		out_left -= sent;
		out_pos += sent;
		if (sent == 0) {
			// The socket took nothing: try again next pass.
			break;
		}
	}
}

void RemoteDebuggerPeerTCP::_read_in() {
	while (stream->get_status() == StreamPeerSocket::STATUS_CONNECTED && stream->wait(NetSocket::POLL_TYPE_IN) == OK) {
		if (in_left <= 0 && !_read_frame_size()) {
			break;
		}
		if (!_read_payload()) {
			break;
		}
		if (in_left > 0) {
			continue;
		}
		// A whole frame: one Array.
		Variant var;
		int read = 0;
		const Error err = decode_variant(var, in_buf.ptr(), in_pos, &read, false);
		ERR_CONTINUE(read != in_pos || err != OK);
		ERR_CONTINUE_MSG(var.get_type() != Variant::ARRAY, "Malformed packet received, not an Array.");
		MutexLock lock(mutex);
		in_queue.push_back(var);
		in_count.store(in_queue.size(), std::memory_order_release);
	}
}

bool RemoteDebuggerPeerTCP::_read_frame_size() {
	if (in_count.load(std::memory_order_relaxed) > max_queued_messages) {
		// Back-pressure: what waits stays in the socket.
		return false;
	}
	if (stream->get_available_bytes() < 4) {
		return false;
	}
	uint8_t header[4];
	int read = 0;
	const Error err = stream->get_partial_data(header, 4, read);
	if (err != OK || read != 4) {
		_disconnect_with_error("Remote debugger: Connection lost while reading packet size.");
		return false;
	}
	const uint32_t size = uint32_t(header[0]) | (uint32_t(header[1]) << 8) | (uint32_t(header[2]) << 16) | (uint32_t(header[3]) << 24);
	if (size > uint32_t(in_buf.size())) {
		_disconnect_with_error(vformat("Remote debugger: Packet too large (%s > %s bytes). Disconnecting.", itos(size), itos(in_buf.size())));
		return false;
	}
	in_left = int(size);
	in_pos = 0;
	if (in_left == 0) {
		// No encoded Array is empty.
		_disconnect_with_error("Remote debugger: Connection lost while reading packet payload.");
		return false;
	}
	return true;
}

bool RemoteDebuggerPeerTCP::_read_payload() {
	int read = 0;
	const Error err = stream->get_partial_data(in_buf.ptrw() + in_pos, in_left, read);
	if (err != OK) {
		_disconnect_with_error("Remote debugger: Connection lost while reading packet payload.");
		return false;
	}
	if (read == 0) {
		// The length arrived ahead of the payload: the rest comes later.
		return false;
	}
	in_left -= read;
	in_pos += read;
	return true;
}

void RemoteDebuggerPeerTCP::_poll() {
	stream->poll();
	if (stream->get_status() == StreamPeerSocket::STATUS_CONNECTED) {
		_write_out();
		_read_in();
	}
	connected.store(stream->get_status() == StreamPeerSocket::STATUS_CONNECTED, std::memory_order_release);
}

void RemoteDebuggerPeerTCP::_thread_func(void *p_ud) {
	RemoteDebuggerPeerTCP *peer = static_cast<RemoteDebuggerPeerTCP *>(p_ud);
	const uint64_t period = 6900;
	while (peer->running.load() && peer->is_peer_connected()) {
		const uint64_t t0 = OS::get_singleton()->get_ticks_usec();
		peer->_poll();
		if (!peer->is_peer_connected()) {
			break;
		}
		const uint64_t elapsed = OS::get_singleton()->get_ticks_usec() - t0;
		if (elapsed < period) {
			OS::get_singleton()->delay_usec(uint32_t(period - elapsed));
		}
	}
}

/* Connecting */

Error RemoteDebuggerPeerTCP::_try_connect(Ref<StreamPeerSocket> p_stream) {
	const int waits[] = { 1, 10, 100, 1000, 1000, 1000 };
	StreamPeerSocket::Status status = StreamPeerSocket::STATUS_NONE;
	for (const int ms : waits) {
		p_stream->poll();
		status = p_stream->get_status();
		if (status == StreamPeerSocket::STATUS_CONNECTED) {
			print_verbose("Remote Debugger: Connected!");
			break;
		}
		OS::get_singleton()->delay_usec(uint32_t(ms) * 1000);
		print_verbose("Remote Debugger: Connection failed with status: '" + itos(status) + "', retrying in " + itos(ms) + " msec.");
	}
	if (status != StreamPeerSocket::STATUS_CONNECTED) {
		ERR_PRINT(vformat("Remote Debugger: Unable to connect. Status: %s.", itos(status)));
		return FAILED;
	}
	return OK;
}

Ref<RemoteDebuggerPeer> RemoteDebuggerPeerTCP::create_tcp(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("tcp://"), Ref<RemoteDebuggerPeer>());

	String host = p_uri.replace("tcp://", "");
	uint16_t port = 6007;
	if (host.contains(":")) {
		const int sep = host.rfind_char(':');
		port = uint16_t(host.substr(sep + 1).to_int());
		host = host.substr(0, sep);
	}

	IPAddress ip;
	if (host.is_valid_ip_address()) {
		ip = IPAddress(host);
	} else if (IP::get_singleton()) {
		ip = IP::get_singleton()->resolve_hostname(host);
	}

	Ref<StreamPeerTCP> stream;
	stream.instantiate();
	const Error err = stream->connect_to_host(ip, port);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<RemoteDebuggerPeer>(), vformat("Remote Debugger: Unable to connect to host '%s:%d'.", host, int(port)));
	ERR_FAIL_COND_V(_try_connect(stream) != OK, Ref<RemoteDebuggerPeer>());
	return memnew(RemoteDebuggerPeerTCP(stream));
}

Ref<RemoteDebuggerPeer> RemoteDebuggerPeerTCP::create_unix(const String &p_uri) {
	ERR_FAIL_COND_V(!p_uri.begins_with("unix://"), Ref<RemoteDebuggerPeer>());

	const String path = p_uri.replace("unix://", "");
	Ref<StreamPeerUDS> stream;
	stream.instantiate();
	const Error err = stream->connect_to_host(path);
	ERR_FAIL_COND_V_MSG(err != OK && err != ERR_BUSY, Ref<RemoteDebuggerPeer>(), vformat("Remote Debugger: Unable to connect to socket path '%s'.", path));
	ERR_FAIL_COND_V(_try_connect(stream) != OK, Ref<RemoteDebuggerPeer>());
	return memnew(RemoteDebuggerPeerTCP(stream));
}
