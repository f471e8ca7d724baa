// What a binary resource file depends on and uses, and dependency renaming:
// the file is copied with every external path passed through a map, and
// the body offsets shifted by the size change of the external table.

#include "core/io/resource_format_binary.h"

#include "core/io/dir_access.h"
#include "core/io/file_access_compressed.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <cstring>

using namespace binary_resource;

namespace {

// Copies p_count bytes; false when the source ends first.
bool copy_bytes(const Ref<FileAccess> &p_from, const Ref<FileAccess> &p_to, uint64_t p_count) {
	uint8_t buffer[4096];
	while (p_count > 0) {
		const uint64_t step = std::min(p_count, uint64_t(sizeof(buffer)));
		if (p_from->get_buffer(buffer, step) != step) {
			return false;
		}
		p_to->store_buffer(buffer, step);
		p_count -= step;
	}
	return true;
}

// Reads a string of the format, refusing a length the stream cannot hold.
bool read_string(const Ref<FileAccess> &p_from, String &r_string) {
	const uint32_t length = p_from->get_32();
	const uint64_t position = p_from->get_position();
	const uint64_t total = p_from->get_length();
	r_string = String();
	if (length == 0) {
		return !p_from->eof_reached();
	}
	if (position > total || length > total - position || length > uint32_t(INT32_MAX)) {
		return false;
	}
	Vector<char> bytes;
	bytes.resize(length);
	if (p_from->get_buffer(reinterpret_cast<uint8_t *>(bytes.ptrw()), length) != length) {
		return false;
	}
	r_string.append_utf8(bytes.ptr(), int(length));
	return true;
}

void write_string(const Ref<FileAccess> &p_to, const String &p_string) {
	const CharString utf8 = p_string.utf8();
	p_to->store_32(uint32_t(utf8.length() + 1));
	if (utf8.length() > 0) {
		p_to->store_buffer(reinterpret_cast<const uint8_t *>(utf8.get_data()), uint64_t(utf8.length() + 1));
	} else {
		p_to->store_8(0);
	}
}

} // namespace

Error Rewrite::begin(const String &p_path, const String &p_suffix, bool p_report_unknown) {
	Error err = OK;
	from = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(from.is_null(), ERR_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
	temp_path = p_path + p_suffix;
	uint8_t header[4] = {};
	from->get_buffer(header, 4);
	if (memcmp(header, "RSCC", 4) == 0) {
		Ref<FileAccess> stream;
		err = open_compressed_stream(from, stream);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));
		from = stream;
		Ref<FileAccessCompressed> fac;
		fac.instantiate();
		fac->set_block_format("RSCC", Compression::MODE_ZSTD, COMPRESSED_BLOCK_SIZE);
		err = fac->open_internal(temp_path, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CORRUPT, vformat("Cannot create file '%s'.", temp_path));
		to = fac;
	} else if (memcmp(header, "RSRC", 4) == 0) {
		to = FileAccess::open(temp_path, FileAccess::WRITE);
		ERR_FAIL_COND_V_MSG(to.is_null(), ERR_CANT_CREATE, vformat("Cannot create file '%s'.", temp_path));
		to->store_buffer(reinterpret_cast<const uint8_t *>("RSRC"), 4);
	} else {
		if (p_report_unknown) {
			ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("Unrecognized binary resource file '%s'.", p_path));
		}
		return ERR_FILE_UNRECOGNIZED;
	}

	const uint32_t big = from->get_32();
	const uint32_t use_real64 = from->get_32();
	from->set_big_endian(big != 0);
	to->store_32(big ? 1 : 0);
	to->store_32(use_real64 ? 1 : 0);
	to->set_big_endian(big != 0);
	major = from->get_32();
	minor = from->get_32();
	format = from->get_32();
	return OK;
}

void Rewrite::discard() {
	to.unref();
	Ref<DirAccess> da = DirAccess::create_for_path(temp_path);
	if (da.is_valid()) {
		da->remove(temp_path);
	}
}

bool Rewrite::copy_string() {
	const uint32_t length = from->get_32();
	const uint64_t position = from->get_position();
	const uint64_t total = from->get_length();
	if (position > total || length > total - position) {
		return false;
	}
	to->store_32(length);
	return copy_bytes(from, to, length);
}

void Rewrite::copy_rest() {
	uint8_t buffer[4096];
	while (true) {
		const uint64_t got = from->get_buffer(buffer, sizeof(buffer));
		if (got > 0) {
			to->store_buffer(buffer, got);
		}
		if (got < sizeof(buffer)) {
			break;
		}
	}
	from.unref();
}

Error Rewrite::finish(const String &p_path) {
	const Error write_error = to->get_error();
	if (write_error != OK && write_error != ERR_FILE_EOF) {
		return ERR_CANT_CREATE;
	}
	to->close();
	to.unref();
	Ref<DirAccess> da = DirAccess::create_for_path(temp_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_CANT_CREATE);
	if (!da->file_exists(temp_path)) {
		return OK;
	}
	da->remove(p_path);
	return da->rename(temp_path, p_path);
}

void ResourceLoaderBinary::get_dependencies(Ref<FileAccess> p_file, List<String> *p_dependencies, bool p_add_types) {
	open(p_file, false, true);
	if (error != OK) {
		return;
	}
	ResourceUID *uids = ResourceUID::get_singleton();
	for (const ExternalResource &er : external_resources) {
		String dep;
		if (er.uid != ResourceUID::INVALID_ID && uids) {
			dep = uids->id_to_text(er.uid);
			if (p_add_types && !er.type.is_empty()) {
				dep += "::" + er.type;
			} else if (!p_add_types) {
				dep += "::";
			}
			dep += "::" + er.path;
		} else {
			dep = er.path;
			if (p_add_types && !er.type.is_empty()) {
				dep += "::" + er.type;
			}
		}
		p_dependencies->push_back(dep);
	}
}

void ResourceLoaderBinary::get_classes_used(Ref<FileAccess> p_file, HashSet<StringName> *p_classes) {
	open(p_file, false, true);
	if (error != OK) {
		return;
	}
	for (const InternalResource &ir : internal_resources) {
		file->seek(ir.offset);
		const String t = _read_unicode_string();
		if (error != OK) {
			return;
		}
		if (file->get_error() == OK && !t.is_empty() && ClassDB::class_exists(t)) {
			p_classes->insert(t);
		}
	}
}

void ResourceFormatLoaderBinary::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));
	ResourceLoaderBinary loader;
	loader.local_path = localize_path(p_path);
	loader.res_path = loader.local_path;
	loader.get_dependencies(f, p_dependencies, p_add_types);
}

void ResourceFormatLoaderBinary::get_classes_used(const String &p_path, HashSet<StringName> *r_classes) {
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_MSG(f.is_null(), vformat("Cannot open file '%s'.", p_path));
	String type;
	{
		ResourceLoaderBinary loader;
		loader.local_path = localize_path(p_path);
		loader.res_path = loader.local_path;
		loader.get_classes_used(f, r_classes);
		type = loader.type;
	}
	if (type != "PackedScene") {
		return;
	}

	// A packed scene also uses the classes of its nodes and of the objects
	// its nodes hold; the scene subsystem answers for those.
	const BinaryResourceSceneAccess &scenes = BinaryResourceSceneAccess::get();
	f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND(f.is_null());
	ResourceLoaderBinary loader;
	loader.local_path = localize_path(p_path);
	loader.res_path = loader.local_path;
	loader.open(f);
	ERR_FAIL_COND(loader.load() != OK);
	if (!scenes.get_node_count || !scenes.get_node_type || !scenes.get_node_property_count || !scenes.get_node_property_value) {
		return;
	}
	const Resource *scene = loader.resource.ptr();
	const int node_count = scenes.get_node_count(scene);
	for (int i = 0; i < node_count; i++) {
		const StringName node_type = scenes.get_node_type(scene, i);
		if (ClassDB::class_exists(node_type)) {
			r_classes->insert(node_type);
		}
		const int property_count = scenes.get_node_property_count(scene, i);
		for (int j = 0; j < property_count; j++) {
			const Variant value = scenes.get_node_property_value(scene, i, j);
			if (value.get_type() != Variant::OBJECT) {
				continue;
			}
			const Object *obj = value.get_validated_object();
			if (obj && ClassDB::class_exists(obj->get_class())) {
				r_classes->insert(obj->get_class());
			}
		}
	}
}

Error ResourceFormatLoaderBinary::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	const String base_dir = p_path.get_base_dir();
	Rewrite rw;
	const Error begun = rw.begin(p_path, ".depren", true);
	if (begun != OK) {
		return begun;
	}
	Ref<FileAccess> f = rw.from;
	Ref<FileAccess> fw = rw.to;

	if (rw.format == 0) {
		// Too old to copy field by field: load it and save it anew.
		fw.unref();
		f.unref();
		rw.from.unref();
		rw.discard();
		WARN_PRINT(vformat("This file is old, so it can't refactor dependencies, opening and resaving '%s'.", p_path));

		f = FileAccess::open(p_path, FileAccess::READ);
		ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN, vformat("Cannot open file '%s'.", p_path));
		Ref<Resource> res;
		{
			ResourceLoaderBinary loader;
			loader.local_path = localize_path(p_path);
			loader.res_path = loader.local_path;
			loader.remaps = p_map;
			loader.open(f);
			if (loader.load() != OK || loader.resource.is_null()) {
				return ERR_FILE_CORRUPT;
			}
			res = loader.resource;
		}
		f.unref();
		ResourceFormatSaverBinaryInstance saver;
		return saver.save(localize_path(p_path), res, 0);
	}
	if (rw.format > FORMAT_VERSION || rw.major > ENGINE_MAJOR) {
		ERR_FAIL_V_MSG(ERR_FILE_UNRECOGNIZED, vformat("File '%s' can't be loaded, as it uses a format version (%d) or engine version (%d.%d) which are not supported by your engine version (%s).", p_path, rw.format, rw.major, rw.minor, "4.7"));
	}

	// Every count read below is checked against what the source still holds,
	// so a forged file fails instead of making the copy loop for long.
	auto corrupt = [&]() {
		ERR_FAIL_V_MSG(ERR_FILE_CORRUPT, vformat("Premature end of file (EOF): '%s'.", p_path));
	};
	auto remaining = [&]() -> uint64_t {
		const uint64_t length = f->get_length();
		const uint64_t position = f->get_position();
		return position >= length ? 0 : length - position;
	};

	fw->store_32(rw.major);
	fw->store_32(rw.minor);
	fw->store_32(rw.format);
	if (!rw.copy_string()) { // The class name.
		return corrupt();
	}
	const uint64_t md_at = fw->get_position();
	const uint64_t importmd_ofs = f->get_64();
	fw->store_64(0); // Patched at the end.
	const uint32_t flags = f->get_32();
	fw->store_32(flags);
	fw->store_64(f->get_64()); // The UID.
	if ((flags & HEADER_FLAG_SCRIPT_CLASS) && !rw.copy_string()) {
		return corrupt();
	}
	for (uint32_t i = 0; i < RESERVED_FIELDS; i++) {
		fw->store_32(0);
		f->get_32();
	}

	const uint32_t string_count = f->get_32();
	if (uint64_t(string_count) * 4 > remaining()) {
		return corrupt();
	}
	fw->store_32(string_count);
	for (uint32_t i = 0; i < string_count; i++) {
		if (!rw.copy_string()) {
			return corrupt();
		}
	}

	const uint32_t external_count = f->get_32();
	if (uint64_t(external_count) * 8 > remaining()) {
		return corrupt();
	}
	fw->store_32(external_count);
	ResourceUID *uids = ResourceUID::get_singleton();
	for (uint32_t i = 0; i < external_count; i++) {
		String type;
		String path;
		if (!read_string(f, type) || !read_string(f, path)) {
			return corrupt();
		}
		if (flags & HEADER_FLAG_UIDS) {
			const ResourceUID::ID uid = ResourceUID::ID(f->get_64());
			if (uid != ResourceUID::INVALID_ID && uids && uids->has_id(uid)) {
				path = uids->get_id_path(uid);
			}
		}
		bool relative = false;
		if (!path.begins_with("res://")) {
			path = base_dir.path_join(path).simplify_path();
			relative = true;
		}
		if (const String *mapped = p_map.getptr(path)) {
			path = *mapped;
		}
		const String full_path = path;
		if (relative) {
			path = base_dir.relative_path_to_file(path);
		}
		write_string(fw, type);
		write_string(fw, path);
		if (flags & HEADER_FLAG_UIDS) {
			fw->store_64(uint64_t(ResourceSaver::get_resource_id_for_path(full_path, false)));
		}
	}

	// Bodies move by the size change of the external table.
	const int64_t size_diff = int64_t(fw->get_position()) - int64_t(f->get_position());
	const uint32_t internal_count = f->get_32();
	if (uint64_t(internal_count) * 12 > remaining()) {
		return corrupt();
	}
	fw->store_32(internal_count);
	for (uint32_t i = 0; i < internal_count; i++) {
		if (!rw.copy_string()) {
			return corrupt();
		}
		const uint64_t offset = f->get_64();
		fw->store_64(uint64_t(int64_t(offset) + size_diff));
	}
	if (f->eof_reached()) {
		return corrupt();
	}

	f.unref();
	rw.copy_rest();
	// No metadata (offset 0) stays none.
	fw->seek(md_at);
	fw->store_64(importmd_ofs == 0 ? 0 : uint64_t(int64_t(importmd_ofs) + size_diff));
	fw.unref();
	return rw.finish(p_path);
}
