// The OS object's services over files, processes and the project settings:
// the user data directory and its recovery lock, programs on pipes, memory
// figures, the file manager, and the main loop it owns.

#include "core/os/os.h"

#include "core/base/thread.h"
#include "core/config/settings_test_support.h"
#include "core/io/file_access.h"
#include "core/os/main_loop.h"
#include "core/variant/dictionary.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test_os_services {

// Sets an environment variable for a scope and restores it.
class EnvScope {
	std::string name;
	bool had = false;
	std::string previous;

public:
	EnvScope(const char *p_name, const std::string &p_value) :
			name(p_name) {
		const char *old = getenv(p_name);
		had = old != nullptr;
		previous = old ? old : "";
		setenv(p_name, p_value.c_str(), 1);
	}
	~EnvScope() {
		if (had) {
			setenv(name.c_str(), previous.c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
	}
	EnvScope(const EnvScope &) = delete;
	EnvScope &operator=(const EnvScope &) = delete;
};

TEST(OSUserData, DirectoryFollowsTheProjectNameAndTheCustomDirectory) {
	SettingsEnvironment env;
	const std::string data_home = env.path("data");
	EnvScope xdg("XDG_DATA_HOME", data_home);
	OS *os = OS::get_singleton();

	env.get()->set_setting("application/config/name", "");
	EXPECT_EQ(to_std(os->get_user_data_dir()), data_home + "/quarn/app_userdata/[unnamed project]");
	env.get()->set_setting("application/config/name", "Space: \"Cart\"...");
	EXPECT_EQ(to_std(os->get_user_data_dir()), data_home + "/quarn/app_userdata/Space- -Cart-");

	env.get()->set_setting("application/config/use_custom_user_dir", true);
	EXPECT_EQ(to_std(os->get_user_data_dir()), data_home + "/Space- -Cart-");
	env.get()->set_setting("application/config/custom_user_dir_name", "studio/../cart");
	EXPECT_EQ(to_std(os->get_user_data_dir()), data_home + "/studio/-/cart");

	// Made with its parents, once; the lock is an empty file inside it.
	os->ensure_user_data_dir();
	const std::string dir = data_home + "/studio/-/cart";
	EXPECT_TRUE(path_exists(dir));
	os->ensure_user_data_dir();
	os->create_recovery_mode_lock();
	EXPECT_TRUE(path_exists(dir + "/.recovery_mode_lock"));
	EXPECT_EQ(read_raw(dir + "/.recovery_mode_lock"), "");
	os->remove_recovery_mode_lock();
	EXPECT_FALSE(path_exists(dir + "/.recovery_mode_lock"));
}

TEST(OSUserData, DataHomeFallsBackToTheHomeFolder) {
	SettingsEnvironment env;
	EnvScope home("HOME", env.path("home"));
	OS *os = OS::get_singleton();
	// A relative data home does not count, nor does a missing one.
	EnvScope xdg("XDG_DATA_HOME", "relative/data");
	EXPECT_EQ(to_std(os->get_data_dir()), env.path("home") + "/.local/share");
	unsetenv("XDG_DATA_HOME");
	EXPECT_EQ(to_std(os->get_user_data_dir_for("quarn")), env.path("home") + "/.local/share/quarn");
}

TEST(OSUserData, AFolderThatCannotBeMadeIsReported) {
	SettingsEnvironment env;
	ASSERT_TRUE(write_raw(env.path("plain"), "a file"));
	EnvScope xdg("XDG_DATA_HOME", env.path("plain"));
	OS *os = OS::get_singleton();
	const std::string dir = env.path("plain") + "/quarn/app_userdata/[unnamed project]";
	ErrorCapture capture;
	os->ensure_user_data_dir();
	// The directory layer reports the folder it could not make, then the OS
	// object the data directory.
	ASSERT_EQ(capture.count(), 2u);
	expect_report(capture, 1, "ensure_user_data_dir", "Condition \"err != OK\" is true.", "Error attempting to create data dir: " + dir + ".");
}

TEST(OSResourceDir, IsTheProjectFolder) {
	SettingsEnvironment env;
	EXPECT_EQ(OS::get_singleton()->get_resource_dir(), env.get()->get_resource_path());
}

TEST(OSPipes, CatEchoesWhatIsWrittenToIt) {
	FileEnvironment env;
	OS *os = OS::get_singleton();
	const Dictionary pipes = os->execute_with_pipe("/bin/cat", List<String>());
	ASSERT_TRUE(pipes.has("stdio"));
	ASSERT_TRUE(pipes.has("stderr"));
	const int64_t pid = pipes["pid"];
	EXPECT_GT(pid, 0);
	Ref<FileAccess> stdio = pipes["stdio"];
	ASSERT_TRUE(stdio.is_valid());

	const std::string message = "through the pipe\n";
	stdio->store_buffer(reinterpret_cast<const uint8_t *>(message.data()), message.size());
	std::string echoed(message.size(), '\0');
	// Blocking reads wait for cat's answer.
	EXPECT_EQ(stdio->get_buffer(reinterpret_cast<uint8_t *>(echoed.data()), echoed.size()), message.size());
	EXPECT_EQ(echoed, message);
	EXPECT_TRUE(os->is_process_running(pid));
	EXPECT_EQ(os->kill(pid), OK);
}

TEST(OSPipes, ArgumentsReachTheProgramUnchangedWithoutAShell) {
	FileEnvironment env;
	OS *os = OS::get_singleton();
	List<String> args;
	args.push_back("-c");
	args.push_back("printf '%s|' \"$@\" >&2");
	args.push_back("sh");
	args.push_back("a b");
	args.push_back("$(echo no); echo no");
	const Dictionary pipes = os->execute_with_pipe("/bin/sh", args);
	Ref<FileAccess> err = pipes["stderr"];
	ASSERT_TRUE(err.is_valid());
	const std::string expected = "a b|$(echo no); echo no|";
	std::string text(expected.size(), '\0');
	EXPECT_EQ(err->get_buffer(reinterpret_cast<uint8_t *>(text.data()), text.size()), expected.size());
	EXPECT_EQ(text, expected);

	// A program that does not exist gives an empty result.
	ErrorCapture capture;
	EXPECT_TRUE(os->execute_with_pipe(env.engine_path("no-such-program"), List<String>()).is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST(OSMemory, InfoHasTheFourFigures) {
	FileEnvironment env;
	const Dictionary info = OS::get_singleton()->get_memory_info();
	EXPECT_EQ(info.size(), 4);
	const int64_t physical = info["physical"];
	const int64_t free_bytes = info["free"];
	const int64_t available = info["available"];
	const int64_t stack = info["stack"];
	EXPECT_GT(physical, int64_t(64) << 20);
	EXPECT_GT(free_bytes, 0);
	EXPECT_LE(free_bytes, physical);
	EXPECT_GE(available, free_bytes);
	EXPECT_LE(available, physical);
	EXPECT_GE(stack, int64_t(64) << 10);
	EXPECT_LE(stack, int64_t(1) << 32);
}

// Records what it would open instead of opening it.
class ShellRecordingOS : public TestOS {
public:
	std::vector<std::string> opened;
	Error shell_open(const String &p_uri) override {
		opened.push_back(to_std(p_uri));
		return OK;
	}
};

TEST(OSFileManager, ShowsTheFolderThatHoldsAPath) {
	ObjectEnvironment objects;
	ShellRecordingOS os;
	os.initialize();
	char pattern[] = "/tmp/quarn_shell_XXXXXX";
	const std::string dir = mkdtemp(pattern);
	EXPECT_EQ(os.shell_show_in_file_manager(String::from_utf8(dir.c_str())), OK);
	EXPECT_EQ(os.shell_show_in_file_manager(String::from_utf8(("file://" + dir + "/notes.txt").c_str())), OK);
	EXPECT_EQ(os.opened, (std::vector<std::string> { "file://" + dir, "file://" + dir }));
	rmdir(dir.c_str());
	os.finalize();
	os.finalize_core();
	Thread::set_platform_functions(Thread::PlatformFunctions());
}

TEST(OSFileManager, OpensThroughXdgOpenWithTheAddressAsOneArgument) {
	FileEnvironment env;
	// A stand-in for the desktop's opener that writes down its arguments.
	const std::string bin = env.path("bin");
	ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
	const std::string record = env.path("opened.txt");
	ASSERT_TRUE(write_raw(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + record + "'\n"));
	ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
	const char *path = getenv("PATH");
	EnvScope search_path("PATH", bin + ":" + (path ? path : ""));

	OS *os = OS::get_singleton();
	const String uri = "file:///tmp/a b; touch x";
	EXPECT_EQ(os->shell_open(uri), OK);
	// The opener runs apart from us: wait for its record.
	for (int i = 0; i < 500 && read_raw(record).empty(); i++) {
		usleep(10000);
	}
	EXPECT_EQ(read_raw(record), "1|file:///tmp/a b; touch x");
}

class Countdown : public MainLoop {
	QNCLASS(Countdown, MainLoop);

public:
	bool *deleted = nullptr;
	~Countdown() override { *deleted = true; }
};

TEST(OSMainLoop, TheOSHoldsAndDeletesTheMainLoop) {
	FileEnvironment env;
	OS *os = OS::get_singleton();
	EXPECT_EQ(os->get_main_loop(), nullptr);
	bool deleted = false;
	Countdown *loop = memnew(Countdown);
	loop->deleted = &deleted;
	os->set_main_loop(loop);
	EXPECT_EQ(os->get_main_loop(), loop);
	os->delete_main_loop();
	EXPECT_TRUE(deleted);
	EXPECT_EQ(os->get_main_loop(), nullptr);
	os->delete_main_loop();
}

} // namespace test_os_services
