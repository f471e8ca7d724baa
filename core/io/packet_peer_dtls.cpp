#include "core/io/packet_peer_dtls.h"

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_udp.h"
#include "core/object/class_db_bind.h"

/* PacketPeerDTLS */

PacketPeerDTLS *(*PacketPeerDTLS::_create)(bool p_notify_postinitialize) = nullptr;
bool PacketPeerDTLS::available = false;

PacketPeerDTLS *PacketPeerDTLS::create(bool p_notify_postinitialize) {
	if (!_create) {
		return nullptr;
	}
	return _create(p_notify_postinitialize);
}

bool PacketPeerDTLS::is_available() {
	return available;
}

QUARN_VARIANT_ENUM(PacketPeerDTLS::Status)

void PacketPeerDTLS::_bind_methods() {
	ClassDB::bind_method("poll", &PacketPeerDTLS::poll);
	ClassDB::bind_method("connect_to_peer", &PacketPeerDTLS::connect_to_peer, Variant());
	ClassDB::bind_method("get_status", &PacketPeerDTLS::get_status);
	ClassDB::bind_method("disconnect_from_peer", &PacketPeerDTLS::disconnect_from_peer);

	QUARN_BIND_ENUM_CONSTANT(STATUS_DISCONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_HANDSHAKING);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_ERROR);
	QUARN_BIND_ENUM_CONSTANT(STATUS_ERROR_HOSTNAME_MISMATCH);
}

/* DTLSServer */

DTLSServer *(*DTLSServer::_create)(bool p_notify_postinitialize) = nullptr;
bool DTLSServer::available = false;

DTLSServer *DTLSServer::create(bool p_notify_postinitialize) {
	if (!_create) {
		return nullptr;
	}
	return _create(p_notify_postinitialize);
}

bool DTLSServer::is_available() {
	return available;
}

void DTLSServer::_bind_methods() {
	ClassDB::bind_method("setup", &DTLSServer::setup);
	ClassDB::bind_method("take_connection", &DTLSServer::take_connection);
}
