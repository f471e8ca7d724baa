#pragma once

// What the translation tests share: the resource environment with the
// translation classes registered and, when asked for, the translation
// server; gettext catalogues compiled with msgfmt.

#include "core/io/resource_test_support.h"
#include "core/string/optimized_translation.h"
#include "core/string/plural_rules.h"
#include "core/string/string_test_support.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "tool_support.h"

#include <string>

class TranslationEnvironment {
	ResourceEnvironment resources;
	TranslationServer *server = nullptr;

public:
	explicit TranslationEnvironment(bool p_with_server = true) {
		ClassDB::register_class<Translation>();
		ClassDB::register_class<OptimizedTranslation>();
		ClassDB::register_class<TranslationDomain>();
		ClassDB::register_class<TranslationServer>();
		ClassDB::register_class<PluralRules>();
		ClassDB::register_class<PluralRules::EQNode>();
		if (p_with_server) {
			server = memnew(TranslationServer);
		} else {
			LocaleData::build_locale_data();
		}
	}
	~TranslationEnvironment() {
		if (server) {
			memdelete(server);
		}
	}
	TranslationEnvironment(const TranslationEnvironment &) = delete;
	TranslationEnvironment &operator=(const TranslationEnvironment &) = delete;

	ResourceEnvironment &get_resources() { return resources; }
	FileEnvironment &get_files() { return resources.get_files(); }
	TranslationServer *get_server() const { return server; }
};

// Compiles the catalogue p_po_path into p_mo_path with msgfmt and the extra
// options; true on success.
inline bool compile_catalogue(const std::string &p_po_path, const std::string &p_mo_path, const std::string &p_options = std::string()) {
	return run_tool("msgfmt " + p_options + " -o '" + p_mo_path + "' '" + p_po_path + "'", std::string(), nullptr);
}

struct PluralRulesTestAccess {
	static bool is_cached(const PluralRules &p_rules, int p_n) { return p_rules.cache.has(p_n); }
	static uint32_t cache_size(const PluralRules &p_rules) { return p_rules.cache.get_size(); }
};
