#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/object/overridable_method.h"
#include "core/string/locales.h"
#include "core/string/plural_rules.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

/* TranslationKey */

uint32_t TranslationKey::hash() const {
	uint32_t h = hash_murmur3_one_32(context.hash(), 0x7F07C65);
	h = hash_murmur3_one_32(source.hash(), h);
	return hash_fmix32(h);
}

/* Translation */

namespace translation_local {

const char *const ENGLISH_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

// A const overridable method that gives a StringName.
MethodInfo name_lookup_shape(const char *p_name, std::initializer_list<PropertyInfo> p_arguments) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	info.return_value = PropertyInfo(Variant::STRING_NAME, "");
	for (const PropertyInfo &argument : p_arguments) {
		info.arguments.push_back(argument);
	}
	return info;
}

MethodInfo get_message_shape() {
	return name_lookup_shape("_get_message", { PropertyInfo(Variant::STRING_NAME, "src_message"), PropertyInfo(Variant::STRING_NAME, "context") });
}

MethodInfo get_plural_message_shape() {
	return name_lookup_shape("_get_plural_message", { PropertyInfo(Variant::STRING_NAME, "src_message"), PropertyInfo(Variant::STRING_NAME, "src_plural_message"), PropertyInfo(Variant::INT, "n"), PropertyInfo(Variant::STRING_NAME, "context") });
}

uint32_t get_message_hash() {
	static const uint32_t hash = get_message_shape().signature_hash();
	return hash;
}

uint32_t get_plural_message_hash() {
	static const uint32_t hash = get_plural_message_shape().signature_hash();
	return hash;
}

} // namespace translation_local

Translation::~Translation() {
	_clear_plural_rules();
}

void Translation::_clear_plural_rules() const {
	if (cached_plural_rules) {
		memdelete(cached_plural_rules);
		cached_plural_rules = nullptr;
	}
}

void Translation::set_locale(const String &p_locale) {
	locale = LocaleData::standardize_locale(p_locale);
	// Without an override the rules follow the locale.
	if (plural_rules_override.is_empty()) {
		_clear_plural_rules();
	}
}

void Translation::set_plural_rules_override(const String &p_rules) {
	plural_rules_override = p_rules;
	_clear_plural_rules();
}

PluralRules *Translation::resolve_plural_rules() const {
	if (cached_plural_rules) {
		return cached_plural_rules;
	}
	if (!plural_rules_override.is_empty()) {
		cached_plural_rules = PluralRules::parse(plural_rules_override);
		if (cached_plural_rules) {
			return cached_plural_rules;
		}
	}
	const String rules = LocaleData::get_plural_rules(locale);
	if (!rules.is_empty()) {
		cached_plural_rules = PluralRules::parse(rules);
	}
	if (!cached_plural_rules) {
		cached_plural_rules = PluralRules::parse(translation_local::ENGLISH_PLURAL_RULES);
	}
	return cached_plural_rules;
}

int Translation::get_plural_form_count() const {
	return resolve_plural_rules()->get_nplurals();
}

void Translation::_check_for_incompatibility(const StringName &p_context, const StringName &p_source) const {
	const String context = p_context;
	const String source = p_source;
	if (context.is_empty() && source.is_empty()) {
		WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation system and external tools.");
	}
	if (context.contains(String::chr(0x04))) {
		WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the translation system and external tools.", context));
	}
	if (source.contains(String::chr(0x04))) {
		WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with the translation system and external tools.", source));
	}
}

void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context) {
	_check_for_incompatibility(p_context, p_src_text);
	Vector<StringName> forms;
	forms.push_back(p_xlated_text);
	message_table[TranslationKey(p_context, p_src_text)] = forms;
}

void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context) {
	ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
	Vector<StringName> forms;
	forms.resize(p_plural_xlated_texts.size());
	for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
		forms.set(i, StringName(p_plural_xlated_texts[i]));
	}
	_check_for_incompatibility(p_context, p_src_text);
	message_table[TranslationKey(p_context, p_src_text)] = forms;
}

StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	const Variant script_args[2] = { p_src_text, p_context };
	const Variant *script_pointers[2] = { &script_args[0], &script_args[1] };
	Variant answer;
	if (OverridableMethod::call_script(this, "_get_message", script_pointers, 2, answer)) {
		return answer;
	}
	if (_get_extension()) {
		const void *args[2] = { &p_src_text, &p_context };
		StringName result;
		if (OverridableMethod::call_extension(this, get_message_function, "_get_message", translation_local::get_message_hash(), args, &result)) {
			return result;
		}
	}

	const Vector<StringName> *forms = message_table.getptr(TranslationKey(p_context, p_src_text));
	return forms ? (*forms)[0] : StringName();
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	const Variant script_args[4] = { p_src_text, p_plural_text, p_n, p_context };
	const Variant *script_pointers[4] = { &script_args[0], &script_args[1], &script_args[2], &script_args[3] };
	Variant answer;
	if (OverridableMethod::call_script(this, "_get_plural_message", script_pointers, 4, answer)) {
		return answer;
	}
	if (_get_extension()) {
		const int64_t n = p_n;
		const void *args[4] = { &p_src_text, &p_plural_text, &n, &p_context };
		StringName result;
		if (OverridableMethod::call_extension(this, get_plural_message_function, "_get_plural_message", translation_local::get_plural_message_hash(), args, &result)) {
			return result;
		}
	}

	ERR_FAIL_COND_V_MSG(p_n < 0, StringName(), "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");

	const Vector<StringName> *msgstrs = message_table.getptr(TranslationKey(p_context, p_src_text));
	if (!msgstrs) {
		return StringName();
	}
	const int index = resolve_plural_rules()->evaluate(p_n);
	ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(), "Plural index returned or number of plural translations is not valid.");
	return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
	message_table.erase(TranslationKey(p_context, p_src_text));
}

void Translation::get_message_list(List<StringName> *r_messages) const {
	for (const KeyValue<TranslationKey, Vector<StringName>> &entry : message_table) {
		if (entry.key.context == StringName()) {
			r_messages->push_back(entry.key.source);
		} else {
			r_messages->push_back(String(entry.key.context) + String::chr(0x04) + String(entry.key.source));
		}
	}
}

PackedStringArray Translation::_get_message_list() const {
	List<StringName> messages;
	get_message_list(&messages);
	PackedStringArray list;
	for (const StringName &message : messages) {
		list.push_back(message);
	}
	return list;
}

int Translation::get_message_count() const {
	return message_table.size();
}

Vector<String> Translation::get_translated_message_list() const {
	Vector<String> list;
	for (const KeyValue<TranslationKey, Vector<StringName>> &entry : message_table) {
		for (const StringName &form : entry.value) {
			list.push_back(form);
		}
	}
	return list;
}

Dictionary Translation::_get_messages() const {
	Dictionary messages;
	for (const KeyValue<TranslationKey, Vector<StringName>> &entry : message_table) {
		const Array key = { entry.key.context, entry.key.source };
		Array forms;
		for (const StringName &form : entry.value) {
			forms.push_back(form);
		}
		messages[key] = forms;
	}
	return messages;
}

void Translation::_set_messages(const Dictionary &p_messages) {
	message_table.clear();
	for (const KeyValue<Variant, Variant> &entry : p_messages) {
		const Variant::Type key_type = entry.key.get_type();
		if (key_type == Variant::STRING || key_type == Variant::STRING_NAME) {
			const StringName source = entry.key;
			_check_for_incompatibility(StringName(), source);
			Vector<StringName> forms;
			forms.push_back(entry.value);
			message_table[TranslationKey(StringName(), source)] = forms;
		} else if (key_type == Variant::ARRAY) {
			const Array key = entry.key;
			// The stored form always has both parts; anything shorter is
			// refused rather than read past its end.
			ERR_CONTINUE_MSG(key.size() < 2, vformat("Invalid key in messages dictionary: %s.", entry.key));
			const StringName context = key[0];
			const StringName source = key[1];
			const Array storage_value = entry.value;
			ERR_CONTINUE_MSG(storage_value.is_empty(), vformat("No translated strings for untranslated string '%s' with context '%s'.", source, context));
			Vector<StringName> forms;
			for (int i = 0; i < storage_value.size(); i++) {
				forms.push_back(storage_value[i]);
			}
			_check_for_incompatibility(context, source);
			message_table[TranslationKey(context, source)] = forms;
		} else {
			WARN_PRINT(vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(key_type)));
		}
	}
}

void Translation::_register_class_data() {
	ClassDB::add_resource_base_extension("translation", get_class_static());
}

void Translation::_bind_methods() {
	ClassDB::bind_method("set_locale", &Translation::set_locale);
	ClassDB::bind_method("get_locale", &Translation::get_locale);
	ClassDB::bind_method("add_message", &Translation::add_message, StringName());
	ClassDB::bind_method("add_plural_message", &Translation::add_plural_message, StringName());
	ClassDB::bind_method("get_message", &Translation::get_message, StringName());
	ClassDB::bind_method("get_plural_message", &Translation::get_plural_message, StringName());
	ClassDB::bind_method("erase_message", &Translation::erase_message, StringName());
	ClassDB::bind_method("get_message_list", &Translation::_get_message_list);
	ClassDB::bind_method("get_translated_message_list", &Translation::get_translated_message_list);
	ClassDB::bind_method("get_message_count", &Translation::get_message_count);
	ClassDB::bind_method("_set_messages", &Translation::_set_messages);
	ClassDB::bind_method("_get_messages", &Translation::_get_messages);
	ClassDB::bind_method("set_plural_rules_override", &Translation::set_plural_rules_override);
	ClassDB::bind_method("get_plural_rules_override", &Translation::get_plural_rules_override);

	const StringName cls = get_class_static();
	ClassDB::add_virtual_method(cls, translation_local::get_message_shape());
	ClassDB::add_virtual_method(cls, translation_local::get_plural_message_shape());

	ClassDB::add_property(cls, PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_messages", "_get_messages");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
	ClassDB::add_property(cls, PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override", "get_plural_rules_override");
}
