#pragma once

// Finding a named section in an ELF file (the executable's embedded pack
// lives in the section "pck").

#include <cstdint>

// The file offset of the first section named p_name in the ELF file at
// p_path (64- or 32-bit, either byte order); 0 when there is none, or the
// file is no ELF file or cannot be read. Every header field is checked
// against the file's size before it is used.
uint64_t elf_section_file_offset(const char *p_path, const char *p_name);
