#pragma once

// minizip's I/O callback table over the engine's FileAccess, so archives are
// read (and written) through the file front end. The opaque value is a
// pointer to a caller-owned reference that `zipio_open` fills.

#include "core/io/file_access.h"

#include <minizip/ioapi.h>

void *zipio_open(void *p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size);
uLong zipio_write(void *p_opaque, void *p_stream, const void *p_buf, uLong p_size);
long zipio_tell(void *p_opaque, void *p_stream);
long zipio_seek(void *p_opaque, void *p_stream, uLong p_offset, int p_origin);
int zipio_close(void *p_opaque, void *p_stream);
int zipio_testerror(void *p_opaque, void *p_stream);
void *zipio_mem_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
void zipio_mem_free(void *p_opaque, void *p_address);

zlib_filefunc_def zipio_function_table(Ref<FileAccess> *p_fa);

// What the read and seek callbacks of every table over FileAccess share:
// the count actually read (0 for a refused read), and the position a seek
// goes to (the offset taken as unsigned 32 bits, from the start, the current
// position or the end).
uLong zipio_read_from(const Ref<FileAccess> &p_fa, void *p_buf, uLong p_size);
void zipio_seek_in(const Ref<FileAccess> &p_fa, uLong p_offset, int p_origin);
