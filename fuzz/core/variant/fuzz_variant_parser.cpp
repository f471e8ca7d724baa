// Any text given to the text variant reader (as a value, and as tags and
// key=value lines) gives an error or values, never a crash or a stack
// overflow; every value read is written again, and that text reads back.

#include "core/variant/variant_parser.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Each byte as one code point, so every code point below 256 is reached.
String text_of(const uint8_t *p_data, size_t p_size) {
	String text;
	text.append_latin1(Span<char>(reinterpret_cast<const char *>(p_data), int64_t(p_size)));
	return text;
}

void check_round_trip(const Variant &p_value) {
	String text;
	VariantWriter::write_to_string(p_value, text, nullptr, nullptr, (text.length() & 1) == 0);
	VariantParser::StreamString stream(text);
	Variant back;
	String error;
	int line = 0;
	if (VariantParser::parse(&stream, back, error, line) != OK) {
		abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	return fuzz_support::setup();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > fuzz_support::MAX_INPUT_BYTES) {
		return 0;
	}
	const String text = text_of(p_data, p_size);
	{
		VariantParser::StreamString stream(text);
		Variant value;
		String error;
		int line = 0;
		if (VariantParser::parse(&stream, value, error, line, nullptr, false) == OK) {
			check_round_trip(value);
		}
	}
	for (const bool simple : { false, true }) {
		VariantParser::StreamString stream(text);
		VariantParser::Tag tag;
		String assign;
		String error;
		int line = 0;
		for (int i = 0; i < 1000; i++) {
			Variant value;
			if (VariantParser::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, simple) != OK) {
				break;
			}
			if (!assign.is_empty()) {
				check_round_trip(value);
			}
		}
	}
	return 0;
}
