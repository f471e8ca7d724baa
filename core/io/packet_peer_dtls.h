#pragma once

// PacketPeerDTLS (TLS over datagrams, on top of a PacketPeerUDP) and
// DTLSServer (which turns the peers a UDPServer hands out into DTLS peers):
// interfaces that a DTLS provider implements, installing a factory and
// setting the availability flag when it registers. This build has no
// provider: `create` gives null and `is_available` false.

#include "core/io/packet_peer.h"

class PacketPeerUDP;
class TLSOptions;

class PacketPeerDTLS : public PacketPeer {
	QNCLASS(PacketPeerDTLS, PacketPeer);

protected:
	static PacketPeerDTLS *(*_create)(bool p_notify_postinitialize);
	static bool available;

	static void _bind_methods();

public:
	enum Status {
		STATUS_DISCONNECTED,
		STATUS_HANDSHAKING,
		STATUS_CONNECTED,
		STATUS_ERROR,
		STATUS_ERROR_HOSTNAME_MISMATCH,
	};

	virtual void poll() = 0;
	virtual Error connect_to_peer(const Ref<PacketPeerUDP> &p_base, const String &p_hostname, const Ref<TLSOptions> &p_options = Ref<TLSOptions>()) = 0;
	virtual void disconnect_from_peer() = 0;
	virtual Status get_status() const = 0;

	static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static bool is_available();

	PacketPeerDTLS() {}
};

class DTLSServer : public RefCounted {
	QNCLASS(DTLSServer, RefCounted);

protected:
	static DTLSServer *(*_create)(bool p_notify_postinitialize);
	static bool available;

	static void _bind_methods();

public:
	virtual Error setup(const Ref<TLSOptions> &p_options) = 0;
	// A DTLS peer over the UDP peer a UDPServer handed out.
	virtual Ref<PacketPeerDTLS> take_connection(const Ref<PacketPeerUDP> &p_peer) = 0;

	static DTLSServer *create(bool p_notify_postinitialize = true);
	static Object *_create_custom_instance(bool p_notify_postinitialize) { return create(p_notify_postinitialize); }
	static bool is_available();

	DTLSServer() {}
};
