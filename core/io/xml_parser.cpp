#include "core/io/xml_parser.h"

#include "core/io/file_access.h"
#include "core/object/class_db_bind.h"
#include "core/string/ustring_error.h"
#include "core/variant/vformat.h"

QUARN_VARIANT_ENUM(XMLParser::NodeType)

namespace xml_parser_local {

bool is_white_space(char p_c) {
	return p_c == ' ' || p_c == '\t' || p_c == '\n' || p_c == '\r';
}

String decode(const char *p_start, const char *p_end) {
	return String::from_utf8(p_start, int(p_end - p_start));
}

} // namespace xml_parser_local

using namespace xml_parser_local;

void XMLParser::_next_char() {
	if (*cursor == '\n') {
		current_line++;
	}
	cursor++;
}

void XMLParser::_parse_closing_xml_element() {
	node_type = NODE_ELEMENT_END;
	node_empty = false;
	attributes.resize(0);

	_next_char(); // The "/".
	const char *begin_close = cursor;
	while (!_at_end(cursor) && *cursor != '>') {
		_next_char();
	}
	node_name = decode(begin_close, cursor);
	if (!_at_end(cursor)) {
		_next_char(); // The ">".
	}
}

void XMLParser::_ignore_definition() {
	node_type = NODE_UNKNOWN;

	// The name keeps the leading "?" and, for a declaration, the trailing one.
	const char *begin = cursor;
	while (!_at_end(cursor) && *cursor != '>') {
		_next_char();
	}
	node_name = decode(begin, cursor);
	if (!_at_end(cursor)) {
		_next_char();
	}
}

void XMLParser::_parse_cdata() {
	node_type = NODE_CDATA;

	// "![" and the six bytes of "CDATA[" (not compared).
	for (int i = 0; i < 8; i++) {
		if (_at_end(cursor)) {
			node_name = String();
			return;
		}
		_next_char();
	}

	const char *begin = cursor;
	const char *end = nullptr;
	while (!_at_end(cursor)) {
		if (*cursor == '>' && cursor - 2 >= data && cursor[-1] == ']' && cursor[-2] == ']') {
			end = cursor - 2;
			_next_char();
			break;
		}
		_next_char();
	}
	if (end == nullptr) {
		end = cursor;
	}
	// A "]]>" that overlaps the opening leaves no content.
	node_name = end > begin ? decode(begin, end) : String();
}

void XMLParser::_parse_comment() {
	node_type = NODE_COMMENT;
	_next_char(); // The "!".

	const char *begin = cursor;
	const char *end = nullptr;
	if (!_at_end(cursor) && !_at_end(cursor + 1) && cursor[0] == '-' && cursor[1] == '-') {
		_next_char();
		_next_char();
		begin = cursor;
		while (!_at_end(cursor)) {
			if (*cursor == '-' && !_at_end(cursor + 1) && cursor[1] == '-' && !_at_end(cursor + 2) && cursor[2] == '>') {
				end = cursor;
				_next_char();
				_next_char();
				_next_char();
				break;
			}
			_next_char();
		}
	} else {
		// A declaration such as a document type: up to the ">" that balances
		// the opening "<".
		int count = 1;
		while (!_at_end(cursor)) {
			if (*cursor == '>') {
				count--;
			} else if (*cursor == '<') {
				count++;
			}
			if (count == 0) {
				end = cursor;
				_next_char();
				break;
			}
			_next_char();
		}
	}
	if (end == nullptr) {
		end = cursor;
	}
	node_name = decode(begin, end);
}

void XMLParser::_parse_opening_xml_element() {
	node_type = NODE_ELEMENT;
	node_empty = false;
	attributes.resize(0);

	const char *start_name = cursor;
	while (!_at_end(cursor) && *cursor != '>' && !is_white_space(*cursor)) {
		_next_char();
	}
	const char *end_name = cursor;

	while (!_at_end(cursor) && *cursor != '>') {
		if (is_white_space(*cursor)) {
			_next_char();
			continue;
		}
		if (*cursor == '/') {
			node_empty = true;
			_next_char();
			break;
		}

		// An attribute: the name, then whatever stands before the first quote.
		const char *attribute_name_begin = cursor;
		while (!_at_end(cursor) && !is_white_space(*cursor) && *cursor != '=') {
			_next_char();
		}
		if (_at_end(cursor)) {
			break;
		}
		const char *attribute_name_end = cursor;
		_next_char();

		while (!_at_end(cursor) && *cursor != '"' && *cursor != '\'') {
			_next_char();
		}
		if (_at_end(cursor)) {
			break;
		}

		const char quote = *cursor;
		_next_char();
		const char *attribute_value_begin = cursor;
		while (!_at_end(cursor) && *cursor != quote) {
			_next_char();
		}
		const char *attribute_value_end = cursor;
		if (!_at_end(cursor)) {
			_next_char();
		}

		Attribute attr;
		attr.name = decode(attribute_name_begin, attribute_name_end);
		attr.value = decode(attribute_value_begin, attribute_value_end).xml_unescape();
		attributes.push_back(attr);
	}

	// "<name/>" with no space before the "/".
	if (end_name > start_name && end_name[-1] == '/') {
		end_name--;
		node_empty = true;
	}

	node_name = decode(start_name, end_name);
	if (!_at_end(cursor)) {
		_next_char();
	}
}

bool XMLParser::_parse_current_node() {
	const char *start = cursor;
	node_offset = uint64_t(cursor - data);

	// Text up to the next "<".
	while (!_at_end(cursor) && *cursor != '<') {
		_next_char();
	}
	if (cursor > start) {
		bool whitespace_only = cursor - start < 3;
		for (const char *c = start; whitespace_only && c < cursor; c++) {
			whitespace_only = is_white_space(*c);
		}
		if (!whitespace_only) {
			node_type = NODE_TEXT;
			node_name = decode(start, cursor).xml_unescape();
			return true;
		}
	}
	if (_at_end(cursor)) {
		return false;
	}

	_next_char(); // The "<".
	if (_at_end(cursor)) {
		_parse_opening_xml_element();
		return true;
	}
	switch (*cursor) {
		case '/':
			_parse_closing_xml_element();
			break;
		case '?':
			_ignore_definition();
			break;
		case '!':
			if (!_at_end(cursor + 1) && cursor[1] == '[') {
				_parse_cdata();
			} else {
				_parse_comment();
			}
			break;
		default:
			_parse_opening_xml_element();
			break;
	}
	return true;
}

Error XMLParser::read() {
	// The last byte of the input never starts a node.
	if (data == nullptr || length == 0 || uint64_t(cursor - data) >= length - 1 || *cursor == 0) {
		return ERR_FILE_EOF;
	}
	// Only fewer than three whitespace bytes were left: no node.
	return _parse_current_node() ? OK : ERR_FILE_EOF;
}

XMLParser::NodeType XMLParser::get_node_type() {
	return node_type;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

uint64_t XMLParser::get_node_offset() const {
	return node_offset;
}

int XMLParser::get_attribute_count() const {
	return attributes.size();
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (int i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			return attributes[i].value;
		}
	}
	return "";
}

bool XMLParser::is_empty() const {
	return node_empty;
}

int XMLParser::get_current_line() const {
	return int(current_line);
}

void XMLParser::skip_section() {
	// A self-closing element has no section.
	if (node_empty) {
		return;
	}
	int tagcount = 1;
	while (tagcount && read() == OK) {
		if (get_node_type() == XMLParser::NODE_ELEMENT && !is_empty()) {
			tagcount++;
		} else if (get_node_type() == XMLParser::NODE_ELEMENT_END) {
			tagcount--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	cursor = data + p_pos;
	return read();
}

void XMLParser::_free_copy() {
	if (data_copy) {
		memdelete_arr(data_copy);
		data_copy = nullptr;
	}
}

Error XMLParser::open(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));

	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);

	_free_copy();
	data_copy = memnew_arr(char, length + 1);
	file->get_buffer(reinterpret_cast<uint8_t *>(data_copy), length);
	data_copy[length] = 0;
	data = data_copy;
	cursor = data;
	current_line = 0;
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);

	_free_copy();
	length = uint64_t(p_buffer.size());
	data_copy = memnew_arr(char, length + 1);
	memcpy(data_copy, p_buffer.ptr(), length);
	data_copy[length] = 0;
	data = data_copy;
	cursor = data;
	current_line = 0;
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);

	_free_copy();
	length = p_size;
	data = reinterpret_cast<const char *>(p_buffer);
	cursor = data;
	current_line = 0;
	return OK;
}

void XMLParser::close() {
	_free_copy();
	data = nullptr;
	cursor = nullptr;
	length = 0;
	node_empty = false;
	node_offset = 0;
	node_type = NODE_NONE;
}

XMLParser::~XMLParser() {
	_free_copy();
}

void XMLParser::_bind_methods() {
	ClassDB::bind_method("read", &XMLParser::read);
	ClassDB::bind_method("get_node_type", &XMLParser::get_node_type);
	ClassDB::bind_method("get_node_name", &XMLParser::get_node_name);
	ClassDB::bind_method("get_node_data", &XMLParser::get_node_data);
	ClassDB::bind_method("get_node_offset", &XMLParser::get_node_offset);
	ClassDB::bind_method("get_attribute_count", &XMLParser::get_attribute_count);
	ClassDB::bind_method("get_attribute_name", &XMLParser::get_attribute_name);
	ClassDB::bind_method("get_attribute_value", &XMLParser::get_attribute_value);
	ClassDB::bind_method("has_attribute", &XMLParser::has_attribute);
	ClassDB::bind_method("get_named_attribute_value", &XMLParser::get_named_attribute_value);
	ClassDB::bind_method("get_named_attribute_value_safe", &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method("is_empty", &XMLParser::is_empty);
	ClassDB::bind_method("get_current_line", &XMLParser::get_current_line);
	ClassDB::bind_method("skip_section", &XMLParser::skip_section);
	ClassDB::bind_method("seek", &XMLParser::seek);
	ClassDB::bind_method("open", &XMLParser::open);
	ClassDB::bind_method("open_buffer", &XMLParser::open_buffer);

	QUARN_BIND_ENUM_CONSTANT(NODE_NONE);
	QUARN_BIND_ENUM_CONSTANT(NODE_ELEMENT);
	QUARN_BIND_ENUM_CONSTANT(NODE_ELEMENT_END);
	QUARN_BIND_ENUM_CONSTANT(NODE_TEXT);
	QUARN_BIND_ENUM_CONSTANT(NODE_COMMENT);
	QUARN_BIND_ENUM_CONSTANT(NODE_CDATA);
	QUARN_BIND_ENUM_CONSTANT(NODE_UNKNOWN);
}
