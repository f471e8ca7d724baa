#pragma once

// TranslationDomain: a group of translations with its own switches. For each
// lookup it picks the translation whose locale fits the wanted locale best
// (the current locale of the translation server, or the domain's override),
// then tries the server's fallback locale. Pseudolocalisation makes texts
// that were never translated, or that a layout would cut short, easy to see:
// accented letters, doubled vowels, right-to-left marks, asterisks, and
// padding that lengthens the text.

#include "core/object/ref_counted.h"
#include "core/string/translation.h"
#include "core/templates/hash_set.h"

template <typename T>
class TypedArray;

class TranslationDomain : public RefCounted {
	QNCLASS(TranslationDomain, RefCounted);

	bool enabled = true;
	String locale_override;
	HashSet<Ref<Translation>> translations;

	bool pseudolocalization_enabled = false;
	bool pseudolocalization_accents_enabled = true;
	bool pseudolocalization_double_vowels_enabled = false;
	bool pseudolocalization_fake_bidi_enabled = false;
	bool pseudolocalization_override_enabled = false;
	bool pseudolocalization_skip_placeholders_enabled = true;
	float pseudolocalization_expansion_ratio = 0.0f;
	String pseudolocalization_prefix = "[";
	String pseudolocalization_suffix = "]";

	bool _is_placeholder(const String &p_text, int p_index) const;
	// Copies skipped placeholders and writes every other character through
	// p_write.
	String _map_characters(const String &p_text, void (*p_write)(String &r_out, char32_t p_char)) const;
	String _override(const String &p_text) const;
	String _double_vowels(const String &p_text) const;
	String _replace_with_accented(const String &p_text) const;
	String _wrap_with_fake_bidi(const String &p_text) const;
	String _add_padding(const String &p_text, int p_length) const;
	// The locale lookups use: the override, else the server's locale.
	String _get_locale() const;

protected:
	static void _bind_methods();

public:
	// The best translation's text for the message in p_locale, or empty.
	StringName find_message(const String &p_locale, const StringName &p_message, const StringName &p_context) const;
	StringName find_plural_message(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const;

	Ref<Translation> get_translation_object(const String &p_locale) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	void clear();
	TypedArray<Translation> get_translations() const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	TypedArray<Translation> find_translations(const String &p_locale, bool p_exact) const;
	// The distinct locales of the translations, in set order.
	Vector<String> get_loaded_locales() const;
	const HashSet<Ref<Translation>> &get_translation_set() const { return translations; }

	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;

	String get_locale_override() const { return locale_override; }
	// Stored standardised; an empty locale clears the override.
	void set_locale_override(const String &p_locale);

	bool is_enabled() const { return enabled; }
	void set_enabled(bool p_enabled) { enabled = p_enabled; }

	bool is_pseudolocalization_enabled() const { return pseudolocalization_enabled; }
	void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization_enabled = p_enabled; }
	bool is_pseudolocalization_accents_enabled() const { return pseudolocalization_accents_enabled; }
	void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization_accents_enabled = p_enabled; }
	bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization_double_vowels_enabled; }
	void set_pseudolocalization_double_vowels_enabled(bool p_enabled) { pseudolocalization_double_vowels_enabled = p_enabled; }
	bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization_fake_bidi_enabled; }
	void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization_fake_bidi_enabled = p_enabled; }
	bool is_pseudolocalization_override_enabled() const { return pseudolocalization_override_enabled; }
	void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization_override_enabled = p_enabled; }
	bool is_pseudolocalization_skip_placeholders_enabled() const { return pseudolocalization_skip_placeholders_enabled; }
	void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) { pseudolocalization_skip_placeholders_enabled = p_enabled; }
	float get_pseudolocalization_expansion_ratio() const { return pseudolocalization_expansion_ratio; }
	void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization_expansion_ratio = p_ratio; }
	String get_pseudolocalization_prefix() const { return pseudolocalization_prefix; }
	void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization_prefix = p_prefix; }
	String get_pseudolocalization_suffix() const { return pseudolocalization_suffix; }
	void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization_suffix = p_suffix; }

	StringName pseudolocalize(const StringName &p_message) const;

	TranslationDomain() {}
};
