#include "core/io/file_access.h"

#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/marshalls.h"
#include "core/math/half_float.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/variant/vformat.h"

#include <cstdio>
#include <cstring>

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {};
thread_local Error FileAccess::last_open_error = OK;
bool FileAccess::backup_save = false;

FileSystemRoots &FileSystemRoots::get() {
	static FileSystemRoots roots;
	return roots;
}

namespace file_access_local {

const char *const TEMP_ERROR_PREFIX = "Error while creating temporary file";

// Raw bytes of a value in the object's byte order.
template <typename T>
T bytes_to_value(const uint8_t *p_bytes, bool p_big_endian) {
	T value = 0;
	for (size_t i = 0; i < sizeof(T); i++) {
		const size_t shift = p_big_endian ? (sizeof(T) - 1 - i) * 8 : i * 8;
		value |= T(p_bytes[i]) << shift;
	}
	return value;
}

template <typename T>
void value_to_bytes(T p_value, uint8_t *r_bytes, bool p_big_endian) {
	for (size_t i = 0; i < sizeof(T); i++) {
		const size_t shift = p_big_endian ? (sizeof(T) - 1 - i) * 8 : i * 8;
		r_bytes[i] = uint8_t(p_value >> shift);
	}
}

// The bytes of one line: 256 of them inside the call, then a heap vector
// whose capacity doubles.
class LineBuffer {
	uint8_t local[256];
	Vector<uint8_t> heap;
	uint8_t *data = local;
	uint64_t written = 0;
	uint64_t capacity = sizeof(local);

	bool grow() {
		uint64_t new_capacity = 1;
		while (new_capacity <= written) {
			new_capacity <<= 1;
		}
		const bool was_local = data == local;
		if (heap.resize(int64_t(new_capacity)) != OK) {
			return false;
		}
		if (was_local) {
			memcpy(heap.ptrw(), local, written);
		}
		data = heap.ptrw();
		capacity = new_capacity;
		return true;
	}

public:
	void push(uint8_t p_byte) {
		if (written >= capacity) {
			ERR_FAIL_COND(!grow());
		}
		data[written++] = p_byte;
	}
	bool is_empty() const { return written == 0; }
	String decode() const {
		String text;
		text.append_utf8(reinterpret_cast<const char *>(data), int(written));
		return text;
	}
};

// Whether the path is answered by the packs for the attribute queries.
bool in_packs(const String &p_path) {
	const FileSystemRoots &roots = FileSystemRoots::get();
	return roots.packs_in_use() && roots.pack_has_path && roots.pack_has_path(p_path);
}

} // namespace file_access_local

String file_access_temp_stamp(uint32_t p_counter) {
	const OS *os = OS::get_singleton();
	String stamp;
	if (os) {
		const OS::DateTime dt = os->get_datetime(false);
		char text[64];
		snprintf(text, sizeof(text), "%04lld%02d%02d%02d%02d%02d", (long long)dt.year, int(dt.month), int(dt.day), int(dt.hour), int(dt.minute), int(dt.second));
		stamp = text;
		stamp += String::num_uint64(os->get_ticks_usec());
	}
	if (p_counter > 0) {
		stamp += String::num_uint64(p_counter);
	}
	return stamp;
}

/* Factories and opening */

void FileAccess::set_create_func(AccessType p_access, CreateFunc p_func) {
	ERR_FAIL_INDEX(p_access, ACCESS_MAX);
	create_func[p_access] = p_func;
}

FileAccess::CreateFunc FileAccess::get_create_func(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	return create_func[p_access];
}

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, nullptr);
	ERR_FAIL_NULL_V(create_func[p_access], nullptr);
	Ref<FileAccess> fa = create_func[p_access]();
	if (fa.is_valid()) {
		fa->set_access_type(p_access);
	}
	return fa;
}

FileAccess::AccessType FileAccess::get_access_type_for_path(const String &p_path) {
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		return ACCESS_RESOURCES;
	}
	if (p_path.begins_with("user://")) {
		return ACCESS_USERDATA;
	}
	if (p_path.begins_with("pipe://")) {
		return ACCESS_PIPE;
	}
	return ACCESS_FILESYSTEM;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	return create(get_access_type_for_path(p_path));
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	const FileSystemRoots &roots = FileSystemRoots::get();
	if ((p_mode_flags & (WRITE | SKIP_PACK)) == 0 && roots.packs_in_use() && roots.open_from_packs) {
		Ref<FileAccess> packed = roots.open_from_packs(p_path);
		if (packed.is_valid()) {
			if (r_error) {
				*r_error = OK;
			}
			return packed;
		}
	}

	Ref<FileAccess> fa = create_for_path(p_path);
	if (fa.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_CREATE;
		}
		return Ref<FileAccess>();
	}
	const Error err = fa->open_internal(p_path, p_mode_flags & ~SKIP_PACK);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

bool FileAccess::exists(const String &p_path) {
	const FileSystemRoots &roots = FileSystemRoots::get();
	if (roots.packs_in_use() && roots.pack_contains && roots.pack_contains(p_path)) {
		return true;
	}
	Ref<FileAccess> fa = create_for_path(p_path);
	return fa.is_valid() && fa->file_exists(p_path);
}

String FileAccess::fix_path(const String &p_path) const {
	String r_path = p_path.replace("\\", "/");
	const FileSystemRoots &roots = FileSystemRoots::get();

	switch (access_type) {
		case ACCESS_RESOURCES: {
			if (!roots.project_settings_exist()) {
				break;
			}
			if (r_path.begins_with("uid://")) {
				r_path = roots.uid_to_path ? roots.uid_to_path(r_path) : String();
			}
			if (r_path.begins_with("res://")) {
				// Only the prefix is mapped: "res://" further inside the path
				// is an ordinary part of a file name.
				const String resource_path = roots.resource_path();
				if (!resource_path.is_empty()) {
					return resource_path + r_path.substr(5);
				}
				return r_path.substr(6);
			}
		} break;
		case ACCESS_USERDATA: {
			if (r_path.begins_with("user://")) {
				const String data_dir = roots.user_data_dir();
				if (!data_dir.is_empty()) {
					return data_dir + r_path.substr(6);
				}
				return r_path.substr(7);
			}
		} break;
		default:
			break;
	}
	return r_path;
}

/* Temporary files */

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	using namespace file_access_local;
	const auto fail = [r_error](Error p_error) {
		if (r_error) {
			*r_error = p_error;
		}
	};

	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		fail(ERR_FILE_BAD_PATH);
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: \"%s\" is not a valid prefix.", TEMP_ERROR_PREFIX, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		fail(ERR_FILE_BAD_PATH);
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: \"%s\" is not a valid extension.", TEMP_ERROR_PREFIX, p_extension));
	}

	const OS *os = OS::get_singleton();
	const String temp_dir = os ? os->get_temp_dir() : String(".");
	const String extension = p_extension.trim_prefix(".");

	// The file is made with exclusive creation, so a name that appears
	// between the test and the creation (or a planted link) moves on to the
	// next candidate instead of being opened.
	String path;
	Error err = OK;
	for (uint32_t counter = 0;; counter++) {
		String name = p_prefix.is_empty() ? String() : p_prefix + "-";
		name += file_access_temp_stamp(counter);
		if (!extension.is_empty()) {
			name += "." + extension;
		}
		path = temp_dir.path_join(name);
		if (DirAccess::exists(path) || exists(path)) {
			continue;
		}
		Ref<FileAccess> created = create_for_path(path);
		err = created.is_valid() ? created->create_exclusive(path) : ERR_CANT_CREATE;
		if (err == ERR_ALREADY_EXISTS && counter < 1000) {
			continue;
		}
		if (err == OK) {
			created->flush();
		}
		break;
	}
	if (err != OK) {
		fail(err);
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: could not create \"%s\".", TEMP_ERROR_PREFIX, path));
	}

	Ref<FileAccess> fa = open(path, p_mode_flags, &err);
	if (err != OK) {
		fail(err);
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: could not open \"%s\".", TEMP_ERROR_PREFIX, path));
	}

	fa->is_temp_file = true;
	fa->keep_temp_file = p_keep;
	fa->temp_path = fa->get_path_absolute();
	fail(OK);
	return fa;
}

FileAccess::~FileAccess() {
	if (is_temp_file && !keep_temp_file && exists(temp_path)) {
		DirAccess::remove_absolute(temp_path);
	}
}

/* Path queries */

namespace file_access_local {

// A path query: the packs' answer for a path in the packs, else the answer
// of an object of the path's access type. p_failed is what a path whose type
// has no object gives, p_failed_text its name in the report.
template <typename R, typename F>
R path_query(const char *p_function, const String &p_path, R p_in_packs, R p_failed, const char *p_failed_text, F p_query) {
	if (in_packs(p_path)) {
		return p_in_packs;
	}
	Ref<FileAccess> fa = FileAccess::create_for_path(p_path);
	if (fa.is_null()) {
		report_error_msg(p_function, __FILE__, __LINE__, (String("Condition \"fa.is_null()\" is true. Returning: ") + p_failed_text).utf8().get_data(), vformat("Cannot create FileAccess for path '%s'.", p_path).utf8().get_data());
		return p_failed;
	}
	return p_query(fa);
}

} // namespace file_access_local

uint64_t FileAccess::get_modified_time(const String &p_path) {
	return file_access_local::path_query<uint64_t>(FUNCTION_STR, p_path, 0, 0, "0", [&](const Ref<FileAccess> &fa) { return fa->_get_modified_time(p_path); });
}

uint64_t FileAccess::get_access_time(const String &p_path) {
	return file_access_local::path_query<uint64_t>(FUNCTION_STR, p_path, 0, 0, "0", [&](const Ref<FileAccess> &fa) { return fa->_get_access_time(p_path); });
}

int64_t FileAccess::get_size(const String &p_path) {
	const FileSystemRoots &roots = FileSystemRoots::get();
	const int64_t packed = roots.pack_file_size && file_access_local::in_packs(p_path) ? roots.pack_file_size(p_path) : -1;
	return file_access_local::path_query<int64_t>(FUNCTION_STR, p_path, packed, -1, "-1", [&](const Ref<FileAccess> &fa) { return fa->_get_size(p_path); });
}

uint32_t FileAccess::get_unix_permissions(const String &p_path) {
	return file_access_local::path_query<uint32_t>(FUNCTION_STR, p_path, 0, 0, "0", [&](const Ref<FileAccess> &fa) { return fa->_get_unix_permissions(p_path); });
}

Error FileAccess::set_unix_permissions(const String &p_path, uint32_t p_permissions) {
	return file_access_local::path_query<Error>(FUNCTION_STR, p_path, ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", [&](const Ref<FileAccess> &fa) { return fa->_set_unix_permissions(p_path, p_permissions); });
}

bool FileAccess::get_hidden_attribute(const String &p_path) {
	return file_access_local::path_query<bool>(FUNCTION_STR, p_path, false, false, "false", [&](const Ref<FileAccess> &fa) { return fa->_get_hidden_attribute(p_path); });
}

Error FileAccess::set_hidden_attribute(const String &p_path, bool p_hidden) {
	return file_access_local::path_query<Error>(FUNCTION_STR, p_path, ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", [&](const Ref<FileAccess> &fa) { return fa->_set_hidden_attribute(p_path, p_hidden); });
}

bool FileAccess::get_read_only_attribute(const String &p_path) {
	return file_access_local::path_query<bool>(FUNCTION_STR, p_path, false, false, "false", [&](const Ref<FileAccess> &fa) { return fa->_get_read_only_attribute(p_path); });
}

Error FileAccess::set_read_only_attribute(const String &p_path, bool p_ro) {
	return file_access_local::path_query<Error>(FUNCTION_STR, p_path, ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", [&](const Ref<FileAccess> &fa) { return fa->_set_read_only_attribute(p_path, p_ro); });
}

PackedByteArray FileAccess::get_extended_attribute(const String &p_path, const String &p_attribute_name) {
	return file_access_local::path_query<PackedByteArray>(FUNCTION_STR, p_path, PackedByteArray(), PackedByteArray(), "PackedByteArray()", [&](const Ref<FileAccess> &fa) { return fa->_get_extended_attribute(p_path, p_attribute_name); });
}

String FileAccess::get_extended_attribute_string(const String &p_path, const String &p_attribute_name) {
	return file_access_local::path_query<String>(FUNCTION_STR, p_path, String(), String(), "String()", [&](const Ref<FileAccess> &fa) {
		const PackedByteArray data = fa->_get_extended_attribute(p_path, p_attribute_name);
		String text;
		text.append_utf8(reinterpret_cast<const char *>(data.ptr()), int(data.size()));
		return text;
	});
}

Error FileAccess::set_extended_attribute(const String &p_path, const String &p_attribute_name, const PackedByteArray &p_data) {
	return file_access_local::path_query<Error>(FUNCTION_STR, p_path, ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", [&](const Ref<FileAccess> &fa) { return fa->_set_extended_attribute(p_path, p_attribute_name, p_data); });
}

Error FileAccess::set_extended_attribute_string(const String &p_path, const String &p_attribute_name, const String &p_data) {
	return file_access_local::path_query<Error>(FUNCTION_STR, p_path, ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", [&](const Ref<FileAccess> &fa) {
		PackedByteArray data = p_data.to_utf8_buffer();
		data.push_back(0);
		return fa->_set_extended_attribute(p_path, p_attribute_name, data);
	});
}

Error FileAccess::remove_extended_attribute(const String &p_path, const String &p_attribute_name) {
	return file_access_local::path_query<Error>(FUNCTION_STR, p_path, ERR_UNAVAILABLE, ERR_CANT_CREATE, "ERR_CANT_CREATE", [&](const Ref<FileAccess> &fa) { return fa->_remove_extended_attribute(p_path, p_attribute_name); });
}

PackedStringArray FileAccess::get_extended_attributes_list(const String &p_path) {
	return file_access_local::path_query<PackedStringArray>(FUNCTION_STR, p_path, PackedStringArray(), PackedStringArray(), "PackedStringArray()", [&](const Ref<FileAccess> &fa) { return fa->_get_extended_attributes_list(p_path); });
}

/* Typed reading */

uint8_t FileAccess::get_8() const {
	uint8_t data = 0;
	get_buffer(&data, 1);
	return data;
}

uint16_t FileAccess::get_16() const {
	uint8_t data[2] = {};
	get_buffer(data, 2);
	return file_access_local::bytes_to_value<uint16_t>(data, big_endian);
}

uint32_t FileAccess::get_32() const {
	uint8_t data[4] = {};
	get_buffer(data, 4);
	return file_access_local::bytes_to_value<uint32_t>(data, big_endian);
}

uint64_t FileAccess::get_64() const {
	uint8_t data[8] = {};
	get_buffer(data, 8);
	return file_access_local::bytes_to_value<uint64_t>(data, big_endian);
}

float FileAccess::get_half() const {
	return half_to_float(get_16());
}

float FileAccess::get_float() const {
	const uint32_t bits = get_32();
	float value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

double FileAccess::get_double() const {
	const uint64_t bits = get_64();
	double value;
	memcpy(&value, &bits, sizeof(value));
	return value;
}

float FileAccess::get_real() const {
	if (real_is_double) {
		return float(get_double());
	}
	return get_float();
}

String FileAccess::get_line() const {
	file_access_local::LineBuffer line;
	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c == '\n' || c == '\0' || c == '\r' || get_error() != OK) {
			if (c == '\r') {
				// A lone CR ends the line too; the byte after it is left for
				// the next read.
				const uint64_t position = get_position();
				if (get_8() != '\n') {
					const_cast<FileAccess *>(this)->seek(position - 1);
					get_8();
				}
			}
			break;
		}
		line.push(c);
		c = get_8();
	}
	return line.decode();
}

String FileAccess::read_token() const {
	file_access_local::LineBuffer token;
	uint8_t c = get_8();
	while (!eof_reached()) {
		if (c <= ' ') {
			if (!token.is_empty()) {
				break;
			}
		} else {
			token.push(c);
		}
		c = get_8();
	}
	return token.decode();
}

Vector<String> FileAccess::get_csv_line(const String &p_delim) const {
	ERR_FAIL_COND_V_MSG(p_delim.length() != 1, Vector<String>(), "Only single character delimiters are supported to parse CSV lines.");
	ERR_FAIL_COND_V_MSG(p_delim[0] == '"', Vector<String>(), "The double quotation mark character (\") is not supported as a delimiter for CSV lines.");

	// A record runs until its double quotes pair up, so a quoted field may
	// span lines.
	String line;
	int64_t quotes = 0;
	while (!eof_reached()) {
		const String part = get_line();
		for (int i = 0; i < part.length(); i++) {
			quotes += part[i] == '"' ? 1 : 0;
		}
		line += part + "\n";
		if (quotes % 2 == 0) {
			break;
		}
	}
	if (!line.is_empty()) {
		line = line.substr(0, line.length() - 1);
	}

	Vector<String> fields;
	String field;
	bool in_quote = false;
	const char32_t delimiter = p_delim[0];
	for (int i = 0; i < line.length(); i++) {
		const char32_t c = line[i];
		if (!in_quote && c == delimiter) {
			fields.push_back(field);
			field = String();
		} else if (c == '"') {
			if (in_quote && i + 1 < line.length() && line[i + 1] == '"') {
				field += '"';
				i++;
			} else {
				in_quote = !in_quote;
			}
		} else {
			field += c;
		}
	}
	if (in_quote) {
		WARN_PRINT(vformat("Reached end of file before closing '\"' in CSV file '%s'.", get_path()));
	}
	fields.push_back(field);
	return fields;
}

String FileAccess::get_as_utf8_string() const {
	const uint64_t len = get_length();
	PackedByteArray buffer;
	if (buffer.resize(int64_t(len + 1)) != OK) {
		ERR_FAIL_V_MSG(String(), vformat("Can't resize data to %d elements.", int64_t(len + 1)));
	}
	const uint64_t r = get_buffer(buffer.ptrw(), len);
	ERR_FAIL_COND_V(r != len, String());
	String text;
	text.append_utf8(reinterpret_cast<const char *>(buffer.ptr()), int(len));
	return text;
}

String FileAccess::get_as_text() const {
	FileAccess *self = const_cast<FileAccess *>(this);
	const uint64_t original_position = get_position();
	self->seek(0);
	const String text = get_as_utf8_string();
	self->seek(original_position);
	return text;
}

String FileAccess::get_as_text_skip_cr(bool p_skip_cr) const {
	const String text = get_as_text();
	return p_skip_cr ? text.replace("\r", "") : text;
}

String FileAccess::get_pascal_string() {
	const uint32_t size = get_32();
	PackedByteArray buffer;
	if (buffer.resize(int64_t(size) + 1) != OK) {
		ERR_FAIL_V_MSG(String(), vformat("Can't allocate a string of %d bytes.", int64_t(size)));
	}
	uint8_t *bytes = buffer.ptrw();
	get_buffer(bytes, size);
	bytes[size] = 0;
	String text;
	text.append_utf8(reinterpret_cast<const char *>(bytes), int(size));
	return text;
}

PackedByteArray FileAccess::get_buffer(int64_t p_length) const {
	PackedByteArray data;
	ERR_FAIL_COND_V_MSG(p_length < 0, data, "Length of buffer cannot be smaller than 0.");
	if (p_length == 0) {
		return data;
	}
	const Error err = data.resize(p_length);
	ERR_FAIL_COND_V_MSG(err != OK, data, vformat("Can't resize data to %d elements.", p_length));
	const uint64_t length = get_buffer(data.ptrw(), uint64_t(p_length));
	if (length > uint64_t(p_length)) {
		// A refused read (-1) keeps nothing.
		data.resize(0);
	} else if (length < uint64_t(p_length)) {
		data.resize(int64_t(length));
	}
	return data;
}

/* Typed writing */

bool FileAccess::_store_buffer_by_bytes(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	for (uint64_t i = 0; i < p_length; i++) {
		if (!store_8(p_src[i])) {
			return false;
		}
	}
	return true;
}

bool FileAccess::store_8(uint8_t p_dest) {
	return store_buffer(&p_dest, 1);
}

bool FileAccess::store_16(uint16_t p_dest) {
	uint8_t data[2];
	file_access_local::value_to_bytes(p_dest, data, big_endian);
	return store_buffer(data, 2);
}

bool FileAccess::store_32(uint32_t p_dest) {
	uint8_t data[4];
	file_access_local::value_to_bytes(p_dest, data, big_endian);
	return store_buffer(data, 4);
}

bool FileAccess::store_64(uint64_t p_dest) {
	uint8_t data[8];
	file_access_local::value_to_bytes(p_dest, data, big_endian);
	return store_buffer(data, 8);
}

bool FileAccess::store_half(float p_dest) {
	return store_16(float_to_half(p_dest));
}

bool FileAccess::store_float(float p_dest) {
	uint32_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_32(bits);
}

bool FileAccess::store_double(double p_dest) {
	uint64_t bits;
	memcpy(&bits, &p_dest, sizeof(bits));
	return store_64(bits);
}

bool FileAccess::store_real(float p_real) {
	return store_float(p_real);
}

bool FileAccess::store_string(const String &p_string) {
	if (p_string.is_empty()) {
		return true;
	}
	const CharString utf8 = p_string.utf8();
	return store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

bool FileAccess::store_line(const String &p_line) {
	return store_string(p_line) && store_8('\n');
}

bool FileAccess::store_csv_line(const Vector<String> &p_values, const String &p_delim) {
	ERR_FAIL_COND_V(p_delim.length() != 1, false);

	String line;
	const int64_t size = p_values.size();
	for (int64_t i = 0; i < size; i++) {
		String value = p_values[i];
		if (value.contains("\"") || value.contains(p_delim) || value.contains("\n")) {
			value = "\"" + value.replace("\"", "\"\"") + "\"";
		}
		if (i < size - 1) {
			value += p_delim;
		}
		line += value;
	}
	return store_line(line);
}

bool FileAccess::store_pascal_string(const String &p_string) {
	const CharString utf8 = p_string.utf8();
	return store_32(uint32_t(utf8.length())) && store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length()));
}

bool FileAccess::store_buffer(const PackedByteArray &p_buffer) {
	if (p_buffer.is_empty()) {
		return true;
	}
	return store_buffer(p_buffer.ptr(), uint64_t(p_buffer.size()));
}

bool FileAccess::store_var(const Variant &p_var, bool p_full_objects) {
	int len = 0;
	Error err = encode_variant(p_var, nullptr, len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	PackedByteArray buff;
	if (buff.resize(len) != OK) {
		return false;
	}
	err = encode_variant(p_var, buff.ptrw(), len, p_full_objects);
	ERR_FAIL_COND_V_MSG(err != OK, false, "Error when trying to encode Variant.");

	return store_32(uint32_t(len)) && store_buffer(buff);
}

Variant FileAccess::get_var(bool p_allow_objects) const {
	const uint32_t len = get_32();
	const PackedByteArray buff = get_buffer(int64_t(len));
	ERR_FAIL_COND_V((uint32_t)buff.size() != len, Variant());

	Variant v;
	const Error err = decode_variant(v, buff.ptr(), int(buff.size()), nullptr, p_allow_objects);
	ERR_FAIL_COND_V(err != OK, Variant());
	return v;
}

/* Whole files and digests */

PackedByteArray FileAccess::get_file_as_bytes(const String &p_path, Error *r_error) {
	Ref<FileAccess> f = open(p_path, READ, r_error);
	if (f.is_null()) {
		if (r_error) {
			return PackedByteArray();
		}
		ERR_FAIL_V_MSG(Vector<uint8_t>(), vformat("Can't open file from path '%s'.", p_path));
	}
	PackedByteArray data;
	if (data.resize(int64_t(f->get_length())) != OK) {
		if (r_error) {
			*r_error = ERR_OUT_OF_MEMORY;
		}
		return PackedByteArray();
	}
	if (!data.is_empty()) {
		uint8_t *bytes = data.ptrw();
		const uint64_t length = uint64_t(data.size());
		const uint64_t read = f->get_buffer(bytes, length);
		if (read < length) {
			// The file shrank while it was read: what did not come stays 0.
			memset(bytes + read, 0, length - read);
		}
	}
	return data;
}

String FileAccess::get_file_as_string(const String &p_path, Error *r_error) {
	Error err = OK;
	const PackedByteArray data = get_file_as_bytes(p_path, &err);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		if (r_error) {
			return String();
		}
		ERR_FAIL_V_MSG(String(), vformat("Can't get file as string from path '%s'.", p_path));
	}
	String text;
	text.append_utf8(reinterpret_cast<const char *>(data.ptr()), int(data.size()));
	return text;
}

namespace file_access_local {

// Feeds an open file to a hasher in blocks of 32768 bytes.
template <typename Hasher>
void hash_file(const Ref<FileAccess> &p_file, Hasher &r_hasher) {
	constexpr uint64_t BLOCK = 32768;
	uint8_t step[BLOCK];
	while (true) {
		const uint64_t read = p_file->get_buffer(step, BLOCK);
		if (read == 0 || read > BLOCK) {
			break;
		}
		r_hasher.update(step, size_t(read));
		if (read < 4096) {
			break;
		}
	}
}

String hex_of(const unsigned char *p_bytes, int p_count) {
	static const char digits[] = "0123456789abcdef";
	String text;
	for (int i = 0; i < p_count; i++) {
		text += char32_t(digits[p_bytes[i] >> 4]);
		text += char32_t(digits[p_bytes[i] & 15]);
	}
	return text;
}

} // namespace file_access_local

namespace file_access_local {

// The digest of a whole file as lower-case hexadecimal; empty when the file
// cannot be opened.
template <typename Hasher, int SIZE>
String digest_of_file(const String &p_path) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	Hasher hasher;
	hasher.start();
	hash_file(f, hasher);
	unsigned char hash[SIZE];
	hasher.finish(hash);
	return hex_of(hash, SIZE);
}

} // namespace file_access_local

String FileAccess::get_md5(const String &p_path) {
	return file_access_local::digest_of_file<CryptoCore::MD5Hasher, CryptoCore::MD5_SIZE>(p_path);
}

String FileAccess::get_sha256(const String &p_path) {
	return file_access_local::digest_of_file<CryptoCore::SHA256Hasher, CryptoCore::SHA256_SIZE>(p_path);
}

String FileAccess::get_multiple_md5(const Vector<String> &p_paths) {
	CryptoCore::MD5Hasher hasher;
	hasher.start();
	for (const String &path : p_paths) {
		Ref<FileAccess> f = open(path, READ);
		ERR_CONTINUE(f.is_null());
		file_access_local::hash_file(f, hasher);
	}
	unsigned char hash[CryptoCore::MD5_SIZE];
	hasher.finish(hash);
	return file_access_local::hex_of(hash, CryptoCore::MD5_SIZE);
}

/* The script-facing opens */

Ref<FileAccess> FileAccess::_open(const String &p_path, ModeFlags p_mode_flags) {
	Error err = OK;
	Ref<FileAccess> fa = open(p_path, p_mode_flags, &err);
	last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

namespace file_access_local {

// Opens the path and binds an encrypted file to it with p_bind (given the
// file and the direction); the error goes to p_last_error.
template <typename F>
Ref<FileAccess> open_encrypted_with(const String &p_path, FileAccess::ModeFlags p_mode_flags, Error &r_last_error, F p_bind) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, p_mode_flags, &err);
	r_last_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	const FileAccessEncrypted::Mode mode = p_mode_flags == FileAccess::WRITE ? FileAccessEncrypted::MODE_ENCRYPT : FileAccessEncrypted::MODE_DECRYPT;
	err = p_bind(fae, f, mode);
	r_last_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fae;
}

} // namespace file_access_local

Ref<FileAccess> FileAccess::open_encrypted(const String &p_path, ModeFlags p_mode_flags, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv) {
	return file_access_local::open_encrypted_with(p_path, p_mode_flags, last_open_error, [&](const Ref<FileAccessEncrypted> &fae, const Ref<FileAccess> &f, FileAccessEncrypted::Mode mode) {
		return fae->open_and_parse(f, p_key, mode, true, p_iv);
	});
}

Ref<FileAccess> FileAccess::open_encrypted_with_pass(const String &p_path, ModeFlags p_mode_flags, const String &p_pass) {
	return file_access_local::open_encrypted_with(p_path, p_mode_flags, last_open_error, [&](const Ref<FileAccessEncrypted> &fae, const Ref<FileAccess> &f, FileAccessEncrypted::Mode mode) {
		return fae->open_and_parse_password(f, p_pass, mode);
	});
}

Ref<FileAccess> FileAccess::open_compressed(const String &p_path, ModeFlags p_mode_flags, CompressionMode p_compress_mode) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->set_block_format("QCPF", Compression::Mode(p_compress_mode), 4096);
	const Error err = fac->open_internal(p_path, p_mode_flags);
	last_open_error = err;
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fac;
}

Ref<FileAccess> FileAccess::_create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return create_temp(p_mode_flags, p_prefix, p_extension, p_keep, &last_open_error);
}

PackedByteArray FileAccess::_get_file_as_bytes(const String &p_path) {
	return get_file_as_bytes(p_path, &last_open_error);
}

String FileAccess::_get_file_as_string(const String &p_path) {
	return get_file_as_string(p_path, &last_open_error);
}

Error FileAccess::get_open_error() {
	return last_open_error;
}

/* Script interface */

QUARN_VARIANT_ENUM(FileAccess::ModeFlags)
QUARN_VARIANT_ENUM(FileAccess::CompressionMode)
QUARN_VARIANT_ENUM(FileAccess::UnixPermissionFlags)

namespace file_access_local {

// Script forms of the path queries whose engine forms take or give plain
// integers, and of the opens whose arguments the scripts give typed.
Ref<FileAccess> create_temp_bind(FileAccess::ModeFlags p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep) {
	return FileAccess::_create_temp(p_mode_flags, p_prefix, p_extension, p_keep);
}

BitField<FileAccess::UnixPermissionFlags> get_unix_permissions_bind(const String &p_path) {
	return BitField<FileAccess::UnixPermissionFlags>(int64_t(FileAccess::get_unix_permissions(p_path)));
}

Error set_unix_permissions_bind(const String &p_path, BitField<FileAccess::UnixPermissionFlags> p_permissions) {
	return FileAccess::set_unix_permissions(p_path, uint32_t(int64_t(p_permissions)));
}

Ref<FileAccess> open_encrypted_without_iv(const String &p_path, FileAccess::ModeFlags p_mode_flags, const Vector<uint8_t> &p_key) {
	return FileAccess::open_encrypted(p_path, p_mode_flags, p_key);
}

// A static method kept for scripts written against the earlier interface.
template <typename M, typename... VarArgs>
void bind_static_compatibility(const char *p_name, M p_function, VarArgs... p_defaults) {
	MethodBind *bind = make_static_method_bind(p_function);
	if (bind) {
		bind->set_instance_class(FileAccess::get_class_static());
	}
	class_db_bind_local::register_bind(bind, true, p_name, p_defaults...);
}

} // namespace file_access_local

void FileAccess::_bind_methods() {
	using namespace file_access_local;
	const StringName cls = get_class_static();

	ClassDB::bind_static_method(cls, "open", &FileAccess::_open);
	ClassDB::bind_static_method(cls, "open_encrypted", &FileAccess::open_encrypted, Variant(Vector<uint8_t>()));
	ClassDB::bind_static_method(cls, "open_encrypted_with_pass", &FileAccess::open_encrypted_with_pass);
	ClassDB::bind_static_method(cls, "open_compressed", &FileAccess::open_compressed, Variant(int64_t(COMPRESSION_FASTLZ)));
	ClassDB::bind_static_method(cls, "get_open_error", &FileAccess::get_open_error);
	ClassDB::bind_static_method(cls, "create_temp", &create_temp_bind, Variant(String()), Variant(String()), Variant(false));

	ClassDB::bind_static_method(cls, "get_file_as_bytes", &FileAccess::_get_file_as_bytes);
	ClassDB::bind_static_method(cls, "get_file_as_string", &FileAccess::_get_file_as_string);

	ClassDB::bind_method("resize", &FileAccess::resize);
	ClassDB::bind_method("flush", &FileAccess::flush);
	ClassDB::bind_method("get_path", &FileAccess::get_path);
	ClassDB::bind_method("get_path_absolute", &FileAccess::get_path_absolute);
	ClassDB::bind_method("is_open", &FileAccess::is_open);
	ClassDB::bind_method("seek", &FileAccess::seek);
	ClassDB::bind_method("seek_end", &FileAccess::seek_end, Variant(0));
	ClassDB::bind_method("get_position", &FileAccess::get_position);
	ClassDB::bind_method("get_length", &FileAccess::get_length);
	ClassDB::bind_method("eof_reached", &FileAccess::eof_reached);
	ClassDB::bind_method("get_8", &FileAccess::get_8);
	ClassDB::bind_method("get_16", &FileAccess::get_16);
	ClassDB::bind_method("get_32", &FileAccess::get_32);
	ClassDB::bind_method("get_64", &FileAccess::get_64);
	ClassDB::bind_method("get_half", &FileAccess::get_half);
	ClassDB::bind_method("get_float", &FileAccess::get_float);
	ClassDB::bind_method("get_double", &FileAccess::get_double);
	ClassDB::bind_method("get_real", &FileAccess::get_real);
	ClassDB::bind_method("get_buffer", static_cast<PackedByteArray (FileAccess::*)(int64_t) const>(&FileAccess::get_buffer));
	ClassDB::bind_method("get_line", &FileAccess::get_line);
	ClassDB::bind_method("get_csv_line", &FileAccess::get_csv_line, Variant(","));
	ClassDB::bind_method("get_as_text", &FileAccess::get_as_text);
	ClassDB::bind_static_method(cls, "get_md5", &FileAccess::get_md5);
	ClassDB::bind_static_method(cls, "get_sha256", &FileAccess::get_sha256);
	ClassDB::bind_method("is_big_endian", &FileAccess::is_big_endian);
	ClassDB::bind_method("set_big_endian", &FileAccess::set_big_endian);
	ClassDB::bind_method("get_error", &FileAccess::get_error);
	ClassDB::bind_method("get_var", &FileAccess::get_var, Variant(false));

	ClassDB::bind_method("store_8", &FileAccess::store_8);
	ClassDB::bind_method("store_16", &FileAccess::store_16);
	ClassDB::bind_method("store_32", &FileAccess::store_32);
	ClassDB::bind_method("store_64", &FileAccess::store_64);
	ClassDB::bind_method("store_half", &FileAccess::store_half);
	ClassDB::bind_method("store_float", &FileAccess::store_float);
	ClassDB::bind_method("store_double", &FileAccess::store_double);
	ClassDB::bind_method("store_real", &FileAccess::store_real);
	ClassDB::bind_method("store_buffer", static_cast<bool (FileAccess::*)(const PackedByteArray &)>(&FileAccess::store_buffer));
	ClassDB::bind_method("store_line", &FileAccess::store_line);
	ClassDB::bind_method("store_csv_line", &FileAccess::store_csv_line, Variant(","));
	ClassDB::bind_method("store_string", &FileAccess::store_string);
	ClassDB::bind_method("store_var", &FileAccess::store_var, Variant(false));
	ClassDB::bind_method("store_pascal_string", &FileAccess::store_pascal_string);
	ClassDB::bind_method("get_pascal_string", &FileAccess::get_pascal_string);

	ClassDB::bind_method("close", &FileAccess::close);
	ClassDB::bind_static_method(cls, "file_exists", &FileAccess::exists);
	ClassDB::bind_static_method(cls, "get_modified_time", &FileAccess::get_modified_time);
	ClassDB::bind_static_method(cls, "get_access_time", &FileAccess::get_access_time);
	ClassDB::bind_static_method(cls, "get_size", &FileAccess::get_size);
	ClassDB::bind_static_method(cls, "get_unix_permissions", &get_unix_permissions_bind);
	ClassDB::bind_static_method(cls, "set_unix_permissions", &set_unix_permissions_bind);
	ClassDB::bind_static_method(cls, "get_hidden_attribute", &FileAccess::get_hidden_attribute);
	ClassDB::bind_static_method(cls, "set_hidden_attribute", &FileAccess::set_hidden_attribute);
	ClassDB::bind_static_method(cls, "set_read_only_attribute", &FileAccess::set_read_only_attribute);
	ClassDB::bind_static_method(cls, "get_read_only_attribute", &FileAccess::get_read_only_attribute);
	ClassDB::bind_static_method(cls, "get_extended_attribute", &FileAccess::get_extended_attribute);
	ClassDB::bind_static_method(cls, "get_extended_attribute_string", &FileAccess::get_extended_attribute_string);
	ClassDB::bind_static_method(cls, "set_extended_attribute", &FileAccess::set_extended_attribute);
	ClassDB::bind_static_method(cls, "set_extended_attribute_string", &FileAccess::set_extended_attribute_string);
	ClassDB::bind_static_method(cls, "remove_extended_attribute", &FileAccess::remove_extended_attribute);
	ClassDB::bind_static_method(cls, "get_extended_attributes_list", &FileAccess::get_extended_attributes_list);

	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "big_endian"), "set_big_endian", "is_big_endian");

	QUARN_BIND_ENUM_CONSTANT(READ);
	QUARN_BIND_ENUM_CONSTANT(WRITE);
	QUARN_BIND_ENUM_CONSTANT(READ_WRITE);
	QUARN_BIND_ENUM_CONSTANT(WRITE_READ);

	QUARN_BIND_ENUM_CONSTANT(COMPRESSION_FASTLZ);
	QUARN_BIND_ENUM_CONSTANT(COMPRESSION_DEFLATE);
	QUARN_BIND_ENUM_CONSTANT(COMPRESSION_ZSTD);
	QUARN_BIND_ENUM_CONSTANT(COMPRESSION_GZIP);
	QUARN_BIND_ENUM_CONSTANT(COMPRESSION_BROTLI);

	QUARN_BIND_BITFIELD_FLAG(UNIX_READ_OWNER);
	QUARN_BIND_BITFIELD_FLAG(UNIX_WRITE_OWNER);
	QUARN_BIND_BITFIELD_FLAG(UNIX_EXECUTE_OWNER);
	QUARN_BIND_BITFIELD_FLAG(UNIX_READ_GROUP);
	QUARN_BIND_BITFIELD_FLAG(UNIX_WRITE_GROUP);
	QUARN_BIND_BITFIELD_FLAG(UNIX_EXECUTE_GROUP);
	QUARN_BIND_BITFIELD_FLAG(UNIX_READ_OTHER);
	QUARN_BIND_BITFIELD_FLAG(UNIX_WRITE_OTHER);
	QUARN_BIND_BITFIELD_FLAG(UNIX_EXECUTE_OTHER);
	QUARN_BIND_BITFIELD_FLAG(UNIX_SET_USER_ID);
	QUARN_BIND_BITFIELD_FLAG(UNIX_SET_GROUP_ID);
	QUARN_BIND_BITFIELD_FLAG(UNIX_RESTRICTED_DELETE);
}

void FileAccess::_bind_compatibility_methods() {
	using namespace file_access_local;
	bind_static_compatibility("open_encrypted", &open_encrypted_without_iv);
	bind_static_compatibility("create_temp", &FileAccess::_create_temp, Variant(String()), Variant(String()), Variant(false));
	ClassDB::bind_compatibility_method("store_8", &FileAccess::_store_8_compat);
	ClassDB::bind_compatibility_method("store_16", &FileAccess::_store_16_compat);
	ClassDB::bind_compatibility_method("store_32", &FileAccess::_store_32_compat);
	ClassDB::bind_compatibility_method("store_64", &FileAccess::_store_64_compat);
	ClassDB::bind_compatibility_method("store_half", &FileAccess::_store_half_compat);
	ClassDB::bind_compatibility_method("store_float", &FileAccess::_store_float_compat);
	ClassDB::bind_compatibility_method("store_double", &FileAccess::_store_double_compat);
	ClassDB::bind_compatibility_method("store_real", &FileAccess::_store_real_compat);
	ClassDB::bind_compatibility_method("store_buffer", &FileAccess::_store_buffer_compat);
	ClassDB::bind_compatibility_method("store_line", &FileAccess::_store_line_compat);
	ClassDB::bind_compatibility_method("store_csv_line", &FileAccess::_store_csv_line_compat, Variant(","));
	ClassDB::bind_compatibility_method("store_string", &FileAccess::_store_string_compat);
	ClassDB::bind_compatibility_method("store_var", &FileAccess::_store_var_compat, Variant(false));
	ClassDB::bind_compatibility_method("store_pascal_string", &FileAccess::_store_pascal_string_compat);
	ClassDB::bind_compatibility_method("get_as_text", &FileAccess::get_as_text_skip_cr, Variant(false));
}
