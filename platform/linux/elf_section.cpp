#include "platform/linux/elf_section.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace elf_section_local {

class ElfFile {
	int fd = -1;
	uint64_t size = 0;
	bool big_endian = false;

public:
	explicit ElfFile(const char *p_path) {
		fd = open(p_path, O_RDONLY | O_CLOEXEC);
		struct stat st;
		if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) {
			size = uint64_t(st.st_size);
		}
	}
	~ElfFile() {
		if (fd >= 0) {
			close(fd);
		}
	}
	ElfFile(const ElfFile &) = delete;
	ElfFile &operator=(const ElfFile &) = delete;

	uint64_t get_size() const { return size; }
	void set_big_endian(bool p_big) { big_endian = p_big; }

	// Whole reads inside the file only.
	bool read(uint64_t p_offset, void *r_dst, uint64_t p_length) const {
		if (fd < 0 || p_offset > size || p_length > size - p_offset) {
			return false;
		}
		return pread(fd, r_dst, p_length, off_t(p_offset)) == ssize_t(p_length);
	}

	uint64_t value(const uint8_t *p_bytes, int p_count) const {
		uint64_t v = 0;
		for (int i = 0; i < p_count; i++) {
			const int shift = big_endian ? (p_count - 1 - i) * 8 : i * 8;
			v |= uint64_t(p_bytes[i]) << shift;
		}
		return v;
	}
};

} // namespace elf_section_local

uint64_t elf_section_file_offset(const char *p_path, const char *p_name) {
	using elf_section_local::ElfFile;
	ElfFile f(p_path);

	uint8_t ident[EI_NIDENT];
	if (!f.read(0, ident, EI_NIDENT) || memcmp(ident, ELFMAG, SELFMAG) != 0) {
		return 0;
	}
	const bool is64 = ident[EI_CLASS] == ELFCLASS64;
	if (!is64 && ident[EI_CLASS] != ELFCLASS32) {
		return 0;
	}
	if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB) {
		return 0;
	}
	f.set_big_endian(ident[EI_DATA] == ELFDATA2MSB);

	// The section-header table: offset, entry size, count and the index of
	// the section that holds the names.
	uint8_t header[64];
	const uint64_t header_size = is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
	if (!f.read(0, header, header_size)) {
		return 0;
	}
	uint64_t shoff, shentsize, shnum, shstrndx;
	if (is64) {
		shoff = f.value(header + offsetof(Elf64_Ehdr, e_shoff), 8);
		shentsize = f.value(header + offsetof(Elf64_Ehdr, e_shentsize), 2);
		shnum = f.value(header + offsetof(Elf64_Ehdr, e_shnum), 2);
		shstrndx = f.value(header + offsetof(Elf64_Ehdr, e_shstrndx), 2);
	} else {
		shoff = f.value(header + offsetof(Elf32_Ehdr, e_shoff), 4);
		shentsize = f.value(header + offsetof(Elf32_Ehdr, e_shentsize), 2);
		shnum = f.value(header + offsetof(Elf32_Ehdr, e_shnum), 2);
		shstrndx = f.value(header + offsetof(Elf32_Ehdr, e_shstrndx), 2);
	}
	const uint64_t min_entry = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
	if (shoff == 0 || shoff >= f.get_size() || shentsize < min_entry || shentsize > 4096) {
		return 0;
	}
	// Counts too large for the header field live in section 0.
	uint8_t entry[4096];
	const auto read_section = [&](uint64_t p_index, uint64_t *r_name, uint64_t *r_offset, uint64_t *r_size, uint64_t *r_link, uint64_t *r_type) {
		if (p_index > (f.get_size() - shoff) / shentsize || !f.read(shoff + p_index * shentsize, entry, shentsize)) {
			return false;
		}
		if (is64) {
			*r_name = f.value(entry + offsetof(Elf64_Shdr, sh_name), 4);
			*r_type = f.value(entry + offsetof(Elf64_Shdr, sh_type), 4);
			*r_offset = f.value(entry + offsetof(Elf64_Shdr, sh_offset), 8);
			*r_size = f.value(entry + offsetof(Elf64_Shdr, sh_size), 8);
			*r_link = f.value(entry + offsetof(Elf64_Shdr, sh_link), 4);
		} else {
			*r_name = f.value(entry + offsetof(Elf32_Shdr, sh_name), 4);
			*r_type = f.value(entry + offsetof(Elf32_Shdr, sh_type), 4);
			*r_offset = f.value(entry + offsetof(Elf32_Shdr, sh_offset), 4);
			*r_size = f.value(entry + offsetof(Elf32_Shdr, sh_size), 4);
			*r_link = f.value(entry + offsetof(Elf32_Shdr, sh_link), 4);
		}
		return true;
	};

	uint64_t name, offset, size, link, type;
	if (shnum == 0 || shstrndx == SHN_XINDEX) {
		if (!read_section(0, &name, &offset, &size, &link, &type)) {
			return 0;
		}
		if (shnum == 0) {
			shnum = size;
		}
		if (shstrndx == SHN_XINDEX) {
			shstrndx = link;
		}
	}
	if (shstrndx >= shnum || shnum > (f.get_size() - shoff) / shentsize) {
		return 0;
	}

	uint64_t names_offset, names_size;
	if (!read_section(shstrndx, &name, &names_offset, &names_size, &link, &type) || names_offset > f.get_size() || names_size > f.get_size() - names_offset) {
		return 0;
	}
	std::vector<char> names(names_size + 1, 0);
	if (names_size > 0 && !f.read(names_offset, names.data(), names_size)) {
		return 0;
	}

	for (uint64_t i = 0; i < shnum; i++) {
		if (!read_section(i, &name, &offset, &size, &link, &type)) {
			return 0;
		}
		if (name < names_size && strcmp(names.data() + name, p_name) == 0) {
			return offset;
		}
	}
	return 0;
}
