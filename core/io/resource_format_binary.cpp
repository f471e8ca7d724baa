#include "core/io/resource_format_binary.h"

#include "core/io/file_access_compressed.h"
#include "core/io/missing_resource.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <cstring>

using namespace binary_resource;

BinaryResourceSceneAccess &BinaryResourceSceneAccess::get() {
	static BinaryResourceSceneAccess access;
	return access;
}

namespace {

// Largest piece read at once while a buffer grows: a forged length in a
// compressed stream (whose stated size is itself only a claim) costs no
// more memory than the data that really follows it.
constexpr uint64_t READ_CHUNK = 64 * 1024;

// Numbers of a byte run read from the file, in the file's byte order.
struct ByteCursor {
	const uint8_t *p;
	bool big_endian;
	bool real_is_double;

	uint32_t u32() {
		uint32_t v;
		if (big_endian) {
			v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
		} else {
			v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
		}
		p += 4;
		return v;
	}
	uint64_t u64() {
		const uint64_t a = u32();
		const uint64_t b = u32();
		return big_endian ? (a << 32) | b : (b << 32) | a;
	}
	float f32() {
		const uint32_t bits = u32();
		float v;
		memcpy(&v, &bits, 4);
		return v;
	}
	double f64() {
		const uint64_t bits = u64();
		double v;
		memcpy(&v, &bits, 8);
		return v;
	}
	float real() { return real_is_double ? float(f64()) : f32(); }
};

} // namespace

String binary_resource::localize_path(const String &p_path) {
	return ResourceLoader::resolve_local_path(p_path);
}

Error binary_resource::open_compressed_stream(const Ref<FileAccess> &p_file, Ref<FileAccess> &r_stream) {
	const uint64_t position = p_file->get_position();
	const uint32_t mode = p_file->get_32();
	const uint32_t block_size = p_file->get_32();
	if (p_file->eof_reached() || mode != Compression::MODE_ZSTD || block_size != COMPRESSED_BLOCK_SIZE) {
		return ERR_FILE_CORRUPT;
	}
	p_file->seek(position);
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->set_block_format("RSCC", Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
	const Error err = fac->open_after_magic(p_file);
	if (err == OK) {
		r_stream = fac;
	}
	return err;
}

ResourceLoaderBinary::~ResourceLoaderBinary() {
	file.unref();
}

uint64_t ResourceLoaderBinary::_remaining() const {
	if (file.is_null()) {
		return 0;
	}
	const uint64_t position = file->get_position();
	return position >= file_length ? 0 : file_length - position;
}

bool ResourceLoaderBinary::_can_hold(uint64_t p_count, uint64_t p_item_size) {
	// p_item_size is a small constant, so the product cannot wrap for a
	// 32-bit count.
	if (p_count * p_item_size > _remaining()) {
		error = ERR_FILE_CORRUPT;
		return false;
	}
	return true;
}

namespace {

// Reads p_bytes into r_buffer, growing it only as data arrives; false when
// the stream ends first.
template <typename T>
bool read_growing(const Ref<FileAccess> &p_file, Vector<T> &r_buffer, uint64_t p_bytes) {
	static_assert(sizeof(T) == 1, "byte buffers only");
	uint64_t done = 0;
	while (done < p_bytes) {
		const uint64_t step = std::min(READ_CHUNK, p_bytes - done);
		if (uint64_t(r_buffer.size()) < done + step && r_buffer.resize(int64_t(done + step)) != OK) {
			return false;
		}
		if (p_file->get_buffer(reinterpret_cast<uint8_t *>(r_buffer.ptrw()) + done, step) != step) {
			return false;
		}
		done += step;
	}
	return true;
}

} // namespace

String ResourceLoaderBinary::_read_unicode_string() {
	const uint32_t length = file->get_32();
	if (length == 0 || error != OK) {
		return String();
	}
	if (length > uint32_t(INT32_MAX) || !_can_hold(length, 1) || !read_growing(file, string_buffer, length)) {
		error = ERR_FILE_CORRUPT;
		return String();
	}
	String text;
	text.append_utf8(string_buffer.ptr(), int(length));
	return text;
}

StringName ResourceLoaderBinary::_read_string_ref() {
	const uint32_t id = file->get_32();
	if (id & STRING_REF_INLINE) {
		const uint32_t length = id & ~STRING_REF_INLINE;
		if (length == 0) {
			return StringName();
		}
		if (!_can_hold(length, 1) || !read_growing(file, string_buffer, length)) {
			error = ERR_FILE_CORRUPT;
			return StringName();
		}
		String text;
		text.append_utf8(string_buffer.ptr(), int(length));
		return StringName(text);
	}
	// An index outside the table cannot be resolved: the file is corrupt.
	if (id >= uint32_t(string_map.size())) {
		error = ERR_FILE_CORRUPT;
		ERR_FAIL_V_MSG(StringName(), vformat("'%s': String table index %d is out of range (%d strings).", local_path, int64_t(id), string_map.size()));
	}
	return string_map[id];
}

Error ResourceLoaderBinary::_parse_object(Variant &r_v) {
	const uint32_t kind = file->get_32();
	switch (kind) {
		case OBJECT_REF_EMPTY:
			break;
		case OBJECT_REF_EXTERNAL_PATH: {
			const String ext_type = _read_unicode_string();
			String path = _read_unicode_string();
			if (error != OK) {
				return error;
			}
			if (!path.contains("://") && path.is_relative_path()) {
				path = localize_path(res_path.get_base_dir().path_join(path));
			}
			if (const String *mapped = remaps.getptr(path)) {
				path = *mapped;
			}
			Ref<Resource> res = ResourceLoader::load(path, ext_type, cache_mode_for_external);
			if (res.is_null()) {
				WARN_PRINT(vformat("Couldn't load resource: %s.", path));
			}
			r_v = res;
		} break;
		case OBJECT_REF_INTERNAL: {
			const uint32_t index = file->get_32();
			String path;
			if (using_named_scene_ids) {
				ERR_FAIL_INDEX_V((int)index, internal_resources.size(), ERR_PARSE_ERROR);
				path = internal_resources[index].path;
			} else {
				path = res_path + "::" + itos(index);
			}
			if (const Ref<Resource> *cached = internal_index_cache.getptr(path)) {
				r_v = *cached;
			} else {
				WARN_PRINT(vformat("Couldn't load resource (no cache): %s.", path));
				r_v = Variant();
			}
		} break;
		case OBJECT_REF_EXTERNAL_INDEX: {
			const uint32_t index = file->get_32();
			if (index >= uint32_t(external_resources.size())) {
				WARN_PRINT("Broken external resource! (index out of size)");
				r_v = Variant();
				break;
			}
			const ExternalResource &ext = external_resources[index];
			if (ext.load_token.is_null()) {
				// The load went on without this dependency.
				r_v = Variant();
				break;
			}
			Error err = OK;
			Ref<Resource> res = ResourceLoader::_load_finish(ext.load_token, &err);
			if (res.is_null()) {
				if (!ResourceLoader::is_clearing_load_tasks()) {
					if (ResourceLoader::get_abort_on_missing_resources()) {
						error = ERR_FILE_MISSING_DEPENDENCIES;
						ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", ext.path));
					}
					ResourceLoader::report_missing_dependency(local_path, ext.path, ext.type);
				}
				r_v = Variant();
			} else {
				r_v = res;
			}
		} break;
		default:
			ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	return OK;
}

Error ResourceLoaderBinary::_parse_variant(Variant &r_v, int p_depth) {
	// Containers nest; a forged file must not exhaust the stack.
	if (p_depth > Variant::MAX_RECURSION_DEPTH) {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("'%s': Values nested too deeply.", local_path));
	}
	const uint32_t tag = file->get_32();
	const bool be = file->is_big_endian();
	const bool dbl = file->is_real_double();
	const uint32_t real_size = dbl ? 8 : 4;
	// Reads a packed array's count and its elements of p_element_size
	// bytes each, decoding every element with p_decode.
	auto read_packed = [&](auto &r_array, uint64_t p_element_size, auto p_decode) -> bool {
		const uint64_t total = uint64_t(file->get_32()) * p_element_size;
		Vector<uint8_t> bytes;
		if (!_can_hold(total, 1) || !read_growing(file, bytes, total)) {
			error = ERR_FILE_CORRUPT;
			return false;
		}
		const int64_t count = int64_t(total / p_element_size);
		ByteCursor cursor { bytes.ptr(), be, dbl };
		r_array.resize(count);
		auto *w = r_array.ptrw();
		for (int64_t i = 0; i < count; i++) {
			p_decode(cursor, w[i]);
		}
		return true;
	};

	switch (tag) {
		case TAG_NIL:
			r_v = Variant();
			break;
		case TAG_BOOL:
			r_v = bool(file->get_32());
			break;
		case TAG_INT:
			r_v = int64_t(int32_t(file->get_32()));
			break;
		case TAG_INT64:
			r_v = int64_t(file->get_64());
			break;
		case TAG_FLOAT:
			r_v = double(file->get_real());
			break;
		case TAG_DOUBLE:
			r_v = file->get_double();
			break;
		case TAG_STRING:
			r_v = _read_unicode_string();
			break;
		case TAG_STRING_NAME:
			r_v = StringName(_read_unicode_string());
			break;
		case TAG_VECTOR2: {
			Vector2 v;
			v.x = file->get_real();
			v.y = file->get_real();
			r_v = v;
		} break;
		case TAG_VECTOR2I: {
			Vector2i v;
			v.x = int32_t(file->get_32());
			v.y = int32_t(file->get_32());
			r_v = v;
		} break;
		case TAG_RECT2: {
			Rect2 v;
			v.position.x = file->get_real();
			v.position.y = file->get_real();
			v.size.x = file->get_real();
			v.size.y = file->get_real();
			r_v = v;
		} break;
		case TAG_RECT2I: {
			Rect2i v;
			v.position.x = int32_t(file->get_32());
			v.position.y = int32_t(file->get_32());
			v.size.x = int32_t(file->get_32());
			v.size.y = int32_t(file->get_32());
			r_v = v;
		} break;
		case TAG_VECTOR3: {
			Vector3 v;
			v.x = file->get_real();
			v.y = file->get_real();
			v.z = file->get_real();
			r_v = v;
		} break;
		case TAG_VECTOR3I: {
			Vector3i v;
			v.x = int32_t(file->get_32());
			v.y = int32_t(file->get_32());
			v.z = int32_t(file->get_32());
			r_v = v;
		} break;
		case TAG_VECTOR4: {
			Vector4 v;
			v.x = file->get_real();
			v.y = file->get_real();
			v.z = file->get_real();
			v.w = file->get_real();
			r_v = v;
		} break;
		case TAG_VECTOR4I: {
			Vector4i v;
			v.x = int32_t(file->get_32());
			v.y = int32_t(file->get_32());
			v.z = int32_t(file->get_32());
			v.w = int32_t(file->get_32());
			r_v = v;
		} break;
		case TAG_PLANE: {
			Plane v;
			v.normal.x = file->get_real();
			v.normal.y = file->get_real();
			v.normal.z = file->get_real();
			v.d = file->get_real();
			r_v = v;
		} break;
		case TAG_QUATERNION: {
			Quaternion v;
			v.x = file->get_real();
			v.y = file->get_real();
			v.z = file->get_real();
			v.w = file->get_real();
			r_v = v;
		} break;
		case TAG_AABB: {
			AABB v;
			v.position.x = file->get_real();
			v.position.y = file->get_real();
			v.position.z = file->get_real();
			v.size.x = file->get_real();
			v.size.y = file->get_real();
			v.size.z = file->get_real();
			r_v = v;
		} break;
		case TAG_BASIS: {
			Basis v;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					v.rows[i][j] = file->get_real();
				}
			}
			r_v = v;
		} break;
		case TAG_TRANSFORM3D: {
			Transform3D v;
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					v.basis.rows[i][j] = file->get_real();
				}
			}
			v.origin.x = file->get_real();
			v.origin.y = file->get_real();
			v.origin.z = file->get_real();
			r_v = v;
		} break;
		case TAG_TRANSFORM2D: {
			Transform2D v;
			for (int i = 0; i < 3; i++) {
				v.columns[i].x = file->get_real();
				v.columns[i].y = file->get_real();
			}
			r_v = v;
		} break;
		case TAG_PROJECTION: {
			Projection v;
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					v.columns[i][j] = file->get_real();
				}
			}
			r_v = v;
		} break;
		case TAG_COLOR: {
			Color v;
			v.r = file->get_float();
			v.g = file->get_float();
			v.b = file->get_float();
			v.a = file->get_float();
			r_v = v;
		} break;
		case TAG_NODE_PATH: {
			const int name_count = file->get_16();
			uint32_t sub_word = file->get_16();
			const bool absolute = sub_word & 0x8000;
			int subname_count = int(sub_word & 0x7FFF);
			if (ver_format < 3) {
				subname_count++;
			}
			if (!_can_hold(uint64_t(name_count) + uint64_t(subname_count), 4)) {
				return error;
			}
			Vector<StringName> names;
			Vector<StringName> subnames;
			for (int i = 0; i < name_count && error == OK; i++) {
				names.push_back(_read_string_ref());
			}
			for (int i = 0; i < subname_count && error == OK; i++) {
				subnames.push_back(_read_string_ref());
			}
			if (error != OK) {
				return error;
			}
			r_v = NodePath(names, subnames, absolute);
		} break;
		case TAG_RID:
			r_v = int64_t(file->get_32());
			break;
		case TAG_OBJECT: {
			r_v = Variant();
			const Error err = _parse_object(r_v);
			if (err != OK) {
				return err;
			}
		} break;
		case TAG_CALLABLE:
			r_v = Callable();
			break;
		case TAG_SIGNAL:
			r_v = Signal();
			break;
		case TAG_DICTIONARY: {
			const uint32_t count = file->get_32() & 0x7FFFFFFF;
			// Each key and each value takes at least its tag.
			if (!_can_hold(count, 8)) {
				return error;
			}
			Dictionary d;
			for (uint32_t i = 0; i < count; i++) {
				Variant key;
				Variant value;
				Error err = _parse_variant(key, p_depth + 1);
				if (err == OK) {
					err = _parse_variant(value, p_depth + 1);
				}
				if (err != OK) {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				}
				d[key] = value;
			}
			r_v = d;
		} break;
		case TAG_ARRAY: {
			const uint32_t count = file->get_32() & 0x7FFFFFFF;
			if (!_can_hold(count, 4)) {
				return error;
			}
			Array a;
			for (uint32_t i = 0; i < count; i++) {
				Variant value;
				if (_parse_variant(value, p_depth + 1) != OK) {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, "Error when trying to parse Variant.");
				}
				a.push_back(value);
			}
			r_v = a;
		} break;
		case TAG_PACKED_BYTE_ARRAY: {
			const uint32_t count = file->get_32();
			Vector<uint8_t> array;
			const uint32_t padding = (4 - (count % 4)) % 4;
			if (!_can_hold(uint64_t(count) + padding, 1) || !read_growing(file, array, count)) {
				error = ERR_FILE_CORRUPT;
				return error;
			}
			uint8_t pad[4];
			file->get_buffer(pad, padding);
			r_v = array;
		} break;
		case TAG_PACKED_INT32_ARRAY: {
			Vector<int32_t> array;
			if (!read_packed(array, 4, [](ByteCursor &c, int32_t &r) { r = int32_t(c.u32()); })) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_INT64_ARRAY: {
			Vector<int64_t> array;
			if (!read_packed(array, 8, [](ByteCursor &c, int64_t &r) { r = int64_t(c.u64()); })) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_FLOAT32_ARRAY: {
			Vector<float> array;
			if (!read_packed(array, 4, [](ByteCursor &c, float &r) { r = c.f32(); })) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_FLOAT64_ARRAY: {
			Vector<double> array;
			if (!read_packed(array, 8, [](ByteCursor &c, double &r) { r = c.f64(); })) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_STRING_ARRAY: {
			const uint32_t count = file->get_32();
			if (!_can_hold(count, 4)) {
				return error;
			}
			Vector<String> array;
			for (uint32_t i = 0; i < count && error == OK; i++) {
				array.push_back(_read_unicode_string());
			}
			if (error != OK) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_VECTOR2_ARRAY: {
			Vector<Vector2> array;
			if (!read_packed(array, 2 * real_size, [](ByteCursor &c, Vector2 &r) {
					r.x = c.real();
					r.y = c.real();
				})) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_VECTOR3_ARRAY: {
			Vector<Vector3> array;
			if (!read_packed(array, 3 * real_size, [](ByteCursor &c, Vector3 &r) {
					r.x = c.real();
					r.y = c.real();
					r.z = c.real();
				})) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_COLOR_ARRAY: {
			// Colours are 32-bit whatever the real width.
			Vector<Color> array;
			if (!read_packed(array, 16, [](ByteCursor &c, Color &r) {
					r.r = c.f32();
					r.g = c.f32();
					r.b = c.f32();
					r.a = c.f32();
				})) {
				return error;
			}
			r_v = array;
		} break;
		case TAG_PACKED_VECTOR4_ARRAY: {
			Vector<Vector4> array;
			if (!read_packed(array, 4 * real_size, [](ByteCursor &c, Vector4 &r) {
					r.x = c.real();
					r.y = c.real();
					r.z = c.real();
					r.w = c.real();
				})) {
				return error;
			}
			r_v = array;
		} break;
		default:
			ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	if (error != OK) {
		return error;
	}
	// A value that runs past the end of the stream was cut off.
	if (file->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		return error;
	}
	return OK;
}

bool ResourceLoaderBinary::_open_stream(Ref<FileAccess> p_file, bool p_report) {
	error = OK;
	file = p_file;
	uint8_t header[4] = {};
	file->get_buffer(header, 4);
	if (memcmp(header, "RSCC", 4) == 0) {
		Ref<FileAccess> stream;
		error = open_compressed_stream(file, stream);
		if (error != OK) {
			file.unref();
			if (p_report) {
				ERR_FAIL_V_MSG(false, vformat("Failed to open binary resource file: '%s'.", local_path));
			}
			return false;
		}
		file = stream;
	} else if (memcmp(header, "RSRC", 4) != 0) {
		error = ERR_FILE_UNRECOGNIZED;
		file.unref();
		if (p_report) {
			ERR_FAIL_V_MSG(false, vformat("Unrecognized binary resource file: '%s'.", local_path));
		}
		return false;
	}

	file_length = file->get_length();
	const uint32_t big_endian = file->get_32();
	file->get_32(); // The real width word: the flags say it.
	file->set_big_endian(big_endian != 0);
	const uint32_t ver_major = file->get_32();
	const uint32_t ver_minor = file->get_32();
	ver_format = file->get_32();
	if (ver_format > FORMAT_VERSION || ver_major > ENGINE_MAJOR) {
		file.unref();
		error = ERR_FILE_UNRECOGNIZED;
		if (p_report) {
			ERR_FAIL_V_MSG(false, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", local_path, ver_format, ver_major, ver_minor, "4.7"));
		}
		return false;
	}
	return true;
}

void ResourceLoaderBinary::open(Ref<FileAccess> p_file, bool p_no_resources, bool p_keep_uuid_paths) {
	if (!_open_stream(p_file, true)) {
		return;
	}

	type = _read_unicode_string();
	import_metadata_offset = file->get_64();
	const uint32_t flags = file->get_32();
	using_named_scene_ids = flags & HEADER_FLAG_NAMED_SCENE_IDS;
	using_uids = flags & HEADER_FLAG_UIDS;
	if (flags & HEADER_FLAG_REAL_IS_DOUBLE) {
		file->set_real_is_double(true);
	}
	const uint64_t uid_word = file->get_64();
	uid = using_uids ? ResourceUID::ID(uid_word) : ResourceUID::INVALID_ID;
	if (flags & HEADER_FLAG_SCRIPT_CLASS) {
		script_class = _read_unicode_string();
	}
	for (uint32_t i = 0; i < RESERVED_FIELDS; i++) {
		file->get_32();
	}

	if (p_no_resources || error != OK) {
		if (error != OK) {
			file.unref();
		}
		return;
	}

	const uint32_t string_count = file->get_32();
	if (_can_hold(string_count, 4)) {
		for (uint32_t i = 0; i < string_count && error == OK; i++) {
			string_map.push_back(StringName(_read_unicode_string()));
		}
	}

	const uint32_t external_count = file->get_32();
	if (error == OK && _can_hold(external_count, using_uids ? 16 : 8)) {
		ResourceUID *uids = ResourceUID::get_singleton();
		for (uint32_t i = 0; i < external_count && error == OK; i++) {
			ExternalResource er;
			er.type = _read_unicode_string();
			er.path = _read_unicode_string();
			if (using_uids) {
				er.uid = ResourceUID::ID(file->get_64());
				if (!p_keep_uuid_paths && er.uid != ResourceUID::INVALID_ID && uids) {
					if (uids->has_id(er.uid)) {
						er.path = uids->get_id_path(er.uid);
					} else {
						WARN_PRINT(vformat("'%s': In external resource #%d, invalid UID: '%s' - using text path instead: '%s'.", res_path, int64_t(i), uids->id_to_text(er.uid), er.path));
					}
				}
			}
			external_resources.push_back(er);
		}
	}

	const uint32_t internal_count = file->get_32();
	if (error == OK && _can_hold(internal_count, 12)) {
		for (uint32_t i = 0; i < internal_count && error == OK; i++) {
			InternalResource ir;
			ir.path = _read_unicode_string();
			ir.offset = file->get_64();
			// A body must start inside the stream.
			if (ir.offset >= file_length) {
				error = ERR_FILE_CORRUPT;
			}
			internal_resources.push_back(ir);
		}
	}

	if (error == OK && file->eof_reached()) {
		error = ERR_FILE_CORRUPT;
		file.unref();
		ERR_FAIL_MSG(vformat("Premature end of file (EOF): '%s'.", local_path));
	}
	if (error != OK) {
		file.unref();
		ERR_FAIL_MSG(vformat("'%s': The resource tables are corrupt.", local_path));
	}
}

Error ResourceLoaderBinary::load() {
	if (error != OK) {
		return error;
	}

	for (int i = 0; i < external_resources.size(); i++) {
		ExternalResource &er = external_resources.ptrw()[i];
		String path = er.path;
		if (const String *mapped = remaps.getptr(path)) {
			path = *mapped;
		}
		if (!path.contains("://") && path.is_relative_path()) {
			// A path relative to this file's directory.
			path = localize_path(local_path.get_base_dir().path_join(er.path));
		}
		er.path = path;
		er.load_token = ResourceLoader::_load_start(path, er.type, use_sub_threads ? ResourceLoader::LOAD_START_DISTRIBUTED : ResourceLoader::LOAD_START_CALLER_THREAD, cache_mode_for_external);
		if (er.load_token.is_null()) {
			if (ResourceLoader::get_abort_on_missing_resources()) {
				error = ERR_FILE_MISSING_DEPENDENCIES;
				ERR_FAIL_V_MSG(error, vformat("Can't load dependency: '%s'.", path));
			}
			ResourceLoader::report_missing_dependency(local_path, path, er.type);
		}
	}

	const int count = internal_resources.size();
	for (int i = 0; i < count; i++) {
		const bool main = i == count - 1;
		String path;
		String id;
		if (!main) {
			path = internal_resources[i].path;
			if (path.begins_with("local://")) {
				id = path.substr(8);
				path = res_path + "::" + id;
				internal_resources.ptrw()[i].path = path;
			}
			if (cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE && !path.is_empty()) {
				Ref<Resource> cached = ResourcePathCache::lookup(path);
				if (cached.is_valid()) {
					error = OK;
					internal_index_cache[path] = cached;
					continue;
				}
			}
		} else if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE && !ResourcePathCache::contains(res_path)) {
			path = res_path;
		}

		file->seek(internal_resources[i].offset);
		const String t = _read_unicode_string();
		if (error != OK) {
			return error;
		}

		Ref<Resource> res;
		if (main) {
			res = ResourceLoader::get_outer_load_override(local_path);
		}
		bool reused = false;
		if (res.is_null() && cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE && !path.is_empty()) {
			Ref<Resource> cached = ResourcePathCache::lookup(path);
			if (cached.is_valid() && cached->get_class() == t) {
				cached->reset_state();
				res = cached;
				reused = true;
			}
		}
		MissingResource *missing_resource = nullptr;
		if (res.is_null()) {
			// Only resource classes are made: a file must not construct any
			// other class of the registry.
			Object *obj = nullptr;
			if (ClassDB::class_exists(t) && ClassDB::is_parent_class(t, Resource::get_class_static())) {
				obj = ClassDB::instantiate(t);
			}
			if (!obj) {
				if (ClassDB::class_exists(t)) {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(error, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, t));
				}
				if (!ResourceLoader::is_creating_missing_resources()) {
					error = ERR_FILE_CORRUPT;
					ERR_FAIL_V_MSG(error, vformat("'%s': Resource of unrecognized type in file: '%s'.", local_path, t));
				}
				missing_resource = memnew(MissingResource);
				missing_resource->set_original_class(t);
				missing_resource->set_recording_properties(true);
				obj = missing_resource;
			}
			Resource *r = Object::cast_to<Resource>(obj);
			if (!r) {
				error = ERR_FILE_CORRUPT;
				const String cls = obj->get_class();
				memdelete(obj);
				ERR_FAIL_V_MSG(error, vformat("'%s': Resource type in resource field not a resource, type is: %s.", local_path, cls));
			}
			res = Ref<Resource>(r);
		}
		if (!reused) {
			if (!path.is_empty()) {
				if (cache_mode != ResourceFormatLoader::CACHE_MODE_IGNORE) {
					res->set_path(path, cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE);
				} else {
					res->set_path_cache(path);
				}
			}
			res->set_scene_unique_id(id);
		}
		if (!main) {
			internal_index_cache[path] = res;
		}

		const uint32_t property_count = file->get_32();
		if (!_can_hold(property_count, 8)) {
			return error;
		}
		Dictionary missing_properties;
		for (uint32_t j = 0; j < property_count; j++) {
			const StringName name = _read_string_ref();
			if (error != OK) {
				return error;
			}
			if (name == StringName()) {
				error = ERR_FILE_CORRUPT;
				ERR_FAIL_V(ERR_FILE_CORRUPT);
			}
			Variant value;
			error = _parse_variant(value, 0);
			if (error != OK) {
				return error;
			}

			bool set_value = true;
			if (value.get_type() == Variant::OBJECT && missing_resource == nullptr && ResourceLoader::is_creating_missing_resources()) {
				if (Object::cast_to<MissingResource>(value.get_validated_object())) {
					missing_properties[name] = value;
					set_value = false;
				}
			}
			if (set_value && value.get_type() == Variant::ARRAY) {
				const Variant current = res->get(name);
				if (current.get_type() == Variant::ARRAY) {
					const Array current_array = current;
					const Array stored = value;
					if (!current_array.is_same_typed(stored)) {
						value = Array(stored, current_array.get_typed_builtin(), current_array.get_typed_class_name(), current_array.get_typed_script());
					}
				}
			}
			if (set_value && value.get_type() == Variant::DICTIONARY) {
				const Variant current = res->get(name);
				if (current.get_type() == Variant::DICTIONARY) {
					const Dictionary current_dict = current;
					const Dictionary stored = value;
					if (!current_dict.is_same_typed(stored)) {
						value = Dictionary(stored, current_dict.get_typed_key_builtin(), current_dict.get_typed_key_class_name(), current_dict.get_typed_key_script(), current_dict.get_typed_value_builtin(), current_dict.get_typed_value_class_name(), current_dict.get_typed_value_script());
					}
				}
			}
			if (set_value) {
				res->set(name, value);
			}
		}

		if (missing_resource) {
			missing_resource->set_recording_properties(false);
		}
		if (!missing_properties.is_empty()) {
			res->set_meta("_missing_resources", missing_properties);
		}
		if (progress) {
			*progress = float(i + 1) / float(count);
		}
		resource_cache.push_back(res);

		if (main) {
			file.unref();
			resource = res;
			resource->mark_translation_remapped(translation_remapped);
			error = OK;
			return OK;
		}
	}
	return ERR_FILE_EOF;
}

String ResourceLoaderBinary::recognize(Ref<FileAccess> p_file) {
	if (!_open_stream(p_file, false)) {
		return String();
	}
	const String class_name = _read_unicode_string();
	return error == OK ? class_name : String();
}

String ResourceLoaderBinary::recognize_script_class(Ref<FileAccess> p_file) {
	if (!_open_stream(p_file, false)) {
		return String();
	}
	_read_unicode_string();
	file->get_64();
	const uint32_t flags = file->get_32();
	file->get_64();
	if (error != OK || !(flags & HEADER_FLAG_SCRIPT_CLASS)) {
		return String();
	}
	const String result = _read_unicode_string();
	return error == OK ? result : String();
}

/* ResourceFormatLoaderBinary */

Ref<Resource> ResourceFormatLoaderBinary::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_FILE_CANT_OPEN;
	}
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));

	ResourceLoaderBinary loader;
	switch (p_cache_mode) {
		case CACHE_MODE_IGNORE:
		case CACHE_MODE_REUSE:
		case CACHE_MODE_REPLACE:
			loader.cache_mode = p_cache_mode;
			loader.cache_mode_for_external = CACHE_MODE_REUSE;
			break;
		case CACHE_MODE_IGNORE_DEEP:
			loader.cache_mode = CACHE_MODE_IGNORE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
		case CACHE_MODE_REPLACE_DEEP:
			loader.cache_mode = CACHE_MODE_REPLACE;
			loader.cache_mode_for_external = p_cache_mode;
			break;
	}
	loader.use_sub_threads = p_use_sub_threads;
	loader.progress = r_progress;
	const String path = !p_original_path.is_empty() ? p_original_path : p_path;
	loader.local_path = localize_path(path);
	loader.res_path = loader.local_path;
	loader.open(f);

	err = loader.load();
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<Resource>();
	}
	return loader.resource;
}

void ResourceFormatLoaderBinary::get_recognized_extensions(List<String> *p_extensions) const {
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	extensions.sort();
	for (const String &e : extensions) {
		p_extensions->push_back(e.to_lower());
	}
}

void ResourceFormatLoaderBinary::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty()) {
		get_recognized_extensions(p_extensions);
		return;
	}
	if (p_type == "QNExtension") {
		return;
	}
	List<String> extensions;
	ClassDB::get_extensions_for_type(p_type, &extensions);
	extensions.sort();
	for (const String &e : extensions) {
		p_extensions->push_back(e.to_lower());
	}
}

String ResourceFormatLoaderBinary::get_resource_type(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize_path(p_path);
	loader.res_path = loader.local_path;
	const String r = loader.recognize(f);
	return ClassDB::get_compatibility_remapped_class(r);
}

String ResourceFormatLoaderBinary::get_resource_script_class(const String &p_path) const {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return String();
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize_path(p_path);
	loader.res_path = loader.local_path;
	return loader.recognize_script_class(f);
}

int64_t ResourceFormatLoaderBinary::get_resource_uid(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (!ClassDB::is_resource_extension(extension)) {
		return ResourceUID::INVALID_ID;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	ResourceLoaderBinary loader;
	loader.local_path = localize_path(p_path);
	loader.res_path = loader.local_path;
	loader.open(f, true);
	if (loader.error != OK) {
		return ResourceUID::INVALID_ID;
	}
	return loader.uid;
}
