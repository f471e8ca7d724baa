#include "core/io/file_access_memory.h"

#include "core/base/memory.h"
#include "core/templates/hash_map.h"
#include "core/variant/vformat.h"

#include <cstring>

namespace file_access_memory_local {

// Registered buffers by path; null until the first registration. Written
// during start-up and shutdown only, so it takes no lock.
HashMap<String, Vector<uint8_t>> *files = nullptr;

} // namespace file_access_memory_local

void FileAccessMemory::register_memory_file(const String &p_name, const Vector<uint8_t> &p_data) {
	using file_access_memory_local::files;
	if (!files) {
		files = memnew((HashMap<String, Vector<uint8_t>>));
	}
	const FileSystemRoots &roots = FileSystemRoots::get();
	const String name = roots.project_settings_exist() && roots.globalize_path ? roots.globalize_path(p_name) : p_name;
	(*files)[name] = p_data;
}

void FileAccessMemory::clear_memory_files() {
	using file_access_memory_local::files;
	if (files) {
		memdelete(files);
		files = nullptr;
	}
}

Ref<FileAccess> FileAccessMemory::create_memory_access() {
	return memnew(FileAccessMemory);
}

bool FileAccessMemory::file_exists(const String &p_name) {
	using file_access_memory_local::files;
	return files && files->has(fix_path(p_name));
}

Error FileAccessMemory::open_memory(uint8_t *p_data, uint64_t p_len) {
	data = p_data;
	length = p_len;
	pos = 0;
	return OK;
}

Error FileAccessMemory::open_internal(const String &p_path, int p_mode_flags) {
	using file_access_memory_local::files;
	ERR_FAIL_NULL_V(files, ERR_FILE_NOT_FOUND);

	HashMap<String, Vector<uint8_t>>::Iterator E = files->find(fix_path(p_path));
	ERR_FAIL_COND_V_MSG(!E, ERR_FILE_NOT_FOUND, vformat("Can't find file '%s'.", p_path));

	// The entry's own bytes, unshared first, so writes never reach other
	// holders of the same vector.
	data = E->value.ptrw();
	length = uint64_t(E->value.size());
	pos = 0;
	return OK;
}

bool FileAccessMemory::is_open() const {
	return data != nullptr;
}

void FileAccessMemory::seek(uint64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND(p_position > length);
	pos = p_position;
}

void FileAccessMemory::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(data);
	ERR_FAIL_COND((int64_t)length + p_position < 0);
	seek(uint64_t(int64_t(length) + p_position));
}

uint64_t FileAccessMemory::get_position() const {
	ERR_FAIL_NULL_V(data, 0);
	return pos;
}

uint64_t FileAccessMemory::get_length() const {
	ERR_FAIL_NULL_V(data, 0);
	return length;
}

bool FileAccessMemory::eof_reached() const {
	return pos >= length;
}

uint64_t FileAccessMemory::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	if (p_length == 0) {
		return 0;
	}
	ERR_FAIL_NULL_V(p_dst, -1);
	ERR_FAIL_NULL_V(data, -1);

	const uint64_t left = length > pos ? length - pos : 0;
	const uint64_t read = p_length < left ? p_length : left;
	if (read < p_length) {
		WARN_PRINT("Reading less data than requested");
	}
	memcpy(p_dst, &data[pos], size_t(read));
	pos += read;
	return read;
}

Error FileAccessMemory::get_error() const {
	return pos >= length ? ERR_FILE_EOF : OK;
}

void FileAccessMemory::flush() {
	ERR_FAIL_NULL(data);
}

bool FileAccessMemory::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	if (p_length == 0) {
		return true;
	}
	ERR_FAIL_NULL_V(p_src, false);

	const uint64_t left = length > pos ? length - pos : 0;
	const uint64_t write = p_length < left ? p_length : left;
	if (write > 0) {
		memcpy(&data[pos], p_src, size_t(write));
	}
	pos += write;
	ERR_FAIL_COND_V_MSG(write < p_length, false, "Writing less data than requested.");
	return true;
}
