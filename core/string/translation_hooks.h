#pragma once

// How objects reach the translation server to translate their messages. The
// server installs the three functions when it starts and clears them when it
// stops; while they are null, messages stay as they are and a domain's
// locale is empty.

#include "core/string/string_name.h"
#include "core/string/ustring.h"

struct TranslationHooks {
	// The translation of p_message in p_context by the domain p_domain (made
	// when missing), or the message itself.
	static String (*translate)(const StringName &p_domain, const StringName &p_message, const StringName &p_context);
	static String (*translate_plural)(const StringName &p_domain, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context);
	// The domain's locale override when it has one, else the current locale.
	static String (*get_domain_locale)(const StringName &p_domain);
};
