#include "core/io/zip_io.h"

#include "core/base/memory.h"

void *zipio_open(void *p_opaque, const char *p_fname, int p_mode) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, nullptr);

	String fname;
	fname.append_utf8(p_fname);

	int file_access_mode = 0;
	if (p_mode & ZLIB_FILEFUNC_MODE_CREATE) {
		file_access_mode = FileAccess::WRITE_READ;
	} else {
		if (p_mode & ZLIB_FILEFUNC_MODE_READ) {
			file_access_mode |= FileAccess::READ;
		}
		if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
			file_access_mode |= FileAccess::WRITE;
		}
	}
	(*fa) = FileAccess::open(fname, file_access_mode);
	if (fa->is_null()) {
		return nullptr;
	}
	return p_opaque;
}

uLong zipio_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return zipio_read_from(*fa, p_buf, p_size);
}

uLong zipio_write(void *p_opaque, void *p_stream, const void *p_buf, uLong p_size) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	(*fa)->store_buffer(static_cast<const uint8_t *>(p_buf), p_size);
	return p_size;
}

long zipio_tell(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return long((*fa)->get_position());
}

long zipio_seek(void *p_opaque, void *p_stream, uLong p_offset, int p_origin) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	zipio_seek_in(*fa, p_offset, p_origin);
	return 0;
}

int zipio_close(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 0);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	fa->unref();
	return 0;
}

int zipio_testerror(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *fa = reinterpret_cast<Ref<FileAccess> *>(p_opaque);
	ERR_FAIL_NULL_V(fa, 1);
	ERR_FAIL_COND_V(fa->is_null(), 0);
	return ((*fa).is_valid() && (*fa)->get_error() != OK) ? 1 : 0;
}

void *zipio_mem_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
	return Memory::alloc_static(size_t(p_items) * p_size);
}

void zipio_mem_free(void *p_opaque, void *p_address) {
	Memory::free_static(p_address);
}

zlib_filefunc_def zipio_function_table(Ref<FileAccess> *p_fa) {
	zlib_filefunc_def table;
	table.zopen_file = zipio_open;
	table.zread_file = zipio_read;
	table.zwrite_file = zipio_write;
	table.ztell_file = zipio_tell;
	table.zseek_file = zipio_seek;
	table.zclose_file = zipio_close;
	table.zerror_file = zipio_testerror;
	table.opaque = p_fa;
	return table;
}

uLong zipio_read_from(const Ref<FileAccess> &p_fa, void *p_buf, uLong p_size) {
	const uint64_t read = p_fa->get_buffer(static_cast<uint8_t *>(p_buf), p_size);
	return read > p_size ? 0 : uLong(read);
}

void zipio_seek_in(const Ref<FileAccess> &p_fa, uLong p_offset, int p_origin) {
	uint64_t pos = uint32_t(p_offset);
	switch (p_origin) {
		case ZLIB_FILEFUNC_SEEK_CUR:
			pos = p_fa->get_position() + pos;
			break;
		case ZLIB_FILEFUNC_SEEK_END:
			pos = p_fa->get_length() + pos;
			break;
		default:
			break;
	}
	p_fa->seek(pos);
}
