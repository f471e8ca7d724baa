#include "core/io/stream_peer_tls.h"

#include "core/crypto/crypto.h"
#include "core/object/class_db_bind.h"

StreamPeerTLS *(*StreamPeerTLS::_create)(bool p_notify_postinitialize) = nullptr;

StreamPeerTLS *StreamPeerTLS::create(bool p_notify_postinitialize) {
	if (_create) {
		return _create(p_notify_postinitialize);
	}
	return nullptr;
}

bool StreamPeerTLS::is_available() {
	return _create != nullptr;
}

QUARN_VARIANT_ENUM(StreamPeerTLS::Status)

void StreamPeerTLS::_bind_methods() {
	ClassDB::bind_method("poll", &StreamPeerTLS::poll);
	ClassDB::bind_method("accept_stream", &StreamPeerTLS::accept_stream);
	ClassDB::bind_method("connect_to_stream", &StreamPeerTLS::connect_to_stream, Variant());
	ClassDB::bind_method("get_status", &StreamPeerTLS::get_status);
	ClassDB::bind_method("get_stream", &StreamPeerTLS::get_stream);
	ClassDB::bind_method("disconnect_from_stream", &StreamPeerTLS::disconnect_from_stream);

	QUARN_BIND_ENUM_CONSTANT(STATUS_DISCONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_HANDSHAKING);
	QUARN_BIND_ENUM_CONSTANT(STATUS_CONNECTED);
	QUARN_BIND_ENUM_CONSTANT(STATUS_ERROR);
	QUARN_BIND_ENUM_CONSTANT(STATUS_ERROR_HOSTNAME_MISMATCH);
}
