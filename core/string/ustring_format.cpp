// The translation shorthands of String.

#include "core/string/ustring.h"

/* Translation shorthands */

String translate_text(const String &p_text, const String &p_context) {
	(void)p_context;
	return p_text;
}

String translate_text_plural(const String &p_text, const String &p_text_plural, int p_n, const String &p_context) {
	(void)p_context;
	return p_n == 1 ? p_text : p_text_plural;
}
