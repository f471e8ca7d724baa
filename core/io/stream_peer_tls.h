#pragma once

// StreamPeerTLS: a TLS connection over another stream (usually a TCP
// connection). Once connected, application data flows through the five
// stream operations while the TLS layer drives the underlying stream in
// `poll`. A TLS provider supplies the class through the factory hook; this
// build has none, so `create` gives null and `is_available` false, and
// callers test for that before asking for TLS.

#include "core/io/stream_peer.h"

class TLSOptions;

class StreamPeerTLS : public StreamPeer {
	QNCLASS(StreamPeerTLS, StreamPeer);

protected:
	static StreamPeerTLS *(*_create)(bool p_notify_postinitialize);
	static void _bind_methods();

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	// Advances the handshake and the transfer.
	virtual void poll() = 0;
	// The server side over an accepted stream.
	virtual Error accept_stream(const Ref<StreamPeer> &p_base, const Ref<TLSOptions> &p_options) = 0;
	// The client side; the server's certificate must match p_common_name.
	virtual Error connect_to_stream(const Ref<StreamPeer> &p_base, const String &p_common_name, const Ref<TLSOptions> &p_options) = 0;
	virtual Status get_status() const = 0;
	virtual Ref<StreamPeer> get_stream() const = 0;
	virtual void disconnect_from_stream() = 0;

	static StreamPeerTLS *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static bool is_available();

	StreamPeerTLS() {}
};
