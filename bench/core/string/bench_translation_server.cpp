// Translation lookups through the server: five named domains and the main
// domain, ten translations each (locales of several languages and
// countries), with the locale comparisons answered from the server's cache
// after the first lookup. The hit finds the message in the best-fitting
// translation; the miss scans every translation, then the fallback locale,
// and gives the message back.

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"
#include "core/variant/vformat.h"

#include <benchmark/benchmark.h>

namespace bench_translation_server {

const char *const LOCALES[10] = { "en", "en_GB", "fr", "fr_CA", "de", "de_AT", "pt_BR", "es", "ja", "zh_Hans_CN" };

struct Environment {
	TranslationServer *server = nullptr;
	Vector<StringName> domains;
	Vector<StringName> messages;

	Environment() {
		Thread::make_main_thread();
		StringName::setup();
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Translation>();
		ClassDB::register_class<TranslationDomain>();
		ClassDB::register_class<TranslationServer>();
		server = memnew(TranslationServer);
		server->set_locale("fr_BE");
		for (int m = 0; m < 50; m++) {
			messages.push_back(StringName(vformat("Message number %d", m)));
		}
		domains.push_back(StringName());
		for (int d = 0; d < 5; d++) {
			domains.push_back(StringName(vformat("domain_%d", d)));
		}
		for (const StringName &name : domains) {
			Ref<TranslationDomain> domain = server->get_or_add_domain(name);
			for (const char *locale : LOCALES) {
				Ref<Translation> t;
				t.instantiate();
				t->set_locale(locale);
				for (const StringName &m : messages) {
					t->add_message(m, String(m) + " (" + locale + ")");
				}
				domain->add_translation(t);
			}
		}
	}
	~Environment() {
		messages = Vector<StringName>();
		domains = Vector<StringName>();
		memdelete(server);
		ClassDB::cleanup();
		ObjectDB::cleanup();
		StringName::cleanup();
	}
};

Environment &environment() {
	return bench_pairs::until_end<Environment>();
}

void BM_TranslateMainDomain(benchmark::State &p_state) {
	Environment &env = environment();
	const String first = env.server->translate(env.messages[0]);
	if (first != String(env.messages[0]) + " (fr)") {
		p_state.SkipWithError(("the hit gives \"" + first + "\"").utf8().get_data());
		return;
	}
	int i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(env.server->translate(env.messages[i]));
		i = (i + 1) % env.messages.size();
	}
}
BENCHMARK(BM_TranslateMainDomain);

void BM_TranslateFiveDomains(benchmark::State &p_state) {
	Environment &env = environment();
	int i = 0;
	for (auto _ : p_state) {
		const Ref<TranslationDomain> domain = env.server->get_or_add_domain(env.domains[1 + i % 5]);
		benchmark::DoNotOptimize(domain->translate(env.messages[i % env.messages.size()]));
		i++;
	}
}
BENCHMARK(BM_TranslateFiveDomains);

void BM_TranslateMiss(benchmark::State &p_state) {
	Environment &env = environment();
	const StringName absent("Not in any catalogue");
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(env.server->translate(absent));
	}
}
BENCHMARK(BM_TranslateMiss);

void BM_CompareLocalesCached(benchmark::State &p_state) {
	Environment &env = environment();
	int i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(env.server->compare_locales("fr_BE", LOCALES[i]));
		i = (i + 1) % 10;
	}
}
BENCHMARK(BM_CompareLocalesCached);

} // namespace bench_translation_server

QUARN_BENCH_PAIRS_MAIN();
