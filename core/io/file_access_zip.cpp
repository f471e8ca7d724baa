#include "core/io/file_access_zip.h"

#include "core/base/memory.h"
#include "core/io/zip_io.h"
#include "core/variant/vformat.h"

#include <minizip/unzip.h>

#include <algorithm>

ZipArchive *ZipArchive::instance = nullptr;

namespace file_access_zip_local {

// The archive stream: a heap-held reference to the file.
void *quarn_open(void *p_opaque, const char *p_fname, int p_mode) {
	if (p_mode & ZLIB_FILEFUNC_MODE_WRITE) {
		return nullptr;
	}
	String fname;
	fname.append_utf8(p_fname);
	Ref<FileAccess> f = FileAccess::open(fname, FileAccess::READ);
	ERR_FAIL_COND_V(f.is_null(), nullptr);
	return memnew(Ref<FileAccess>(f));
}

// The count actually read: minizip sees a short read as the damage it is,
// instead of parsing bytes that were never in the archive.
uLong quarn_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size) {
	return zipio_read_from(*static_cast<Ref<FileAccess> *>(p_stream), p_buf, p_size);
}

uLong quarn_write(void *p_opaque, void *p_stream, const void *p_buf, uLong p_size) {
	return 0;
}

long quarn_tell(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *f = static_cast<Ref<FileAccess> *>(p_stream);
	return long((*f)->get_position());
}

long quarn_seek(void *p_opaque, void *p_stream, uLong p_offset, int p_origin) {
	zipio_seek_in(*static_cast<Ref<FileAccess> *>(p_stream), p_offset, p_origin);
	return 0;
}

int quarn_close(void *p_opaque, void *p_stream) {
	memdelete(static_cast<Ref<FileAccess> *>(p_stream));
	return 0;
}

int quarn_testerror(void *p_opaque, void *p_stream) {
	Ref<FileAccess> *f = static_cast<Ref<FileAccess> *>(p_stream);
	return (*f)->get_error() != OK ? 1 : 0;
}

zlib_filefunc_def archive_io() {
	zlib_filefunc_def io;
	io.opaque = nullptr;
	io.zopen_file = quarn_open;
	io.zread_file = quarn_read;
	io.zwrite_file = quarn_write;
	io.ztell_file = quarn_tell;
	io.zseek_file = quarn_seek;
	io.zclose_file = quarn_close;
	io.zerror_file = quarn_testerror;
	return io;
}

// The current member's information with its name read whole: a name that
// does not fit the first buffer is read again into one of its own length,
// so it is never cut or left unterminated.
int current_file_info(unzFile p_file, unz_file_info64 *r_info, String &r_name) {
	char name[256];
	int err = unzGetCurrentFileInfo64(p_file, r_info, name, sizeof(name), nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return err;
	}
	if (r_info->size_filename < sizeof(name)) {
		r_name = String::from_utf8(name, int(r_info->size_filename));
		return UNZ_OK;
	}
	LocalVector<char> long_name;
	long_name.resize(uint32_t(r_info->size_filename) + 1);
	err = unzGetCurrentFileInfo64(p_file, r_info, long_name.ptr(), long_name.size(), nullptr, 0, nullptr, 0);
	if (err != UNZ_OK) {
		return err;
	}
	long_name[uint32_t(r_info->size_filename)] = 0;
	r_name = String::from_utf8(long_name.ptr(), int(r_info->size_filename));
	return UNZ_OK;
}

} // namespace file_access_zip_local

/* Seeking inside a member */

int unzSeekInCurrentFile(void *p_file, int p_pos) {
	unzFile file = static_cast<unzFile>(p_file);
	if (file == nullptr || p_pos < 0) {
		return UNZ_PARAMERROR;
	}
	const ZPOS64_T produced = unztell64(file);
	if (produced == ZPOS64_T(-1)) {
		// No member is open.
		return UNZ_PARAMERROR;
	}
	unz_file_info64 info;
	if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
		return UNZ_PARAMERROR;
	}
	if (info.compression_method == 12) {
		return UNZ_INTERNALERROR;
	}

	uint64_t current = produced;
	if (uint64_t(p_pos) < current) {
		// Back to the member's start: decompression begins again.
		unzCloseCurrentFile(file);
		const int err = unzOpenCurrentFile(file);
		if (err != UNZ_OK) {
			return err;
		}
		current = 0;
	}
	char scratch[512];
	while (uint64_t(p_pos) != current) {
		const uint64_t step = std::min(uint64_t(p_pos) - current, uint64_t(sizeof(scratch)));
		const int read = unzReadCurrentFile(file, scratch, unsigned(step));
		if (read < 0) {
			return read;
		}
		if (read == 0) {
			break;
		}
		current += uint64_t(read);
	}
	return info.compression_method == 0 ? UNZ_OK : p_pos;
}

int unzip_current_entry_name(void *p_file, String &r_name) {
	unz_file_info64 info;
	return file_access_zip_local::current_file_info(static_cast<unzFile>(p_file), &info, r_name);
}

int unzip_find_entry(void *p_file, const String &p_path, bool p_case_sensitive) {
	unzFile file = static_cast<unzFile>(p_file);
	int err = unzGoToFirstFile(file);
	while (err == UNZ_OK) {
		String name;
		err = unzip_current_entry_name(file, name);
		if (err != UNZ_OK) {
			return err;
		}
		if (p_case_sensitive ? name == p_path : name.nocasecmp_to(p_path) == 0) {
			return UNZ_OK;
		}
		err = unzGoToNextFile(file);
	}
	return err;
}

/* The archive source */

ZipArchive *ZipArchive::get_singleton() {
	if (instance == nullptr) {
		memnew(ZipArchive);
	}
	return instance;
}

ZipArchive::ZipArchive() {
	instance = this;
}

ZipArchive::~ZipArchive() {
	packages = Vector<String>();
	files.clear();
	if (instance == this) {
		instance = nullptr;
	}
}

bool ZipArchive::file_exists(const String &p_name) const {
	return files.has(p_name);
}

void *ZipArchive::get_file_handle(const String &p_file) const {
	ERR_FAIL_COND_V_MSG(!file_exists(p_file), nullptr, vformat("File '%s' doesn't exist.", p_file));
	const File &file = files[p_file];

	zlib_filefunc_def io = file_access_zip_local::archive_io();
	const String &package = packages[file.package];
	unzFile pkg = unzOpen2(package.utf8().get_data(), &io);
	ERR_FAIL_NULL_V_MSG(pkg, nullptr, vformat("Cannot open file '%s'.", package));

	unz_file_pos pos;
	pos.pos_in_zip_directory = file.pos_in_zip_directory;
	pos.num_of_file = file.num_of_file;
	if (unzGoToFilePos(pkg, &pos) != UNZ_OK || unzOpenCurrentFile(pkg) != UNZ_OK) {
		unzClose(pkg);
		ERR_FAIL_V(nullptr);
	}
	return pkg;
}

void ZipArchive::close_handle(void *p_file) const {
	ERR_FAIL_NULL_MSG(p_file, "Cannot close a file if none is open.");
	unzFile file = static_cast<unzFile>(p_file);
	unzCloseCurrentFile(file);
	unzClose(file);
}

bool ZipArchive::try_open_pack(const String &p_path, bool p_replace_files, uint64_t p_offset) {
	// A ZIP archive always starts at the beginning of its file.
	ERR_FAIL_COND_V_MSG(p_offset != 0, false, "Invalid PCK data. Note that loading files with a non-zero offset isn't supported with ZIP archives.");

	const String ext = p_path.get_extension();
	if (ext.nocasecmp_to("zip") != 0 && ext.nocasecmp_to("pcz") != 0) {
		return false;
	}

	zlib_filefunc_def io = file_access_zip_local::archive_io();
	unzFile zfile = unzOpen2(p_path.utf8().get_data(), &io);
	ERR_FAIL_NULL_V(zfile, false);

	unz_global_info64 gi;
	int err = unzGetGlobalInfo64(zfile, &gi);
	if (err != UNZ_OK) {
		unzClose(zfile);
		ERR_FAIL_COND_V(err != (0), false);
	}

	const int package = packages.size();
	packages.push_back(p_path);

	for (uint64_t i = 0; i < gi.number_entry; i++) {
		// A directory that ends before its stated count (a forged archive)
		// ends the walk: nothing after that point can be read.
		if (i > 0 && unzGoToNextFile(zfile) != UNZ_OK) {
			break;
		}
		unz_file_info64 info;
		String fname;
		err = file_access_zip_local::current_file_info(zfile, &info, fname);
		ERR_CONTINUE(err != (0));

		unz_file_pos pos;
		unzGetFilePos(zfile, &pos);

		File f;
		f.package = package;
		f.pos_in_zip_directory = uint32_t(pos.pos_in_zip_directory);
		f.num_of_file = uint32_t(pos.num_of_file);

		fname = "res://" + fname;
		files[fname] = f;

		const uint8_t md5[16] = {};
		PackRegistry::get_singleton()->register_entry(p_path, fname, 1, 0, md5, this, p_replace_files, false);
	}

	unzClose(zfile);
	return true;
}

Ref<FileAccess> ZipArchive::get_file(const String &p_path, PackEntry *p_file) {
	return memnew(FileAccessZip(p_path, *p_file));
}

/* Reading a member */

FileAccessZip::FileAccessZip(const String &p_path, const PackEntry &p_file) {
	open_internal(p_path, FileAccess::READ);
}

FileAccessZip::~FileAccessZip() {
	_close();
}

void FileAccessZip::_close() {
	if (!zfile) {
		return;
	}
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL(arch);
	arch->close_handle(zfile);
	zfile = nullptr;
}

Error FileAccessZip::open_internal(const String &p_path, int p_mode_flags) {
	_close();

	ERR_FAIL_COND_V(p_mode_flags & FileAccess::WRITE, FAILED);
	ZipArchive *arch = ZipArchive::get_singleton();
	ERR_FAIL_NULL_V(arch, FAILED);
	zfile = arch->get_file_handle(p_path);
	ERR_FAIL_NULL_V(zfile, FAILED);

	unz_file_info64 info;
	const int err = unzGetCurrentFileInfo64(static_cast<unzFile>(zfile), &info, nullptr, 0, nullptr, 0, nullptr, 0);
	if (err != (0)) {
		_close();
		ERR_FAIL_COND_V(err != (0), FAILED);
	}
	uncompressed_size = info.uncompressed_size;
	eof_flag = false;
	return OK;
}

void FileAccessZip::seek(uint64_t p_position) {
	ERR_FAIL_NULL(zfile);
	unzSeekInCurrentFile(zfile, int(p_position));
}

void FileAccessZip::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(zfile);
	unzSeekInCurrentFile(zfile, int(uncompressed_size + p_position));
}

uint64_t FileAccessZip::get_position() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return unztell64(static_cast<unzFile>(zfile));
}

uint64_t FileAccessZip::get_length() const {
	ERR_FAIL_NULL_V(zfile, 0);
	return uncompressed_size;
}

bool FileAccessZip::eof_reached() const {
	ERR_FAIL_NULL_V(zfile, true);
	return eof_flag;
}

uint64_t FileAccessZip::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(zfile, -1);

	eof_flag = unzeof(static_cast<unzFile>(zfile));
	if (eof_flag) {
		return 0;
	}
	// minizip reads at most an int's worth at once.
	uint64_t total = 0;
	while (total < p_length) {
		const unsigned chunk = unsigned(std::min(p_length - total, uint64_t(1) << 30));
		const int64_t read = unzReadCurrentFile(static_cast<unzFile>(zfile), p_dst + total, chunk);
		ERR_FAIL_COND_V(read < 0, read);
		total += uint64_t(read);
		if (uint64_t(read) < chunk) {
			break;
		}
	}
	if (total < p_length) {
		eof_flag = true;
	}
	return total;
}

Error FileAccessZip::get_error() const {
	if (!zfile) {
		return ERR_UNCONFIGURED;
	}
	if (eof_reached()) {
		return ERR_FILE_EOF;
	}
	return OK;
}

void FileAccessZip::flush() {
	ERR_FAIL();
}

bool FileAccessZip::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_V(false);
}
