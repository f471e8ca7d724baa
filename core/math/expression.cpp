#include "core/math/expression.h"

#include "core/math/math_defs.h"
#include "core/object/class_db_bind.h"
#include "core/string/char_utils.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <limits>

namespace expression_local {

// Binding strength of each operator; smaller binds tighter, -1 none.
int operator_priority(Variant::Operator p_op) {
	switch (p_op) {
		case Variant::OP_POWER:
			return 0;
		case Variant::OP_BIT_NEGATE:
			return 1;
		case Variant::OP_NEGATE:
			return 2;
		case Variant::OP_MULTIPLY:
		case Variant::OP_DIVIDE:
		case Variant::OP_MODULE:
			return 3;
		case Variant::OP_ADD:
		case Variant::OP_SUBTRACT:
			return 4;
		case Variant::OP_SHIFT_LEFT:
		case Variant::OP_SHIFT_RIGHT:
			return 5;
		case Variant::OP_BIT_AND:
			return 6;
		case Variant::OP_BIT_XOR:
			return 7;
		case Variant::OP_BIT_OR:
			return 8;
		case Variant::OP_LESS:
		case Variant::OP_LESS_EQUAL:
		case Variant::OP_GREATER:
		case Variant::OP_GREATER_EQUAL:
		case Variant::OP_EQUAL:
		case Variant::OP_NOT_EQUAL:
			return 9;
		case Variant::OP_IN:
			return 11;
		case Variant::OP_NOT:
			return 12;
		case Variant::OP_AND:
			return 13;
		case Variant::OP_OR:
			return 14;
		default:
			return -1;
	}
}

bool is_prefix_operator(Variant::Operator p_op) {
	return p_op == Variant::OP_NEGATE || p_op == Variant::OP_NOT || p_op == Variant::OP_BIT_NEGATE;
}

// The operator a token stands for in operator position.
bool token_operator(Expression::TokenType p_type, Variant::Operator &r_op) {
	switch (p_type) {
		case Expression::TK_OP_IN:
			r_op = Variant::OP_IN;
			return true;
		case Expression::TK_OP_EQUAL:
			r_op = Variant::OP_EQUAL;
			return true;
		case Expression::TK_OP_NOT_EQUAL:
			r_op = Variant::OP_NOT_EQUAL;
			return true;
		case Expression::TK_OP_LESS:
			r_op = Variant::OP_LESS;
			return true;
		case Expression::TK_OP_LESS_EQUAL:
			r_op = Variant::OP_LESS_EQUAL;
			return true;
		case Expression::TK_OP_GREATER:
			r_op = Variant::OP_GREATER;
			return true;
		case Expression::TK_OP_GREATER_EQUAL:
			r_op = Variant::OP_GREATER_EQUAL;
			return true;
		case Expression::TK_OP_AND:
			r_op = Variant::OP_AND;
			return true;
		case Expression::TK_OP_OR:
			r_op = Variant::OP_OR;
			return true;
		case Expression::TK_OP_NOT:
			r_op = Variant::OP_NOT;
			return true;
		case Expression::TK_OP_ADD:
			r_op = Variant::OP_ADD;
			return true;
		case Expression::TK_OP_SUB:
			r_op = Variant::OP_SUBTRACT;
			return true;
		case Expression::TK_OP_MUL:
			r_op = Variant::OP_MULTIPLY;
			return true;
		case Expression::TK_OP_DIV:
			r_op = Variant::OP_DIVIDE;
			return true;
		case Expression::TK_OP_MOD:
			r_op = Variant::OP_MODULE;
			return true;
		case Expression::TK_OP_POW:
			r_op = Variant::OP_POWER;
			return true;
		case Expression::TK_OP_SHIFT_LEFT:
			r_op = Variant::OP_SHIFT_LEFT;
			return true;
		case Expression::TK_OP_SHIFT_RIGHT:
			r_op = Variant::OP_SHIFT_RIGHT;
			return true;
		case Expression::TK_OP_BIT_AND:
			r_op = Variant::OP_BIT_AND;
			return true;
		case Expression::TK_OP_BIT_OR:
			r_op = Variant::OP_BIT_OR;
			return true;
		case Expression::TK_OP_BIT_XOR:
			r_op = Variant::OP_BIT_XOR;
			return true;
		case Expression::TK_OP_BIT_INVERT:
			r_op = Variant::OP_BIT_NEGATE;
			return true;
		default:
			return false;
	}
}

// One item of an expression level while it is reduced.
struct Item {
	bool is_op = false;
	Variant::Operator op = Variant::OP_ADD;
	Expression::ENode *node = nullptr;
};

} // namespace expression_local

using namespace expression_local;

/* Tokenizer */

char32_t Expression::_read_char() {
	if (position >= expression.length()) {
		return 0;
	}
	return expression[position++];
}

void Expression::_record_error(const String &p_text) {
	if (error_set) {
		return;
	}
	error_text = p_text;
	error_set = true;
}

Error Expression::_token_error(const String &p_text, Token &r_token) {
	_record_error(p_text);
	r_token.type = TK_ERROR;
	r_token.value = Variant();
	return ERR_PARSE_ERROR;
}

Error Expression::_read_string(char32_t p_quote, Token &r_token) {
	String str;
	char32_t lead = 0;
	static const char *unpaired_lead = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
	while (true) {
		const char32_t ch = _read_char();
		if (ch == 0) {
			return _token_error("Unterminated String", r_token);
		}
		if (ch == p_quote) {
			if (lead != 0) {
				return _token_error(unpaired_lead, r_token);
			}
			break;
		}
		if (ch != '\\') {
			if (lead != 0) {
				return _token_error(unpaired_lead, r_token);
			}
			str += ch;
			continue;
		}
		const char32_t escape = _read_char();
		if (escape == 0) {
			return _token_error("Unterminated String", r_token);
		}
		char32_t res = 0;
		switch (escape) {
			case 'b':
				res = 8;
				break;
			case 't':
				res = 9;
				break;
			case 'n':
				res = 10;
				break;
			case 'f':
				res = 12;
				break;
			case 'r':
				res = 13;
				break;
			case 'U':
			case 'u': {
				const int digits = escape == 'u' ? 4 : 6;
				for (int j = 0; j < digits; j++) {
					const char32_t c = _read_char();
					if (c == 0) {
						return _token_error("Unterminated String", r_token);
					}
					if (!is_hexadecimal_digit(c)) {
						return _token_error("Malformed hex constant in string", r_token);
					}
					char32_t v;
					if (is_decimal_digit(c)) {
						v = c - '0';
					} else if (c >= 'a' && c <= 'f') {
						v = c - 'a' + 10;
					} else {
						v = c - 'A' + 10;
					}
					res = (res << 4) | v;
				}
			} break;
			default:
				res = escape;
				break;
		}

		if (res >= 0xD800 && res <= 0xDBFF) {
			if (lead != 0) {
				return _token_error(unpaired_lead, r_token);
			}
			lead = res;
			continue;
		}
		if (res >= 0xDC00 && res <= 0xDFFF) {
			if (lead == 0) {
				return _token_error("Invalid UTF-16 sequence in string, unpaired trail surrogate", r_token);
			}
			res = 0x10000 + ((lead - 0xD800) << 10) + (res - 0xDC00);
			lead = 0;
		} else if (lead != 0) {
			return _token_error(unpaired_lead, r_token);
		}
		str += res;
	}
	r_token.type = TK_CONSTANT;
	r_token.value = str;
	return OK;
}

void Expression::_read_number(char32_t p_first, Token &r_token) {
	enum Reading {
		READING_INT,
		READING_HEX,
		READING_BIN,
		READING_DEC,
		READING_EXP,
		READING_DONE,
	};
	String num;
	Reading reading = READING_INT;
	bool is_float = false;
	bool exp_sign = false;
	bool exp_digit = false;
	bool prefix_seen = false;
	bool is_first = true;
	bool hex = false;
	bool bin = false;
	char32_t c = p_first;
	while (true) {
		switch (reading) {
			case READING_INT:
				if (is_decimal_digit(c)) {
					if (is_first && c == '0') {
						const char32_t n = position < expression.length() ? expression[position] : 0;
						if (n == 'x' || n == 'X') {
							reading = READING_HEX;
							hex = true;
						} else if (n == 'b' || n == 'B') {
							reading = READING_BIN;
							bin = true;
						}
					}
				} else if (c == '.') {
					reading = READING_DEC;
					is_float = true;
				} else if (c == 'e' || c == 'E') {
					reading = READING_EXP;
					is_float = true;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_HEX:
				if (prefix_seen && !is_hexadecimal_digit(c)) {
					reading = READING_DONE;
				} else if (c == 'x' || c == 'X') {
					prefix_seen = true;
				}
				break;
			case READING_BIN:
				if (prefix_seen && c != '0' && c != '1') {
					reading = READING_DONE;
				} else if (c == 'b' || c == 'B') {
					prefix_seen = true;
				}
				break;
			case READING_DEC:
				if (is_decimal_digit(c)) {
				} else if (c == 'e' || c == 'E') {
					reading = READING_EXP;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_EXP:
				if (is_decimal_digit(c)) {
					exp_digit = true;
				} else if ((c == '+' || c == '-') && !exp_sign && !exp_digit) {
					exp_sign = true;
				} else {
					reading = READING_DONE;
				}
				break;
			case READING_DONE:
				break;
		}
		if (reading == READING_DONE) {
			break;
		}
		num += c;
		c = _read_char();
		is_first = false;
	}
	// Give back the character that ended the number, unless the text did.
	if (c != 0) {
		position--;
	}

	r_token.type = TK_CONSTANT;
	if (is_float) {
		r_token.value = num.to_float();
	} else if (bin) {
		r_token.value = num.bin_to_int();
	} else if (hex) {
		r_token.value = num.hex_to_int();
	} else {
		r_token.value = num.to_int();
	}
}

Error Expression::_get_token(Token &r_token) {
	r_token.value = Variant();
	while (true) {
		const char32_t cchar = _read_char();
		if (cchar == 0) {
			r_token.type = TK_EOF;
			return OK;
		}
		if (cchar <= 32) {
			continue;
		}
		const char32_t next = position < expression.length() ? expression[position] : 0;
		switch (cchar) {
			case '{':
				r_token.type = TK_CURLY_BRACKET_OPEN;
				return OK;
			case '}':
				r_token.type = TK_CURLY_BRACKET_CLOSE;
				return OK;
			case '[':
				r_token.type = TK_BRACKET_OPEN;
				return OK;
			case ']':
				r_token.type = TK_BRACKET_CLOSE;
				return OK;
			case '(':
				r_token.type = TK_PARENTHESIS_OPEN;
				return OK;
			case ')':
				r_token.type = TK_PARENTHESIS_CLOSE;
				return OK;
			case ',':
				r_token.type = TK_COMMA;
				return OK;
			case ':':
				r_token.type = TK_COLON;
				return OK;
			case '$': {
				if (!is_decimal_digit(next)) {
					return _token_error("Expected number after '$'", r_token);
				}
				// Wraps past 32 bits, like any 32-bit accumulation.
				uint32_t index = 0;
				while (position < expression.length() && is_decimal_digit(expression[position])) {
					index = index * 10 + uint32_t(expression[position] - '0');
					position++;
				}
				r_token.type = TK_INPUT;
				r_token.value = int32_t(index);
				return OK;
			}
			case '=':
				if (next == '=') {
					position++;
					r_token.type = TK_OP_EQUAL;
					return OK;
				}
				return _token_error("Expected '='", r_token);
			case '!':
				if (next == '=') {
					position++;
					r_token.type = TK_OP_NOT_EQUAL;
				} else {
					r_token.type = TK_OP_NOT;
				}
				return OK;
			case '>':
				if (next == '=') {
					position++;
					r_token.type = TK_OP_GREATER_EQUAL;
				} else if (next == '>') {
					position++;
					r_token.type = TK_OP_SHIFT_RIGHT;
				} else {
					r_token.type = TK_OP_GREATER;
				}
				return OK;
			case '<':
				if (next == '=') {
					position++;
					r_token.type = TK_OP_LESS_EQUAL;
				} else if (next == '<') {
					position++;
					r_token.type = TK_OP_SHIFT_LEFT;
				} else {
					r_token.type = TK_OP_LESS;
				}
				return OK;
			case '+':
				r_token.type = TK_OP_ADD;
				return OK;
			case '-':
				r_token.type = TK_OP_SUB;
				return OK;
			case '/':
				r_token.type = TK_OP_DIV;
				return OK;
			case '*':
				if (next == '*') {
					position++;
					r_token.type = TK_OP_POW;
				} else {
					r_token.type = TK_OP_MUL;
				}
				return OK;
			case '%':
				r_token.type = TK_OP_MOD;
				return OK;
			case '&':
				if (next == '&') {
					position++;
					r_token.type = TK_OP_AND;
				} else {
					r_token.type = TK_OP_BIT_AND;
				}
				return OK;
			case '|':
				if (next == '|') {
					position++;
					r_token.type = TK_OP_OR;
				} else {
					r_token.type = TK_OP_BIT_OR;
				}
				return OK;
			case '^':
				r_token.type = TK_OP_BIT_XOR;
				return OK;
			case '~':
				r_token.type = TK_OP_BIT_INVERT;
				return OK;
			case '\'':
			case '"':
				return _read_string(cchar, r_token);
			default:
				break;
		}

		if (is_decimal_digit(cchar) || (cchar == '.' && is_decimal_digit(next))) {
			_read_number(cchar, r_token);
			return OK;
		}
		if (is_identifier_start(cchar)) {
			String id = String::chr(cchar);
			char32_t c = _read_char();
			while (is_identifier_continue(c)) {
				id += c;
				c = _read_char();
			}
			if (c != 0) {
				position--;
			}

			if (id == "in") {
				r_token.type = TK_OP_IN;
			} else if (id == "null") {
				r_token.type = TK_CONSTANT;
			} else if (id == "true") {
				r_token.type = TK_CONSTANT;
				r_token.value = true;
			} else if (id == "false") {
				r_token.type = TK_CONSTANT;
				r_token.value = false;
			} else if (id == "PI") {
				r_token.type = TK_CONSTANT;
				r_token.value = Math::PI;
			} else if (id == "TAU") {
				r_token.type = TK_CONSTANT;
				r_token.value = Math::TAU;
			} else if (id == "INF") {
				r_token.type = TK_CONSTANT;
				r_token.value = std::numeric_limits<double>::infinity();
			} else if (id == "NAN") {
				r_token.type = TK_CONSTANT;
				r_token.value = std::numeric_limits<double>::quiet_NaN();
			} else if (id == "not") {
				r_token.type = TK_OP_NOT;
			} else if (id == "or") {
				r_token.type = TK_OP_OR;
			} else if (id == "and") {
				r_token.type = TK_OP_AND;
			} else if (id == "self") {
				r_token.type = TK_SELF;
			} else {
				const Variant::Type type = Variant::get_type_by_name(id);
				if (type < Variant::VARIANT_MAX) {
					r_token.type = TK_BASIC_TYPE;
					r_token.value = int64_t(type);
				} else if (Variant::has_utility_function(id)) {
					r_token.type = TK_BUILTIN_FUNC;
					r_token.value = id;
				} else {
					r_token.type = TK_IDENTIFIER;
					r_token.value = id;
				}
			}
			return OK;
		}
		if (cchar == '.') {
			r_token.type = TK_PERIOD;
			return OK;
		}
		return _token_error("Unexpected character.", r_token);
	}
}

/* Parser */

// Reads a token into tk; a recorded error ends the level.
#define EXPRESSION_READ_TOKEN(m_tk) \
	_get_token(m_tk);               \
	if (error_set) {                \
		return nullptr;             \
	} else                          \
		((void)0)

bool Expression::_parse_arguments(Vector<ENode *> &r_arguments) {
	while (true) {
		const int32_t cofs = position;
		Token tk;
		_get_token(tk);
		if (error_set) {
			return false;
		}
		if (tk.type == TK_PARENTHESIS_CLOSE) {
			return true;
		}
		position = cofs;
		ENode *argument = _parse_expression();
		if (!argument) {
			return false;
		}
		r_arguments.push_back(argument);
		const int32_t sep = position;
		_get_token(tk);
		if (error_set) {
			return false;
		}
		if (tk.type == TK_COMMA) {
			continue;
		}
		if (tk.type == TK_PARENTHESIS_CLOSE) {
			position = sep;
			continue;
		}
		_record_error("Expected ',' or ')'");
		return false;
	}
}

Expression::ENode *Expression::_parse_expression() {
	if (parse_depth >= MAX_DEPTH) {
		_record_error("Expression is nested too deeply.");
		return nullptr;
	}
	parse_depth++;
	ENode *result = _parse_expression_level();
	parse_depth--;
	return result;
}

Expression::ENode *Expression::_parse_expression_level() {
	LocalVector<Item> items;
	Token tk;

	while (true) {
		// Operand position.
		ENode *expr = nullptr;
		EXPRESSION_READ_TOKEN(tk);
		switch (tk.type) {
			case TK_CURLY_BRACKET_OPEN: {
				DictionaryNode *dn = alloc_node<DictionaryNode>();
				while (true) {
					const int32_t cofs = position;
					EXPRESSION_READ_TOKEN(tk);
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						break;
					}
					position = cofs;
					ENode *key = _parse_expression();
					if (!key) {
						return nullptr;
					}
					EXPRESSION_READ_TOKEN(tk);
					if (tk.type != TK_COLON) {
						_record_error("Expected ':'");
						return nullptr;
					}
					ENode *value = _parse_expression();
					if (!value) {
						return nullptr;
					}
					dn->dict.push_back(key);
					dn->dict.push_back(value);
					const int32_t sep = position;
					EXPRESSION_READ_TOKEN(tk);
					if (tk.type == TK_COMMA) {
						continue;
					}
					if (tk.type == TK_CURLY_BRACKET_CLOSE) {
						position = sep;
						continue;
					}
					_record_error("Expected ',' or '}'");
					return nullptr;
				}
				expr = dn;
			} break;
			case TK_BRACKET_OPEN: {
				ArrayNode *an = alloc_node<ArrayNode>();
				while (true) {
					const int32_t cofs = position;
					EXPRESSION_READ_TOKEN(tk);
					if (tk.type == TK_BRACKET_CLOSE) {
						break;
					}
					position = cofs;
					ENode *element = _parse_expression();
					if (!element) {
						return nullptr;
					}
					an->array.push_back(element);
					const int32_t sep = position;
					EXPRESSION_READ_TOKEN(tk);
					if (tk.type == TK_COMMA) {
						continue;
					}
					if (tk.type == TK_BRACKET_CLOSE) {
						position = sep;
						continue;
					}
					_record_error("Expected ',' or ']'");
					return nullptr;
				}
				expr = an;
			} break;
			case TK_PARENTHESIS_OPEN: {
				expr = _parse_expression();
				if (!expr) {
					return nullptr;
				}
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type != TK_PARENTHESIS_CLOSE) {
					_record_error("Expected ')'");
					return nullptr;
				}
			} break;
			case TK_IDENTIFIER: {
				const String identifier = tk.value;
				const int32_t cofs = position;
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type == TK_PARENTHESIS_OPEN) {
					CallNode *call = alloc_node<CallNode>();
					call->base = alloc_node<SelfNode>();
					call->method = identifier;
					if (!_parse_arguments(call->arguments)) {
						return nullptr;
					}
					expr = call;
				} else {
					position = cofs;
					int input_index = -1;
					for (int i = 0; i < input_names.size(); i++) {
						if (input_names[i] == identifier) {
							input_index = i;
							break;
						}
					}
					if (input_index != -1) {
						InputNode *input = alloc_node<InputNode>();
						input->index = input_index;
						expr = input;
					} else {
						NamedIndexNode *index = alloc_node<NamedIndexNode>();
						index->base = alloc_node<SelfNode>();
						index->name = identifier;
						expr = index;
					}
				}
			} break;
			case TK_INPUT: {
				InputNode *input = alloc_node<InputNode>();
				input->index = tk.value;
				expr = input;
			} break;
			case TK_SELF: {
				expr = alloc_node<SelfNode>();
			} break;
			case TK_CONSTANT: {
				ConstantNode *constant = alloc_node<ConstantNode>();
				constant->value = tk.value;
				expr = constant;
			} break;
			case TK_BASIC_TYPE: {
				const Variant::Type bt = Variant::Type(int(tk.value));
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_record_error("Expected '('");
					return nullptr;
				}
				ConstructorNode *constructor = alloc_node<ConstructorNode>();
				constructor->data_type = bt;
				if (!_parse_arguments(constructor->arguments)) {
					return nullptr;
				}
				expr = constructor;
			} break;
			case TK_BUILTIN_FUNC: {
				const StringName func = tk.value;
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type != TK_PARENTHESIS_OPEN) {
					_record_error("Expected '('");
					return nullptr;
				}
				BuiltinFuncNode *bifunc = alloc_node<BuiltinFuncNode>();
				bifunc->func = func;
				if (!_parse_arguments(bifunc->arguments)) {
					return nullptr;
				}
				if (!Variant::is_utility_function_vararg(func)) {
					const int expected = Variant::get_utility_function_argument_count(func);
					if (expected != bifunc->arguments.size()) {
						_record_error("Builtin func '" + String(func) + "' expects " + itos(expected) + " argument(s).");
					}
				}
				expr = bifunc;
			} break;
			case TK_OP_SUB: {
				Item item;
				item.is_op = true;
				item.op = Variant::OP_NEGATE;
				items.push_back(item);
				continue;
			}
			case TK_OP_NOT: {
				Item item;
				item.is_op = true;
				item.op = Variant::OP_NOT;
				items.push_back(item);
				continue;
			}
			case TK_OP_BIT_INVERT: {
				Item item;
				item.is_op = true;
				item.op = Variant::OP_BIT_NEGATE;
				items.push_back(item);
				continue;
			}
			default: {
				_record_error("Expected expression.");
				return nullptr;
			}
		}

		// Postfix position: indexing, members and method calls.
		while (true) {
			const int32_t cofs = position;
			EXPRESSION_READ_TOKEN(tk);
			if (tk.type == TK_BRACKET_OPEN) {
				IndexNode *index = alloc_node<IndexNode>();
				index->base = expr;
				index->index = _parse_expression();
				if (!index->index) {
					return nullptr;
				}
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type != TK_BRACKET_CLOSE) {
					_record_error("Expected ']' at end of index.");
					return nullptr;
				}
				expr = index;
			} else if (tk.type == TK_PERIOD) {
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
					_record_error("Expected identifier after '.'");
					return nullptr;
				}
				const StringName identifier = tk.value;
				const int32_t cofs2 = position;
				EXPRESSION_READ_TOKEN(tk);
				if (tk.type == TK_PARENTHESIS_OPEN) {
					CallNode *call = alloc_node<CallNode>();
					call->base = expr;
					call->method = identifier;
					if (!_parse_arguments(call->arguments)) {
						return nullptr;
					}
					expr = call;
				} else {
					position = cofs2;
					NamedIndexNode *index = alloc_node<NamedIndexNode>();
					index->base = expr;
					index->name = identifier;
					expr = index;
				}
			} else {
				position = cofs;
				break;
			}
		}

		Item operand;
		operand.node = expr;
		items.push_back(operand);

		// Operator position.
		const int32_t cofs = position;
		EXPRESSION_READ_TOKEN(tk);
		Variant::Operator op;
		if (!token_operator(tk.type, op)) {
			position = cofs;
			break;
		}
		Item item;
		item.is_op = true;
		item.op = op;
		items.push_back(item);
	}

	// Reduce the level to one node, tightest operators first.
	while (items.size() > 1) {
		int next_op = -1;
		int min_priority = 0xFFFFF;
		bool is_unary = false;
		for (int i = 0; i < int(items.size()); i++) {
			if (!items[i].is_op) {
				continue;
			}
			const int priority = operator_priority(items[i].op);
			if (priority < 0) {
				_record_error("Parser bug, invalid operator in expression: " + itos(items[i].op));
				return nullptr;
			}
			if (priority < min_priority) {
				min_priority = priority;
				next_op = i;
				is_unary = is_prefix_operator(items[i].op);
			}
		}

		if (next_op == -1) {
			_record_error("Yet another parser bug....");
			ERR_FAIL_V(nullptr);
		}

		if (is_unary) {
			int expr_pos = next_op;
			while (items[expr_pos].is_op) {
				expr_pos++;
				if (expr_pos == int(items.size())) {
					_record_error("Unexpected end of expression...");
					return nullptr;
				}
			}
			// Innermost first: each operator takes the operand after it.
			for (int i = expr_pos - 1; i >= next_op; i--) {
				OperatorNode *op = alloc_node<OperatorNode>();
				op->op = items[i].op;
				op->nodes[0] = items[i + 1].node;
				op->nodes[1] = nullptr;
				items[i].is_op = false;
				items[i].node = op;
				items.remove_at(i + 1);
			}
		} else {
			if (next_op < 1 || next_op >= int(items.size()) - 1) {
				_record_error("Parser bug...");
				ERR_FAIL_V(nullptr);
			}
			if (items[next_op - 1].is_op) {
				_record_error("Parser bug...");
				ERR_FAIL_V(nullptr);
			}
			if (items[next_op + 1].is_op) {
				_record_error("Unexpected two consecutive operators.");
				return nullptr;
			}
			OperatorNode *op = alloc_node<OperatorNode>();
			op->op = items[next_op].op;
			op->nodes[0] = items[next_op - 1].node;
			op->nodes[1] = items[next_op + 1].node;
			items[next_op - 1].node = op;
			items.remove_at(next_op);
			items.remove_at(next_op);
		}
	}

	return items[0].node;
}

#undef EXPRESSION_READ_TOKEN

/* Evaluator */

bool Expression::_evaluate_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_nodes, LocalVector<Variant> &r_values, LocalVector<const Variant *> &r_pointers, bool p_const_calls_only, String &r_error_str, int p_depth) {
	r_values.resize(p_nodes.size());
	r_pointers.resize(p_nodes.size());
	for (int i = 0; i < p_nodes.size(); i++) {
		if (_evaluate_node(p_inputs, p_instance, p_nodes[i], r_values[i], p_const_calls_only, r_error_str, p_depth)) {
			return true;
		}
		r_pointers[i] = &r_values[i];
	}
	return false;
}

bool Expression::_evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str, int p_depth) {
	if (p_depth >= MAX_DEPTH) {
		r_error_str = translate_text("Expression is nested too deeply.");
		return true;
	}
	const int depth = p_depth + 1;
	switch (p_node->type) {
		case ENode::TYPE_INPUT: {
			const InputNode *in = static_cast<const InputNode *>(p_node);
			if (in->index < 0 || in->index >= p_inputs.size()) {
				r_error_str = vformat(translate_text("Invalid input %d (not passed) in expression"), in->index);
				return true;
			}
			r_ret = p_inputs[in->index];
		} break;
		case ENode::TYPE_CONSTANT: {
			r_ret = static_cast<const ConstantNode *>(p_node)->value;
		} break;
		case ENode::TYPE_SELF: {
			if (!p_instance) {
				r_error_str = translate_text("self can't be used because instance is null (not passed)");
				return true;
			}
			r_ret = p_instance;
		} break;
		case ENode::TYPE_OPERATOR: {
			const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
			Variant a;
			if (_evaluate_node(p_inputs, p_instance, op->nodes[0], a, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Variant b;
			if (op->nodes[1] && _evaluate_node(p_inputs, p_instance, op->nodes[1], b, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			bool valid = true;
			Variant::evaluate(op->op, a, b, r_ret, valid);
			if (!valid) {
				r_error_str = vformat(translate_text("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_INDEX: {
			const IndexNode *index = static_cast<const IndexNode *>(p_node);
			Variant base;
			if (_evaluate_node(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Variant idx;
			if (_evaluate_node(p_inputs, p_instance, index->index, idx, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get(idx, &valid);
			if (!valid) {
				r_error_str = vformat(translate_text("Invalid index of type %s for base type %s"), Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_NAMED_INDEX: {
			const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
			Variant base;
			if (_evaluate_node(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			bool valid = false;
			r_ret = base.get_named(index->name, valid);
			if (!valid) {
				r_error_str = vformat(translate_text("Invalid named index '%s' for base type %s"), String(index->name), Variant::get_type_name(base.get_type()));
				return true;
			}
		} break;
		case ENode::TYPE_ARRAY: {
			const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
			Array arr;
			arr.resize(array->array.size());
			for (int i = 0; i < array->array.size(); i++) {
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, array->array[i], value, p_const_calls_only, r_error_str, depth)) {
					return true;
				}
				arr[i] = value;
			}
			r_ret = arr;
		} break;
		case ENode::TYPE_DICTIONARY: {
			const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
			Dictionary d;
			for (int i = 0; i < dictionary->dict.size(); i += 2) {
				Variant key;
				if (_evaluate_node(p_inputs, p_instance, dictionary->dict[i + 0], key, p_const_calls_only, r_error_str, depth)) {
					return true;
				}
				Variant value;
				if (_evaluate_node(p_inputs, p_instance, dictionary->dict[i + 1], value, p_const_calls_only, r_error_str, depth)) {
					return true;
				}
				d[key] = value;
			}
			r_ret = d;
		} break;
		case ENode::TYPE_CONSTRUCTOR: {
			const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
			LocalVector<Variant> arr;
			LocalVector<const Variant *> argp;
			if (_evaluate_arguments(p_inputs, p_instance, constructor->arguments, arr, argp, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Callable::CallError ce;
			Variant::construct(constructor->data_type, r_ret, argp.ptr(), int(argp.size()), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(translate_text("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
				return true;
			}
		} break;
		case ENode::TYPE_BUILTIN_FUNC: {
			const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
			LocalVector<Variant> arr;
			LocalVector<const Variant *> argp;
			if (_evaluate_arguments(p_inputs, p_instance, bifunc->arguments, arr, argp, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			r_ret = Variant();
			Callable::CallError ce;
			Variant::call_utility_function(bifunc->func, &r_ret, argp.ptr(), int(argp.size()), ce);
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->func, argp.ptr(), int(argp.size()), ce);
				return true;
			}
		} break;
		case ENode::TYPE_CALL: {
			const CallNode *call = static_cast<const CallNode *>(p_node);
			Variant base;
			if (_evaluate_node(p_inputs, p_instance, call->base, base, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			LocalVector<Variant> arr;
			LocalVector<const Variant *> argp;
			if (_evaluate_arguments(p_inputs, p_instance, call->arguments, arr, argp, p_const_calls_only, r_error_str, depth)) {
				return true;
			}
			Callable::CallError ce;
			if (p_const_calls_only) {
				base.call_const(call->method, argp.ptr(), int(argp.size()), r_ret, ce);
			} else {
				base.callp(call->method, argp.ptr(), int(argp.size()), r_ret, ce);
			}
			if (ce.error != Callable::CallError::CALL_OK) {
				r_error_str = vformat(translate_text("On call to '%s':"), String(call->method));
				return true;
			}
		} break;
	}
	return false;
}

/* Object */

void Expression::_free_nodes() {
	// Iterative, so that a long list cannot exhaust the stack.
	while (node_list) {
		ENode *next = node_list->next;
		memdelete(node_list);
		node_list = next;
	}
	root = nullptr;
}

Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
	_free_nodes();
	error_text = "";
	error_set = false;
	position = 0;
	parse_depth = 0;
	input_names = p_input_names;
	expression = p_expression;
	root = _parse_expression();
	if (error_set) {
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_text));

	execution_failed = false;
	Variant output;
	String error_txt;
	const bool err = _evaluate_node(p_inputs, p_base, root, output, p_const_calls_only, error_txt, 0);
	if (err) {
		execution_failed = true;
		error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_text);
	}
	return output;
}

Expression::~Expression() {
	_free_nodes();
}

void Expression::_bind_methods() {
	ClassDB::bind_method("parse", &Expression::parse, Variant(Vector<String>()));
	ClassDB::bind_method("execute", &Expression::execute, Variant(Array()), Variant(), Variant(true), Variant(false));
	ClassDB::bind_method("has_execute_failed", &Expression::has_execute_failed);
	ClassDB::bind_method("get_error_text", &Expression::get_error_text);
}
