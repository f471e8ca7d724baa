#pragma once

// What the file and directory tests share: the environment (objects, the
// Linux operating-system object with its file, pipe and directory classes),
// a scratch directory that goes away with the test, and raw byte access to
// files that does not go through the code under test.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/object_test_support.h"
#include "core/os/os_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// Objects, the operating-system object and a fresh scratch directory for one
// test. Hooks installed in FileSystemRoots are cleared at the end.
class FileEnvironment {
	ObjectEnvironment objects;
	TestOS *os = nullptr;
	std::string scratch;

public:
	FileEnvironment() {
		os = memnew(TestOS);
		os->initialize();
		// Reports still reach the error handlers; the printed copies of
		// them are kept off the terminal.
		os->record_output();
		char pattern[] = "/tmp/quarn_files_XXXXXX";
		const char *made = mkdtemp(pattern);
		scratch = made ? made : "";
	}
	~FileEnvironment() {
		if (!scratch.empty()) {
			const std::string command = "rm -rf '" + scratch + "'";
			EXPECT_EQ(std::system(command.c_str()), 0);
		}
		FileSystemRoots::get() = FileSystemRoots();
		FileAccess::set_backup_save(false);
		os->finalize();
		os->finalize_core();
		memdelete(os);
		Thread::set_platform_functions(Thread::PlatformFunctions());
	}
	FileEnvironment(const FileEnvironment &) = delete;
	FileEnvironment &operator=(const FileEnvironment &) = delete;

	TestOS *get_os() const { return os; }
	// The scratch directory, as text and as an engine path joined with p_name.
	const std::string &dir() const { return scratch; }
	std::string path(const std::string &p_name) const { return scratch + "/" + p_name; }
	String engine_path(const std::string &p_name) const { return String::from_utf8(path(p_name).c_str()); }
};

inline bool write_raw(const std::string &p_path, const std::string &p_bytes) {
	std::ofstream f(p_path, std::ios::binary | std::ios::trunc);
	f.write(p_bytes.data(), std::streamsize(p_bytes.size()));
	return bool(f);
}

inline std::string read_raw(const std::string &p_path) {
	std::ifstream f(p_path, std::ios::binary);
	std::ostringstream s;
	s << f.rdbuf();
	return s.str();
}

inline bool path_exists(const std::string &p_path) {
	return access(p_path.c_str(), F_OK) == 0;
}

inline std::string to_std(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

inline std::string to_std(const Vector<uint8_t> &p_bytes) {
	return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), size_t(p_bytes.size()));
}

inline Vector<uint8_t> to_bytes(const std::string &p_bytes) {
	Vector<uint8_t> out;
	out.resize(int64_t(p_bytes.size()));
	for (size_t i = 0; i < p_bytes.size(); i++) {
		out.set(int64_t(i), uint8_t(p_bytes[i]));
	}
	return out;
}

// The contents a file opened for reading gives from its position to the end.
inline std::string read_rest(const Ref<FileAccess> &p_file) {
	if (p_file.is_null()) {
		return "<not open>";
	}
	return to_std(p_file->get_buffer(int64_t(p_file->get_length() - p_file->get_position())));
}
