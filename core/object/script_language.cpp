#include "core/object/script_language.h"

#include "core/base/thread.h"
#include "core/config/settings_front.h"
#include "core/object/callable_mp.h"
#include "core/object/class_db_bind.h"
#include "core/object/script_backtrace.h"
#include "core/string/ustring_error.h"
#include "core/templates/sort_array.h"
#include "core/variant/dictionary.h"

#include <atomic>

namespace script_language_local {

// Set once static objects are being destroyed at exit: from then on nothing
// may touch the registry's statics.
std::atomic<bool> program_exiting { false };

struct ExitGuard {
	~ExitGuard() { program_exiting.store(true, std::memory_order_release); }
};
ExitGuard exit_guard;

thread_local bool thread_entered = false;

// Orders names by their text, code point by code point.
struct NameTextLess {
	bool operator()(const StringName &p_a, const StringName &p_b) const { return String(p_a) < String(p_b); }
};

void sort_names(Vector<StringName> &r_names) {
	if (r_names.size() > 1) {
		SortArray<StringName, NameTextLess> sorter;
		sorter.sort(r_names.ptrw(), r_names.size());
	}
}

std::atomic<const Script::DebuggerAccess *> debugger_access { nullptr };

std::atomic<ScriptRegistry::LanguageFinishingHook> language_finishing_hook { nullptr };

} // namespace script_language_local

/* ScriptRegistry */

ScriptLanguage *ScriptRegistry::_languages[MAX_LANGUAGES] = {};
int ScriptRegistry::_language_count = 0;
bool ScriptRegistry::languages_ready = false;
bool ScriptRegistry::scripting_enabled = true;
bool ScriptRegistry::reload_scripts_on_save = false;
HashMap<StringName, ScriptRegistry::GlobalScriptClass> ScriptRegistry::global_classes;
HashMap<StringName, Vector<StringName>> ScriptRegistry::inheriters_cache;
bool ScriptRegistry::inheriters_cache_dirty = true;

Mutex &ScriptRegistry::_languages_lock() {
	// Never destroyed: error reports made while static objects go away at
	// exit may still ask for backtraces until the exiting flag is seen.
	alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
	static Mutex *lock = new (storage) Mutex;
	return *lock;
}

Error ScriptRegistry::register_language(ScriptLanguage *p_language) {
	MutexLock lock(_languages_lock());
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, "A script language with extension '" + p_language->get_extension() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, "A script language with name '" + p_language->get_name() + "' is already registered.");
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, "A script language with type '" + p_language->get_type() + "' is already registered.");
	}
	_languages[_language_count++] = p_language;
	if (languages_ready) {
		p_language->init();
	}
	return OK;
}

Error ScriptRegistry::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(_languages_lock());
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] == p_language) {
			_language_count--;
			if (i < _language_count) {
				_languages[i] = _languages[_language_count];
			}
			_languages[_language_count] = nullptr;
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptRegistry::get_language(int p_idx) {
	MutexLock lock(_languages_lock());
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

int ScriptRegistry::get_language_count() {
	return _language_count;
}

ScriptLanguage *ScriptRegistry::get_language_for_extension(const String &p_extension) {
	MutexLock lock(_languages_lock());
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] && _languages[i]->get_extension() == p_extension) {
			return _languages[i];
		}
	}
	return nullptr;
}

bool ScriptRegistry::are_languages_ready() {
	MutexLock lock(_languages_lock());
	return languages_ready;
}

LocalVector<ScriptLanguage *> ScriptRegistry::_unique_languages() {
	LocalVector<ScriptLanguage *> languages;
	MutexLock lock(_languages_lock());
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] && languages.find(_languages[i]) < 0) {
			languages.push_back(_languages[i]);
		}
	}
	return languages;
}

void ScriptRegistry::_add_global_classes_from(const Array &p_list) {
	for (int i = 0; i < p_list.size(); i++) {
		const Dictionary entry = p_list[i];
		if (!entry.has("class") || !entry.has("language") || !entry.has("path") || !entry.has("base") || !entry.has("is_abstract") || !entry.has("is_tool")) {
			continue;
		}
		add_global_class(entry["class"], entry["base"], entry["language"], entry["path"], entry["is_abstract"], entry["is_tool"]);
	}
}

void ScriptRegistry::init_languages() {
	global_classes_clear();
	if (has_project_setting("_global_script_classes")) {
		_add_global_classes_from(get_project_setting("_global_script_classes"));
		clear_project_setting("_global_script_classes");
	}
	_add_global_classes_from(get_project_global_class_list());

	for (ScriptLanguage *language : _unique_languages()) {
		language->init();
	}
	Thread::set_script_thread_hooks(&ScriptRegistry::thread_enter, &ScriptRegistry::thread_exit);
	MutexLock lock(_languages_lock());
	languages_ready = true;
}

void ScriptRegistry::set_language_finishing_hook(LanguageFinishingHook p_hook) {
	script_language_local::language_finishing_hook.store(p_hook, std::memory_order_release);
}

void ScriptRegistry::finish_languages() {
	// Objects written in a language (the script loggers) go while the
	// language can still free them.
	for (ScriptLanguage *language : _unique_languages()) {
		const LanguageFinishingHook hook = script_language_local::language_finishing_hook.load(std::memory_order_acquire);
		if (hook) {
			hook(language);
		}
		language->finish();
	}
	{
		MutexLock lock(_languages_lock());
		languages_ready = false;
	}
	global_classes_clear();
}

void ScriptRegistry::thread_enter() {
	if (script_language_local::thread_entered) {
		return;
	}
	MutexLock lock(_languages_lock());
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	script_language_local::thread_entered = true;
}

void ScriptRegistry::thread_exit() {
	if (!script_language_local::thread_entered) {
		return;
	}
	MutexLock lock(_languages_lock());
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	script_language_local::thread_entered = false;
}

Vector<Ref<ScriptBacktrace>> ScriptRegistry::collect_script_backtraces(bool p_include_variables) {
	if (script_language_local::program_exiting.load(std::memory_order_acquire)) {
		return Vector<Ref<ScriptBacktrace>>();
	}
	MutexLock lock(_languages_lock());
	if (!languages_ready) {
		return Vector<Ref<ScriptBacktrace>>();
	}
	Vector<Ref<ScriptBacktrace>> result;
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.ptrw()[i].instantiate(_languages[i], p_include_variables);
	}
	return result;
}

void ScriptRegistry::set_scripting_enabled(bool p_enabled) {
	scripting_enabled = p_enabled;
}

bool ScriptRegistry::is_scripting_enabled() {
	return scripting_enabled;
}

void ScriptRegistry::set_reload_scripts_on_save(bool p_enable) {
	reload_scripts_on_save = p_enable;
}

bool ScriptRegistry::is_reload_scripts_on_save_enabled() {
	return reload_scripts_on_save;
}

bool ScriptRegistry::is_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

void ScriptRegistry::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");
	GlobalScriptClass *existing = global_classes.getptr(p_class);
	if (existing && existing->base == p_base && existing->path == p_path && existing->language == p_language) {
		return;
	}
	GlobalScriptClass entry;
	entry.language = p_language;
	entry.path = p_path;
	entry.base = p_base;
	entry.is_abstract = p_is_abstract;
	entry.is_tool = p_is_tool;
	global_classes[p_class] = entry;
	inheriters_cache_dirty = true;
}

void ScriptRegistry::remove_global_class(const StringName &p_class) {
	global_classes.erase(p_class);
	inheriters_cache_dirty = true;
}

void ScriptRegistry::remove_global_class_by_path(const String &p_path) {
	for (const KeyValue<StringName, GlobalScriptClass> &entry : global_classes) {
		if (entry.value.path == p_path) {
			global_classes.erase(entry.key);
			inheriters_cache_dirty = true;
			return;
		}
	}
}

void ScriptRegistry::global_classes_clear() {
	global_classes.clear();
	inheriters_cache.clear();
}

StringName ScriptRegistry::get_global_class_language(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), StringName());
	return global_classes[p_class].language;
}

String ScriptRegistry::get_global_class_path(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].path;
}

StringName ScriptRegistry::get_global_class_base(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].base;
}

StringName ScriptRegistry::get_global_class_native_base(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	StringName base = global_classes[p_class].base;
	while (global_classes.has(base)) {
		base = global_classes[base].base;
	}
	return base;
}

bool ScriptRegistry::is_global_class_abstract(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_abstract;
}

bool ScriptRegistry::is_global_class_tool(const StringName &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), false);
	return global_classes[p_class].is_tool;
}

void ScriptRegistry::get_global_class_list(LocalVector<StringName> &r_global_classes) {
	Vector<StringName> names;
	names.reserve(global_classes.size());
	for (const KeyValue<StringName, GlobalScriptClass> &entry : global_classes) {
		names.push_back(entry.key);
	}
	script_language_local::sort_names(names);
	r_global_classes.reserve(r_global_classes.size() + names.size());
	for (const StringName &name : names) {
		r_global_classes.push_back(name);
	}
}

void ScriptRegistry::get_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes) {
	if (inheriters_cache_dirty) {
		inheriters_cache.clear();
		for (const KeyValue<StringName, GlobalScriptClass> &entry : global_classes) {
			inheriters_cache[entry.value.base].push_back(entry.key);
		}
		for (KeyValue<StringName, Vector<StringName>> &entry : inheriters_cache) {
			script_language_local::sort_names(entry.value);
		}
		inheriters_cache_dirty = false;
	}
	const Vector<StringName> *inheriters = inheriters_cache.getptr(p_base_type);
	if (inheriters) {
		for (const StringName &name : *inheriters) {
			r_classes->push_back(name);
		}
	}
}

void ScriptRegistry::get_indirect_inheriters_list(const StringName &p_base_type, List<StringName> *r_classes) {
	List<StringName> direct;
	get_inheriters_list(p_base_type, &direct);
	for (const StringName &name : direct) {
		r_classes->push_back(name);
		get_indirect_inheriters_list(name, r_classes);
	}
}

void ScriptRegistry::save_global_classes() {
	HashMap<StringName, String> icons;
	const Array stored = get_project_global_class_list();
	for (int i = 0; i < stored.size(); i++) {
		const Dictionary entry = stored[i];
		if (entry.has("class") && entry.has("icon")) {
			icons[entry["class"]] = entry["icon"];
		}
	}

	LocalVector<StringName> names;
	get_global_class_list(names);
	Array classes;
	for (const StringName &name : names) {
		const GlobalScriptClass &entry = global_classes[name];
		Dictionary d;
		d["class"] = name;
		d["language"] = entry.language;
		d["path"] = entry.path;
		d["base"] = entry.base;
		const String *icon = icons.getptr(name);
		d["icon"] = icon ? *icon : String();
		d["is_abstract"] = entry.is_abstract;
		d["is_tool"] = entry.is_tool;
		classes.push_back(d);
	}
	store_project_global_class_list(classes);
}

/* ScriptLanguage */

void ScriptLanguage::_bind_methods() {
	QUARN_BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_AUTO);
	QUARN_BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_PASCAL_CASE);
	QUARN_BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_SNAKE_CASE);
	QUARN_BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_KEBAB_CASE);
	QUARN_BIND_ENUM_CONSTANT(SCRIPT_NAME_CASING_CAMEL_CASE);
}

void ScriptLanguage::get_core_type_words(List<String> *p_core_type_words) const {
	// The value types from String on, in their order, but Object.
	for (int type = Variant::STRING; type < Variant::VARIANT_MAX; type++) {
		if (type != Variant::OBJECT) {
			p_core_type_words->push_back(Variant::get_type_name(Variant::Type(type)));
		}
	}
}

ScriptLanguage::CompletionOption::CompletionOption() {
	characteristics.set_typed(Variant::INT, StringName(), Variant());
}

ScriptLanguage::CompletionOption::CompletionOption(const String &p_text, CodeCompletionKind p_kind, int p_location, const String &p_insert_text) :
		kind(p_kind),
		display(p_text),
		insert_text(p_insert_text.is_empty() ? p_text : p_insert_text),
		location(p_location) {
	characteristics.set_typed(Variant::INT, StringName(), Variant());
}

Array ScriptLanguage::CompletionOption::get_option_characteristics(const String &p_base) {
	if (!matches_dirty) {
		return characteristics;
	}
	clear_characteristics();
	if (p_base.is_empty()) {
		characteristics.push_back(location);
		matches_dirty = false;
		return characteristics;
	}
	characteristics.push_back(matches.size());
	const int first_start = matches.is_empty() ? 0 : matches[0].first;
	characteristics.push_back(first_start == 0 ? 0 : 1);
	int mismatches = 0;
	int base_index = 0;
	for (const Pair<int, int> &match : matches) {
		for (int j = 0; j < match.second; j++) {
			const int display_index = match.first + j;
			const char32_t shown = display_index < display.length() ? display[display_index] : 0;
			const char32_t typed = base_index < p_base.length() ? p_base[base_index] : 0;
			if (shown != typed) {
				mismatches++;
			}
			base_index++;
		}
	}
	characteristics.push_back(mismatches);
	characteristics.push_back(location);
	characteristics.push_back(first_start);
	matches_dirty = false;
	return characteristics;
}

Array ScriptLanguage::CompletionOption::get_option_cached_characteristics() const {
	if (matches_dirty) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return characteristics;
}

void ScriptLanguage::CompletionOption::clear_characteristics() {
	characteristics = Array();
	characteristics.set_typed(Variant::INT, StringName(), Variant());
}

/* Script */

void Script::set_debugger_access(const DebuggerAccess *p_access) {
	script_language_local::debugger_access.store(p_access, std::memory_order_release);
}

Script::Script() {
	_add_ancestry(ANCESTRY_SCRIPT);
}

void Script::_notification(int p_what) {
	if (p_what != NOTIFICATION_POSTINITIALIZE) {
		return;
	}
	const DebuggerAccess *access = script_language_local::debugger_access.load(std::memory_order_acquire);
	if (access && access->is_active && access->is_active()) {
		make_method_callable(this, &Script::_set_debugger_break_language).call_deferred();
	}
}

void Script::_set_debugger_break_language() {
	const DebuggerAccess *access = script_language_local::debugger_access.load(std::memory_order_acquire);
	if (access && access->is_active && access->is_active() && access->set_break_language) {
		access->set_break_language(get_language());
	}
}

bool Script::instance_has(const Object *p_this) const {
	if (!p_this) {
		return false;
	}
	const ScriptInstance *instance = p_this->get_script_instance();
	return instance && instance->get_script().ptr() == this;
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	if (info == MethodInfo()) {
		if (r_is_valid) {
			*r_is_valid = false;
		}
		return 0;
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return int(info.arguments.size());
}

TypedArray<Dictionary> Script::_get_script_property_list() {
	List<PropertyInfo> list;
	get_script_property_list(&list);
	return convert_property_list(&list);
}

TypedArray<Dictionary> Script::_get_script_method_list() {
	List<MethodInfo> list;
	get_script_method_list(&list);
	return convert_method_list(&list);
}

TypedArray<Dictionary> Script::_get_script_signal_list() {
	List<MethodInfo> list;
	get_script_signal_list(&list);
	return convert_method_list(&list);
}

Dictionary Script::_get_script_constant_map() {
	Dictionary result;
	HashMap<StringName, Variant> constants;
	get_constants(&constants);
	for (const KeyValue<StringName, Variant> &entry : constants) {
		result[entry.key] = entry.value;
	}
	return result;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	Variant value;
	has_property_default_value(p_property, value);
	return value;
}

Variant Script::_get_rpc_config_bind() const {
	return get_rpc_config().duplicate(true);
}

void Script::_bind_methods() {
	ClassDB::bind_method("can_instantiate", &Script::can_instantiate);
	ClassDB::bind_method("has_source_code", &Script::has_source_code);
	ClassDB::bind_method("get_source_code", &Script::get_source_code);
	ClassDB::bind_method("set_source_code", &Script::set_source_code);
	ClassDB::bind_method("reload", &Script::reload, false);
	ClassDB::bind_method("get_base_script", &Script::get_base_script);
	ClassDB::bind_method("get_instance_base_type", &Script::get_instance_base_type);
	ClassDB::bind_method("get_global_name", &Script::get_global_name);
	ClassDB::bind_method("has_script_method", &Script::has_script_method);
	ClassDB::bind_method("has_script_signal", &Script::has_script_signal);
	ClassDB::bind_method("get_script_property_list", &Script::_get_script_property_list);
	ClassDB::bind_method("get_script_method_list", &Script::_get_script_method_list);
	ClassDB::bind_method("get_script_signal_list", &Script::_get_script_signal_list);
	ClassDB::bind_method("get_script_constant_map", &Script::_get_script_constant_map);
	ClassDB::bind_method("get_property_default_value", &Script::_get_property_default_value);
	ClassDB::bind_method("is_tool", &Script::is_tool);
	ClassDB::bind_method("is_abstract", &Script::is_abstract);
	ClassDB::bind_method("get_rpc_config", &Script::_get_rpc_config_bind);
	ClassDB::bind_method("instance_has", &Script::instance_has);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

/* ScriptInstance */

void ScriptInstance::get_property_state(List<Pair<StringName, Variant>> &r_state) {
	List<PropertyInfo> properties;
	get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (property.usage & PROPERTY_USAGE_STORAGE) {
			Variant value;
			if (get(property.name, value)) {
				r_state.push_back(Pair<StringName, Variant>(property.name, value));
			}
		}
	}
}

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Ref<Script> script = get_script();
	while (script.is_valid()) {
		bool valid = false;
		const int count = script->get_script_method_argument_count(p_method, &valid);
		if (valid) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return count;
		}
		script = script->get_base_script();
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant ScriptInstance::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return callp(p_method, p_args, p_argcount, r_error);
}

Variant ScriptInstance::get_rpc_config() const {
	// An instance without a script has nothing to configure.
	Ref<Script> script = get_script();
	return script.is_valid() ? script->get_rpc_config() : Variant();
}

/* PlaceHolderScriptInstance */

PlaceHolderScriptInstance::PlaceHolderScriptInstance(ScriptLanguage *p_language, Ref<Script> p_script, Object *p_owner) :
		owner(p_owner),
		language(p_language),
		script(p_script) {
}

PlaceHolderScriptInstance::~PlaceHolderScriptInstance() {
	if (script.is_valid()) {
		script->placeholder_erased(this);
	}
	script.unref();
	constants.clear();
	values.clear();
	properties.clear();
}

bool PlaceHolderScriptInstance::set(const StringName &p_name, const Variant &p_value) {
	if (script->is_placeholder_fallback_enabled()) {
		return false;
	}
	Variant default_value;
	if (values.has(p_name)) {
		bool equal = false;
		if (script->has_property_default_value(p_name, default_value)) {
			Variant result;
			bool valid = false;
			Variant::evaluate(Variant::OP_EQUAL, default_value, p_value, result, valid);
			equal = valid && result.operator bool();
		}
		if (equal) {
			values.erase(p_name);
		} else {
			values[p_name] = p_value;
		}
		return true;
	}
	if (!script->has_property_default_value(p_name, default_value)) {
		return false;
	}
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_NOT_EQUAL, default_value, p_value, result, valid);
	if (valid && result.operator bool()) {
		values[p_name] = p_value;
	}
	return true;
}

bool PlaceHolderScriptInstance::get(const StringName &p_name, Variant &r_ret) const {
	const Variant *value = values.getptr(p_name);
	if (value) {
		r_ret = *value;
		return true;
	}
	value = constants.getptr(p_name);
	if (value) {
		r_ret = *value;
		return true;
	}
	if (!script->is_placeholder_fallback_enabled()) {
		Variant default_value;
		if (script->has_property_default_value(p_name, default_value)) {
			r_ret = default_value;
			return true;
		}
	}
	return false;
}

void PlaceHolderScriptInstance::get_property_list(List<PropertyInfo> *p_properties) const {
	for (const PropertyInfo &property : properties) {
		p_properties->push_back(property);
	}
}

Variant::Type PlaceHolderScriptInstance::get_property_type(const StringName &p_name, bool *r_is_valid) const {
	const Variant *value = values.getptr(p_name);
	if (!value) {
		value = constants.getptr(p_name);
	}
	if (r_is_valid) {
		*r_is_valid = value != nullptr;
	}
	return value ? value->get_type() : Variant::NIL;
}

void PlaceHolderScriptInstance::get_method_list(List<MethodInfo> *p_list) const {
	if (script->is_placeholder_fallback_enabled()) {
		return;
	}
	if (script.is_valid()) {
		script->get_script_method_list(p_list);
	}
}

bool PlaceHolderScriptInstance::has_method(const StringName &p_method) const {
	if (script->is_placeholder_fallback_enabled()) {
		return false;
	}
	Ref<Script> current = script;
	while (current.is_valid()) {
		if (current->has_script_method(p_method)) {
			return true;
		}
		current = current->get_base_script();
	}
	return false;
}

int PlaceHolderScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

Variant PlaceHolderScriptInstance::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	return Variant();
}

void PlaceHolderScriptInstance::property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	if (script->is_placeholder_fallback_enabled()) {
		values[p_name] = p_value;
		bool found = false;
		for (const PropertyInfo &property : properties) {
			if (property.name == String(p_name)) {
				found = true;
				break;
			}
		}
		if (!found) {
			PropertyHint hint = PROPERTY_HINT_NONE;
			if (p_value.get_type() == Variant::OBJECT) {
				const Object *object = p_value.operator Object *();
				if (object && object->is_class("Node")) {
					hint = PROPERTY_HINT_NODE_TYPE;
				}
			}
			properties.push_back(PropertyInfo(p_value.get_type(), p_name, hint, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
}

Variant PlaceHolderScriptInstance::property_get_fallback(const StringName &p_name, bool *r_valid) {
	if (script->is_placeholder_fallback_enabled()) {
		const Variant *value = values.getptr(p_name);
		if (!value) {
			value = constants.getptr(p_name);
		}
		if (value) {
			if (r_valid) {
				*r_valid = true;
			}
			return *value;
		}
	}
	if (r_valid) {
		*r_valid = false;
	}
	return Variant();
}

void PlaceHolderScriptInstance::update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values) {
	HashSet<StringName> current;
	for (const PropertyInfo &property : p_properties) {
		if (property.usage & (PROPERTY_USAGE_GROUP | PROPERTY_USAGE_CATEGORY | PROPERTY_USAGE_SUBGROUP)) {
			continue;
		}
		const StringName name = property.name;
		current.insert(name);
		const Variant *stored = values.getptr(name);
		const bool replace = !stored || (property.type != Variant::NIL && stored->get_type() != property.type);
		if (replace) {
			const Variant *fresh = p_values.getptr(name);
			if (fresh) {
				values[name] = *fresh;
			}
		}
	}

	properties = p_properties;

	List<StringName> to_remove;
	for (const KeyValue<StringName, Variant> &entry : values) {
		if (!current.has(entry.key)) {
			to_remove.push_back(entry.key);
		}
		Variant default_value;
		if (script->has_property_default_value(entry.key, default_value) && default_value == entry.value) {
			to_remove.push_back(entry.key);
		}
	}
	for (const StringName &name : to_remove) {
		values.erase(name);
	}

	if (owner && owner->get_script_instance() == this) {
		owner->notify_property_list_changed();
	}

	constants.clear();
	script->get_constants(&constants);
}
