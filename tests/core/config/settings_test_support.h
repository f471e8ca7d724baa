#pragma once

// What the project-settings tests share: the file environment with the
// process-wide settings store and the main message queue, made in the order
// start-up makes them and taken down in reverse.

#include "core/config/project_settings.h"
#include "core/io/file_test_support.h"
#include "core/object/message_queue.h"

class SettingsEnvironment {
	FileEnvironment files;
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;

public:
	SettingsEnvironment() {
		settings = memnew(ProjectSettings);
		queue = memnew(MessageQueue);
	}
	~SettingsEnvironment() {
		memdelete(queue);
		memdelete(settings);
	}
	SettingsEnvironment(const SettingsEnvironment &) = delete;
	SettingsEnvironment &operator=(const SettingsEnvironment &) = delete;

	ProjectSettings *get() const { return settings; }
	MessageQueue *get_queue() const { return queue; }
	const FileEnvironment &get_files() const { return files; }
	TestOS *get_os() const { return files.get_os(); }
	std::string path(const std::string &p_name) const { return files.path(p_name); }
	String engine_path(const std::string &p_name) const { return files.engine_path(p_name); }
};
