// The native extension interface's costs: a pointer call of a library's
// method against the same call of a bound engine method and against a plain
// call; opening a library from its configuration file and raising it through
// the levels (and back); and looking every interface entry up by name. The
// library is the C test module of tests/core/extension/extension_library.

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/config/engine.h"
#include "core/extension/qnextension.h"
#include "core/extension/qnextension_library_loader.h"
#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench_qnextension {

// The engine's own form of the library's "add".
class NativeCounter : public Object {
	QNCLASS(NativeCounter, Object);

public:
	int64_t total = 0;

	__attribute__((noinline)) int64_t add(int64_t p_a, int64_t p_b, int64_t p_c) {
		total += p_a + p_b + p_c;
		return total;
	}

protected:
	static void _bind_methods() { ClassDB::bind_method("add", &NativeCounter::add, 10, 20); }
};

struct Setup {
	OS_Linux *os = nullptr;
	Engine *engine = nullptr;
	std::string config_path;
	Ref<QNExtension> extension;
	Object *counter = nullptr;
	MethodBind *add = nullptr;
	NativeCounter *native = nullptr;
	MethodBind *native_add = nullptr;
	std::vector<std::string> names;

	Setup() {
		Thread::make_main_thread();
		StringName::setup();
		os = new OS_Linux;
		os->initialize();
		// The library reports every step as a warning; the reports go to the
		// operating system's output, as after start-up, and stay off the
		// terminal. The benchmarks check what they need instead.
		set_output_ready(true);
		os->set_stderr_enabled(false);
		engine = memnew(Engine);
		ClassDB::register_class<Object>();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<QNExtension>();
		ClassDB::register_class<NativeCounter>();
		QNExtension::register_interface_entries();

		char pattern[] = "/tmp/quarn_bench_extXXXXXX.qnextension";
		const int fd = mkstemps(pattern, 12);
		config_path = pattern;
		FILE *f = fdopen(fd, "w");
		std::fprintf(f, "[configuration]\nentry_symbol=\"extension_library_init\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nlinux.x86_64=\"%s\"\n", QUARN_EXTENSION_LIBRARY);
		std::fclose(f);

		extension = open();
		for (int level = 0; level <= 2; level++) {
			extension->initialize_library(QNExtension::InitializationLevel(level));
		}
		counter = ClassDB::instantiate("TestCounter");
		add = ClassDB::get_method("TestCounter", "add");
		native = memnew(NativeCounter);
		native_add = ClassDB::get_method("NativeCounter", "add");

#define QUARN_INTERFACE_FUNCTION(m_name, m_type) names.push_back(#m_name);
#include "core/extension/qnextension_interface.inc"
#undef QUARN_INTERFACE_FUNCTION
	}

	~Setup() {
		memdelete(native);
		if (counter) {
			memdelete(counter);
		}
		for (int level = 2; level >= 0; level--) {
			extension->deinitialize_library(QNExtension::InitializationLevel(level));
		}
		extension->close_library();
		extension.unref();
		std::remove(config_path.c_str());
		ClassDB::cleanup();
		ObjectDB::cleanup();
		QNExtension::clear_interface_functions();
		memdelete(engine);
		delete os;
		StringName::cleanup();
	}

	Ref<QNExtension> open() {
		Ref<QNExtensionLibraryLoader> loader;
		loader.instantiate();
		Ref<QNExtension> ext;
		ext.instantiate();
		ext->open_library(String::from_utf8(config_path.c_str()), loader);
		return ext;
	}
};

// Made on first use inside a benchmark, never during static initialization:
// the engine's interface table is a global that may not be constructed yet
// then, and constructing it afterwards would empty it.
Setup &setup() {
	return bench_pairs::until_end<Setup>();
}

void BM_ExtensionPtrcall(benchmark::State &state) {
	Setup &set = setup();
	if (!set.counter || !set.add) {
		state.SkipWithError("the library's class is missing");
		return;
	}
	const int64_t a = 1, b = 2, c = 3;
	const void *args[] = { &a, &b, &c };
	int64_t ret = 0;
	for (auto _ : state) {
		set.add->ptrcall(set.counter, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_NativePtrcall(benchmark::State &state) {
	Setup &set = setup();
	const int64_t a = 1, b = 2, c = 3;
	const void *args[] = { &a, &b, &c };
	int64_t ret = 0;
	for (auto _ : state) {
		set.native_add->ptrcall(set.native, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
}

void BM_PlainCall(benchmark::State &state) {
	Setup &set = setup();
	int64_t a = 1, b = 2, c = 3;
	for (auto _ : state) {
		benchmark::DoNotOptimize(a);
		int64_t ret = set.native->add(a, b, c);
		benchmark::DoNotOptimize(ret);
	}
}

// A second handle on the already loaded module: parsing the configuration,
// dlopen and the entry function, then the three levels up and down (the
// library registers and removes its classes at the scene level).
void BM_OpenAndRaiseLibrary(benchmark::State &state) {
	Setup &set = setup();
	// The classes exist already; the copy registers none of its own.
	for (auto _ : state) {
		Ref<QNExtension> ext = set.open();
		if (!ext->is_library_open()) {
			state.SkipWithError("the library did not open");
			break;
		}
		ext->initialize_library(QNExtension::INITIALIZATION_LEVEL_CORE);
		ext->initialize_library(QNExtension::INITIALIZATION_LEVEL_SERVERS);
		ext->deinitialize_library(QNExtension::INITIALIZATION_LEVEL_SERVERS);
		ext->deinitialize_library(QNExtension::INITIALIZATION_LEVEL_CORE);
		benchmark::DoNotOptimize(ext.ptr());
	}
}

void BM_LookUpEveryEntry(benchmark::State &state) {
	Setup &set = setup();
	for (const std::string &name : set.names) {
		if (!qnextension_get_proc_address(name.c_str())) {
			state.SkipWithError(("no entry " + name).c_str());
			return;
		}
	}
	for (auto _ : state) {
		for (const std::string &name : set.names) {
			benchmark::DoNotOptimize(qnextension_get_proc_address(name.c_str()));
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(set.names.size()));
}

BENCHMARK(BM_ExtensionPtrcall);
BENCHMARK(BM_NativePtrcall);
BENCHMARK(BM_PlainCall);
BENCHMARK(BM_OpenAndRaiseLibrary);
BENCHMARK(BM_LookUpEveryEntry);
QUARN_BENCH_PAIR(BM_ExtensionPtrcall, BM_NativePtrcall, 1.5);

} // namespace bench_qnextension

QUARN_BENCH_PAIRS_MAIN();
