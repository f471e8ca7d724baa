#pragma once

// What the pack tests share: a file environment whose "res://" maps into a
// project directory of the scratch area, with a pack registry, and a builder
// of pack images whose every field the test chooses.

#include "core/io/file_access_pack.h"
#include "core/io/file_test_support.h"

#include <string>
#include <vector>

class PackEnvironment {
	static String &resource_dir() {
		static String dir;
		return dir;
	}

public:
	FileEnvironment env;
	PackRegistry *registry = nullptr;

	PackEnvironment() {
		resource_dir() = env.engine_path("project");
		FileSystemRoots &roots = FileSystemRoots::get();
		roots.has_project_settings = []() { return true; };
		roots.get_resource_path = []() { return resource_dir(); };
		EXPECT_EQ(std::system(("mkdir -p '" + env.path("project") + "'").c_str()), 0);
		registry = memnew(PackRegistry);
	}
	~PackEnvironment() { memdelete(registry); }
	PackEnvironment(const PackEnvironment &) = delete;
	PackEnvironment &operator=(const PackEnvironment &) = delete;

	std::string path(const std::string &p_name) const { return env.path(p_name); }
	String engine_path(const std::string &p_name) const { return env.engine_path(p_name); }
	std::string project(const std::string &p_name) const { return env.path("project/" + p_name); }

	// The bytes a path reads through the file front end, or "<not open>".
	static std::string read(const String &p_path, int p_flags = FileAccess::READ) {
		Ref<FileAccess> f = FileAccess::open(p_path, p_flags);
		return read_rest(f);
	}
};

// Little-endian byte images.
struct ByteImage {
	std::string bytes;

	ByteImage &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes += char(p_value >> (8 * i));
		}
		return *this;
	}
	ByteImage &u64(uint64_t p_value) {
		for (int i = 0; i < 8; i++) {
			bytes += char(p_value >> (8 * i));
		}
		return *this;
	}
	ByteImage &raw(const std::string &p_bytes) {
		bytes += p_bytes;
		return *this;
	}
	ByteImage &zeros(size_t p_count) {
		bytes.append(p_count, '\0');
		return *this;
	}
	ByteImage &pad_to(size_t p_alignment) {
		while (bytes.size() % p_alignment) {
			bytes += '\0';
		}
		return *this;
	}
	size_t size() const { return bytes.size(); }
};

// A pack whose header and directory fields are chosen freely. The data of
// every entry follows the header; the directory comes after the data
// (versions 3 and 4) or right after the header (version 2).
struct PackLayout {
	struct Entry {
		std::string path;
		std::string data;
		uint32_t flags = 0;
		// Stored instead of the real values when set.
		int64_t size = -1;
		int64_t offset = -1;
		int64_t path_length = -1;
	};

	uint32_t version = 4;
	uint32_t major = 4;
	uint32_t minor = 7;
	uint32_t patch = 2;
	uint32_t flags = 2;
	// Where the pack will lie in its file (the stored file base of a
	// version-2 pack without the relative flag counts from the file start).
	uint64_t pack_start = 0;
	int64_t entry_count = -1;
	std::vector<Entry> entries;

	std::string directory(uint64_t p_data_start, std::vector<uint64_t> &r_offsets) const {
		ByteImage dir;
		dir.u32(entry_count >= 0 ? uint32_t(entry_count) : uint32_t(entries.size()));
		for (size_t i = 0; i < entries.size(); i++) {
			const Entry &e = entries[i];
			std::string path = e.path;
			while (path.size() % 4) {
				path += '\0';
			}
			dir.u32(e.path_length >= 0 ? uint32_t(e.path_length) : uint32_t(path.size())).raw(path);
			dir.u64(e.offset >= 0 ? uint64_t(e.offset) : r_offsets[i]);
			dir.u64(e.size >= 0 ? uint64_t(e.size) : e.data.size());
			dir.zeros(16).u32(e.flags);
		}
		return dir.bytes;
	}

	std::string build() const {
		std::vector<uint64_t> offsets;
		std::string data;
		for (const Entry &e : entries) {
			offsets.push_back(data.size());
			data += e.data;
		}
		ByteImage head;
		head.u32(0x455A555A).u32(version).u32(major).u32(minor).u32(patch).u32(flags);
		if (version == 2) {
			const std::string dir = directory(0, offsets);
			const uint64_t data_start = 96 + dir.size();
			const bool relative = flags & 2;
			head.u64(relative ? data_start : pack_start + data_start).zeros(64).raw(dir).raw(data);
			return head.bytes;
		}
		const uint64_t data_start = 128;
		const std::string dir = directory(data_start, offsets);
		head.u64(data_start).u64(data_start + data.size()).zeros(64).pad_to(128).raw(data).raw(dir);
		return head.bytes;
	}
};

// A pack followed by the trailer: its size and the magic.
inline std::string with_trailer(const std::string &p_pack) {
	return ByteImage().raw(p_pack).u64(p_pack.size()).raw("ZUZE").bytes;
}
