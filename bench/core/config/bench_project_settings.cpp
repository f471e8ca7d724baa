// Reading a setting: the store's override-aware lookup under its lock
// against the per-call-site cached reader, from 1 to 8 threads; and loading a
// project settings file of 1000 keys, text and binary.

#include "bench/bench_pairs.h"

#include "core/base/memory.h"
#include "core/base/thread.h"
#include "core/config/project_settings.h"
#include "core/config/settings_front.h"
#include "core/math/vector2.h"
#include "core/string/string_name.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace bench_project_settings {

// The operating-system object, the settings store with a feature override
// on the setting read, and the two project files, made once.
struct Setup {
	OS_Linux *os = nullptr;
	ProjectSettings *settings = nullptr;
	std::string dir;
	String text_path;
	String binary_path;
	static constexpr int KEYS = 1000;

	Setup() {
		Thread::make_main_thread();
		StringName::setup();
		os = memnew(OS_Linux);
		os->initialize();
		settings = memnew(ProjectSettings);
		settings->set_setting("bench/value", 1);
		settings->set_setting("bench/value.absent_feature", 2);

		char pattern[] = "/tmp/quarn_bench_settings_XXXXXX";
		dir = mkdtemp(pattern);
		text_path = String::from_utf8((dir + "/project.quarn").c_str());
		binary_path = String::from_utf8((dir + "/project.binary").c_str());
		ProjectSettings::CustomValueMap values;
		for (int i = 0; i < KEYS; i++) {
			const String section = "section_" + itos(i % 20);
			if (i % 3 == 0) {
				values[section + "/int_" + itos(i)] = i;
			} else if (i % 3 == 1) {
				values[section + "/text_" + itos(i)] = "value number " + itos(i);
			} else {
				values[section + "/vector_" + itos(i)] = Vector2(i, -i);
			}
		}
		settings->save_custom(text_path, values, Vector<String>(), false);
		settings->save_custom(binary_path, values, Vector<String>(), false);
	}
	~Setup() {
		const std::string command = "rm -rf '" + dir + "'";
		(void)!std::system(command.c_str());
		text_path = String();
		binary_path = String();
		memdelete(settings);
		memdelete(os);
		StringName::cleanup();
	}
};

Setup &setup() {
	return bench_pairs::until_end<Setup>();
}

void BM_GetSettingWithOverride(benchmark::State &state) {
	ProjectSettings *settings = setup().settings;
	const StringName name("bench/value");
	for (auto _ : state) {
		benchmark::DoNotOptimize(settings->get_setting_with_override(name));
	}
}
BENCHMARK(BM_GetSettingWithOverride)->ThreadRange(1, 8)->UseRealTime();

void BM_CachedSettingReader(benchmark::State &state) {
	setup();
	static CachedProjectSetting<int> reader("bench/value", 0);
	for (auto _ : state) {
		benchmark::DoNotOptimize(reader.get());
	}
}
BENCHMARK(BM_CachedSettingReader)->ThreadRange(1, 8)->UseRealTime();

void BM_LoadTextSettings(benchmark::State &state) {
	const String path = setup().text_path;
	for (auto _ : state) {
		ProjectSettings loaded(path);
		benchmark::DoNotOptimize(loaded.is_settings_loaded());
	}
	state.SetItemsProcessed(state.iterations() * Setup::KEYS);
}
BENCHMARK(BM_LoadTextSettings);

void BM_LoadBinarySettings(benchmark::State &state) {
	const String path = setup().binary_path;
	for (auto _ : state) {
		ProjectSettings loaded(path);
		benchmark::DoNotOptimize(loaded.is_settings_loaded());
	}
	state.SetItemsProcessed(state.iterations() * Setup::KEYS);
}
BENCHMARK(BM_LoadBinarySettings);

// The cached reader against the locked lookup it replaces.
QUARN_BENCH_PAIR(BM_CachedSettingReader, BM_GetSettingWithOverride, 0.5);

} // namespace bench_project_settings

QUARN_BENCH_PAIRS_MAIN();
