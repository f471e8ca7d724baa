#pragma once

// The text variant syntax: the engine's readable notation for every Variant
// value, for references to resources and for bracketed section headers
// ("tags"). Text scenes and resources, ConfigFile files, the text project
// settings and the script-facing str_to_var / var_to_str all use it.
//
// VariantParser reads it in three layers: streams of code points, the
// tokenizer (get_token), and the readers of values (parse, parse_value),
// tags (parse_tag) and key=value lines (parse_tag_assign_eof). VariantWriter
// writes it; whatever it writes reads back to an equal value.
//
// A failed read answers an Error (ERR_PARSE_ERROR for syntax,
// ERR_FILE_CORRUPT for text that stops inside a container or tag,
// ERR_FILE_EOF for a clean end), a message in r_err_str and the line counter
// at the failure; callers build their own messages from the three.
//
// Nesting is limited to Variant::MAX_RECURSION_DEPTH levels below the top
// value: deeper text fails with "Variant is too deep. Bailing." instead of
// exhausting the stack.
//
// Objects: the Object(...) form creates an object of any registered class
// and the resource references load resources. Readers of files that rely on
// them (scenes, resources, settings, ConfigFile) allow them; text that comes
// from a script or from outside must be read with p_allow_objects false,
// which refuses both with ERR_UNAUTHORIZED.

#include "core/error/error_list.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class FileAccess;
class Resource;
struct ContainerElementType;

class VariantParser {
public:
	// A source of code points with a read-ahead buffer. `saved` holds one
	// code point pushed back by a reader (0: none); the next read takes it
	// first. The tokenizer, the tag readers and resource callbacks all read
	// one stream in turn.
	class Stream {
	protected:
		static constexpr uint32_t READAHEAD_SIZE = 2048;

	private:
		char32_t readahead_buffer[READAHEAD_SIZE];
		uint32_t readahead_pointer = 0;
		uint32_t readahead_filled = 0;
		bool eof = false;

	protected:
		bool readahead_enabled = true;

		// Stores up to p_num_chars code points; 0 at the end of the source.
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _is_eof() const = 0;

	public:
		char32_t saved = 0;

		// The next code point, or 0 once the input is exhausted (is_eof then
		// tells that end from a real 0).
		char32_t get_char();
		bool is_eof() const;
		// Whether the code points are raw bytes of UTF-8 text.
		virtual bool is_utf8() const = 0;

		Stream() {}
		Stream(const Stream &) = delete;
		Stream &operator=(const Stream &) = delete;
		virtual ~Stream() {}
	};

	// Reads the bytes of an open file; strings in it are decoded as UTF-8.
	class StreamFile : public Stream {
	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		Ref<FileAccess> f;

		virtual bool is_utf8() const override { return true; }

		explicit StreamFile(bool p_readahead = true);
		virtual ~StreamFile() override;
	};

	// Reads the code points of a String.
	class StreamString : public Stream {
		String s;
		int32_t pos = 0;

	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		virtual bool is_utf8() const override { return false; }

		explicit StreamString(const String &p_text, bool p_readahead = true) :
				s(p_text) {
			readahead_enabled = p_readahead;
		}
	};

	// Reads the arguments of a resource reference, the stream just after its
	// opening parenthesis, up to and including the closing parenthesis.
	typedef Error (*ParseResourceFunc)(void *p_self, Stream *p_stream, Ref<Resource> &r_res, int &r_line, String &r_err_str);

	// The caller's handling of "Resource", "ExtResource" and "SubResource";
	// a null callback leaves the reference to the reader.
	struct ResourceParser {
		void *userdata = nullptr;
		ParseResourceFunc resource_func = nullptr;
		ParseResourceFunc ext_resource_func = nullptr;
		ParseResourceFunc sub_resource_func = nullptr;
	};

	enum TokenType : int32_t {
		TK_BRACE_OPEN,
		TK_BRACE_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PAREN_OPEN,
		TK_PAREN_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_STRING_NAME,
		TK_NUMBER,
		TK_COLOR,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_EQUAL,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	// A token and its value (identifier and string text, names, numbers,
	// colours). Punctuation leaves the value as it was.
	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	// A bracketed header: its name and its field=value pairs in order.
	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	// The display names of the token kinds, used in messages.
	static const char *tk_name[TK_MAX];

	// Reads one token. OK for every token, TK_EOF included; ERR_PARSE_ERROR
	// with TK_ERROR and a message for a lexical error. r_line grows by one
	// for each line feed read.
	static Error get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str);

	// Reads one value from its first token (already read; it may be
	// overwritten). r_value is written only on success.
	static Error parse_value(Token &r_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = true);
	// Reads one whole value; ERR_FILE_EOF when the input holds none.
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_line, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = true);

	// Reads a bracketed tag. In simple mode the name is the raw text between
	// the brackets (edges stripped) and no fields are read.
	static Error parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);
	// Reads either a tag (r_assign left empty) or one key=value line
	// (r_assign and r_value set, r_tag untouched); ERR_FILE_EOF at the end.
	static Error parse_tag_assign_eof(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);

	// The state of one read, shared by the readers' helpers.
	struct ParseState;

private:
	static Error _parse_value(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth);
	static Error _parse_identifier_value(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth);
	static Error _parse_array(Array &r_array, ParseState &p_state, int p_depth);
	static Error _parse_dictionary(Dictionary &r_dictionary, ParseState &p_state, int p_depth);
	static Error _parse_tag(Token &r_token, Tag &r_tag, ParseState &p_state, bool p_simple_tag);
	static Error _parse_resource(const String &p_kind, Token &r_token, Variant &r_value, ParseState &p_state);
	static Error _parse_container_type(Token &r_token, ContainerElementType &r_type, ParseState &p_state);
	static Error _parse_typed_array(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth);
	static Error _parse_typed_dictionary(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth);
	static Error _parse_object(Token &r_token, Variant &r_value, ParseState &p_state, int p_depth);
	static Error _parse_object_properties(Token &r_token, Object *p_object, ParseState &p_state, int p_depth);
};

class VariantWriter {
public:
	// Receives each piece of text as soon as it is ready; its result is
	// ignored.
	typedef Error (*StoreStringFunc)(void *p_ud, const String &p_string);
	// The reference text of a resource; empty when it has none.
	typedef String (*EncodeResourceFunc)(void *p_ud, const Ref<Resource> &p_resource);

	// Writes p_variant. Containers and objects nested more than 100 levels
	// deep are cut off with "Max recursion reached". The compatibility flag
	// writes negative infinity as inf_neg and byte arrays as number lists.
	static Error write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
	static Error write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);
};
