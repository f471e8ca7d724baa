#include "core/io/file_access_pack.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_patched.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

#ifndef QUARN_PACK_ENCRYPTION_KEY
#define QUARN_PACK_ENCRYPTION_KEY "0000000000000000000000000000000000000000000000000000000000000000"
#endif

PackRegistry *PackRegistry::singleton = nullptr;

namespace file_access_pack_local {

// The smallest directory entry: path length, offset, size, digest, flags.
constexpr uint64_t MIN_ENTRY_SIZE = 4 + 8 + 8 + 16 + 4;

uint8_t hex_digit(char p_c) {
	if (p_c >= '0' && p_c <= '9') {
		return uint8_t(p_c - '0');
	}
	if (p_c >= 'a' && p_c <= 'f') {
		return uint8_t(p_c - 'a' + 10);
	}
	if (p_c >= 'A' && p_c <= 'F') {
		return uint8_t(p_c - 'A' + 10);
	}
	return 0;
}

uint64_t remaining(const Ref<FileAccess> &p_file) {
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	return position < length ? length - position : 0;
}

// The registry's hooks in the file front end.
bool packs_consulted() {
	const PackRegistry *registry = PackRegistry::get_singleton();
	return registry && !registry->is_disabled();
}

Ref<FileAccess> open_from_packs(const String &p_path) {
	return PackRegistry::get_singleton()->open_path(p_path);
}

bool pack_contains(const String &p_path) {
	return PackRegistry::get_singleton()->contains_path(p_path);
}

bool pack_has_path(const String &p_path) {
	PackRegistry *registry = PackRegistry::get_singleton();
	return registry->contains_path(p_path) || registry->has_directory(p_path);
}

int64_t pack_file_size(const String &p_path) {
	const PackEntry *entry = PackRegistry::get_singleton()->find_entry(p_path);
	if (!entry || entry->offset == 0) {
		return -1;
	}
	return int64_t(entry->size);
}

// The absolute form of a path, for comparing it with the executable's.
String absolute_path(const String &p_path) {
	const OS *os = OS::get_singleton();
	if (p_path.is_relative_path() && os) {
		return os->get_cwd().path_join(p_path).simplify_path();
	}
	return p_path.simplify_path();
}

bool is_executable(const Ref<FileAccess> &p_file) {
	const OS *os = OS::get_singleton();
	if (!os || os->get_executable_path().is_empty()) {
		return false;
	}
	return absolute_path(p_file->get_path_absolute()) == absolute_path(os->get_executable_path());
}

} // namespace file_access_pack_local

const Vector<uint8_t> &get_pack_encryption_key() {
	static const Vector<uint8_t> key = []() {
		const char *text = QUARN_PACK_ENCRYPTION_KEY;
		Vector<uint8_t> bytes;
		bytes.resize(32);
		for (int i = 0; i < 32; i++) {
			bytes.set(i, uint8_t(file_access_pack_local::hex_digit(text[2 * i]) << 4 | file_access_pack_local::hex_digit(text[2 * i + 1])));
		}
		return bytes;
	}();
	return key;
}

/* Path keys */

PackRegistry::PathKey::PathKey(const String &p_path) {
	const CharString bytes = normalise_path(p_path).utf8();
	uint8_t digest[16];
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(bytes.get_data()), size_t(bytes.length()), digest);
	for (int i = 0; i < 8; i++) {
		a |= uint64_t(digest[i]) << (8 * i);
		b |= uint64_t(digest[8 + i]) << (8 * i);
	}
}

uint32_t PackRegistry::PathKey::hash(const PathKey &p_key) {
	uint32_t h = hash_murmur3_one_32(uint32_t(p_key.a), HASH_MURMUR3_SEED);
	h = hash_murmur3_one_32(uint32_t(p_key.b), h);
	return hash_fmix32(h);
}

String PackRegistry::normalise_path(const String &p_path) {
	String simplified = p_path.simplify_path();
	if (simplified.begins_with("res://")) {
		simplified = simplified.substr(6);
	}
	return simplified;
}

/* The registry */

PackRegistry::PackRegistry() {
	singleton = this;
	root = memnew(PackDirNode);
	add_source(memnew(PackedSourcePCK));

	FileSystemRoots &roots = FileSystemRoots::get();
	roots.packs_consulted = &file_access_pack_local::packs_consulted;
	roots.open_from_packs = &file_access_pack_local::open_from_packs;
	roots.pack_contains = &file_access_pack_local::pack_contains;
	roots.pack_has_path = &file_access_pack_local::pack_has_path;
	roots.pack_file_size = &file_access_pack_local::pack_file_size;
}

PackRegistry::~PackRegistry() {
	if (singleton == this) {
		singleton = nullptr;
		FileSystemRoots &roots = FileSystemRoots::get();
		roots.packs_consulted = nullptr;
		roots.open_from_packs = nullptr;
		roots.pack_contains = nullptr;
		roots.pack_has_path = nullptr;
		roots.pack_file_size = nullptr;
	}
	for (PackSource *source : sources) {
		memdelete(source);
	}
	sources.clear();
	_free_packed_dirs(root);
	root = nullptr;
}

void PackRegistry::_free_packed_dirs(PackDirNode *p_dir) {
	if (!p_dir) {
		return;
	}
	for (KeyValue<String, PackDirNode *> &kv : p_dir->subdirs) {
		_free_packed_dirs(kv.value);
	}
	memdelete(p_dir);
}

void PackRegistry::add_source(PackSource *p_source) {
	if (p_source) {
		sources.push_back(p_source);
	}
}

Error PackRegistry::mount_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	for (PackSource *source : sources) {
		if (source->try_open_pack(p_path, p_replace_files, p_offset)) {
			return OK;
		}
	}
	return ERR_FILE_UNRECOGNIZED;
}

PackRegistry::PackDirNode *PackRegistry::_dir_of(const String &p_normalised, bool p_create) {
	PackDirNode *cd = root;
	if (!p_normalised.contains("/")) {
		return cd;
	}
	const PackedStringArray parts = p_normalised.get_base_dir().split("/", true);
	for (const String &part : parts) {
		PackDirNode **child = cd->subdirs.getptr(part);
		if (child) {
			cd = *child;
			continue;
		}
		if (!p_create) {
			return nullptr;
		}
		PackDirNode *node = memnew(PackDirNode);
		node->parent = cd;
		node->name = part;
		cd->subdirs.insert(part, node);
		cd = node;
	}
	return cd;
}

void PackRegistry::register_entry(const String &p_pack_path, const String &p_path, uint64_t p_offset, uint64_t p_size, const uint8_t *p_md5, PackSource *p_src, bool p_replace_files, bool p_encrypted, bool p_bundle, bool p_delta, const String &p_name_suffix) {
	const String simplified = normalise_path(p_path);
	const PathKey key(simplified);
	const bool existed = files.has(key);

	PackEntry entry;
	entry.pack = p_pack_path;
	entry.offset = p_offset;
	entry.size = p_size;
	if (p_md5) {
		memcpy(entry.md5, p_md5, 16);
	}
	entry.src = p_src;
	entry.encrypted = p_encrypted;
	entry.bundle = p_bundle;
	entry.delta = p_delta;
	entry.name_suffix = p_name_suffix;

	if (p_delta) {
		delta_lists[key].push_back(entry);
	} else {
		if (existed && !p_replace_files) {
			return;
		}
		files[key] = entry;
		List<PackEntry> *deltas = delta_lists.getptr(key);
		if (deltas) {
			deltas->clear();
		}
	}

	if (!existed) {
		PackDirNode *cd = _dir_of(simplified, true);
		const String file = simplified.get_file();
		if (!file.is_empty()) {
			cd->file_names.insert(file);
		}
	}
}

void PackRegistry::unregister_path(const String &p_path) {
	const String simplified = normalise_path(p_path);
	const PathKey key(simplified);
	if (!files.has(key)) {
		return;
	}
	PackDirNode *cd = _dir_of(simplified, false);
	if (!cd) {
		return;
	}
	cd->file_names.erase(simplified.get_file());
	files.erase(key);
}

namespace file_access_pack_local {

// The path a lookup uses: "uid://" texts resolved first.
String lookup_path(const String &p_path) {
	if (p_path.begins_with("uid://")) {
		return ResourceUID::get_singleton() ? ResourceUID::uid_to_path(p_path) : String();
	}
	return p_path;
}

} // namespace file_access_pack_local

Ref<FileAccess> PackRegistry::open_path(const String &p_path) {
	if (disabled) {
		return Ref<FileAccess>();
	}
	PackEntry *entry = files.getptr(PathKey(file_access_pack_local::lookup_path(p_path)));
	if (!entry) {
		return Ref<FileAccess>();
	}
	return entry->src->get_file(p_path, entry);
}

bool PackRegistry::contains_path(const String &p_path) {
	if (disabled) {
		return false;
	}
	return files.has(PathKey(file_access_pack_local::lookup_path(p_path)));
}

const uint8_t *PackRegistry::find_digest(const String &p_path) {
	const PackEntry *entry = files.getptr(PathKey(p_path));
	return entry ? entry->md5 : nullptr;
}

const PackEntry *PackRegistry::find_entry(const String &p_path) {
	if (disabled) {
		return nullptr;
	}
	return files.getptr(PathKey(file_access_pack_local::lookup_path(p_path)));
}

bool PackRegistry::has_directory(const String &p_path) {
	if (disabled) {
		return false;
	}
	const String simplified = normalise_path(p_path);
	if (simplified.is_empty()) {
		return true;
	}
	const PackDirNode *parent = _dir_of(simplified, false);
	return parent && parent->subdirs.has(simplified.get_file());
}

bool PackRegistry::has_deltas(const String &p_path) const {
	const List<PackEntry> *deltas = delta_lists.getptr(PathKey(p_path));
	return deltas && !deltas->is_empty();
}

List<PackEntry> PackRegistry::get_deltas(const String &p_path) const {
	const List<PackEntry> *deltas = delta_lists.getptr(PathKey(p_path));
	return deltas ? *deltas : List<PackEntry>();
}

void PackRegistry::_get_file_paths(PackDirNode *p_dir, const String &p_parent_dir, HashSet<String> &r_paths) const {
	for (const String &name : p_dir->file_names) {
		r_paths.insert(p_parent_dir.path_join(name));
	}
	for (KeyValue<String, PackDirNode *> &kv : p_dir->subdirs) {
		_get_file_paths(kv.value, p_parent_dir.path_join(kv.key), r_paths);
	}
}

HashSet<String> PackRegistry::list_paths() const {
	HashSet<String> paths;
	_get_file_paths(root, root->name, paths);
	return paths;
}

void PackRegistry::reset() {
	files.clear();
	delta_lists.clear();
	_free_packed_dirs(root);
	root = memnew(PackDirNode);
}

/* The engine's packs */

bool PackedSourcePCK::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	using namespace file_access_pack_local;

	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	if (f.is_null()) {
		return false;
	}
	const uint64_t file_length = f->get_length();

	uint64_t pck_start_pos = p_offset;
	f->seek(p_offset);
	uint32_t magic = f->get_32();

	if (magic != PACK_HEADER_MAGIC) {
		// A non-zero offset must point at the magic.
		if (p_offset != 0) {
			ERR_FAIL_V_MSG(false, "Loading self-contained executable with offset not supported.");
		}

		// The executable's own section, looked up only when the file is the
		// executable.
		const OS *os = OS::get_singleton();
		const uint64_t pck_off = (os && is_executable(f)) ? os->get_embedded_pck_offset() : 0;
		bool found = false;
		if (pck_off != 0) {
			for (uint64_t i = pck_off; i < pck_off + 8; i++) {
				f->seek(i);
				magic = f->get_32();
				if (magic == PACK_HEADER_MAGIC) {
					pck_start_pos = i;
					found = true;
					break;
				}
			}
		}

		if (!found) {
			// A pack appended behind a trailer: its size, then the magic.
			if (file_length < 16) {
				return false;
			}
			f->seek_end();
			f->seek(f->get_position() - 4);
			magic = f->get_32();
			if (magic != PACK_HEADER_MAGIC) {
				return false;
			}
			f->seek(file_length - 12);
			const uint64_t ds = f->get_64();
			// The stated size must fit in front of the trailer.
			if (ds > file_length - 12) {
				return false;
			}
			pck_start_pos = file_length - 12 - ds;
			f->seek(pck_start_pos);
			magic = f->get_32();
			if (magic != PACK_HEADER_MAGIC) {
				return false;
			}
		}
	}

	const uint32_t version = f->get_32();
	const uint32_t ver_major = f->get_32();
	const uint32_t ver_minor = f->get_32();
	const uint32_t ver_patch = f->get_32();

	ERR_FAIL_COND_V_MSG(version != 4 && version != 3 && version != 2, false, vformat("Pack version unsupported: %d.", version));
	ERR_FAIL_COND_V_MSG(ver_major > 4 || (ver_major == 4 && ver_minor > 7), false, vformat("Pack created with a newer version of the engine: %d.%d.%d.", ver_major, ver_minor, ver_patch));

	const uint32_t pack_flags = f->get_32();
	uint64_t file_base = f->get_64();

	const bool enc_directory = (pack_flags & PACK_DIR_ENCRYPTED);
	const bool rel_filebase = (pack_flags & PACK_REL_FILEBASE);
	const bool sparse_bundle = (pack_flags & PACK_SPARSE_BUNDLE);

	if (version == 3 || version == 4 || (version == 2 && rel_filebase)) {
		file_base += pck_start_pos;
	}

	String name_suffix;
	if (version == 2) {
		for (int i = 0; i < 16; i++) {
			f->get_32();
		}
	} else {
		const uint64_t dir_offset = f->get_64() + pck_start_pos;
		if (version == 4 && enc_directory && sparse_bundle) {
			char suffix[32];
			f->get_buffer(reinterpret_cast<uint8_t *>(suffix), 32);
			name_suffix.append_latin1(Span<char>(suffix, 32));
		}
		ERR_FAIL_COND_V_MSG(dir_offset < pck_start_pos || dir_offset > file_length, false, "Pack directory lies outside the file.");
		f->seek(dir_offset);
	}

	const uint32_t file_count = f->get_32();
	ERR_FAIL_COND_V_MSG(f->eof_reached(), false, "Pack directory is truncated.");

	Ref<FileAccess> dir = f;
	if (enc_directory) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		ERR_FAIL_COND_V_MSG(fae.is_null(), false, "Can't open encrypted pack directory.");
		const Error err = fae->open_and_parse(f, get_pack_encryption_key(), FileAccessEncrypted::MODE_DECRYPT, false);
		ERR_FAIL_COND_V_MSG(err, false, "Can't open encrypted pack directory.");
		dir = fae;
	}

	for (uint32_t i = 0; i < file_count; i++) {
		// A count or a path length beyond the directory's bytes is refused
		// before anything is allocated for it.
		ERR_FAIL_COND_V_MSG(remaining(dir) < MIN_ENTRY_SIZE, false, vformat("Pack directory is truncated: entry %d of %d is missing.", i + 1, file_count));
		const uint32_t sl = dir->get_32();
		ERR_FAIL_COND_V_MSG(uint64_t(sl) > remaining(dir) - (MIN_ENTRY_SIZE - 4), false, vformat("Pack directory is corrupt: entry %d has a path of %d bytes.", i + 1, sl));
		CharString cs;
		cs.resize(int64_t(sl) + 1);
		dir->get_buffer(reinterpret_cast<uint8_t *>(cs.ptrw()), sl);
		cs.ptrw()[sl] = 0;

		String path = String::from_utf8(cs.get_data());

		const uint64_t ofs = dir->get_64();
		const uint64_t size = dir->get_64();
		uint8_t md5[16];
		dir->get_buffer(md5, 16);
		const uint32_t flags = dir->get_32();

		if (flags & PACK_FILE_REMOVAL) {
			PackRegistry::get_singleton()->unregister_path(path);
			continue;
		}
		if (!sparse_bundle) {
			// The data must lie inside the pack file.
			const uint64_t begin = file_base + ofs;
			const bool inside = begin >= file_base && begin <= file_length && ((flags & PACK_FILE_ENCRYPTED) || size <= file_length - begin);
			ERR_FAIL_COND_V_MSG(!inside, false, vformat("Pack directory is corrupt: the data of \"%s\" lies outside the file.", path));
		}
		PackRegistry::get_singleton()->register_entry(p_path, path, file_base + ofs, size, md5, this, p_replace_files, (flags & PACK_FILE_ENCRYPTED), sparse_bundle, (flags & PACK_FILE_DELTA), name_suffix);
	}

	return true;
}

Ref<FileAccess> PackedSourcePCK::get_file(const String &p_path, PackEntry *p_file) {
	Ref<FileAccessPack> file = memnew(FileAccessPack(p_path, *p_file));
	if (PackRegistry::get_singleton()->has_deltas(p_path)) {
		Ref<FileAccessPatched> patched;
		patched.instantiate();
		const Error err = patched->wrap(file);
		ERR_FAIL_COND_V(err != OK, Ref<FileAccess>());
		return patched;
	}
	return file;
}

/* The resource directory as a pack */

bool PackedSourceDirectory::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with directories.");
	if (p_path != "res://") {
		return false;
	}
	scan_directory(p_path, p_replace_files);
	return true;
}

void PackedSourceDirectory::scan_directory(const String &p_dir, bool p_replace_files) {
	Ref<DirAccess> da = DirAccess::open(p_dir);
	if (da.is_null()) {
		return;
	}
	da->set_include_hidden(true);

	List<String> subdirs;
	da->list_dir_begin();
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		if (name == "." || name == "..") {
			continue;
		}
		if (da->current_is_dir()) {
			subdirs.push_back(name);
			continue;
		}
		const uint8_t md5[16] = {};
		PackRegistry::get_singleton()->register_entry(p_dir, p_dir.path_join(name), 0, 0, md5, this, p_replace_files);
	}
	da->list_dir_end();

	for (const String &subdir : subdirs) {
		scan_directory(p_dir.path_join(subdir), p_replace_files);
	}
}

Ref<FileAccess> PackedSourceDirectory::get_file(const String &p_path, PackEntry *p_file) {
	Ref<FileAccess> ret = FileAccess::create_for_path(p_path);
	if (ret.is_valid()) {
		ret->reopen(p_path, FileAccess::READ);
	}
	return ret;
}

/* Reading an entry */

FileAccessPack::FileAccessPack(const String &p_path, const PackEntry &p_file) :
		entry(p_file), path(p_path) {
	Error err = OK;
	if (entry.bundle) {
		String simplified_path = p_path.simplify_path();
		if (!entry.name_suffix.is_empty()) {
			simplified_path = "res://" + (simplified_path + entry.name_suffix).sha256_text();
		}
		f = FileAccess::open(simplified_path, FileAccess::READ | FileAccess::SKIP_PACK, &err);
		if (err != OK) {
			f.unref();
			ERR_FAIL_COND_MSG(err != OK, vformat("Can't open pack-referenced file \"%s\" from sparse pack \"%s\" due to error \"%s\".", simplified_path, entry.pack, error_display_names[err]));
		}
		base_offset = 0;
	} else {
		f = FileAccess::open(entry.pack, FileAccess::READ, &err);
		if (err != OK) {
			f.unref();
			ERR_FAIL_COND_MSG(err != OK, vformat("Can't open pack-referenced file \"%s\" from pack \"%s\" due to error \"%s\".", path, entry.pack, error_display_names[err]));
		}
		f->seek(entry.offset);
		base_offset = entry.offset;
	}

	if (entry.encrypted) {
		Ref<FileAccessEncrypted> fae;
		fae.instantiate();
		if (fae.is_null()) {
			f.unref();
			ERR_FAIL_COND_MSG(fae.is_null(), vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\".", path, entry.pack));
		}
		err = fae->open_and_parse(f, get_pack_encryption_key(), FileAccessEncrypted::MODE_DECRYPT, false);
		if (err != OK) {
			f.unref();
			ERR_FAIL_COND_MSG(err != OK, vformat("Can't open encrypted pack-referenced file \"%s\" from pack \"%s\" due to error \"%s\".", path, entry.pack, error_display_names[err]));
		}
		f = fae;
		base_offset = 0;
	}
	position = 0;
	eof_flag = false;
}

FileAccessPack::~FileAccessPack() {
	_close();
}

void FileAccessPack::_close() {
	f.unref();
}

Error FileAccessPack::open_internal(const String &p_path, int p_mode_flags) {
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Can't open pack-referenced file.");
}

bool FileAccessPack::is_open() const {
	return f.is_valid() && f->is_open();
}

void FileAccessPack::seek(uint64_t p_position) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	eof_flag = entry.size < p_position;
	f->seek(base_offset + p_position);
	position = p_position;
}

void FileAccessPack::seek_end(int64_t p_position) {
	seek(entry.size + p_position);
}

uint64_t FileAccessPack::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);

	if (eof_flag) {
		return 0;
	}
	uint64_t to_read = p_length;
	if (entry.size < position + to_read) {
		eof_flag = true;
		to_read = entry.size > position ? entry.size - position : 0;
	}
	if (int64_t(to_read) <= 0) {
		return 0;
	}
	// The count the pack file gives is what was read: a pack cut short
	// never hands out bytes it did not hold.
	const uint64_t got = f->get_buffer(p_dst, to_read);
	const uint64_t read = got > to_read ? 0 : got;
	position += read;
	if (read < to_read) {
		eof_flag = true;
	}
	return read;
}

void FileAccessPack::set_big_endian(bool p_big_endian) {
	ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
	FileAccess::set_big_endian(p_big_endian);
	f->set_big_endian(p_big_endian);
}

void FileAccessPack::flush() {
	ERR_FAIL();
}

bool FileAccessPack::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}

/* Listing the packs' directories */

DirAccessPack::DirAccessPack() {
	PackRegistry *registry = PackRegistry::get_singleton();
	ERR_FAIL_NULL(registry);
	current_dir = registry->get_root();
}

Error DirAccessPack::list_dir_begin() {
	list_dir_end();
	ERR_FAIL_NULL_V(current_dir, ERR_UNCONFIGURED);
	for (const KeyValue<String, PackRegistry::PackDirNode *> &kv : current_dir->subdirs) {
		pending_dirs.push_back(kv.key);
	}
	for (const String &name : current_dir->file_names) {
		pending_files.push_back(name);
	}
	return OK;
}

String DirAccessPack::get_next() {
	if (!pending_dirs.is_empty()) {
		current_is_directory = true;
		const String name = pending_dirs.front()->get();
		pending_dirs.pop_front();
		return name;
	}
	if (!pending_files.is_empty()) {
		current_is_directory = false;
		const String name = pending_files.front()->get();
		pending_files.pop_front();
		return name;
	}
	return String();
}

void DirAccessPack::list_dir_end() {
	pending_dirs.clear();
	pending_files.clear();
}

PackRegistry::PackDirNode *DirAccessPack::resolve_dir(const String &p_dir) const {
	if (!current_dir) {
		return nullptr;
	}
	if (p_dir == "..") {
		return current_dir->parent;
	}
	String nd = p_dir.replace("\\", "/");
	bool absolute = false;
	if (nd.begins_with("res://")) {
		nd = nd.substr(6);
		absolute = true;
	}
	nd = nd.simplify_path();
	if (nd.is_empty()) {
		nd = ".";
	}
	if (nd.begins_with("/")) {
		nd = nd.substr(1);
		absolute = true;
	}

	const PackedStringArray parts = nd.split("/", true);
	PackRegistry::PackDirNode *pd = absolute ? PackRegistry::get_singleton()->get_root() : current_dir;
	for (const String &part : parts) {
		if (part == ".") {
			continue;
		}
		if (part == "..") {
			if (pd->parent) {
				pd = pd->parent;
			}
			continue;
		}
		PackRegistry::PackDirNode *const *child = pd->subdirs.getptr(part);
		if (!child) {
			return nullptr;
		}
		pd = *child;
	}
	return pd;
}

Error DirAccessPack::change_dir(const String &p_dir) {
	PackRegistry::PackDirNode *pd = resolve_dir(p_dir);
	if (!pd) {
		return ERR_INVALID_PARAMETER;
	}
	current_dir = pd;
	return OK;
}

String DirAccessPack::get_current_dir(bool p_include_drive) const {
	if (!current_dir) {
		return "res://";
	}
	String p = current_dir->name;
	for (PackRegistry::PackDirNode *pd = current_dir->parent; pd; pd = pd->parent) {
		p = pd->name.path_join(p);
	}
	return "res://" + p;
}

bool DirAccessPack::file_exists(const String &p_file) {
	const PackRegistry::PackDirNode *pd = resolve_dir(p_file.get_base_dir());
	return pd && pd->file_names.has(p_file.get_file());
}

bool DirAccessPack::dir_exists(const String &p_dir) {
	return resolve_dir(p_dir) != nullptr;
}
