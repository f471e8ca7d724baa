#pragma once

// StringBuilder collects pieces of text (Strings and C strings) and joins them
// into one String with a single allocation, where repeated "+=" would copy
// the growing text again and again.

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

class StringBuilder {
	// Code points of everything appended so far.
	uint32_t total_length = 0;
	LocalVector<String> string_pieces;
	// Only the pointers: the bytes are read in as_string.
	LocalVector<const char *> c_string_pieces;
	// One entry per append, in order: -1 for a String, else the C string's
	// byte length.
	LocalVector<int32_t> piece_order;

public:
	// An empty String is ignored.
	StringBuilder &append(const String &p_string);
	// p_cstring (Latin-1, not null) must stay alive and unchanged until
	// as_string.
	StringBuilder &append(const char *p_cstring);

	// The pieces joined; the builder can go on collecting.
	String as_string() const;
};
