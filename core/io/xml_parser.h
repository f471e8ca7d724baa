#pragma once

// XMLParser: a small, forgiving pull parser over XML text. Each `read` moves
// to the next node (element, end element, text, comment, CDATA section or an
// unrecognised declaration) and exposes its type, name or text, attributes
// and byte offset. Nothing is validated: nesting, names and the declaration
// go unchecked, bytes are read as UTF-8, and anything left unterminated runs
// to the end of the data.

#include "core/object/ref_counted.h"
#include "core/templates/vector.h"

class XMLParser : public RefCounted {
	QNCLASS(XMLParser, RefCounted);

public:
	enum NodeType : int32_t {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	// The parser's own copy of the input, one NUL byte longer; null when the
	// input belongs to the caller.
	char *data_copy = nullptr;
	const char *data = nullptr;
	const char *cursor = nullptr;
	uint64_t length = 0;
	uint64_t current_line = 0;
	String node_name;
	bool node_empty = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	Vector<Attribute> attributes;

	bool _at_end(const char *p_pos) const { return p_pos >= data + length || *p_pos == 0; }
	// Moves the cursor one byte on, counting a line feed.
	void _next_char();
	// Whether a node was found (false when only dropped whitespace was left).
	bool _parse_current_node();
	void _parse_closing_xml_element();
	void _ignore_definition();
	void _parse_cdata();
	void _parse_comment();
	void _parse_opening_xml_element();
	void _free_copy();

protected:
	static void _bind_methods();

public:
	Error read();
	NodeType get_node_type();
	String get_node_data() const;
	String get_node_name() const;
	uint64_t get_node_offset() const;
	int get_attribute_count() const;
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const;
	int get_current_line() const;

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Parses the caller's bytes in place; they must outlive the parsing.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);

	void close();

	~XMLParser();
};
