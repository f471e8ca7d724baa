#pragma once

// Directories on Linux: the storage form of DirAccess. Each object keeps its
// own current directory (the process's working directory is never changed);
// objects of the resource and user-data types cannot leave their root. There
// are no drive letters: the one drive is "/". Names beginning with a dot are
// hidden.

#include "core/io/dir_access.h"

#include <dirent.h>

class DirAccessLinux : public DirAccess {
	QNCLASS(DirAccessLinux, DirAccess);

	DIR *dir_stream = nullptr;
	String current_dir;
	bool _cisdir = false;
	bool _cishidden = false;

public:
	static Ref<DirAccess> create_linux();
	// Installs this class for the three access types.
	static void make_default();

	String fix_path(const String &p_path) const override;

	Error list_dir_begin() override;
	String get_next() override;
	bool current_is_dir() const override;
	bool current_is_hidden() const override;
	void list_dir_end() override;

	int get_drive_count() override;
	String get_drive(int p_drive) override;

	Error change_dir(const String &p_dir) override;
	String get_current_dir(bool p_include_drive = true) const override;
	Error make_dir(const String &p_dir) override;

	bool file_exists(const String &p_file) override;
	bool dir_exists(const String &p_dir) override;
	uint64_t get_space_left() override;

	Error rename(const String &p_from, const String &p_to) override;
	Error remove(const String &p_name) override;

	bool is_link(const String &p_file) override;
	String read_link(const String &p_file) override;
	Error create_link(const String &p_source, const String &p_target) override;

	String get_filesystem_type() const override;
	bool is_equivalent(const String &p_path_a, const String &p_path_b) const override;

	DirAccessLinux();
	~DirAccessLinux() override;
};
