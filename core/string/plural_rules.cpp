#include "core/string/plural_rules.h"

#include "core/variant/array.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

namespace plural_rules_local {

// Counts above this are refused: a plural entry of a catalogue holds one
// text per form, and no language has more than a handful.
constexpr int64_t MAX_PLURAL_FORMS = 1024;
// Parentheses, "!" and "?:" nest at most this deep in an accepted rule.
constexpr int MAX_NESTING = 64;

// A recursive-descent reader of the gettext plural grammar, from the lowest
// precedence up:
//
//     conditional := or [ "?" conditional ":" conditional ]
//     or          := and { "||" and }
//     and         := equality { "&&" equality }
//     equality    := relation { ("==" | "!=") relation }
//     relation    := sum { ("<" | ">" | "<=" | ">=") sum }
//     sum         := product { ("+" | "-") product }
//     product     := unary { ("*" | "/" | "%") unary }
//     unary       := "!" unary | "n" | integer | "(" conditional ")"
//
// It also computes the value for a given n with the unsigned arithmetic of
// C, so a rule can be judged without running it elsewhere.
class GettextExpression {
	const String &text;
	int position = 0;
	int depth = 0;
	uint64_t n = 0;
	String error;

	void _skip_space() {
		while (position < text.length()) {
			const char32_t c = text[position];
			if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
				break;
			}
			position++;
		}
	}

	// Consumes p_token (after white space) when it comes next. A one-character
	// operator that is the start of a longer one is not taken.
	bool _accept(const char *p_token) {
		_skip_space();
		int length = 0;
		while (p_token[length]) {
			if (position + length >= text.length() || text[position + length] != char32_t(p_token[length])) {
				return false;
			}
			length++;
		}
		if (length == 1 && position + 1 < text.length()) {
			const char32_t next = text[position + 1];
			const char32_t c = p_token[0];
			if ((c == '<' || c == '>' || c == '!' || c == '=') && next == '=') {
				return false;
			}
		}
		position += length;
		return true;
	}

	bool _fail(const String &p_error) {
		if (error.is_empty()) {
			error = p_error;
		}
		return false;
	}

	bool _enter() {
		if (++depth > MAX_NESTING) {
			return _fail("nested too deeply");
		}
		return true;
	}

	bool _conditional(uint64_t &r_value) {
		if (!_enter() || !_or(r_value)) {
			return false;
		}
		if (_accept("?")) {
			uint64_t yes = 0, no = 0;
			if (!_conditional(yes)) {
				return false;
			}
			if (!_accept(":")) {
				return _fail(vformat("expected ':' at position %d", position));
			}
			if (!_conditional(no)) {
				return false;
			}
			r_value = r_value ? yes : no;
		}
		depth--;
		return true;
	}

	bool _or(uint64_t &r_value) {
		if (!_and(r_value)) {
			return false;
		}
		while (_accept("||")) {
			uint64_t right = 0;
			if (!_and(right)) {
				return false;
			}
			r_value = (r_value || right) ? 1 : 0;
		}
		return true;
	}

	bool _and(uint64_t &r_value) {
		if (!_equality(r_value)) {
			return false;
		}
		while (_accept("&&")) {
			uint64_t right = 0;
			if (!_equality(right)) {
				return false;
			}
			r_value = (r_value && right) ? 1 : 0;
		}
		return true;
	}

	bool _equality(uint64_t &r_value) {
		if (!_relation(r_value)) {
			return false;
		}
		for (;;) {
			const bool equal = _accept("==");
			if (!equal && !_accept("!=")) {
				return true;
			}
			uint64_t right = 0;
			if (!_relation(right)) {
				return false;
			}
			r_value = ((r_value == right) == equal) ? 1 : 0;
		}
	}

	bool _relation(uint64_t &r_value) {
		if (!_sum(r_value)) {
			return false;
		}
		for (;;) {
			int op = 0;
			if (_accept("<=")) {
				op = 1;
			} else if (_accept(">=")) {
				op = 2;
			} else if (_accept("<")) {
				op = 3;
			} else if (_accept(">")) {
				op = 4;
			} else {
				return true;
			}
			uint64_t right = 0;
			if (!_sum(right)) {
				return false;
			}
			const bool result = op == 1 ? r_value <= right : op == 2 ? r_value >= right
													 : op == 3		 ? r_value < right
																	 : r_value > right;
			r_value = result ? 1 : 0;
		}
	}

	bool _sum(uint64_t &r_value) {
		if (!_product(r_value)) {
			return false;
		}
		for (;;) {
			const bool add = _accept("+");
			if (!add && !_accept("-")) {
				return true;
			}
			uint64_t right = 0;
			if (!_product(right)) {
				return false;
			}
			r_value = add ? r_value + right : r_value - right;
		}
	}

	bool _product(uint64_t &r_value) {
		if (!_unary(r_value)) {
			return false;
		}
		for (;;) {
			char op = 0;
			if (_accept("*")) {
				op = '*';
			} else if (_accept("/")) {
				op = '/';
			} else if (_accept("%")) {
				op = '%';
			} else {
				return true;
			}
			uint64_t right = 0;
			if (!_unary(right)) {
				return false;
			}
			if (op == '*') {
				r_value *= right;
			} else if (right == 0) {
				// Only a value of n can make a divisor 0; the form is still
				// valid, and the index is 0.
				r_value = 0;
			} else {
				r_value = op == '/' ? r_value / right : r_value % right;
			}
		}
	}

	bool _unary(uint64_t &r_value) {
		if (!_enter()) {
			return false;
		}
		if (_accept("!")) {
			if (!_unary(r_value)) {
				return false;
			}
			r_value = r_value ? 0 : 1;
		} else if (_accept("(")) {
			if (!_conditional(r_value)) {
				return false;
			}
			if (!_accept(")")) {
				return _fail(vformat("expected ')' at position %d", position));
			}
		} else if (_accept("n")) {
			r_value = n;
		} else {
			_skip_space();
			if (position >= text.length() || !is_digit(text[position])) {
				return _fail(position >= text.length() ? String("unexpected end") : vformat("unexpected '%s' at position %d", String::chr(text[position]), position));
			}
			r_value = 0;
			while (position < text.length() && is_digit(text[position])) {
				r_value = r_value * 10 + uint64_t(text[position] - '0');
				position++;
			}
		}
		depth--;
		return true;
	}

	static bool is_digit(char32_t p_c) { return p_c >= '0' && p_c <= '9'; }

public:
	GettextExpression(const String &p_text, uint64_t p_n) :
			text(p_text), n(p_n) {}

	bool run(uint64_t &r_value) {
		if (!_conditional(r_value)) {
			return false;
		}
		_skip_space();
		if (position < text.length()) {
			return _fail(vformat("unexpected '%s' at position %d", String::chr(text[position]), position));
		}
		return true;
	}

	const String &get_error() const { return error; }
};

} // namespace plural_rules_local

bool PluralRules::is_gettext_expression(const String &p_expression, String *r_error) {
	plural_rules_local::GettextExpression reader(p_expression, 0);
	uint64_t value = 0;
	const bool valid = reader.run(value);
	if (!valid && r_error) {
		*r_error = reader.get_error();
	}
	return valid;
}

PluralRules::PluralRules() {}

PluralRules::~PluralRules() {}

int PluralRules::_find_outside_parentheses(const String &p_text, char32_t p_character) {
	bool skipping = false;
	for (int i = 0; i < p_text.length(); i++) {
		const char32_t c = p_text[i];
		if (skipping) {
			// The first ")" ends the stretch; nesting is not counted.
			skipping = c != ')';
		} else if (c == '(') {
			skipping = true;
		} else if (c == p_character) {
			return i;
		}
	}
	return -1;
}

bool PluralRules::_split_rule(const String &p_rule, Ref<EQNode> &p_node) {
	String rule = p_rule;
	// One pair of parentheses around the whole text is removed.
	if (rule.length() >= 2 && rule[0] == '(' && rule[rule.length() - 1] == ')') {
		int depth = 0;
		for (int i = 1; i < rule.length() - 1 && depth >= 0; i++) {
			if (rule[i] == '(') {
				depth++;
			} else if (rule[i] == ')') {
				depth--;
			}
		}
		if (depth == 0) {
			rule = rule.substr(1, rule.length() - 2);
		}
	}

	const int question = _find_outside_parentheses(rule, '?');
	if (question == -1) {
		p_node->text = rule.strip_edges();
		return true;
	}
	const int colon = _find_outside_parentheses(rule, ':');
	// Without a ":" after the "?" the false branch would be the whole text
	// again, and the split would never end.
	ERR_FAIL_COND_V_MSG(colon < question, false, vformat("Invalid plural rules format. No ':' matches the '?' in \"%s\".", rule));

	p_node->text = rule.substr(0, question).strip_edges();
	p_node->left.instantiate();
	p_node->right.instantiate();
	return _split_rule(rule.substr(question + 1, colon - question - 1).strip_edges(), p_node->left) &&
		   _split_rule(rule.substr(colon + 1).strip_edges(), p_node->right);
}

PluralRules *PluralRules::parse(const String &p_rules) {
	const int nplurals_eq = p_rules.find("=");
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");

	const int nplurals_semi = p_rules.find(";", nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");

	const String count_text = p_rules.substr(nplurals_eq + 1, nplurals_semi - (nplurals_eq + 1)).strip_edges();
	ERR_FAIL_COND_V_MSG(!count_text.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");
	const int64_t count = count_text.to_int();
	ERR_FAIL_COND_V_MSG(count < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");
	ERR_FAIL_COND_V_MSG(count > plural_rules_local::MAX_PLURAL_FORMS, nullptr, vformat("Invalid plural rules format. `nplurals` should be at most %d.", plural_rules_local::MAX_PLURAL_FORMS));

	const int plural_eq = p_rules.find("=", nplurals_semi + 1);
	ERR_FAIL_COND_V_MSG(plural_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");

	int plural_semi = p_rules.rfind(";");
	if (plural_semi <= plural_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		plural_semi = p_rules.length();
	}

	const int start = plural_eq + 1;
	ERR_FAIL_COND_V_MSG(plural_semi <= start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	const String expression = p_rules.substr(start, plural_semi - start).strip_edges();
	String why;
	ERR_FAIL_COND_V_MSG(!is_gettext_expression(expression, &why), nullptr, vformat("Invalid plural rules format. `plural` is not a gettext plural expression (%s): \"%s\".", why, expression));

	Ref<EQNode> tree;
	tree.instantiate();
	if (!_split_rule(expression, tree)) {
		return nullptr;
	}

	PluralRules *rules = memnew(PluralRules);
	rules->nplurals = int32_t(count);
	rules->plural = expression;
	rules->root = tree;
	return rules;
}

int PluralRules::_eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result) {
	if (p_node.is_null()) {
		return int32_t(p_result);
	}
	// Every node's text is a piece of a checked gettext expression.
	plural_rules_local::GettextExpression reader(p_node->text, uint64_t(int64_t(p_input[0])));
	uint64_t value = 0;
	ERR_FAIL_COND_V_MSG(!reader.run(value), 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->text, reader.get_error()));
	const Variant result = int64_t(value);
	return _eq_test(p_input, value ? p_node->left : p_node->right, result);
}

int PluralRules::evaluate(int p_n) {
	if (cache.has(p_n)) {
		return cache.get(p_n);
	}
	const Array input = { Variant(int64_t(p_n)) };
	const int index = _eq_test(input, root, Variant(int64_t(0)));
	cache.insert(p_n, index);
	return index;
}
