#include "core/io/stream_peer.h"

#include "core/io/marshalls.h"
#include "core/math/half_float.h"
#include "core/object/class_db_bind.h"
#include "core/object/overridable_method.h"

#include <cstring>

namespace stream_peer_local {

// The bytes of a value, least significant first.
template <typename T>
void encode_le(T p_value, uint8_t *r_bytes) {
	for (size_t i = 0; i < sizeof(T); i++) {
		r_bytes[i] = uint8_t(p_value & 0xFF);
		p_value = T(p_value >> 8);
	}
}

template <typename T>
T decode_le(const uint8_t *p_bytes) {
	T value = 0;
	for (size_t i = 0; i < sizeof(T); i++) {
		value = T(value | (T(p_bytes[i]) << (i * 8)));
	}
	return value;
}

template <typename T>
T swap_bytes(T p_value) {
	if constexpr (sizeof(T) == 2) {
		return T(__builtin_bswap16(p_value));
	} else if constexpr (sizeof(T) == 4) {
		return T(__builtin_bswap32(p_value));
	} else {
		return T(__builtin_bswap64(p_value));
	}
}

} // namespace stream_peer_local

/* Script forms of the primitives */

Error StreamPeer::_put_data(const Vector<uint8_t> &p_data) {
	const int len = int(p_data.size());
	if (len == 0) {
		return OK;
	}
	return put_data(p_data.ptr(), len);
}

Array StreamPeer::_put_partial_data(const Vector<uint8_t> &p_data) {
	Array ret;
	const int len = int(p_data.size());
	if (len == 0) {
		ret.push_back(OK);
		ret.push_back(0);
		return ret;
	}
	int sent = 0;
	const Error err = put_partial_data(p_data.ptr(), len, sent);
	if (err != OK) {
		sent = 0;
	}
	ret.push_back(err);
	ret.push_back(sent);
	return ret;
}

namespace stream_peer_local {

// An array of exactly p_bytes bytes for a script-level read; false, with
// [ERR_OUT_OF_MEMORY, empty array] in r_ret, when it cannot be made.
bool sized_read_buffer(int p_bytes, Vector<uint8_t> &r_data, Array &r_ret) {
	r_data.resize(p_bytes);
	if (r_data.size() == p_bytes) {
		return true;
	}
	r_ret.push_back(ERR_OUT_OF_MEMORY);
	r_ret.push_back(Vector<uint8_t>());
	return false;
}

} // namespace stream_peer_local

Array StreamPeer::_get_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (!stream_peer_local::sized_read_buffer(p_bytes, data, ret)) {
		return ret;
	}
	const Error err = get_data(data.ptrw(), p_bytes);
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

Array StreamPeer::_get_partial_data(int p_bytes) {
	Array ret;
	Vector<uint8_t> data;
	if (!stream_peer_local::sized_read_buffer(p_bytes, data, ret)) {
		return ret;
	}
	int received = 0;
	const Error err = get_partial_data(data.ptrw(), p_bytes, received);
	if (err != OK) {
		data.resize(0);
	} else if (received != data.size()) {
		data.resize(received);
	}
	ret.push_back(err);
	ret.push_back(data);
	return ret;
}

/* Typed values */

void StreamPeer::set_big_endian(bool p_big_endian) {
	big_endian = p_big_endian;
}

bool StreamPeer::is_big_endian_enabled() const {
	return big_endian;
}

namespace stream_peer_local {

template <typename T>
void put_number(StreamPeer *p_peer, bool p_big_endian, T p_value) {
	if (p_big_endian) {
		p_value = swap_bytes(p_value);
	}
	uint8_t buf[sizeof(T)];
	encode_le(p_value, buf);
	p_peer->put_data(buf, int(sizeof(T)));
}

template <typename T>
T get_number(StreamPeer *p_peer, bool p_big_endian) {
	uint8_t buf[sizeof(T)] = {};
	p_peer->get_data(buf, int(sizeof(T)));
	T value = decode_le<T>(buf);
	if (p_big_endian) {
		value = swap_bytes(value);
	}
	return value;
}

template <typename T, typename F>
T bits_of(F p_value) {
	static_assert(sizeof(T) == sizeof(F), "Same size.");
	T bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return bits;
}

} // namespace stream_peer_local

void StreamPeer::put_u8(uint8_t p_val) {
	put_data(&p_val, 1);
}

void StreamPeer::put_8(int8_t p_val) {
	const uint8_t byte = uint8_t(p_val);
	put_data(&byte, 1);
}

void StreamPeer::put_u16(uint16_t p_val) {
	stream_peer_local::put_number(this, big_endian, p_val);
}

void StreamPeer::put_16(int16_t p_val) {
	stream_peer_local::put_number(this, big_endian, uint16_t(p_val));
}

void StreamPeer::put_u32(uint32_t p_val) {
	stream_peer_local::put_number(this, big_endian, p_val);
}

void StreamPeer::put_32(int32_t p_val) {
	stream_peer_local::put_number(this, big_endian, uint32_t(p_val));
}

void StreamPeer::put_u64(uint64_t p_val) {
	stream_peer_local::put_number(this, big_endian, p_val);
}

void StreamPeer::put_64(int64_t p_val) {
	stream_peer_local::put_number(this, big_endian, uint64_t(p_val));
}

void StreamPeer::put_half(float p_val) {
	stream_peer_local::put_number(this, big_endian, float_to_half(p_val));
}

void StreamPeer::put_float(float p_val) {
	stream_peer_local::put_number(this, big_endian, stream_peer_local::bits_of<uint32_t>(p_val));
}

void StreamPeer::put_double(double p_val) {
	stream_peer_local::put_number(this, big_endian, stream_peer_local::bits_of<uint64_t>(p_val));
}

void StreamPeer::put_string(const String &p_string) {
	const CharString cs = p_string.ascii();
	put_u32(uint32_t(cs.length()));
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

void StreamPeer::put_utf8_string(const String &p_string) {
	const CharString cs = p_string.utf8();
	put_u32(uint32_t(cs.length()));
	put_data(reinterpret_cast<const uint8_t *>(cs.get_data()), cs.length());
}

uint8_t StreamPeer::get_u8() {
	uint8_t buf[1] = {};
	get_data(buf, 1);
	return buf[0];
}

int8_t StreamPeer::get_8() {
	uint8_t buf[1] = {};
	get_data(buf, 1);
	return int8_t(buf[0]);
}

uint16_t StreamPeer::get_u16() {
	return stream_peer_local::get_number<uint16_t>(this, big_endian);
}

int16_t StreamPeer::get_16() {
	return int16_t(stream_peer_local::get_number<uint16_t>(this, big_endian));
}

uint32_t StreamPeer::get_u32() {
	return stream_peer_local::get_number<uint32_t>(this, big_endian);
}

int32_t StreamPeer::get_32() {
	return int32_t(stream_peer_local::get_number<uint32_t>(this, big_endian));
}

uint64_t StreamPeer::get_u64() {
	return stream_peer_local::get_number<uint64_t>(this, big_endian);
}

int64_t StreamPeer::get_64() {
	return int64_t(stream_peer_local::get_number<uint64_t>(this, big_endian));
}

float StreamPeer::get_half() {
	return half_to_float(stream_peer_local::get_number<uint16_t>(this, big_endian));
}

float StreamPeer::get_float() {
	return stream_peer_local::bits_of<float>(stream_peer_local::get_number<uint32_t>(this, big_endian));
}

double StreamPeer::get_double() {
	return stream_peer_local::bits_of<double>(stream_peer_local::get_number<uint64_t>(this, big_endian));
}

String StreamPeer::get_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	CharString buf;
	Error err = buf.resize(int64_t(p_bytes) + 1);
	ERR_FAIL_COND_V(err != OK, String());

	err = get_data(reinterpret_cast<uint8_t *>(buf.ptrw()), p_bytes);
	ERR_FAIL_COND_V(err != OK, String());

	buf.ptrw()[p_bytes] = 0;
	String text;
	text.append_latin1(buf.ptr());
	return text;
}

String StreamPeer::get_utf8_string(int p_bytes) {
	if (p_bytes < 0) {
		p_bytes = get_32();
	}
	ERR_FAIL_COND_V(p_bytes < 0, String());

	Vector<uint8_t> buf;
	Error err = buf.resize(p_bytes);
	ERR_FAIL_COND_V(err != OK, String());

	err = get_data(buf.ptrw(), p_bytes);
	ERR_FAIL_COND_V(err != OK, String());

	String text;
	text.append_utf8(reinterpret_cast<const char *>(buf.ptr()), int(buf.size()));
	return text;
}

void StreamPeer::put_var(const Variant &p_variant, bool p_full_objects) {
	int len = 0;
	encode_variant(p_variant, nullptr, len, p_full_objects);
	Vector<uint8_t> buf;
	buf.resize(len);
	if (buf.size() > 0) {
		// Nothing of the heap goes out should the encoder stop short.
		memset(buf.ptrw(), 0, size_t(buf.size()));
	}
	put_32(len);
	encode_variant(p_variant, buf.ptrw(), len, p_full_objects);
	put_data(buf.ptr(), int(buf.size()));
}

Variant StreamPeer::get_var(bool p_allow_objects) {
	const int len = get_32();
	Vector<uint8_t> var;
	Error err = var.resize(len);
	ERR_FAIL_COND_V(err != OK, Variant());
	err = get_data(var.ptrw(), len);
	ERR_FAIL_COND_V(err != OK, Variant());

	Variant ret;
	err = decode_variant(ret, var.ptr(), len, nullptr, p_allow_objects);
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return ret;
}

/* StreamPeerBuffer */

Error StreamPeerBuffer::put_data(const uint8_t *p_data, int p_bytes) {
	if (p_bytes <= 0 || p_data == nullptr) {
		return OK;
	}

	if (int64_t(pointer) + p_bytes > data.size()) {
		const Error err = data.resize(int64_t(pointer) + p_bytes);
		ERR_FAIL_COND_V(err != OK, err);
	}

	memcpy(data.ptrw() + pointer, p_data, size_t(p_bytes));
	pointer += p_bytes;
	return OK;
}

Error StreamPeerBuffer::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	r_sent = p_bytes;
	return put_data(p_data, p_bytes);
}

Error StreamPeerBuffer::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	get_partial_data(p_buffer, p_bytes, received);
	if (received != p_bytes) {
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Error StreamPeerBuffer::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	if (p_bytes == 0) {
		r_received = 0;
		return OK;
	}

	if (int64_t(pointer) + p_bytes > data.size()) {
		r_received = int(data.size()) - pointer;
		if (r_received <= 0) {
			r_received = 0;
			return OK; // Nothing left.
		}
	} else {
		r_received = p_bytes;
	}

	memcpy(p_buffer, data.ptr() + pointer, size_t(r_received));
	pointer += r_received;
	return OK;
}

int StreamPeerBuffer::get_available_bytes() const {
	return int(data.size()) - pointer;
}

void StreamPeerBuffer::seek(int p_pos) {
	ERR_FAIL_COND(p_pos < 0);
	ERR_FAIL_COND(p_pos > data.size());
	pointer = p_pos;
}

int StreamPeerBuffer::get_size() const {
	return int(data.size());
}

int StreamPeerBuffer::get_position() const {
	return pointer;
}

void StreamPeerBuffer::resize(int p_size) {
	data.resize(p_size);
}

void StreamPeerBuffer::set_data_array(const Vector<uint8_t> &p_data) {
	data = p_data;
	pointer = 0;
}

Vector<uint8_t> StreamPeerBuffer::get_data_array() const {
	return data;
}

void StreamPeerBuffer::clear() {
	data.resize(0);
	pointer = 0;
}

Ref<StreamPeerBuffer> StreamPeerBuffer::duplicate() const {
	Ref<StreamPeerBuffer> spb;
	spb.instantiate();
	spb->data = data;
	return spb;
}

/* Script interface */

void StreamPeer::_bind_methods() {
	ClassDB::bind_method("put_data", &StreamPeer::_put_data);
	ClassDB::bind_method("put_partial_data", &StreamPeer::_put_partial_data);
	ClassDB::bind_method("get_data", &StreamPeer::_get_data);
	ClassDB::bind_method("get_partial_data", &StreamPeer::_get_partial_data);
	ClassDB::bind_method("get_available_bytes", &StreamPeer::get_available_bytes);

	ClassDB::bind_method("set_big_endian", &StreamPeer::set_big_endian);
	ClassDB::bind_method("is_big_endian_enabled", &StreamPeer::is_big_endian_enabled);

	ClassDB::bind_method("put_8", &StreamPeer::put_8);
	ClassDB::bind_method("put_u8", &StreamPeer::put_u8);
	ClassDB::bind_method("put_16", &StreamPeer::put_16);
	ClassDB::bind_method("put_u16", &StreamPeer::put_u16);
	ClassDB::bind_method("put_32", &StreamPeer::put_32);
	ClassDB::bind_method("put_u32", &StreamPeer::put_u32);
	ClassDB::bind_method("put_64", &StreamPeer::put_64);
	ClassDB::bind_method("put_u64", &StreamPeer::put_u64);
	ClassDB::bind_method("put_half", &StreamPeer::put_half);
	ClassDB::bind_method("put_float", &StreamPeer::put_float);
	ClassDB::bind_method("put_double", &StreamPeer::put_double);
	ClassDB::bind_method("put_string", &StreamPeer::put_string);
	ClassDB::bind_method("put_utf8_string", &StreamPeer::put_utf8_string);
	ClassDB::bind_method("put_var", &StreamPeer::put_var, Variant(false));

	ClassDB::bind_method("get_8", &StreamPeer::get_8);
	ClassDB::bind_method("get_u8", &StreamPeer::get_u8);
	ClassDB::bind_method("get_16", &StreamPeer::get_16);
	ClassDB::bind_method("get_u16", &StreamPeer::get_u16);
	ClassDB::bind_method("get_32", &StreamPeer::get_32);
	ClassDB::bind_method("get_u32", &StreamPeer::get_u32);
	ClassDB::bind_method("get_64", &StreamPeer::get_64);
	ClassDB::bind_method("get_u64", &StreamPeer::get_u64);
	ClassDB::bind_method("get_half", &StreamPeer::get_half);
	ClassDB::bind_method("get_float", &StreamPeer::get_float);
	ClassDB::bind_method("get_double", &StreamPeer::get_double);
	ClassDB::bind_method("get_string", &StreamPeer::get_string, Variant(-1));
	ClassDB::bind_method("get_utf8_string", &StreamPeer::get_utf8_string, Variant(-1));
	ClassDB::bind_method("get_var", &StreamPeer::get_var, Variant(false));

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian_enabled");
}

void StreamPeerBuffer::_bind_methods() {
	ClassDB::bind_method("seek", &StreamPeerBuffer::seek);
	ClassDB::bind_method("get_size", &StreamPeerBuffer::get_size);
	ClassDB::bind_method("get_position", &StreamPeerBuffer::get_position);
	ClassDB::bind_method("resize", &StreamPeerBuffer::resize);
	ClassDB::bind_method("set_data_array", &StreamPeerBuffer::set_data_array);
	ClassDB::bind_method("get_data_array", &StreamPeerBuffer::get_data_array);
	ClassDB::bind_method("clear", &StreamPeerBuffer::clear);
	ClassDB::bind_method("duplicate", &StreamPeerBuffer::duplicate);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "data_array"), "set_data_array", "get_data_array");
}

/* Streams implemented by scripts and extensions */

namespace stream_peer_local {

// The shape an extension's implementation is looked up by.
uint32_t transfer_hash(const char *p_name, bool p_const_data) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL;
	info.return_value = type_property_info<Error>();
	info.arguments.push_back(PropertyInfo(Variant::INT, "data", PROPERTY_HINT_INT_IS_POINTER, p_const_data ? "const uint8_t" : "uint8_t"));
	info.arguments.push_back(PropertyInfo(Variant::INT, "bytes"));
	info.arguments.push_back(PropertyInfo(Variant::INT, "count", PROPERTY_HINT_INT_IS_POINTER, "int32_t"));
	return info.signature_hash();
}

} // namespace stream_peer_local

bool StreamPeerExtension::_transfer(const char *p_name, void *&r_function, bool p_const_data, const uint8_t *p_data, int p_bytes, int32_t *r_count, Error &r_err) {
	const StringName name(p_name);
	const Variant script_args[3] = { Variant(int64_t(uintptr_t(p_data))), Variant(p_bytes), Variant(int64_t(uintptr_t(r_count))) };
	const Variant *script_pointers[3] = { &script_args[0], &script_args[1], &script_args[2] };
	Variant ret;
	if (OverridableMethod::call_script(this, name, script_pointers, 3, ret)) {
		r_err = Error(int64_t(ret));
		return true;
	}
	const int64_t bytes = p_bytes;
	const void *args[3] = { &p_data, &bytes, &r_count };
	int64_t result = FAILED;
	if (_get_extension() && OverridableMethod::call_extension(this, r_function, name, stream_peer_local::transfer_hash(p_name, p_const_data), args, &result)) {
		r_err = Error(result);
		return true;
	}
	return false;
}

Error StreamPeerExtension::put_data(const uint8_t *p_data, int p_bytes) {
	int32_t sent = 0;
	Error err = FAILED;
	if (!_transfer("_put_data", put_data_function, true, p_data, p_bytes, &sent, err)) {
		WARN_PRINT_ONCE("StreamPeerExtension::_put_data is unimplemented!");
	}
	return err;
}

Error StreamPeerExtension::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	int32_t sent = 0;
	Error err = FAILED;
	if (!_transfer("_put_partial_data", put_partial_data_function, true, p_data, p_bytes, &sent, err)) {
		WARN_PRINT_ONCE("StreamPeerExtension::_put_partial_data is unimplemented!");
	}
	r_sent = sent;
	return err;
}

Error StreamPeerExtension::get_data(uint8_t *p_buffer, int p_bytes) {
	int32_t received = 0;
	Error err = FAILED;
	if (!_transfer("_get_data", get_data_function, false, p_buffer, p_bytes, &received, err)) {
		WARN_PRINT_ONCE("StreamPeerExtension::_get_data is unimplemented!");
	}
	return err;
}

Error StreamPeerExtension::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	int32_t received = 0;
	Error err = FAILED;
	if (!_transfer("_get_partial_data", get_partial_data_function, false, p_buffer, p_bytes, &received, err)) {
		WARN_PRINT_ONCE("StreamPeerExtension::_get_partial_data is unimplemented!");
	}
	r_received = received;
	return err;
}

int StreamPeerExtension::get_available_bytes() const {
	const StringName name("_get_available_bytes");
	Variant ret;
	if (OverridableMethod::call_script(this, name, nullptr, 0, ret)) {
		return int(int64_t(ret));
	}
	if (_get_extension()) {
		MethodInfo info("_get_available_bytes");
		info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST | METHOD_FLAG_VIRTUAL_REQUIRED;
		info.return_value = type_property_info<int32_t>();
		int64_t result = 0;
		if (OverridableMethod::call_extension(this, get_available_bytes_function, name, info.signature_hash(), nullptr, &result)) {
			return int(result);
		}
	}
	ERR_PRINT_ONCE(OverridableMethod::required_message(this, "_get_available_bytes"));
	return 0;
}
