#pragma once

// The binary resource format: one main resource, the sub-resources it owns
// and references to other resource files, in one file. A plain file starts
// with "RSRC"; a compressed one is a block-compressed file with the magic
// "RSCC" whose content is the plain layout without its leading "RSRC".
//
// Layout (numbers after the first two header words in the byte order the
// first word declares):
//   "RSRC", byte order (u32 LE, nonzero = big-endian), real width (u32 LE),
//   major, minor, format version, main class (string), import metadata
//   offset (u64), flags (u32), UID (u64), [script class (string) when
//   HEADER_FLAG_SCRIPT_CLASS], 11 reserved u32;
//   string table: count, strings;
//   external table: count, then class, path and (with HEADER_FLAG_UIDS) UID;
//   internal table: count, then path and body offset (u64);
//   bodies: class, property count, then name (string reference) and value;
//   "RSRC".
// A string is a u32 byte count that includes a terminating zero, then the
// UTF-8 bytes. A string reference is a u32: an index into the string table,
// or, with bit 31 set, the byte count of an inline string that follows.
// Body offsets are positions in the stream that holds the header: the file
// for a plain file, the decompressed content for a compressed one.
//
// Every count, length, index and offset read from a file is checked against
// what is left of the stream and the tables read so far, so a forged or cut
// file fails with ERR_FILE_CORRUPT instead of reading out of bounds or
// allocating what the file cannot hold.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/templates/list.h"

namespace binary_resource {

enum HeaderFlags : uint32_t {
	HEADER_FLAG_NAMED_SCENE_IDS = 1,
	HEADER_FLAG_UIDS = 2,
	HEADER_FLAG_REAL_IS_DOUBLE = 4,
	HEADER_FLAG_SCRIPT_CLASS = 8,
};

enum ValueTag : uint32_t {
	TAG_NIL = 1,
	TAG_BOOL = 2,
	TAG_INT = 3,
	TAG_FLOAT = 4,
	TAG_STRING = 5,
	TAG_VECTOR2 = 10,
	TAG_RECT2 = 11,
	TAG_VECTOR3 = 12,
	TAG_PLANE = 13,
	TAG_QUATERNION = 14,
	TAG_AABB = 15,
	TAG_BASIS = 16,
	TAG_TRANSFORM3D = 17,
	TAG_TRANSFORM2D = 18,
	TAG_COLOR = 20,
	TAG_NODE_PATH = 22,
	TAG_RID = 23,
	TAG_OBJECT = 24,
	TAG_DICTIONARY = 26,
	TAG_ARRAY = 30,
	TAG_PACKED_BYTE_ARRAY = 31,
	TAG_PACKED_INT32_ARRAY = 32,
	TAG_PACKED_FLOAT32_ARRAY = 33,
	TAG_PACKED_STRING_ARRAY = 34,
	TAG_PACKED_VECTOR3_ARRAY = 35,
	TAG_PACKED_COLOR_ARRAY = 36,
	TAG_PACKED_VECTOR2_ARRAY = 37,
	TAG_INT64 = 40,
	TAG_DOUBLE = 41,
	TAG_CALLABLE = 42,
	TAG_SIGNAL = 43,
	TAG_STRING_NAME = 44,
	TAG_VECTOR2I = 45,
	TAG_RECT2I = 46,
	TAG_VECTOR3I = 47,
	TAG_PACKED_INT64_ARRAY = 48,
	TAG_PACKED_FLOAT64_ARRAY = 49,
	TAG_VECTOR4 = 50,
	TAG_VECTOR4I = 51,
	TAG_PROJECTION = 52,
	TAG_PACKED_VECTOR4_ARRAY = 53,
};

enum ObjectRef : uint32_t {
	OBJECT_REF_EMPTY = 0,
	OBJECT_REF_EXTERNAL_PATH = 1,
	OBJECT_REF_INTERNAL = 2,
	OBJECT_REF_EXTERNAL_INDEX = 3,
};

constexpr uint32_t ENGINE_MAJOR = 4;
constexpr uint32_t ENGINE_MINOR = 7;
constexpr uint32_t FORMAT_VERSION = 6;
constexpr uint32_t RESERVED_FIELDS = 11;
constexpr uint32_t COMPRESSED_BLOCK_SIZE = 4096;
constexpr uint32_t STRING_REF_INLINE = 0x80000000u;

// The local ("res://") form of a path, as the resource loader makes it.
String localize_path(const String &p_path);

// Opens the decompressing stream of a compressed file whose "RSCC" magic
// was just read. Only the layout the saver writes is accepted (Zstandard,
// 4096-byte blocks), so a forged header cannot ask for a block buffer of
// any other size.
Error open_compressed_stream(const Ref<FileAccess> &p_file, Ref<FileAccess> &r_stream);

// A file copied field by field into a file beside it that then takes its
// place: UID replacement and dependency renaming rewrite files this way.
struct Rewrite {
	// Past the byte-order and width words, in the declared byte order.
	Ref<FileAccess> from;
	// In the same form (plain or compressed) with its magic and the two
	// leading words written, in the same byte order.
	Ref<FileAccess> to;
	String temp_path;
	uint32_t major = 0;
	uint32_t minor = 0;
	uint32_t format = 0;

	// Opens the source and the copy p_path + p_suffix and reads the version
	// words. An unknown magic is ERR_FILE_UNRECOGNIZED, reported only with
	// p_report_unknown.
	Error begin(const String &p_path, const String &p_suffix, bool p_report_unknown);
	// Drops the copy and removes its file.
	void discard();
	// Copies a string; false when the source cannot hold its length.
	bool copy_string();
	// Copies every byte left in the source and closes it.
	void copy_rest();
	// ERR_CANT_CREATE when the copy could not be written (it stays);
	// otherwise the copy replaces p_path.
	Error finish(const String &p_path);
};

} // namespace binary_resource

// What the format asks of packed scenes, installed by the scene subsystem.
// Until it is, no property has a default value and a packed scene file
// lists only the classes of its internal resources. Any entry may be null.
struct BinaryResourceSceneAccess {
	// The property's default for the object (script default, inherited
	// scene state, class default); nil when there is none.
	Variant (*get_property_default_value)(const Object *p_object, const StringName &p_property) = nullptr;
	// The node records of a loaded "PackedScene".
	int (*get_node_count)(const Resource *p_scene) = nullptr;
	StringName (*get_node_type)(const Resource *p_scene, int p_node) = nullptr;
	int (*get_node_property_count)(const Resource *p_scene, int p_node) = nullptr;
	Variant (*get_node_property_value)(const Resource *p_scene, int p_node, int p_property) = nullptr;

	static BinaryResourceSceneAccess &get();
};

// Reads one binary resource file. One reader serves one operation: `open`
// once, then at most one `load`. It keeps the resources it built and the
// external load tokens alive until it is destroyed.
class ResourceLoaderBinary {
public:
	struct ExternalResource {
		String path;
		String type;
		ResourceUID::ID uid = ResourceUID::INVALID_ID;
		Ref<ResourceLoader::LoadToken> load_token;
	};

	struct InternalResource {
		String path;
		uint64_t offset = 0;
	};

	bool translation_remapped = false;
	String local_path;
	String res_path;
	String type;
	Ref<Resource> resource;
	uint32_t ver_format = 0;
	Ref<FileAccess> file;
	// The length of `file`, taken once when it is opened: asking a platform
	// file for it each time costs a system call.
	uint64_t file_length = 0;
	uint64_t import_metadata_offset = 0;
	ResourceUID::ID uid = ResourceUID::INVALID_ID;
	Vector<char> string_buffer;
	List<Ref<Resource>> resource_cache;
	Vector<StringName> string_map;
	bool using_named_scene_ids = false;
	bool using_uids = false;
	String script_class;
	bool use_sub_threads = false;
	float *progress = nullptr;
	Vector<ExternalResource> external_resources;
	Vector<InternalResource> internal_resources;
	HashMap<String, Ref<Resource>> internal_index_cache;
	HashMap<String, String> remaps;
	Error error = OK;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;

private:
	// Bytes left between the position and the end of the stream.
	uint64_t _remaining() const;
	// Sets ERR_FILE_CORRUPT unless p_count items of p_item_size bytes each
	// can still follow.
	bool _can_hold(uint64_t p_count, uint64_t p_item_size);
	String _read_unicode_string();
	// A string reference: a string-table index or an inline string.
	StringName _read_string_ref();
	// Reads the magic and the version words; false (with `error` set) when
	// the file is not a binary resource this reader understands.
	bool _open_stream(Ref<FileAccess> p_file, bool p_report);
	Error _parse_variant(Variant &r_v, int p_depth);
	Error _parse_object(Variant &r_v);

public:
	void open(Ref<FileAccess> p_file, bool p_no_resources = false, bool p_keep_uuid_paths = false);
	Error load();
	String recognize(Ref<FileAccess> p_file);
	String recognize_script_class(Ref<FileAccess> p_file);
	void get_dependencies(Ref<FileAccess> p_file, List<String> *p_dependencies, bool p_add_types);
	void get_classes_used(Ref<FileAccess> p_file, HashSet<StringName> *p_classes);
	Error parse_variant(Variant &r_v) { return _parse_variant(r_v, 0); }
	ResourceUID::ID get_uid() const { return uid; }

	ResourceLoaderBinary() {}
	~ResourceLoaderBinary();
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	QNCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override { return true; }
	void get_classes_used(const String &p_path, HashSet<StringName> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

// Writes one resource and everything it owns into one file; also rewrites
// the UID of an existing file. One instance serves one operation.
class ResourceFormatSaverBinaryInstance {
	String local_path;
	String path;
	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool big_endian = false;
	bool takeover_paths = false;
	HashSet<Ref<Resource>> resource_set;

	struct NonPersistentKey {
		Ref<Resource> base;
		StringName property;
		bool operator==(const NonPersistentKey &p_other) const { return base == p_other.base && property == p_other.property; }
		static uint32_t hash(const NonPersistentKey &p_key);
	};
	struct NonPersistentKeyHasher {
		static uint32_t hash(const NonPersistentKey &p_key) { return NonPersistentKey::hash(p_key); }
	};
	HashMap<NonPersistentKey, Variant, NonPersistentKeyHasher> non_persistent_map;
	HashMap<StringName, int> string_map;
	Vector<StringName> strings;
	HashMap<Ref<Resource>, int> external_resources;
	List<Ref<Resource>> saved_resources;

	void _find_resources(const Variant &p_variant, bool p_main = false);
	static void _write_unicode_string(Ref<FileAccess> p_file, const String &p_string, bool p_bit_on_len = false);

	friend class ResourceFormatLoaderBinary;

public:
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	Error set_uid(const String &p_path, ResourceUID::ID p_uid);
	int get_string_index(const String &p_string);
	// p_resource_map: the internal index of every stored resource.
	void write_variant(Ref<FileAccess> p_file, const Variant &p_property, HashMap<Ref<Resource>, int> &p_resource_map, HashMap<Ref<Resource>, int> &p_external_resources, HashMap<StringName, int> &p_string_map);
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	QNCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

	static ResourceFormatSaverBinary *singleton;

public:
	static ResourceFormatSaverBinary *get_singleton() { return singleton; }

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override { return true; }
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary();
};
