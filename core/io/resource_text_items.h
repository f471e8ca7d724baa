#pragma once

// Reading the "[section]" headers and "key=value" lines of the small text
// files beside resources (".remap" and ".import"), one item at a time.

#include "core/io/file_access.h"
#include "core/variant/variant_parser.h"

namespace resource_text_items {

// Calls p_item(section, key, value) for each item: a header gives its name
// and an empty key, an assignment an empty section. p_item returns false to
// stop. OK at the end of the file or when stopped; a parse error returns
// its code with the line and the parser's text in r_line and r_error_text.
template <typename F>
Error read(const Ref<FileAccess> &p_file, F p_item, int &r_line, String &r_error_text) {
	VariantParser::StreamFile stream;
	stream.f = p_file;
	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	r_line = 0;
	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();
		const Error err = VariantParser::parse_tag_assign_eof(&stream, r_line, r_error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			return err;
		}
		if (!p_item(next_tag.name, assign, value)) {
			return OK;
		}
	}
}

} // namespace resource_text_items
