// Saving in the binary resource format, and rewriting the UID of a saved
// file in place.

#include "core/io/resource_format_binary.h"

#include "core/io/file_access_compressed.h"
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
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <algorithm>

using namespace binary_resource;

ResourceFormatSaverBinary *ResourceFormatSaverBinary::singleton = nullptr;

uint32_t ResourceFormatSaverBinaryInstance::NonPersistentKey::hash(const NonPersistentKey &p_key) {
	uint32_t h = hash_murmur3_one_64(uint64_t(p_key.base.is_valid() ? p_key.base->get_instance_id() : ObjectID()));
	h = hash_murmur3_one_32(p_key.property.hash(), h);
	return hash_fmix32(h);
}

namespace {

// The class a file names for a resource: a missing-class placeholder gives
// the class it stands for.
String class_for_saving(const Ref<Resource> &p_resource) {
	return p_resource->get_class_name_for_saving();
}

Ref<FileAccess> open_compressed_writer(const String &p_path, Error &r_error) {
	Ref<FileAccessCompressed> fac;
	fac.instantiate();
	fac->set_block_format("RSCC", Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
	r_error = fac->open_internal(p_path, FileAccess::WRITE);
	return r_error == OK ? Ref<FileAccess>(fac) : Ref<FileAccess>();
}

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Color) == 16, "Packed elements are plain 32-bit floats.");

// Writes the elements of a packed array, each made of whole words of
// p_word_size bytes (4 or 8), in the file's byte order. When that is the
// machine's order the array's memory goes out in one call; otherwise every
// word is reversed, a block at a time.
template <typename T>
void store_packed(const Ref<FileAccess> &p_file, const Vector<T> &p_array, uint32_t p_word_size) {
	const uint64_t total = uint64_t(p_array.size()) * sizeof(T);
	if (total == 0) {
		return;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_array.ptr());
	constexpr bool host_big_endian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
	if (p_file->is_big_endian() == host_big_endian) {
		p_file->store_buffer(src, total);
		return;
	}
	uint8_t block[4096];
	for (uint64_t done = 0; done < total;) {
		const uint64_t count = std::min(total - done, uint64_t(sizeof(block)));
		for (uint64_t word = 0; word < count; word += p_word_size) {
			for (uint32_t i = 0; i < p_word_size; i++) {
				block[word + i] = src[done + word + p_word_size - 1 - i];
			}
		}
		p_file->store_buffer(block, count);
		done += count;
	}
}

} // namespace

void ResourceFormatSaverBinaryInstance::_write_unicode_string(Ref<FileAccess> p_file, const String &p_string, bool p_bit_on_len) {
	const CharString utf8 = p_string.utf8();
	const uint32_t length = uint32_t(utf8.length() + 1);
	p_file->store_32(p_bit_on_len ? length | STRING_REF_INLINE : length);
	if (utf8.length() > 0) {
		p_file->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), length);
	} else {
		p_file->store_8(0);
	}
}

int ResourceFormatSaverBinaryInstance::get_string_index(const String &p_string) {
	const StringName name = p_string;
	if (const int *found = string_map.getptr(name)) {
		return *found;
	}
	const int index = strings.size();
	string_map[name] = index;
	strings.push_back(name);
	return index;
}

void ResourceFormatSaverBinaryInstance::_find_resources(const Variant &p_variant, bool p_main) {
	switch (p_variant.get_type()) {
		case Variant::OBJECT: {
			Ref<Resource> res = p_variant;
			if (res.is_null() || external_resources.has(res) || bool(res->get_meta("_skip_save_", false))) {
				return;
			}
			if (!p_main && !bundle_resources && !res->is_built_in()) {
				if (res->get_path() == path) {
					ERR_PRINT(vformat("Circular reference to resource being saved found: '%s' will be null next time it's loaded.", path));
					return;
				}
				const int index = external_resources.size();
				external_resources[res] = index;
				return;
			}
			if (resource_set.has(res)) {
				return;
			}
			resource_set.insert(res);

			List<PropertyInfo> property_list;
			res->get_property_list(&property_list);
			for (const PropertyInfo &pi : property_list) {
				if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
					continue;
				}
				const Variant value = res->get(pi.name);
				if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
					non_persistent_map[NonPersistentKey { res, pi.name }] = value;
					Ref<Resource> sub = value;
					if (sub.is_valid()) {
						resource_set.insert(sub);
						saved_resources.push_back(sub);
					} else {
						_find_resources(value);
					}
				} else {
					_find_resources(value);
				}
			}
			saved_resources.push_back(res);
		} break;
		case Variant::ARRAY: {
			const Array array = p_variant;
			_find_resources(array.get_typed_script());
			for (int i = 0; i < array.size(); i++) {
				_find_resources(array[i]);
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary d = p_variant;
			_find_resources(d.get_typed_key_script());
			_find_resources(d.get_typed_value_script());
			for (const Variant &key : d.get_key_list()) {
				_find_resources(key);
				_find_resources(d[key]);
			}
		} break;
		case Variant::NODE_PATH: {
			const NodePath np = p_variant;
			for (int i = 0; i < np.get_name_count(); i++) {
				get_string_index(np.get_name(i));
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				get_string_index(np.get_subname(i));
			}
		} break;
		default:
			break;
	}
}

void ResourceFormatSaverBinaryInstance::write_variant(Ref<FileAccess> p_file, const Variant &p_property, HashMap<Ref<Resource>, int> &p_resource_map, HashMap<Ref<Resource>, int> &p_external_resources, HashMap<StringName, int> &p_string_map) {
	Ref<FileAccess> f = p_file;
	switch (p_property.get_type()) {
		case Variant::NIL:
			f->store_32(TAG_NIL);
			break;
		case Variant::BOOL:
			f->store_32(TAG_BOOL);
			f->store_32(bool(p_property) ? 1 : 0);
			break;
		case Variant::INT: {
			const int64_t value = p_property;
			if (value >= INT32_MIN && value <= INT32_MAX) {
				f->store_32(TAG_INT);
				f->store_32(uint32_t(int32_t(value)));
			} else {
				f->store_32(TAG_INT64);
				f->store_64(uint64_t(value));
			}
		} break;
		case Variant::FLOAT: {
			const double value = p_property;
			const float narrow = float(value);
			// NaN never compares equal, so it keeps all 64 bits.
			if (double(narrow) == value) {
				f->store_32(TAG_FLOAT);
				f->store_real(narrow);
			} else {
				f->store_32(TAG_DOUBLE);
				f->store_double(value);
			}
		} break;
		case Variant::STRING:
			f->store_32(TAG_STRING);
			_write_unicode_string(f, p_property);
			break;
		case Variant::STRING_NAME:
			f->store_32(TAG_STRING_NAME);
			_write_unicode_string(f, String(StringName(p_property)));
			break;
		case Variant::VECTOR2: {
			const Vector2 v = p_property;
			f->store_32(TAG_VECTOR2);
			f->store_real(v.x);
			f->store_real(v.y);
		} break;
		case Variant::VECTOR2I: {
			const Vector2i v = p_property;
			f->store_32(TAG_VECTOR2I);
			f->store_32(uint32_t(v.x));
			f->store_32(uint32_t(v.y));
		} break;
		case Variant::RECT2: {
			const Rect2 v = p_property;
			f->store_32(TAG_RECT2);
			f->store_real(v.position.x);
			f->store_real(v.position.y);
			f->store_real(v.size.x);
			f->store_real(v.size.y);
		} break;
		case Variant::RECT2I: {
			const Rect2i v = p_property;
			f->store_32(TAG_RECT2I);
			f->store_32(uint32_t(v.position.x));
			f->store_32(uint32_t(v.position.y));
			f->store_32(uint32_t(v.size.x));
			f->store_32(uint32_t(v.size.y));
		} break;
		case Variant::VECTOR3: {
			const Vector3 v = p_property;
			f->store_32(TAG_VECTOR3);
			f->store_real(v.x);
			f->store_real(v.y);
			f->store_real(v.z);
		} break;
		case Variant::VECTOR3I: {
			const Vector3i v = p_property;
			f->store_32(TAG_VECTOR3I);
			f->store_32(uint32_t(v.x));
			f->store_32(uint32_t(v.y));
			f->store_32(uint32_t(v.z));
		} break;
		case Variant::VECTOR4: {
			const Vector4 v = p_property;
			f->store_32(TAG_VECTOR4);
			f->store_real(v.x);
			f->store_real(v.y);
			f->store_real(v.z);
			f->store_real(v.w);
		} break;
		case Variant::VECTOR4I: {
			const Vector4i v = p_property;
			f->store_32(TAG_VECTOR4I);
			f->store_32(uint32_t(v.x));
			f->store_32(uint32_t(v.y));
			f->store_32(uint32_t(v.z));
			f->store_32(uint32_t(v.w));
		} break;
		case Variant::PLANE: {
			const Plane v = p_property;
			f->store_32(TAG_PLANE);
			f->store_real(v.normal.x);
			f->store_real(v.normal.y);
			f->store_real(v.normal.z);
			f->store_real(v.d);
		} break;
		case Variant::QUATERNION: {
			const Quaternion v = p_property;
			f->store_32(TAG_QUATERNION);
			f->store_real(v.x);
			f->store_real(v.y);
			f->store_real(v.z);
			f->store_real(v.w);
		} break;
		case Variant::AABB: {
			const AABB v = p_property;
			f->store_32(TAG_AABB);
			f->store_real(v.position.x);
			f->store_real(v.position.y);
			f->store_real(v.position.z);
			f->store_real(v.size.x);
			f->store_real(v.size.y);
			f->store_real(v.size.z);
		} break;
		case Variant::BASIS: {
			const Basis v = p_property;
			f->store_32(TAG_BASIS);
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					f->store_real(v.rows[i][j]);
				}
			}
		} break;
		case Variant::TRANSFORM3D: {
			const Transform3D v = p_property;
			f->store_32(TAG_TRANSFORM3D);
			for (int i = 0; i < 3; i++) {
				for (int j = 0; j < 3; j++) {
					f->store_real(v.basis.rows[i][j]);
				}
			}
			f->store_real(v.origin.x);
			f->store_real(v.origin.y);
			f->store_real(v.origin.z);
		} break;
		case Variant::TRANSFORM2D: {
			const Transform2D v = p_property;
			f->store_32(TAG_TRANSFORM2D);
			for (int i = 0; i < 3; i++) {
				f->store_real(v.columns[i].x);
				f->store_real(v.columns[i].y);
			}
		} break;
		case Variant::PROJECTION: {
			const Projection v = p_property;
			f->store_32(TAG_PROJECTION);
			for (int i = 0; i < 4; i++) {
				for (int j = 0; j < 4; j++) {
					f->store_real(v.columns[i][j]);
				}
			}
		} break;
		case Variant::COLOR: {
			const Color v = p_property;
			f->store_32(TAG_COLOR);
			f->store_float(v.r);
			f->store_float(v.g);
			f->store_float(v.b);
			f->store_float(v.a);
		} break;
		case Variant::NODE_PATH: {
			f->store_32(TAG_NODE_PATH);
			const NodePath np = p_property;
			f->store_16(uint16_t(np.get_name_count()));
			uint16_t sub_word = uint16_t(np.get_subname_count());
			if (np.is_absolute()) {
				sub_word |= 0x8000;
			}
			f->store_16(sub_word);
			const int total = np.get_total_name_count();
			for (int i = 0; i < total; i++) {
				const StringName name = i < np.get_name_count() ? np.get_name(i) : np.get_subname(i - np.get_name_count());
				if (const int *index = p_string_map.getptr(name)) {
					f->store_32(uint32_t(*index));
				} else {
					_write_unicode_string(f, name, true);
				}
			}
		} break;
		case Variant::RID: {
			f->store_32(TAG_RID);
			WARN_PRINT("Can't save RIDs.");
			const RID rid = p_property;
			f->store_32(uint32_t(rid.get_id()));
		} break;
		case Variant::OBJECT: {
			f->store_32(TAG_OBJECT);
			Ref<Resource> res = p_property;
			if (res.is_null() || bool(res->get_meta("_skip_save_", false))) {
				f->store_32(OBJECT_REF_EMPTY);
				return;
			}
			if (const int *index = p_external_resources.getptr(res)) {
				f->store_32(OBJECT_REF_EXTERNAL_INDEX);
				f->store_32(uint32_t(*index));
			} else if (const int *index = p_resource_map.getptr(res)) {
				f->store_32(OBJECT_REF_INTERNAL);
				f->store_32(uint32_t(*index));
			} else {
				f->store_32(OBJECT_REF_EMPTY);
				if (res->is_built_in()) {
					ERR_FAIL_MSG("Resource was not pre cached for the resource section, most likely due to circular reference.");
				}
			}
		} break;
		case Variant::CALLABLE:
			f->store_32(TAG_CALLABLE);
			WARN_PRINT("Can't save Callables.");
			break;
		case Variant::SIGNAL:
			f->store_32(TAG_SIGNAL);
			WARN_PRINT("Can't save Signals.");
			break;
		case Variant::DICTIONARY: {
			f->store_32(TAG_DICTIONARY);
			const Dictionary d = p_property;
			f->store_32(uint32_t(d.size()));
			for (const Variant &key : d.get_key_list()) {
				write_variant(f, key, p_resource_map, p_external_resources, p_string_map);
				write_variant(f, d[key], p_resource_map, p_external_resources, p_string_map);
			}
		} break;
		case Variant::ARRAY: {
			f->store_32(TAG_ARRAY);
			const Array a = p_property;
			f->store_32(uint32_t(a.size()));
			for (int i = 0; i < a.size(); i++) {
				write_variant(f, a[i], p_resource_map, p_external_resources, p_string_map);
			}
		} break;
		case Variant::PACKED_BYTE_ARRAY: {
			f->store_32(TAG_PACKED_BYTE_ARRAY);
			const Vector<uint8_t> array = p_property;
			const uint32_t count = uint32_t(array.size());
			f->store_32(count);
			if (count > 0) {
				static const uint8_t zeros[4] = {};
				f->store_buffer(array.ptr(), count);
				f->store_buffer(zeros, (4 - (count % 4)) % 4);
			}
		} break;
		case Variant::PACKED_INT32_ARRAY: {
			f->store_32(TAG_PACKED_INT32_ARRAY);
			const Vector<int32_t> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 4);
		} break;
		case Variant::PACKED_INT64_ARRAY: {
			f->store_32(TAG_PACKED_INT64_ARRAY);
			const Vector<int64_t> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 8);
		} break;
		case Variant::PACKED_FLOAT32_ARRAY: {
			f->store_32(TAG_PACKED_FLOAT32_ARRAY);
			const Vector<float> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 4);
		} break;
		case Variant::PACKED_FLOAT64_ARRAY: {
			f->store_32(TAG_PACKED_FLOAT64_ARRAY);
			const Vector<double> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 8);
		} break;
		case Variant::PACKED_STRING_ARRAY: {
			f->store_32(TAG_PACKED_STRING_ARRAY);
			const Vector<String> array = p_property;
			f->store_32(uint32_t(array.size()));
			for (const String &s : array) {
				_write_unicode_string(f, s);
			}
		} break;
		case Variant::PACKED_VECTOR2_ARRAY: {
			f->store_32(TAG_PACKED_VECTOR2_ARRAY);
			const Vector<Vector2> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 4);
		} break;
		case Variant::PACKED_VECTOR3_ARRAY: {
			f->store_32(TAG_PACKED_VECTOR3_ARRAY);
			const Vector<Vector3> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 4);
		} break;
		case Variant::PACKED_COLOR_ARRAY: {
			f->store_32(TAG_PACKED_COLOR_ARRAY);
			const Vector<Color> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 4);
		} break;
		case Variant::PACKED_VECTOR4_ARRAY: {
			f->store_32(TAG_PACKED_VECTOR4_ARRAY);
			const Vector<Vector4> array = p_property;
			f->store_32(uint32_t(array.size()));
			store_packed(f, array, 4);
		} break;
		default:
			ERR_FAIL_MSG("Invalid variant.");
	}
}

Error ResourceFormatSaverBinaryInstance::save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	// Ids generated for one target path repeat from save to save.
	Resource::reseed_scene_id_generator(p_path.hash());

	Error err = OK;
	Ref<FileAccess> f;
	if (p_flags & ResourceSaver::FLAG_COMPRESS) {
		f = open_compressed_writer(p_path, err);
	} else {
		f = FileAccess::open(p_path, FileAccess::WRITE, &err);
	}
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot create file '%s'.", p_path));

	relative_paths = p_flags & ResourceSaver::FLAG_RELATIVE_PATHS;
	skip_editor = p_flags & ResourceSaver::FLAG_OMIT_EDITOR_PROPERTIES;
	bundle_resources = p_flags & ResourceSaver::FLAG_BUNDLE_RESOURCES;
	big_endian = p_flags & ResourceSaver::FLAG_SAVE_BIG_ENDIAN;
	takeover_paths = (p_flags & ResourceSaver::FLAG_REPLACE_SUBRESOURCE_PATHS) && p_path.begins_with("res://");
	local_path = p_path.get_base_dir();
	path = localize_path(p_path);

	_find_resources(p_resource, true);

	if (!(p_flags & ResourceSaver::FLAG_COMPRESS)) {
		f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	}
	// The byte-order and width words are always little-endian.
	f->store_32(big_endian ? 1 : 0);
	f->store_32(0);
	f->set_big_endian(big_endian);
	f->store_32(ENGINE_MAJOR);
	f->store_32(ENGINE_MINOR);
	f->store_32(FORMAT_VERSION);
	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}

	_write_unicode_string(f, class_for_saving(p_resource));
	f->store_64(0); // The import metadata offset.

	String script_class;
	if (!p_resource->is_class("PackedScene")) {
		Ref<Script> script = p_resource->get_script();
		if (script.is_valid()) {
			script_class = script->get_global_name();
		}
	}
	uint32_t flags = HEADER_FLAG_NAMED_SCENE_IDS | HEADER_FLAG_UIDS;
	if (!script_class.is_empty()) {
		flags |= HEADER_FLAG_SCRIPT_CLASS;
	}
	f->store_32(flags);
	f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(p_path, true)));
	if (!script_class.is_empty()) {
		_write_unicode_string(f, script_class);
	}
	for (uint32_t i = 0; i < RESERVED_FIELDS; i++) {
		f->store_32(0);
	}

	struct Property {
		int name_index;
		Variant value;
	};
	struct ResourceData {
		String type;
		List<Property> properties;
	};
	BinaryResourceSceneAccess &scenes = BinaryResourceSceneAccess::get();
	List<ResourceData> resources;
	for (const Ref<Resource> &res : saved_resources) {
		const Dictionary missing = res->get_meta("_missing_resources", Dictionary());
		ResourceData &rd = resources.push_back(ResourceData())->get();
		rd.type = class_for_saving(res);

		List<PropertyInfo> property_list;
		res->get_property_list(&property_list);
		for (const PropertyInfo &pi : property_list) {
			if (skip_editor && String(pi.name).begins_with("__editor")) {
				continue;
			}
			if (pi.name == StringName("metadata/_missing_resources")) {
				continue;
			}
			if (!(pi.usage & PROPERTY_USAGE_STORAGE) && !missing.has(pi.name)) {
				continue;
			}
			// The name enters the table even when the value is left out.
			Property p;
			p.name_index = get_string_index(pi.name);
			if (pi.usage & PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT) {
				const Variant *stored = non_persistent_map.getptr(NonPersistentKey { res, pi.name });
				p.value = stored ? *stored : Variant();
			} else {
				p.value = res->get(pi.name);
			}
			if (pi.type == Variant::OBJECT && missing.has(pi.name)) {
				const Ref<Resource> held = p.value;
				if (held.is_null()) {
					p.value = missing[pi.name];
				}
			}
			Variant default_value;
			if (pi.name != StringName("script") && scenes.get_property_default_value) {
				default_value = scenes.get_property_default_value(res.ptr(), pi.name);
			}
			if (default_value.get_type() != Variant::NIL) {
				Variant equal;
				bool valid = false;
				Variant::evaluate(Variant::OP_EQUAL, p.value, default_value, equal, valid);
				if (valid && bool(equal)) {
					continue;
				}
			}
			rd.properties.push_back(p);
		}
	}

	f->store_32(uint32_t(strings.size()));
	for (const StringName &s : strings) {
		_write_unicode_string(f, s);
	}

	Vector<Ref<Resource>> externals;
	externals.resize(external_resources.size());
	for (const KeyValue<Ref<Resource>, int> &kv : external_resources) {
		externals.set(kv.value, kv.key);
	}
	f->store_32(uint32_t(externals.size()));
	for (const Ref<Resource> &res : externals) {
		_write_unicode_string(f, class_for_saving(res));
		const String res_path = res->get_path();
		_write_unicode_string(f, relative_paths ? local_path.relative_path_to_file(res_path) : res_path);
		f->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(res_path, false)));
	}

	// A scene-unique id stays with the first built-in resource that holds
	// it; later holders get new ones.
	HashSet<String> used_ids;
	for (const Ref<Resource> &res : saved_resources) {
		if (!res->is_built_in()) {
			continue;
		}
		const String id = res->get_scene_unique_id();
		if (id.is_empty()) {
			continue;
		}
		if (used_ids.has(id)) {
			res->set_scene_unique_id(String());
		} else {
			used_ids.insert(id);
		}
	}

	f->store_32(uint32_t(saved_resources.size()));
	HashMap<Ref<Resource>, int> resource_map;
	Vector<uint64_t> offset_positions;
	int index = 0;
	for (const Ref<Resource> &res : saved_resources) {
		if (res->is_built_in()) {
			if (res->get_scene_unique_id().is_empty()) {
				String id;
				do {
					id = class_for_saving(res) + "_" + Resource::generate_scene_unique_id();
				} while (used_ids.has(id));
				used_ids.insert(id);
				res->set_scene_unique_id(id);
			}
			_write_unicode_string(f, "local://" + res->get_scene_unique_id());
			if (takeover_paths) {
				res->set_path(p_path + "::" + res->get_scene_unique_id(), true);
			}
		} else {
			_write_unicode_string(f, res->get_path());
		}
		offset_positions.push_back(f->get_position());
		f->store_64(0);
		resource_map[res] = index++;
	}

	Vector<uint64_t> body_positions;
	for (const ResourceData &rd : resources) {
		body_positions.push_back(f->get_position());
		_write_unicode_string(f, rd.type);
		f->store_32(uint32_t(rd.properties.size()));
		for (const Property &p : rd.properties) {
			f->store_32(uint32_t(p.name_index));
			write_variant(f, p.value, resource_map, external_resources, string_map);
		}
	}

	for (int i = 0; i < body_positions.size(); i++) {
		f->seek(offset_positions[i]);
		f->store_64(body_positions[i]);
	}
	f->seek_end();
	f->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);

	if (f->get_error() != OK && f->get_error() != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	f->close();
	return OK;
}

Error ResourceFormatSaverBinaryInstance::set_uid(const String &p_path, ResourceUID::ID p_uid) {
	local_path = p_path.get_base_dir();
	Rewrite rw;
	const Error begun = rw.begin(p_path, ".uidren", false);
	if (begun != OK) {
		return begun;
	}
	if (rw.format == 0) {
		rw.discard();
		WARN_PRINT(vformat("This file is old, so it does not support UIDs, opening and resaving '%s'.", p_path));
		return ERR_UNAVAILABLE;
	}
	if (rw.format > FORMAT_VERSION || rw.major > ENGINE_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, rw.format, rw.major, rw.minor, "4.7"));
	}

	Ref<FileAccess> f = rw.from;
	Ref<FileAccess> fw = rw.to;
	fw->store_32(rw.major);
	fw->store_32(rw.minor);
	fw->store_32(rw.format);
	bool ok = rw.copy_string(); // The class name.
	fw->store_64(f->get_64()); // The import metadata offset.
	const uint32_t flags = f->get_32();
	f->get_64(); // The old UID.
	fw->store_32(flags | HEADER_FLAG_UIDS);
	fw->store_64(uint64_t(p_uid));
	if (ok && (flags & HEADER_FLAG_SCRIPT_CLASS)) {
		ok = rw.copy_string();
	}
	ERR_FAIL_COND_V_MSG(!ok || f->eof_reached(), ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", p_path));
	f.unref();
	fw.unref();
	rw.copy_rest();
	return rw.finish(p_path);
}

/* ResourceFormatSaverBinary */

Error ResourceFormatSaverBinary::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.save(localize_path(p_path), p_resource, p_flags);
}

Error ResourceFormatSaverBinary::set_uid(const String &p_path, int64_t p_uid) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.set_uid(localize_path(p_path), p_uid);
}

void ResourceFormatSaverBinary::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	if (p_resource.is_null()) {
		return;
	}
	const String base = p_resource->get_base_extension().to_lower();
	p_extensions->push_back(base);
	if (base != "res") {
		p_extensions->push_back("res");
	}
}

ResourceFormatSaverBinary::ResourceFormatSaverBinary() {
	singleton = this;
}

ResourceFormatSaverBinary::~ResourceFormatSaverBinary() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
