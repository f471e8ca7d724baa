#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/file_access_memory.h"
#include "core/io/file_access_pack.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

FileAccessPatched::~FileAccessPatched() {
	close();
}

Error FileAccessPatched::wrap(const Ref<FileAccess> &p_base) {
	close();
	if (p_base.is_null() || !p_base->is_open()) {
		patch_error = ERR_FILE_CANT_OPEN;
		return patch_error;
	}
	old_file = p_base;
	return OK;
}

Error FileAccessPatched::_apply_patch() const {
	ERR_FAIL_COND_V(!is_open(), FAILED);

	const String path = old_file->get_path();
	const List<PackEntry> delta_patches = PackRegistry::get_singleton() ? PackRegistry::get_singleton()->get_deltas(path) : List<PackEntry>();
	old_file->seek(0);
	Vector<uint8_t> data = old_file->get_buffer(int64_t(old_file->get_length()));

	const OS *os = OS::get_singleton();
	const int patch_count = delta_patches.size();
	int patch_index = 0;
	for (const PackEntry &delta_patch : delta_patches) {
		patch_index++;
		ERR_FAIL_COND_V(delta_patch.bundle, FAILED);

		const uint64_t start = os ? os->get_ticks_usec() : 0;
		Error err = OK;
		Ref<FileAccess> patch_file = FileAccess::open(delta_patch.pack, FileAccess::READ, &err);
		ERR_FAIL_COND_V(err != OK, err);
		patch_file->seek(delta_patch.offset);
		ERR_FAIL_COND_V(patch_file->get_error() != OK, patch_file->get_error());

		const Vector<uint8_t> patch_data = patch_file->get_buffer(int64_t(delta_patch.size));
		ERR_FAIL_COND_V(patch_data.is_empty(), ERR_FILE_CANT_READ);
		const uint64_t io_end = os ? os->get_ticks_usec() : 0;

		Vector<uint8_t> new_data;
		err = DeltaEncoding::decode_delta(Span<uint8_t>(data.ptr(), uint64_t(data.size())), Span<uint8_t>(patch_data.ptr(), uint64_t(patch_data.size())), new_data);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to apply delta patch (%d of %d) to \"%s\".", patch_index, patch_count, path));
		const uint64_t decode_end = os ? os->get_ticks_usec() : 0;

		data = new_data;
		if (os && os->is_stdout_verbose()) {
			const uint64_t end = os->get_ticks_usec();
			print_line(vformat(String::from_utf8("Applied delta patch to \"%s\" from \"%s\" in %d \xce\xbcs (%d \xce\xbcs I/O, %d \xce\xbcs decoding)."), path, delta_patch.pack.get_file(), int64_t(end - start), int64_t(io_end - start), int64_t(decode_end - io_end)));
		}
	}

	patched_bytes = data;
	Ref<FileAccessMemory> memory;
	memory.instantiate();
	result_file = memory;
	return memory->open_memory(patched_bytes.ptrw(), uint64_t(patched_bytes.size()));
}

bool FileAccessPatched::_ensure_patched() const {
	if (patch_error != OK) {
		return false;
	}
	if (result_file.is_valid()) {
		return true;
	}
	patch_error = _apply_patch();
	return patch_error == OK;
}

bool FileAccessPatched::is_open() const {
	return old_file.is_valid() && old_file->is_open();
}

void FileAccessPatched::seek(uint64_t p_position) {
	if (_ensure_patched()) {
		result_file->seek(p_position);
	}
}

void FileAccessPatched::seek_end(int64_t p_position) {
	if (_ensure_patched()) {
		result_file->seek_end(p_position);
	}
}

uint64_t FileAccessPatched::get_position() const {
	return _ensure_patched() ? result_file->get_position() : 0;
}

uint64_t FileAccessPatched::get_length() const {
	return _ensure_patched() ? result_file->get_length() : 0;
}

bool FileAccessPatched::eof_reached() const {
	return _ensure_patched() ? result_file->eof_reached() : true;
}

uint64_t FileAccessPatched::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	return _ensure_patched() ? result_file->get_buffer(p_dst, p_length) : 0;
}

Error FileAccessPatched::get_error() const {
	if (patch_error != OK) {
		return patch_error;
	}
	if (result_file.is_valid() && result_file->get_error() != OK) {
		return result_file->get_error();
	}
	return OK;
}

void FileAccessPatched::flush() {
	if (_ensure_patched()) {
		result_file->flush();
	}
}

bool FileAccessPatched::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	return _ensure_patched() ? result_file->store_buffer(p_src, p_length) : false;
}

void FileAccessPatched::close() {
	old_file.unref();
	result_file.unref();
	patched_bytes = Vector<uint8_t>();
	patch_error = OK;
}

bool FileAccessPatched::file_exists(const String &p_name) {
	ERR_FAIL_COND_V(old_file.is_null(), false);
	return old_file->file_exists(p_name);
}
