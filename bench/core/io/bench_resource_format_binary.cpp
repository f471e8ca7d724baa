// The binary resource format: saving and loading one resource that holds
// 4 MiB of packed floats (bytes/s), and one that owns 1000 small
// sub-resources (resources/s), each plain and compressed ("RSCC").

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "platform/linux/os_linux.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace bench_resource_format_binary {

class Item : public Resource {
	QNCLASS(Item, Resource);

	Ref<Resource> next;
	Variant value;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_next", &Item::set_next);
		ClassDB::bind_method("get_next", &Item::get_next);
		ClassDB::bind_method("set_value", &Item::set_value);
		ClassDB::bind_method("get_value", &Item::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "next", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_next", "get_next");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
	}

public:
	void set_next(const Ref<Resource> &p_next) { next = p_next; }
	Ref<Resource> get_next() const { return next; }
	void set_value(const Variant &p_value) { value = p_value; }
	Variant get_value() const { return value; }
};

constexpr int FLOATS = 1 << 20;
constexpr int CHAIN = 1000;

struct Environment {
	OS_Linux *os = nullptr;
	String dir;
	Ref<Item> big;
	Ref<Item> chain;

	Environment() {
		Thread::make_main_thread();
		StringName::setup();
		os = memnew(OS_Linux);
		os->initialize();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Item>();
		ClassDB::register_internal_class<ResourceLoader::LoadToken>();
		char pattern[] = "/tmp/quarn_bench_res_XXXXXX";
		dir = mkdtemp(pattern);

		Vector<float> floats;
		floats.resize(FLOATS);
		float *w = floats.ptrw();
		for (int i = 0; i < FLOATS; i++) {
			w[i] = float(i % 977) * 0.25f;
		}
		big.instantiate();
		big->set_value(floats);

		chain.instantiate();
		Ref<Item> at = chain;
		for (int i = 0; i < CHAIN; i++) {
			Ref<Item> next;
			next.instantiate();
			next->set_value(i);
			at->set_next(next);
			at = next;
		}
	}
	~Environment() {
		big.unref();
		chain.unref();
		system(("rm -rf '" + dir + "'").utf8().get_data());
		dir = String();
		os->finalize();
		os->finalize_core();
		memdelete(os);
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
};

Environment &environment() {
	return bench_pairs::until_end<Environment>();
}

Error save(const Ref<Resource> &p_resource, const String &p_path, bool p_compress) {
	ResourceFormatSaverBinaryInstance saver;
	return saver.save(p_path, p_resource, p_compress ? ResourceSaver::FLAG_COMPRESS : 0);
}

Error load(const String &p_path) {
	ResourceLoaderBinary loader;
	loader.local_path = p_path;
	loader.res_path = p_path;
	loader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
	loader.open(FileAccess::open(p_path, FileAccess::READ));
	return loader.load();
}

void BM_SaveFloats(benchmark::State &state) {
	Environment &env = environment();
	const String path = env.dir + "/floats.res";
	for (auto _ : state) {
		if (save(env.big, path, state.range(0)) != OK) {
			state.SkipWithError("save failed");
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * FLOATS * 4);
}

void BM_LoadFloats(benchmark::State &state) {
	Environment &env = environment();
	const String path = env.dir + "/floats_load.res";
	save(env.big, path, state.range(0));
	for (auto _ : state) {
		if (load(path) != OK) {
			state.SkipWithError("load failed");
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * FLOATS * 4);
}

void BM_SaveChain(benchmark::State &state) {
	Environment &env = environment();
	const String path = env.dir + "/chain.res";
	for (auto _ : state) {
		if (save(env.chain, path, state.range(0)) != OK) {
			state.SkipWithError("save failed");
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * (CHAIN + 1));
}

void BM_LoadChain(benchmark::State &state) {
	Environment &env = environment();
	const String path = env.dir + "/chain_load.res";
	save(env.chain, path, state.range(0));
	for (auto _ : state) {
		if (load(path) != OK) {
			state.SkipWithError("load failed");
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * (CHAIN + 1));
}

// Argument: 0 plain, 1 compressed.
BENCHMARK(BM_SaveFloats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFloats)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace bench_resource_format_binary

QUARN_BENCH_PAIRS_MAIN();
