#include "core/io/packet_peer.h"

#include "core/config/settings_front.h"

#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db_bind.h"
#include "core/object/overridable_method.h"

namespace packet_peer_local {

constexpr int MIN_ENCODE_BUFFER = 1024;
constexpr int MAX_ENCODE_BUFFER = 256 * 1024 * 1024;

// The project setting "network/limits/packet_peer_stream/max_buffer_po2".
int stream_buffer_po2() {
	static CachedProjectSetting<int> po2("network/limits/packet_peer_stream/max_buffer_po2", 16);
	return po2.get();
}

// Framed-stream buffers stay below 2^30 bytes, so their rounded sizes and
// the frame arithmetic stay within 32-bit signed values.
constexpr int MAX_STREAM_BUFFER = 1 << 30;
constexpr int MAX_STREAM_PAYLOAD = MAX_STREAM_BUFFER - 4;

// The position of the single set bit of a power of two.
int power_of(uint32_t p_power_of_2) {
	return p_power_of_2 == 0 ? 0 : 31 - __builtin_clz(p_power_of_2);
}

} // namespace packet_peer_local

// A size check whose report shows the condition as written in p_text while
// the test itself is computed without overflow: frame lengths compare as
// unsigned 32-bit values, so one of 2^31 or more never passes as a negative
// number.
#define QUARN_FAIL_SIZE_CHECK(m_cond, m_text, m_retval)                                                                      \
	if (QUARN_UNLIKELY(m_cond)) {                                                                                            \
		report_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true. Returning: " QUARN_STR(m_retval)); \
		return m_retval;                                                                                                     \
	} else                                                                                                                   \
		((void)0)

/* PacketPeer */

void PacketPeer::set_encode_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 1024, "Max encode buffer must be at least 1024 bytes");
	ERR_FAIL_COND_MSG(p_max_size > 256 * 1024 * 1024, "Max encode buffer cannot exceed 256 MiB");
	encode_buffer_max_size = int(next_power_of_2(uint32_t(p_max_size)));
	encode_buffer.resize(0);
}

int PacketPeer::get_encode_buffer_max_size() const {
	return encode_buffer_max_size;
}

Error PacketPeer::get_packet_buffer(Vector<uint8_t> &r_buffer) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err != OK) {
		return err;
	}

	r_buffer.resize(buffer_size);
	if (buffer_size == 0) {
		return OK;
	}
	memcpy(r_buffer.ptrw(), buffer, size_t(buffer_size));
	return OK;
}

Error PacketPeer::put_packet_buffer(const Vector<uint8_t> &p_buffer) {
	const int len = int(p_buffer.size());
	if (len == 0) {
		return OK;
	}
	return put_packet(p_buffer.ptr(), len);
}

Error PacketPeer::get_var(Variant &r_variant, bool p_allow_objects) {
	const uint8_t *buffer = nullptr;
	int buffer_size = 0;
	const Error err = get_packet(&buffer, buffer_size);
	if (err != OK) {
		return err;
	}
	return decode_variant(r_variant, buffer, buffer_size, nullptr, p_allow_objects);
}

Error PacketPeer::put_var(const Variant &p_packet, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_packet, nullptr, len, p_full_objects); // Measure first.
	if (err != OK) {
		return err;
	}
	if (len == 0) {
		return OK;
	}

	ERR_FAIL_COND_V_MSG(len > encode_buffer_max_size, ERR_OUT_OF_MEMORY, "Failed to encode variant, encode size is bigger then encode_buffer_max_size. Consider raising it via 'set_encode_buffer_max_size'.");

	if (QUARN_UNLIKELY(encode_buffer.size() < len)) {
		encode_buffer.resize(0); // Nothing to copy over.
		err = encode_buffer.resize(next_power_of_2(uint32_t(len)));
		ERR_FAIL_COND_V(err != OK, ERR_OUT_OF_MEMORY);
	}

	uint8_t *w = encode_buffer.ptrw();
	err = encode_variant(p_packet, w, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to encode Variant.");

	return put_packet(w, len);
}

Variant PacketPeer::_bnd_get_var(bool p_allow_objects) {
	Variant var;
	const Error err = get_var(var, p_allow_objects);
	ERR_FAIL_COND_V(err != OK, Variant());
	return var;
}

Error PacketPeer::_put_packet(const Vector<uint8_t> &p_buffer) {
	return put_packet_buffer(p_buffer);
}

Vector<uint8_t> PacketPeer::_get_packet() {
	Vector<uint8_t> raw;
	packet_error = get_packet_buffer(raw);
	return raw;
}

Error PacketPeer::_get_packet_error() const {
	return packet_error;
}

/* PacketPeerStream */

Error PacketPeerStream::_poll_buffer() const {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);

	int read = 0;
	ERR_FAIL_COND_V(input_buffer.size() < ring_buffer.space_left(), ERR_UNAVAILABLE);
	const Error err = peer->get_partial_data(input_buffer.ptrw(), ring_buffer.space_left(), read);
	if (err != OK) {
		return err;
	}
	if (read == 0) {
		return OK;
	}

	const int w = ring_buffer.write(input_buffer.ptr(), read);
	ERR_FAIL_COND_V(w != read, ERR_BUG);
	return OK;
}

void PacketPeerStream::_take_frame_length() const {
	if (taken_frame_length >= 0 || ring_buffer.data_left() < 4) {
		return;
	}
	uint8_t lbuf[4] = {};
	ring_buffer.copy(lbuf, 0, 4);
	const uint32_t len = read_u32_le(lbuf);
	const uint32_t ring_holds = uint32_t(ring_buffer.space_left() + ring_buffer.data_left());
	// The frame does not fit as a whole, but its payload alone does.
	if (uint64_t(len) + 4 > ring_holds && len <= ring_holds && len <= uint32_t(input_buffer.size())) {
		ring_buffer.advance_read(4);
		taken_frame_length = len;
	}
}

void PacketPeerStream::_clear_buffered() {
	ring_buffer.advance_read(ring_buffer.data_left());
	taken_frame_length = -1;
}

int PacketPeerStream::get_available_packet_count() const {
	_poll_buffer();
	_take_frame_length();

	uint32_t remaining = uint32_t(ring_buffer.data_left());
	int ofs = 0;
	int count = 0;
	if (taken_frame_length >= 0) {
		if (remaining < uint32_t(taken_frame_length)) {
			return 0;
		}
		count++;
		ofs += int(taken_frame_length);
		remaining -= uint32_t(taken_frame_length);
	}

	while (remaining >= 4) {
		uint8_t lbuf[4] = {};
		ring_buffer.copy(lbuf, ofs, 4);
		const uint32_t len = read_u32_le(lbuf);
		remaining -= 4;
		ofs += 4;
		if (len > remaining) {
			break;
		}
		remaining -= len;
		ofs += int(len);
		count++;
	}
	return count;
}

Error PacketPeerStream::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	_poll_buffer();
	_take_frame_length();

	uint32_t remaining = uint32_t(ring_buffer.data_left());
	uint32_t len = 0;
	if (taken_frame_length >= 0) {
		len = uint32_t(taken_frame_length);
		QUARN_FAIL_SIZE_CHECK(remaining < len, "remaining < (int)len", ERR_UNAVAILABLE);
	} else {
		ERR_FAIL_COND_V(remaining < 4, ERR_UNAVAILABLE);
		uint8_t lbuf[4] = {};
		ring_buffer.copy(lbuf, 0, 4);
		remaining -= 4;
		len = read_u32_le(lbuf);
		QUARN_FAIL_SIZE_CHECK(remaining < len, "remaining < (int)len", ERR_UNAVAILABLE);
		QUARN_FAIL_SIZE_CHECK(uint64_t(input_buffer.size()) < len, "input_buffer.size() < (int)len", ERR_UNAVAILABLE);
		ring_buffer.advance_read(4);
	}

	ring_buffer.read(input_buffer.ptrw(), int(len));
	taken_frame_length = -1;
	*r_buffer = input_buffer.ptr();
	r_buffer_size = int(len);
	return OK;
}

Error PacketPeerStream::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	ERR_FAIL_COND_V(peer.is_null(), ERR_UNCONFIGURED);
	const Error err = _poll_buffer();
	if (err != OK) {
		return err;
	}
	if (p_buffer_size == 0) {
		return OK;
	}

	ERR_FAIL_COND_V(p_buffer_size < 0, ERR_INVALID_PARAMETER);
	QUARN_FAIL_SIZE_CHECK(int64_t(p_buffer_size) + 4 > output_buffer.size(), "p_buffer_size + 4 > output_buffer.size()", ERR_INVALID_PARAMETER);

	write_u32_le(output_buffer.ptrw(), uint32_t(p_buffer_size));
	memcpy(output_buffer.ptrw() + 4, p_buffer, size_t(p_buffer_size));
	return peer->put_data(output_buffer.ptr(), p_buffer_size + 4);
}

#undef QUARN_FAIL_SIZE_CHECK

int PacketPeerStream::get_max_packet_size() const {
	return int(output_buffer.size());
}

void PacketPeerStream::set_stream_peer(const Ref<StreamPeer> &p_peer) {
	if (p_peer.ptr() != peer.ptr()) {
		_clear_buffered(); // Bytes of the old stream mean nothing now.
	}
	peer = p_peer;
}

Ref<StreamPeer> PacketPeerStream::get_stream_peer() const {
	return peer;
}

void PacketPeerStream::set_input_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of input buffer size cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_max_size >= packet_peer_local::MAX_STREAM_PAYLOAD, "Max size of input buffer size must be smaller than 1073741820.");
	// Resizing would lose the bytes buffered.
	ERR_FAIL_COND_MSG(ring_buffer.data_left(), "Buffer in use, resizing would cause loss of data.");
	ERR_FAIL_COND_MSG(taken_frame_length >= 0, "Buffer in use, resizing would cause loss of data.");

	const uint32_t max_size = next_power_of_2(uint32_t(p_max_size + 4));
	ring_buffer.resize(packet_peer_local::power_of(max_size));
	input_buffer.resize(max_size);
}

int PacketPeerStream::get_input_buffer_max_size() const {
	return int(input_buffer.size()) - 4;
}

void PacketPeerStream::set_output_buffer_max_size(int p_max_size) {
	ERR_FAIL_COND_MSG(p_max_size < 0, "Max size of output buffer size cannot be smaller than 0.");
	ERR_FAIL_COND_MSG(p_max_size >= packet_peer_local::MAX_STREAM_PAYLOAD, "Max size of output buffer size must be smaller than 1073741820.");
	output_buffer.resize(next_power_of_2(uint32_t(p_max_size + 4)));
}

int PacketPeerStream::get_output_buffer_max_size() const {
	return int(output_buffer.size()) - 4;
}

PacketPeerStream::PacketPeerStream() {
	const int po2 = packet_peer_local::stream_buffer_po2();
	ring_buffer.resize(po2);
	input_buffer.resize(1 << po2);
	output_buffer.resize(1 << po2);
}

/* Script interface */

void PacketPeer::_bind_methods() {
	ClassDB::bind_method("get_var", &PacketPeer::_bnd_get_var, Variant(false));
	ClassDB::bind_method("put_var", &PacketPeer::put_var, Variant(false));
	ClassDB::bind_method("get_packet", &PacketPeer::_get_packet);
	ClassDB::bind_method("put_packet", &PacketPeer::_put_packet);
	ClassDB::bind_method("get_packet_error", &PacketPeer::_get_packet_error);
	ClassDB::bind_method("get_available_packet_count", &PacketPeer::get_available_packet_count);
	ClassDB::bind_method("get_encode_buffer_max_size", &PacketPeer::get_encode_buffer_max_size);
	ClassDB::bind_method("set_encode_buffer_max_size", &PacketPeer::set_encode_buffer_max_size);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "encode_buffer_max_size"), "set_encode_buffer_max_size", "get_encode_buffer_max_size");
}

void PacketPeerStream::_bind_methods() {
	ClassDB::bind_method("set_stream_peer", &PacketPeerStream::set_stream_peer);
	ClassDB::bind_method("get_stream_peer", &PacketPeerStream::get_stream_peer);
	ClassDB::bind_method("set_input_buffer_max_size", &PacketPeerStream::set_input_buffer_max_size);
	ClassDB::bind_method("set_output_buffer_max_size", &PacketPeerStream::set_output_buffer_max_size);
	ClassDB::bind_method("get_input_buffer_max_size", &PacketPeerStream::get_input_buffer_max_size);
	ClassDB::bind_method("get_output_buffer_max_size", &PacketPeerStream::get_output_buffer_max_size);

	const StringName cls = get_class_static();
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "input_buffer_max_size"), "set_input_buffer_max_size", "get_input_buffer_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "output_buffer_max_size"), "set_output_buffer_max_size", "get_output_buffer_max_size");
	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "stream_peer", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE), "set_stream_peer", "get_stream_peer");
}

/* Packet peers implemented by scripts and extensions */

namespace packet_peer_local {

MethodInfo count_shape(const char *p_name) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
	info.return_value = type_property_info<int32_t>();
	return info;
}

MethodInfo packet_shape(const char *p_name, const char *p_data_type, const char *p_size_type) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL;
	info.return_value = type_property_info<Error>();
	info.arguments.push_back(PropertyInfo(Variant::INT, "buffer", PROPERTY_HINT_INT_IS_POINTER, p_data_type));
	if (p_size_type) {
		info.arguments.push_back(PropertyInfo(Variant::INT, "buffer_size", PROPERTY_HINT_INT_IS_POINTER, p_size_type));
	} else {
		info.arguments.push_back(PropertyInfo(Variant::INT, "buffer_size"));
	}
	return info;
}

uint32_t available_packet_count_hash() {
	return count_shape("_get_available_packet_count").signature_hash();
}

uint32_t max_packet_size_hash() {
	return count_shape("_get_max_packet_size").signature_hash();
}

uint32_t get_packet_hash() {
	return packet_shape("_get_packet", "const uint8_t *", "int32_t").signature_hash();
}

uint32_t put_packet_hash() {
	return packet_shape("_put_packet", "const uint8_t", nullptr).signature_hash();
}

} // namespace packet_peer_local

bool PacketPeerExtension::_call(const char *p_name, void *&r_function, uint32_t (*p_hash)(), const Variant **p_script_args, int p_count, const void **p_args, int64_t &r_result) const {
	const StringName name(p_name);
	Variant ret;
	if (OverridableMethod::call_script(this, name, p_script_args, p_count, ret)) {
		r_result = int64_t(ret);
		return true;
	}
	return _get_extension() && OverridableMethod::call_extension(this, r_function, name, p_hash(), p_args, &r_result);
}

int PacketPeerExtension::get_available_packet_count() const {
	int64_t result = 0;
	if (!_call("_get_available_packet_count", get_available_packet_count_function, &packet_peer_local::available_packet_count_hash, nullptr, 0, nullptr, result)) {
		ERR_PRINT_ONCE(OverridableMethod::required_message(this, "_get_available_packet_count"));
		return 0;
	}
	return int(result);
}

Error PacketPeerExtension::get_packet(const uint8_t **r_buffer, int &r_buffer_size) {
	int32_t size = 0;
	int32_t *size_ptr = &size;
	const Variant script_args[2] = { Variant(int64_t(uintptr_t(r_buffer))), Variant(int64_t(uintptr_t(size_ptr))) };
	const Variant *script_pointers[2] = { &script_args[0], &script_args[1] };
	const void *args[2] = { &r_buffer, &size_ptr };
	int64_t result = FAILED;
	if (!_call("_get_packet", get_packet_function, &packet_peer_local::get_packet_hash, script_pointers, 2, args, result)) {
		WARN_PRINT_ONCE("PacketPeerExtension::_get_packet_native is unimplemented!");
		return FAILED;
	}
	r_buffer_size = size;
	return Error(result);
}

Error PacketPeerExtension::put_packet(const uint8_t *p_buffer, int p_buffer_size) {
	const Variant script_args[2] = { Variant(int64_t(uintptr_t(p_buffer))), Variant(p_buffer_size) };
	const Variant *script_pointers[2] = { &script_args[0], &script_args[1] };
	const int64_t size = p_buffer_size;
	const void *args[2] = { &p_buffer, &size };
	int64_t result = FAILED;
	if (!_call("_put_packet", put_packet_function, &packet_peer_local::put_packet_hash, script_pointers, 2, args, result)) {
		WARN_PRINT_ONCE("PacketPeerExtension::_put_packet_native is unimplemented!");
		return FAILED;
	}
	return Error(result);
}

int PacketPeerExtension::get_max_packet_size() const {
	int64_t result = 0;
	if (!_call("_get_max_packet_size", get_max_packet_size_function, &packet_peer_local::max_packet_size_hash, nullptr, 0, nullptr, result)) {
		ERR_PRINT_ONCE(OverridableMethod::required_message(this, "_get_max_packet_size"));
		return 0;
	}
	return int(result);
}
