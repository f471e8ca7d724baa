#pragma once

// PCKPacker: writes resource packs in the engine's pack format (version 4)
// at run time. Start a pack file, add files from disk or from byte buffers
// (optionally encrypted with the pack key), add removal entries, and flush
// the directory.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

class FileAccess;

class PCKPacker : public RefCounted {
	QNCLASS(PCKPacker, RefCounted);

	struct PendingEntry {
		String path;
		String src_path;
		uint64_t offset = 0;
		uint64_t size = 0;
		bool encrypted = false;
		bool removal = false;
		Vector<uint8_t> md5;
	};

	Ref<FileAccess> file;
	int alignment = 0;
	Vector<uint8_t> key;
	bool encrypt_directory = false;
	uint64_t file_base = 0;
	uint64_t file_base_field = 0;
	uint64_t dir_offset_field = 0;
	LocalVector<PendingEntry> entries;

	// Zero bytes up to the next multiple of the alignment.
	void _pad(uint64_t p_alignment);
	Error _add_file(const String &p_target_path, const String &p_source_path, const Vector<uint8_t> &p_data, bool p_encrypt);

protected:
	static void _bind_methods();

public:
	Error pck_start(const String &p_pck_path, int p_alignment = 32, const String &p_key = "0000000000000000000000000000000000000000000000000000000000000000", bool p_encrypt_directory = false);
	Error add_file(const String &p_target_path, const String &p_source_path, bool p_encrypt = false);
	Error add_file_from_buffer(const String &p_target_path, const Vector<uint8_t> &p_data, bool p_encrypt = false);
	Error add_file_removal(const String &p_target_path);
	Error flush(bool p_verbose = false);

	// The number of zero bytes that pad a position to a multiple of the
	// alignment, computed on the full 64-bit position.
	static uint64_t pad_size(uint64_t p_position, uint64_t p_alignment);

	PCKPacker() {}
	~PCKPacker();
};
