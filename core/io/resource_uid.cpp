#include "core/io/resource_uid.h"

#include "core/config/settings_front.h"
#include "core/crypto/crypto_core.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db_bind.h"
#include "core/variant/vformat.h"

ResourceUID *ResourceUID::singleton = nullptr;

namespace resource_uid_local {

// Digit d of the text form is the character at index d.
const char BASE34_DIGITS[] = "abcdefghijklmnopqrstuvwxy012345678";
constexpr uint32_t BASE = 34;
constexpr uint64_t PATH_STREAM = 0x14057b7ef767814fULL;
// Bytes of a record before its path: the identifier and the path length.
constexpr uint64_t RECORD_HEAD = 12;

String path_text(const CharString &p_path) {
	return String::from_utf8(p_path.get_data(), p_path.length());
}

// The bytes left in a file from its position on.
uint64_t remaining(const Ref<FileAccess> &p_file) {
	const uint64_t length = p_file->get_length();
	const uint64_t position = p_file->get_position();
	return position < length ? length - position : 0;
}

} // namespace resource_uid_local

void ResourceUID::_bind_methods() {
	ClassDB::bind_method("id_to_text", &ResourceUID::id_to_text);
	ClassDB::bind_method("text_to_id", &ResourceUID::text_to_id);
	ClassDB::bind_method("create_id", &ResourceUID::create_id);
	ClassDB::bind_method("create_id_for_path", &ResourceUID::create_id_for_path);
	ClassDB::bind_method("has_id", &ResourceUID::has_id);
	ClassDB::bind_method("add_id", &ResourceUID::add_id);
	ClassDB::bind_method("set_id", &ResourceUID::set_id);
	ClassDB::bind_method("get_id_path", &ResourceUID::get_id_path);
	ClassDB::bind_method("remove_id", &ResourceUID::remove_id);
	ClassDB::bind_static_method(get_class_static(), "uid_to_path", &ResourceUID::uid_to_path);
	ClassDB::bind_static_method(get_class_static(), "path_to_uid", &ResourceUID::path_to_uid);
	ClassDB::bind_static_method(get_class_static(), "ensure_path", &ResourceUID::ensure_path);
	QUARN_BIND_CONSTANT(INVALID_ID);
}

/* Text form */

String ResourceUID::id_to_text(ID p_id) const {
	if (p_id < 0) {
		return "uid://<invalid>";
	}
	char digits[16];
	int count = 0;
	uint64_t value = uint64_t(p_id);
	do {
		digits[count++] = resource_uid_local::BASE34_DIGITS[value % resource_uid_local::BASE];
		value /= resource_uid_local::BASE;
	} while (value != 0);

	String text = "uid://";
	while (count > 0) {
		text += char32_t(digits[--count]);
	}
	return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) const {
	if (!p_text.begins_with("uid://") || p_text == "uid://<invalid>") {
		return INVALID_ID;
	}
	uint64_t value = 0;
	for (int i = 6; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		uint32_t digit;
		if (c >= 'a' && c <= 'z') {
			digit = uint32_t(c - 'a');
		} else if (c >= '0' && c <= '9') {
			digit = uint32_t(c - 23);
		} else {
			return INVALID_ID;
		}
		value = value * resource_uid_local::BASE + digit;
	}
	return ID(value & 0x7FFFFFFFFFFFFFFFULL);
}

/* Making identifiers */

ResourceUID::ID ResourceUID::create_id() {
	{
		MutexLock lock(mutex);
		if (crypto == nullptr) {
			CryptoCore::RandomSource *source = memnew(CryptoCore::RandomSource);
			if (source->init() != OK) {
				memdelete(source);
				ERR_FAIL_V_MSG(INVALID_ID, "Can't initialize the random source.");
			}
			crypto = source;
		}
	}
	while (true) {
		MutexLock lock(mutex);
		uint64_t value = 0;
		const Error err = static_cast<CryptoCore::RandomSource *>(crypto)->get_random_bytes(reinterpret_cast<uint8_t *>(&value), sizeof(value));
		ERR_FAIL_COND_V(err != OK, INVALID_ID);
		const ID id = ID(value & 0x7FFFFFFFFFFFFFFFULL);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
	const Variant name_setting = get_project_setting("application/config/name");
	const String project_name = name_setting.get_type() == Variant::NIL ? String() : name_setting.operator String();
	uint64_t seed = project_name.hash64();
	seed *= p_path.to_lower().hash64();
	seed *= FileAccess::get_md5(p_path).hash64();

	RandomPCG rng(seed, resource_uid_local::PATH_STREAM);
	while (true) {
		const uint32_t a = rng.rand();
		const uint32_t b = rng.rand();
		const ID id = ID(((uint64_t(b) << 32) | a) & 0x7FFFFFFFFFFFFFFFULL);
		MutexLock lock(mutex);
		if (!unique_ids.has(id)) {
			return id;
		}
	}
}

/* The table */

bool ResourceUID::has_id(ID p_id) const {
	MutexLock lock(mutex);
	return unique_ids.has(p_id);
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(unique_ids.has(p_id));
	Entry entry;
	entry.cs = p_path.utf8();
	unique_ids[p_id] = entry;
	if (path_lookup_enabled) {
		reverse_map[p_path] = p_id;
	}
	dirty = true;
	populated = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	Entry &entry = unique_ids[p_id];
	const CharString path = p_path.utf8();
	if (entry.cs == path) {
		return;
	}
	if (path_lookup_enabled) {
		const String old_path = resource_uid_local::path_text(entry.cs);
		const ID *mapped = reverse_map.getptr(old_path);
		if (mapped && *mapped == p_id) {
			reverse_map.erase(old_path);
		}
		reverse_map[p_path] = p_id;
	}
	entry.cs = path;
	entry.written = false;
	dirty = true;
}

String ResourceUID::get_id_path(ID p_id) const {
	ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
	MutexLock lock(mutex);
	const Entry *entry = unique_ids.getptr(p_id);
	if (entry) {
		return resource_uid_local::path_text(entry->cs);
	}
	if (populated) {
		ERR_PRINT(vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
	}
	return String();
}

void ResourceUID::remove_id(ID p_id) {
	MutexLock lock(mutex);
	ERR_FAIL_COND(!unique_ids.has(p_id));
	if (path_lookup_enabled) {
		reverse_map.erase(resource_uid_local::path_text(unique_ids[p_id].cs));
	}
	unique_ids.erase(p_id);
}

ResourceUID::ID ResourceUID::find_id_for_path(const String &p_path) const {
	MutexLock lock(mutex);
	const ID *id = reverse_map.getptr(p_path);
	return id ? *id : INVALID_ID;
}

void ResourceUID::clear_ids() {
	MutexLock lock(mutex);
	file_entries = 0;
	if (path_lookup_enabled) {
		reverse_map.clear();
	}
	unique_ids.clear();
	dirty = false;
}

/* Path helpers */

String ResourceUID::uid_to_path(const String &p_uid) {
	ERR_FAIL_NULL_V(singleton, String());
	return singleton->get_id_path(singleton->text_to_id(p_uid));
}

String ResourceUID::path_to_uid(const String &p_path) {
	ERR_FAIL_NULL_V(singleton, p_path);
	const ID id = singleton->find_id_for_path(p_path);
	if (id == INVALID_ID) {
		return p_path;
	}
	return singleton->id_to_text(id);
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
	if (p_uid_or_path.begins_with("uid://")) {
		return uid_to_path(p_uid_or_path);
	}
	return p_uid_or_path;
}

/* The cache file */

String ResourceUID::cache_file_path() {
	const bool hidden = !has_project_setting("application/config/use_hidden_project_data_directory") || get_project_setting("application/config/use_hidden_project_data_directory").operator bool();
	const String data_dir = hidden ? String("res://.quarn") : String("res://quarn");
	return data_dir.path_join("uid_cache.bin");
}

Error ResourceUID::load_from_cache(bool p_reset) {
	Ref<FileAccess> f = FileAccess::open(cache_file_path(), FileAccess::READ);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock lock(mutex);
	if (p_reset) {
		if (path_lookup_enabled) {
			reverse_map.clear();
		}
		unique_ids.clear();
	}

	const uint32_t count = f->get_32();
	for (uint32_t i = 0; i < count; i++) {
		// A count beyond what the file holds is caught here, record by
		// record, before anything is read for a record that isn't there.
		uint64_t rl = resource_uid_local::remaining(f);
		uint32_t len = 0;
		if (rl >= resource_uid_local::RECORD_HEAD) {
			const ID id = ID(f->get_64());
			len = f->get_32();
			rl = resource_uid_local::remaining(f);
			// A length past the end of the file is never allocated.
			if (rl >= len) {
				Entry c;
				c.written = true;
				c.cs.resize(int64_t(len) + 1);
				ERR_FAIL_COND_V(c.cs.size() != len + 1, ERR_FILE_CORRUPT);
				uint8_t *dst = reinterpret_cast<uint8_t *>(c.cs.ptrw());
				rl = f->get_buffer(dst, len);
				dst[len] = 0;
				if (rl == len) {
					if (path_lookup_enabled) {
						reverse_map[resource_uid_local::path_text(c.cs)] = id;
					}
					unique_ids[id] = c;
					continue;
				}
			}
		} else {
			// The record head itself is cut: its length is taken as a full
			// head that the file cannot give.
			len = uint32_t(resource_uid_local::RECORD_HEAD);
		}
		ERR_FAIL_COND_V(rl != len, ERR_FILE_CORRUPT);
	}

	file_entries = count;
	dirty = false;
	populated = true;
	return OK;
}

Error ResourceUID::write_cache_file() {
	const String path = cache_file_path();
	if (!FileAccess::exists(path)) {
		Ref<DirAccess> d = DirAccess::create(DirAccess::ACCESS_RESOURCES);
		if (d.is_valid()) {
			d->make_dir_recursive(path.get_base_dir());
		}
	}
	Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
	if (f.is_null()) {
		return ERR_CANT_OPEN;
	}

	MutexLock lock(mutex);
	Vector<uint8_t> image;
	int64_t size = 4;
	for (const KeyValue<ID, Entry> &kv : unique_ids) {
		size += int64_t(resource_uid_local::RECORD_HEAD) + kv.value.cs.length();
	}
	image.resize(size);
	uint8_t *w = image.ptrw();
	const auto put = [&w](uint64_t p_value, int p_bytes) {
		for (int i = 0; i < p_bytes; i++) {
			*w++ = uint8_t(p_value >> (8 * i));
		}
	};
	put(uint32_t(unique_ids.size()), 4);
	for (KeyValue<ID, Entry> &kv : unique_ids) {
		const CharString bytes = resource_uid_local::path_text(kv.value.cs).utf8();
		put(uint64_t(kv.key), 8);
		put(uint32_t(bytes.length()), 4);
		memcpy(w, bytes.get_data(), size_t(bytes.length()));
		w += bytes.length();
		kv.value.written = true;
	}
	file_entries = uint32_t(unique_ids.size());
	f->store_buffer(image.ptr(), uint64_t(w - image.ptr()));
	dirty = false;
	return OK;
}

Error ResourceUID::append_cache_file() {
	if (!dirty) {
		return OK;
	}
	if (file_entries == 0) {
		return write_cache_file();
	}

	MutexLock lock(mutex);
	Ref<FileAccess> f;
	for (KeyValue<ID, Entry> &kv : unique_ids) {
		if (kv.value.written) {
			continue;
		}
		if (f.is_null()) {
			f = FileAccess::open(cache_file_path(), FileAccess::READ_WRITE);
			if (f.is_null()) {
				return ERR_CANT_OPEN;
			}
			f->seek_end();
		}
		f->store_64(uint64_t(kv.key));
		f->store_32(uint32_t(kv.value.cs.length()));
		f->store_buffer(reinterpret_cast<const uint8_t *>(kv.value.cs.get_data()), uint64_t(kv.value.cs.length()));
		kv.value.written = true;
		file_entries++;
	}
	if (f.is_valid()) {
		f->seek(0);
		f->store_32(file_entries);
	}
	dirty = false;
	return OK;
}

String ResourceUID::get_path_from_cache(Ref<FileAccess> &p_cache_file, const String &p_uid_string) {
	ERR_FAIL_COND_V(p_cache_file.is_null(), String());
	ERR_FAIL_NULL_V(singleton, String());
	const ID id = singleton->text_to_id(p_uid_string);
	if (id == INVALID_ID) {
		return String();
	}
	const uint32_t count = p_cache_file->get_32();
	for (uint32_t i = 0; i < count; i++) {
		const ID record = ID(p_cache_file->get_64());
		const uint32_t len = p_cache_file->get_32();
		// Nothing past the end of the file is allocated or skipped to.
		const bool fits = resource_uid_local::remaining(p_cache_file) >= len;
		if (record == id) {
			CharString cs;
			if (fits) {
				cs.resize(int64_t(len) + 1);
			}
			ERR_FAIL_COND_V(cs.size() != len + 1, String());
			uint8_t *dst = reinterpret_cast<uint8_t *>(cs.ptrw());
			const uint64_t rl = p_cache_file->get_buffer(dst, len);
			dst[len] = 0;
			ERR_FAIL_COND_V(rl != len, String());
			return resource_uid_local::path_text(cs);
		}
		if (!fits) {
			p_cache_file->seek_end();
			p_cache_file->get_8();
		} else {
			p_cache_file->seek(p_cache_file->get_position() + len);
		}
		ERR_FAIL_COND_V(p_cache_file->eof_reached(), String());
	}
	return String();
}

ResourceUID::ResourceUID() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = this;
	FileSystemRoots::get().uid_to_path = &ResourceUID::uid_to_path;
}

ResourceUID::~ResourceUID() {
	if (crypto) {
		memdelete(static_cast<CryptoCore::RandomSource *>(crypto));
	}
	if (singleton == this) {
		singleton = nullptr;
		FileSystemRoots::get().uid_to_path = nullptr;
	}
}
