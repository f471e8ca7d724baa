#include "core/extension/qnextension_legacy_hashes.h"

#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/vformat.h"

namespace qnextension_legacy_hashes_local {

struct Mapping {
	StringName method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

struct Row {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

// The known rows, grouped by class in table order. Every value is a
// method's signature hash: the legacy one from an earlier signature, the
// current one from today's.
const Row rows[] = {
	{ "AESContext", "start", 3167574919u, 3122411423u },
	{ "AnimationPlayer", "play", 3697947785u, 3118260607u },
	{ "AnimationPlayer", "play", 2221377757u, 3118260607u },
	{ "DirAccess", "copy", 198434953u, 1063198817u },
	{ "Node", "add_child", 3070154285u, 3863233950u },
	{ "OS", "execute", 2881709059u, 1488299882u },
	{ "Object", "connect", 1469446357u, 1518946055u },
	{ "PopupMenu", "add_shortcut", 2482211467u, 3451850107u },
	{ "PopupMenu", "add_shortcut", 2168272394u, 1642193386u },
	{ "Window", "popup_exclusive", 1728044812u, 2134721627u },
};

HashMap<StringName, LocalVector<Mapping>> &mappings() {
	static HashMap<StringName, LocalVector<Mapping>> table;
	return table;
}

} // namespace qnextension_legacy_hashes_local

void LegacyMethodHashes::initialize() {
	using namespace qnextension_legacy_hashes_local;
	HashMap<StringName, LocalVector<Mapping>> &table = mappings();
	const uint32_t count = sizeof(rows) / sizeof(rows[0]);
	for (uint32_t start = 0; start < count;) {
		uint32_t end = start;
		while (end < count && strcmp(rows[end].class_name, rows[start].class_name) == 0) {
			end++;
		}
		LocalVector<Mapping> list;
		list.reserve(end - start);
		for (uint32_t i = start; i < end; i++) {
			list.push_back({ StringName(rows[i].method), rows[i].legacy_hash, rows[i].current_hash });
		}
		table.insert(StringName(rows[start].class_name), list);
		start = end;
	}
}

void LegacyMethodHashes::finalize() {
	qnextension_legacy_hashes_local::mappings().clear();
}

bool LegacyMethodHashes::lookup_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	using namespace qnextension_legacy_hashes_local;
	const LocalVector<Mapping> *list = mappings().getptr(p_class);
	if (!list) {
		return false;
	}
	for (const Mapping &mapping : *list) {
		if (mapping.method == p_method && mapping.legacy_hash == p_legacy_hash) {
			*r_current_hash = mapping.current_hash;
			return true;
		}
	}
	return false;
}

bool LegacyMethodHashes::get_legacy_hashes(const StringName &p_class, const StringName &p_method, Array &r_hashes, bool p_check) {
	using namespace qnextension_legacy_hashes_local;
	const LocalVector<Mapping> *list = mappings().getptr(p_class);
	if (!list) {
		return false;
	}
	bool found = false;
	for (const Mapping &mapping : *list) {
		if (mapping.method != p_method) {
			continue;
		}
		if (p_check && !ClassDB::get_method_by_hash(p_class, p_method, mapping.current_hash)) {
			WARN_PRINT(vformat("Compatibility hash %d for %s::%s() mapped to non-existent hash %d in qnextension_special_compat_hashes.cpp.", int64_t(mapping.legacy_hash), String(p_class), String(p_method), int64_t(mapping.current_hash)));
			continue;
		}
		r_hashes.push_back(int64_t(mapping.legacy_hash));
		found = true;
	}
	return found;
}

uint32_t LegacyMethodHashes::get_class_count() {
	return qnextension_legacy_hashes_local::mappings().size();
}
