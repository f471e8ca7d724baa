#include "platform/linux/os_linux.h"

#include "core/base/thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>

namespace test_os_linux_threads {

struct Naming {
	String name;
	Error result = FAILED;
	std::string seen;
};

void name_self(void *p_naming) {
	Naming *naming = static_cast<Naming *>(p_naming);
	naming->result = Thread::set_name(naming->name);
	char buffer[64] = {};
	pthread_getname_np(pthread_self(), buffer, sizeof(buffer));
	naming->seen = buffer;
}

TEST(OSLinuxThreads, InitializeInstallsThreadNaming) {
	Thread::set_platform_functions(Thread::PlatformFunctions());
	OS_Linux os;
	os.initialize();

	const struct {
		String name;
		const char *seen;
	} cases[] = {
		{ String("Audio mixer"), "Audio mixer" },
		{ String(), "" },
		// Linux keeps 15 bytes; a longer name is cut at a whole character.
		{ String("WorkerThreadPool 12"), "WorkerThreadPoo" },
		{ String(U"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"), "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9" },
		{ String(U"abcdefghijklmn\u00e9"), "abcdefghijklmn" },
	};
	for (const auto &c : cases) {
		Naming naming;
		naming.name = c.name;
		Thread thread;
		thread.start(&name_self, &naming);
		thread.wait_to_finish();
		EXPECT_EQ(naming.result, OK) << c.seen;
		EXPECT_EQ(naming.seen, c.seen);
	}

	os.finalize_core();
	Thread::set_platform_functions(Thread::PlatformFunctions());
}

} // namespace test_os_linux_threads
