// The translation shorthands of String.

#include "core/string/translation_hooks.h"
#include "core/string/ustring.h"

/* Translation shorthands */

// Both go through the translation server's main domain once it runs.

String translate_text(const String &p_text, const String &p_context) {
	if (TranslationHooks::translate) {
		return TranslationHooks::translate(StringName(), StringName(p_text), StringName(p_context));
	}
	return p_text;
}

String translate_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context) {
	if (TranslationHooks::translate_plural) {
		return TranslationHooks::translate_plural(StringName(), StringName(p_text), StringName(p_text_plural), p_n, StringName(p_context));
	}
	return p_n == 1 ? p_text : p_text_plural;
}
