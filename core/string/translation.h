#pragma once

// Translation: the messages of one locale. Each pair of context and source
// message maps to one translated text or to the list of its plural forms;
// plural lookups pick the form with the plural rules of the locale, or with
// a rule given in the catalogue's header (`plural_rules_override`).
//
// An empty result from `get_message` or `get_plural_message` means that this
// translation has no text for the key. Scripts and native extensions may
// answer lookups themselves through the overridable "_get_message" and
// "_get_plural_message"; an answer wins over the table.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class PluralRules;

// The key of a message: its context, then its source text.
struct TranslationKey {
	StringName context;
	StringName source;

	TranslationKey() {}
	TranslationKey(const StringName &p_context, const StringName &p_source) :
			context(p_context), source(p_source) {}

	bool operator==(const TranslationKey &p_other) const { return context == p_other.context && source == p_other.source; }
	// murmur3 over the two names' hashes, seeded with 0x7F07C65.
	uint32_t hash() const;
};

class Translation : public Resource {
	QNCLASS(Translation, Resource);

	String locale = "en";
	HashMap<TranslationKey, Vector<StringName>> message_table;
	mutable PluralRules *cached_plural_rules = nullptr;
	String plural_rules_override;
	// What the native extension class answered when first asked for the
	// overridable methods (see overridable_method.h).
	mutable void *get_message_function = nullptr;
	mutable void *get_plural_message_function = nullptr;

	void _check_for_incompatibility(const StringName &p_context, const StringName &p_source) const;
	void _clear_plural_rules() const;

protected:
	static void _bind_methods();
	static void _register_class_data();

	virtual PackedStringArray _get_message_list() const;
	virtual Dictionary _get_messages() const;
	virtual void _set_messages(const Dictionary &p_messages);

public:
	String get_base_extension() const override { return "translation"; }

	// Stored standardised, without default script or country.
	void set_locale(const String &p_locale);
	String get_locale() const { return locale; }

	virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text, const StringName &p_context = StringName());
	virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts, const StringName &p_context = StringName());
	virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
	virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const;
	virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
	// The source of every message, as context, U+0004 and source when it has
	// a context.
	virtual void get_message_list(List<StringName> *r_messages) const;
	virtual int get_message_count() const;
	virtual Vector<String> get_translated_message_list() const;

	void set_plural_rules_override(const String &p_rules);
	String get_plural_rules_override() const { return plural_rules_override; }
	// The rules in use: the override when it parses, else the locale's, else
	// those of English. Never null.
	PluralRules *resolve_plural_rules() const;
	int get_plural_form_count() const;

	Translation() {}
	~Translation();
};
