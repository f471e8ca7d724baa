// Expression: the tokenizer, the grammar and its precedence, evaluation of
// each node kind, the error texts, and random arithmetic checked against
// python3 and against a C++ reference for the truncating integer operators.

#include "core/math/expression.h"

#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/object_test_support.h"
#include "tests/test_support.h"
#include "tests/tool_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

struct ExpressionTestAccess {
	// Every token of p_text up to the end or the first error.
	static std::vector<Expression::Token> tokens(Expression &p_expression, const String &p_text) {
		p_expression.expression = p_text;
		p_expression.position = 0;
		p_expression.error_set = false;
		p_expression.error_text = "";
		std::vector<Expression::Token> list;
		while (true) {
			Expression::Token tk;
			p_expression._get_token(tk);
			list.push_back(tk);
			if (tk.type == Expression::TK_EOF || tk.type == Expression::TK_ERROR) {
				return list;
			}
		}
	}
};

namespace test_local_expression {

// A base instance with a property, a const method and a non-const one.
class Holder : public Object {
	QNCLASS(Holder, Object);

	int speed = 7;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_speed", &Holder::set_speed);
		ClassDB::bind_method("get_speed", &Holder::get_speed);
		ClassDB::bind_method("bump", &Holder::bump);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
	}

public:
	void set_speed(int p_speed) { speed = p_speed; }
	int get_speed() const { return speed; }
	int bump() { return ++speed; }
};

class ExpressionTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	Ref<Expression> expr;

	void SetUp() override {
		Variant::register_utility_functions();
		ClassDB::register_class<Expression>();
		ClassDB::register_class<Holder>();
		expr.instantiate();
	}
	void TearDown() override {
		expr.unref();
		Variant::unregister_utility_functions();
	}

	// Parses and runs p_text, expecting success.
	Variant run(const String &p_text, const Array &p_inputs = Array(), Object *p_base = nullptr, const Vector<String> &p_names = Vector<String>()) {
		const Error err = expr->parse(p_text, p_names);
		EXPECT_EQ(err, OK) << p_text.utf8().get_data() << ": " << expr->get_error_text().utf8().get_data();
		const Variant result = expr->execute(p_inputs, p_base, true);
		EXPECT_FALSE(expr->has_execute_failed()) << p_text.utf8().get_data() << ": " << expr->get_error_text().utf8().get_data();
		return result;
	}

	// Parses p_text expecting the parse error p_error.
	void expect_parse_error(const String &p_text, const String &p_error) {
		EXPECT_EQ(expr->parse(p_text), ERR_INVALID_PARAMETER) << p_text.utf8().get_data();
		EXPECT_EQ(expr->get_error_text(), p_error) << p_text.utf8().get_data();
	}

	// Runs p_text quietly, expecting the execution error p_error.
	void expect_execute_error(const String &p_text, const String &p_error, const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_const_calls_only = false, const Vector<String> &p_names = Vector<String>()) {
		ASSERT_EQ(expr->parse(p_text, p_names), OK) << p_text.utf8().get_data() << ": " << expr->get_error_text().utf8().get_data();
		expr->execute(p_inputs, p_base, false, p_const_calls_only);
		EXPECT_TRUE(expr->has_execute_failed()) << p_text.utf8().get_data();
		EXPECT_EQ(expr->get_error_text(), p_error) << p_text.utf8().get_data();
	}
};

String s32(const char32_t *p_text) {
	return String(p_text);
}

/* Tokenizer */

TEST_F(ExpressionTest, TokenKindsAndValues) {
	typedef Expression E;
	struct Case {
		String text;
		std::vector<E::TokenType> kinds;
	};
	const Case cases[] = {
		{ "", { E::TK_EOF } },
		{ "   \t\n", { E::TK_EOF } },
		{ "a<=b", { E::TK_IDENTIFIER, E::TK_OP_LESS_EQUAL, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "a<<b", { E::TK_IDENTIFIER, E::TK_OP_SHIFT_LEFT, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "a< <b", { E::TK_IDENTIFIER, E::TK_OP_LESS, E::TK_OP_LESS, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "a>=b>>c>d", { E::TK_IDENTIFIER, E::TK_OP_GREATER_EQUAL, E::TK_IDENTIFIER, E::TK_OP_SHIFT_RIGHT, E::TK_IDENTIFIER, E::TK_OP_GREATER, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "!x", { E::TK_OP_NOT, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "x!=y==z", { E::TK_IDENTIFIER, E::TK_OP_NOT_EQUAL, E::TK_IDENTIFIER, E::TK_OP_EQUAL, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "a&&b and c||d or not e", { E::TK_IDENTIFIER, E::TK_OP_AND, E::TK_IDENTIFIER, E::TK_OP_AND, E::TK_IDENTIFIER, E::TK_OP_OR, E::TK_IDENTIFIER, E::TK_OP_OR, E::TK_OP_NOT, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "& | ^ ~ + - * ** / %", { E::TK_OP_BIT_AND, E::TK_OP_BIT_OR, E::TK_OP_BIT_XOR, E::TK_OP_BIT_INVERT, E::TK_OP_ADD, E::TK_OP_SUB, E::TK_OP_MUL, E::TK_OP_POW, E::TK_OP_DIV, E::TK_OP_MOD, E::TK_EOF } },
		{ "{}[](),:", { E::TK_CURLY_BRACKET_OPEN, E::TK_CURLY_BRACKET_CLOSE, E::TK_BRACKET_OPEN, E::TK_BRACKET_CLOSE, E::TK_PARENTHESIS_OPEN, E::TK_PARENTHESIS_CLOSE, E::TK_COMMA, E::TK_COLON, E::TK_EOF } },
		{ "x in y", { E::TK_IDENTIFIER, E::TK_OP_IN, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "Vector2 sin self Self PI2", { E::TK_BASIC_TYPE, E::TK_BUILTIN_FUNC, E::TK_SELF, E::TK_IDENTIFIER, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "x.y", { E::TK_IDENTIFIER, E::TK_PERIOD, E::TK_IDENTIFIER, E::TK_EOF } },
		{ "x.5", { E::TK_IDENTIFIER, E::TK_CONSTANT, E::TK_EOF } },
		{ s32(U"\u00e9_1"), { E::TK_IDENTIFIER, E::TK_EOF } },
		{ "$0 $12", { E::TK_INPUT, E::TK_INPUT, E::TK_EOF } },
	};
	for (const Case &c : cases) {
		const std::vector<E::Token> tokens = ExpressionTestAccess::tokens(**expr, c.text);
		std::vector<E::TokenType> kinds;
		for (const E::Token &tk : tokens) {
			kinds.push_back(tk.type);
		}
		EXPECT_EQ(kinds, c.kinds) << c.text.utf8().get_data();
	}

	std::vector<E::Token> tokens = ExpressionTestAccess::tokens(**expr, "Vector2 sin $12 x.5 " + s32(U"\u00e9_1"));
	EXPECT_EQ(tokens[0].value, Variant(int64_t(Variant::VECTOR2)));
	EXPECT_EQ(tokens[1].value, Variant("sin"));
	EXPECT_EQ(tokens[2].value, Variant(12));
	EXPECT_EQ(tokens[4].value, Variant(0.5));
	EXPECT_EQ(tokens[5].value, Variant(s32(U"\u00e9_1")));
}

TEST_F(ExpressionTest, Literals) {
	struct Case {
		String text;
		Variant value;
	};
	const Case cases[] = {
		{ "12", 12 },
		{ "0x1F", 31 },
		{ "0b101", 5 },
		{ "1.5", 1.5 },
		{ ".5", 0.5 },
		{ "5.", 5.0 },
		{ "1e3", 1000.0 },
		{ "1e+3", 1000.0 },
		{ "1E-3", 0.001 },
		{ "true", true },
		{ "false", false },
		{ "null", Variant() },
		{ "PI", 3.141592653589793 },
		{ "TAU", 6.283185307179586 },
		{ "INF", INFINITY },
		{ "'say \"hi\"'", "say \"hi\"" },
		{ "\"it's\"", "it's" },
		{ "'\\q\\\\\\'\\0'", "q\\'0" },
		{ "'\\b\\t\\n\\f\\r'", "\b\t\n\f\r" },
		{ "'\\u00e9'", s32(U"\u00e9") },
		{ "'\\U01F600'", s32(U"\U0001F600") },
		{ "'\\uD83D\\uDE00'", s32(U"\U0001F600") },
	};
	for (const Case &c : cases) {
		const std::vector<Expression::Token> tokens = ExpressionTestAccess::tokens(**expr, c.text);
		ASSERT_EQ(tokens.size(), 2u) << c.text.utf8().get_data();
		EXPECT_EQ(tokens[0].type, Expression::TK_CONSTANT) << c.text.utf8().get_data();
		EXPECT_EQ(tokens[0].value, c.value) << c.text.utf8().get_data();
		EXPECT_EQ(tokens[0].value.get_type(), c.value.get_type()) << c.text.utf8().get_data();
	}
	const Variant nan = ExpressionTestAccess::tokens(**expr, "NAN")[0].value;
	EXPECT_EQ(nan.get_type(), Variant::FLOAT);
	EXPECT_TRUE(std::isnan(double(nan)));

	// A number ends where its syntax does; the rest makes further tokens.
	std::vector<Expression::Token> tokens = ExpressionTestAccess::tokens(**expr, "1e3+2");
	ASSERT_EQ(tokens.size(), 4u);
	EXPECT_EQ(tokens[0].value, Variant(1000.0));
	EXPECT_EQ(tokens[1].type, Expression::TK_OP_ADD);
	EXPECT_EQ(tokens[2].value, Variant(2));
	tokens = ExpressionTestAccess::tokens(**expr, "1.2.3");
	ASSERT_EQ(tokens.size(), 3u);
	EXPECT_EQ(tokens[0].value, Variant(1.2));
	EXPECT_EQ(tokens[1].value, Variant(0.3));
	tokens = ExpressionTestAccess::tokens(**expr, "0b12");
	ASSERT_EQ(tokens.size(), 3u);
	EXPECT_EQ(tokens[0].value, Variant(1));
	EXPECT_EQ(tokens[1].value, Variant(2));
}

TEST_F(ExpressionTest, LexicalErrors) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "1 = 2", "Expected '='" },
		{ "x =", "Expected '='" },
		{ "$", "Expected number after '$'" },
		{ "$x", "Expected number after '$'" },
		{ "'abc", "Unterminated String" },
		{ "'abc\\", "Unterminated String" },
		{ "'\\u12", "Unterminated String" },
		{ "'\\u12G4'", "Malformed hex constant in string" },
		{ "'\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83Dx'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uD83D\\n'", "Invalid UTF-16 sequence in string, unpaired lead surrogate" },
		{ "'\\uDE00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate" },
		{ "@", "Unexpected character." },
		{ "1 # 2", "Unexpected character." },
		{ "a;b", "Unexpected character." },
	};
	for (const Case &c : cases) {
		const std::vector<Expression::Token> tokens = ExpressionTestAccess::tokens(**expr, c.text);
		EXPECT_EQ(tokens.back().type, Expression::TK_ERROR) << c.text;
		// parse reports the same text, and only the first error of a parse.
		EXPECT_EQ(expr->parse(c.text), ERR_INVALID_PARAMETER) << c.text;
		EXPECT_EQ(expr->get_error_text(), String(c.error)) << c.text;
	}
}

/* Grammar and evaluation */

TEST_F(ExpressionTest, PrecedenceAndValues) {
	struct Case {
		const char *text;
		Variant value;
	};
	const Case cases[] = {
		{ "1 + 2 * 3", 7 },
		{ "(1 + 2) * 3", 9 },
		{ "2 ** 3 ** 2", 64 },
		{ "-2 ** 2", -4 },
		{ "10 - 2 - 3", 5 },
		{ "7 % 3 * 2", 2 },
		{ "~5", -6 },
		{ "-~5", 6 },
		{ "- -3", 3 },
		{ "4 - -3", 7 },
		{ "not 1 == 2", true },
		{ "true and not false", true },
		{ "false or not false and false", false },
		{ "1 < 2 == true", true },
		{ "1 | 6 & 3 ^ 1", 3 },
		{ "1 << 4 >> 2", 4 },
		{ "2 in [1, 2]", true },
		{ "[1, 2, ][0]", 1 },
		{ "[1, [2, 3]][1][-1]", 3 },
		{ "'abc'[-1]", "c" },
		{ "PackedInt32Array([5, 6])[1]", 6 },
		{ "{'a': 1, 'a': 2}['a']", 2 },
		{ "{'k': 3,}.k", 3 },
		{ "sqrt(4)", 2.0 },
		{ "max(1, 5, 3)", 5 },
		{ "Vector2(3, 4).length()", 5.0 },
		{ "Vector2(3, 4).x", 3.0 },
		{ "str(1, 'a')", "1a" },
		{ "1 2", 1 },
		{ "(7))", 7 },
		{ "7 / 2", 3 },
		{ "7 / 2.0", 3.5 },
		{ "-7 % 3", -1 },
	};
	for (const Case &c : cases) {
		const Variant result = run(c.text);
		EXPECT_EQ(result, c.value) << c.text;
		EXPECT_EQ(result.get_type(), c.value.get_type()) << c.text;
	}
	EXPECT_EQ(run("{}"), Variant(Dictionary()));
	EXPECT_EQ(run("[]"), Variant(Array()));
	EXPECT_EQ(run("Vector2(1, 2)"), Variant(Vector2(1, 2)));
}

TEST_F(ExpressionTest, ParseErrors) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "", "Expected expression." },
		{ "1 +", "Expected expression." },
		{ ")", "Expected expression." },
		{ "(1", "Expected ')'" },
		{ "2 ** -1", "Unexpected two consecutive operators." },
		{ "1 + not true", "Unexpected two consecutive operators." },
		{ "-", "Expected expression." },
		{ "sqrt(4, 5)", "Builtin func 'sqrt' expects 1 argument(s)." },
		{ "sqrt", "Expected '('" },
		{ "Vector2", "Expected '('" },
		{ "max(1 2)", "Expected ',' or ')'" },
		{ "[1 2]", "Expected ',' or ']'" },
		{ "{1 2}", "Expected ':'" },
		{ "{1: 2 3}", "Expected ',' or '}'" },
		{ "[1][0", "Expected ']' at end of index." },
		{ "x.(", "Expected identifier after '.'" },
		{ "x.Vector2", "Expected identifier after '.'" },
		{ "max(1, 2", "Expected ',' or ')'" },
	};
	for (const Case &c : cases) {
		expect_parse_error(c.text, c.error);
	}

	// An operator used between two operands where only a prefix fits.
	{
		ErrorCapture capture;
		expect_parse_error("1 ~ 2", "Yet another parser bug....");
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: nullptr");
	}

	// Only the first error of a parse is kept, and a new parse clears it.
	expect_parse_error("(1 = 2", "Expected '='");
	EXPECT_EQ(expr->parse("1"), OK);
	EXPECT_EQ(expr->get_error_text(), String());
}

TEST_F(ExpressionTest, InputsByNameAndNumber) {
	Vector<String> names;
	names.push_back("a");
	names.push_back("b");
	Array inputs;
	inputs.push_back(3);
	inputs.push_back(4);
	EXPECT_EQ(run("a * b", inputs, nullptr, names), Variant(12));
	EXPECT_EQ(run("$0 * $1", inputs, nullptr, names), Variant(12));
	EXPECT_EQ(run("$1 - a", inputs, nullptr, names), Variant(1));

	// The same tree runs again with other inputs.
	ASSERT_EQ(expr->parse("a * b", names), OK);
	Array others;
	others.push_back(5);
	others.push_back(6);
	EXPECT_EQ(expr->execute(others), Variant(30));
	EXPECT_EQ(expr->execute(inputs), Variant(12));

	Array short_inputs;
	short_inputs.push_back(3);
	EXPECT_EQ(run("a", short_inputs, nullptr, names), Variant(3));
	expect_execute_error("b", "Invalid input 1 (not passed) in expression", short_inputs, nullptr, false, names);
	expect_execute_error("$7", "Invalid input 7 (not passed) in expression", short_inputs);
}

TEST_F(ExpressionTest, BaseInstanceAndConstCalls) {
	Holder *holder = memnew(Holder);
	EXPECT_EQ(run("speed + 1", Array(), holder), Variant(8));
	EXPECT_EQ(run("self.get_speed()", Array(), holder), Variant(7));
	EXPECT_EQ(run("bump()", Array(), holder), Variant(8));
	EXPECT_EQ(holder->get_speed(), 8);

	// Const calls only: const methods and const built-in methods run; the
	// others are refused and change nothing.
	ASSERT_EQ(expr->parse("get_speed()"), OK);
	EXPECT_EQ(expr->execute(Array(), holder, true, true), Variant(8));
	ASSERT_EQ(expr->parse("[1].front()"), OK);
	EXPECT_EQ(expr->execute(Array(), nullptr, true, true), Variant(1));
	expect_execute_error("[1].push_front(0)", "On call to 'push_front':", Array(), nullptr, true);
	expect_execute_error("bump()", "On call to 'bump':", Array(), holder, true);
	EXPECT_EQ(holder->get_speed(), 8);
	// Without the restriction the built-in method runs.
	EXPECT_EQ(run("[1].push_front(0)"), Variant());

	expect_execute_error("speed", "self can't be used because instance is null (not passed)");
	expect_execute_error("self", "self can't be used because instance is null (not passed)");
	expect_execute_error("missing", "Invalid named index 'missing' for base type Object", Array(), holder);
	expect_execute_error("nothing_here(1)", "On call to 'nothing_here':", Array(), holder);
	memdelete(holder);
}

TEST_F(ExpressionTest, ExecutionErrors) {
	struct Case {
		const char *text;
		const char *error;
	};
	const Case cases[] = {
		{ "Vector2(1, 2, 3, 4, 5)", "Invalid arguments to construct 'Vector2'" },
		{ "1 + 'a'", "Invalid operands to operator +, int and String." },
		{ "-'a'", "Invalid operands to operator unary-, String and Nil." },
		{ "[1][5]", "Invalid index of type int for base type Array" },
		{ "{}['x']", "Invalid index of type String for base type Dictionary" },
		{ "'abc'['x']", "Invalid index of type String for base type String" },
		{ "1[0]", "Invalid index of type int for base type int" },
		{ "Vector2().nope", "Invalid named index 'nope' for base type Vector2" },
		{ "[1, 1 / 0]", "Invalid operands to operator /, int and int." },
	};
	for (const Case &c : cases) {
		expect_execute_error(c.text, c.error);
	}
	// Utility functions report through the call-error text.
	ASSERT_EQ(expr->parse("max(1)"), OK);
	expr->execute(Array(), nullptr, false);
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_TRUE(expr->get_error_text().begins_with("Builtin call failed: ")) << expr->get_error_text().utf8().get_data();

	// A failed top-level division leaves the operator's text as the result.
	ASSERT_EQ(expr->parse("1 / 0"), OK);
	EXPECT_EQ(expr->execute(Array(), nullptr, false), Variant("Division by zero error"));
	EXPECT_TRUE(expr->has_execute_failed());
	EXPECT_EQ(expr->get_error_text(), "Invalid operands to operator /, int and int.");

	// Shown errors go to the error report and give Nil.
	{
		ErrorCapture capture;
		EXPECT_EQ(expr->execute(), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].error, "Condition \"p_show_error\" is true. Returning: Variant()");
		EXPECT_EQ(capture.reports()[0].message, "Invalid operands to operator /, int and int.");
	}
	// A later good run clears the failure.
	ASSERT_EQ(expr->parse("1 / 1"), OK);
	EXPECT_EQ(expr->execute(), Variant(1));
	EXPECT_FALSE(expr->has_execute_failed());
}

TEST_F(ExpressionTest, ExecuteAfterFailedParse) {
	{
		// Never parsed: refused with an empty text.
		ErrorCapture capture;
		EXPECT_EQ(expr->execute(), Variant());
		expect_report(capture, 0, "execute", "Condition \"error_set\" is true. Returning: Variant()", "There was previously a parse error: .");
	}
	expect_execute_error("1 / 0", "Invalid operands to operator /, int and int.");
	expect_parse_error("(1", "Expected ')'");
	{
		ErrorCapture capture;
		EXPECT_EQ(expr->execute(), Variant());
		expect_report(capture, 0, "execute", "Condition \"error_set\" is true. Returning: Variant()", "There was previously a parse error: Expected ')'.");
	}
	// The failure flag of the last run stays as it was.
	EXPECT_TRUE(expr->has_execute_failed());
}

TEST_F(ExpressionTest, BoundMethods) {
	Variant result = expr->call("parse", "a + $1", Vector<String>({ "a" }));
	EXPECT_EQ(result, Variant(int64_t(OK)));
	Array inputs;
	inputs.push_back(2);
	inputs.push_back(5);
	EXPECT_EQ(expr->call("execute", inputs), Variant(7));
	EXPECT_EQ(expr->call("has_execute_failed"), Variant(false));
	EXPECT_EQ(expr->call("parse", "("), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_EQ(expr->call("get_error_text"), Variant("Expected expression."));
}

TEST_F(ExpressionTest, DeepNestingIsRefused) {
	std::string open(5000, '(');
	std::string close(5000, ')');
	expect_parse_error(String((open + "1" + close).c_str()), "Expression is nested too deeply.");

	// A long flat chain parses; evaluating its deep tree is refused cleanly.
	std::string chain = "1";
	for (int i = 0; i < 5000; i++) {
		chain += "+1";
	}
	expect_execute_error(String(chain.c_str()), "Expression is nested too deeply.");
	// Within the limit it runs.
	std::string shorter = "1";
	for (int i = 0; i < 500; i++) {
		shorter += "+1";
	}
	EXPECT_EQ(run(String(shorter.c_str())), Variant(501));
}

/* Random arithmetic */

// Random expressions built as trees, written as text and evaluated in C++
// with the engine's integer rules (64-bit, truncating division and modulo).
class ExpressionGenerator {
	std::mt19937 rng;

	int pick(int p_n) { return int(rng() % uint32_t(p_n)); }

public:
	struct Value {
		bool is_float = false;
		int64_t i = 0;
		// False after a division or modulo by zero.
		bool valid = true;
		// False when a product or power may leave 64 bits (or a power 53),
		// where the engine's results are no longer exact integers.
		bool exact = true;
	};

	explicit ExpressionGenerator(uint32_t p_seed) :
			rng(p_seed) {}

	// Integers only: + - * ** with small exponents, bitwise operators and
	// shifts, unary minus and invert; with p_divide also / and %.
	std::string integer_expression(int p_depth, bool p_divide, Value &r_value) {
		if (p_depth == 0 || pick(4) == 0) {
			const int64_t v = pick(19) - 9;
			r_value.i = v;
			return v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v);
		}
		const int form = pick(p_divide ? 12 : 10);
		Value a, b;
		if (form == 0) {
			const std::string e = integer_expression(p_depth - 1, p_divide, a);
			r_value = a;
			r_value.i = int64_t(0 - uint64_t(a.i));
			return "(-" + e + ")";
		}
		if (form == 1) {
			const std::string e = integer_expression(p_depth - 1, p_divide, a);
			r_value = a;
			r_value.i = ~a.i;
			return "(~" + e + ")";
		}
		if (form == 2) {
			const std::string e = integer_expression(p_depth - 1, p_divide, a);
			const int exponent = pick(3);
			r_value = a;
			int64_t result = 1;
			for (int k = 0; k < exponent; k++) {
				result = int64_t(uint64_t(result) * uint64_t(a.i));
			}
			r_value.i = result;
			if (a.i > (int64_t(1) << 26) || a.i < -(int64_t(1) << 26)) {
				r_value.exact = false;
			}
			return "((" + e + ") ** " + std::to_string(exponent) + ")";
		}
		if (form == 3) {
			const std::string e = integer_expression(p_depth - 1, p_divide, a);
			const int shift = pick(6);
			const bool left = pick(2) == 0;
			r_value = a;
			r_value.i = left ? int64_t(uint64_t(a.i) << shift) : (a.i >> shift);
			return "((" + e + (left ? ") << " : ") >> ") + std::to_string(shift) + ")";
		}
		static const char *ops[] = { "+", "-", "*", "&", "|", "^", "+", "*", "/", "%" };
		const int op = form - 4;
		const std::string left = integer_expression(p_depth - 1, p_divide, a);
		const std::string right = integer_expression(p_depth - 1, p_divide, b);
		r_value.valid = a.valid && b.valid;
		r_value.exact = a.exact && b.exact;
		const uint64_t ua = uint64_t(a.i), ub = uint64_t(b.i);
		switch (op) {
			case 0:
			case 6:
				r_value.i = int64_t(ua + ub);
				break;
			case 1:
				r_value.i = int64_t(ua - ub);
				break;
			case 2:
			case 7: {
				int64_t product;
				if (__builtin_mul_overflow(a.i, b.i, &product)) {
					r_value.exact = false;
				}
				r_value.i = int64_t(ua * ub);
			} break;
			case 3:
				r_value.i = a.i & b.i;
				break;
			case 4:
				r_value.i = a.i | b.i;
				break;
			case 5:
				r_value.i = a.i ^ b.i;
				break;
			case 8:
			case 9:
				if (b.i == 0 || (a.i == INT64_MIN && b.i == -1)) {
					r_value.valid = false;
				} else {
					r_value.i = op == 8 ? a.i / b.i : a.i % b.i;
				}
				break;
		}
		return "(" + left + " " + ops[op] + " " + right + ")";
	}

	// Floats only (every literal has a fraction): + - * / and ** with a
	// small integer exponent, unary minus.
	std::string float_expression(int p_depth) {
		if (p_depth == 0 || pick(4) == 0) {
			const int quarters = pick(81) - 40;
			std::ostringstream s;
			s << (quarters / 4.0);
			std::string text = s.str();
			if (text.find('.') == std::string::npos) {
				text += ".0";
			}
			return quarters < 0 ? "(" + text + ")" : text;
		}
		const int form = pick(7);
		if (form == 0) {
			return "-" + float_expression(p_depth - 1);
		}
		if (form == 1) {
			return "(" + float_expression(p_depth - 1) + ") ** " + std::to_string(pick(3));
		}
		static const char *ops[] = { "+", "-", "*", "/", "+", "*" };
		const std::string left = float_expression(p_depth - 1);
		const std::string right = float_expression(p_depth - 1);
		// Unparenthesised sometimes, so precedence is exercised.
		if (pick(2) == 0) {
			return left + " " + ops[form - 1] + " " + right;
		}
		return "(" + left + " " + ops[form - 1] + " " + right + ")";
	}
};

TEST_F(ExpressionTest, RandomArithmeticMatchesPython) {
	QUARN_SKIP_WITHOUT_TOOL("python3");
	ExpressionGenerator generator(20261218);
	std::vector<std::string> texts;
	for (int i = 0; i < 300; i++) {
		ExpressionGenerator::Value value;
		const std::string integer_text = generator.integer_expression(4, false, value);
		if (value.exact) {
			texts.push_back(integer_text);
		}
		texts.push_back(generator.float_expression(4));
		// Comparisons and logic over the arithmetic.
		ExpressionGenerator::Value a, b, c;
		const std::string logic_text = generator.integer_expression(2, false, a) + " < " + generator.integer_expression(2, false, b) + " and not " + generator.integer_expression(1, false, c) + " == 0";
		if (a.exact && b.exact && c.exact) {
			texts.push_back(logic_text);
		}
	}
	std::string input;
	for (const std::string &t : texts) {
		input += t + "\n";
	}
	// One line per expression: "i value", "f value" (exact hex), "b 0/1", or
	// "e" when python3 raises.
	const std::string script =
			"import sys\n"
			"for line in sys.stdin:\n"
			"    try:\n"
			"        v = eval(line)\n"
			"    except Exception:\n"
			"        print('e'); continue\n"
			"    if isinstance(v, bool): print('b', int(v))\n"
			"    elif isinstance(v, int): print('i', v)\n"
			"    else: print('f', float(v).hex())\n";
	ScratchFile script_file;
	ASSERT_TRUE(script_file.write(script));
	std::string output;
	ASSERT_TRUE(run_tool("python3 " + script_file.path(), input, &output));
	std::istringstream lines(output);
	int compared = 0;
	for (const std::string &t : texts) {
		std::string line;
		ASSERT_TRUE(bool(std::getline(lines, line))) << "python3 gave too few lines";
		if (line == "e") {
			continue;
		}
		ASSERT_EQ(expr->parse(String(t.c_str())), OK) << t << ": " << expr->get_error_text().utf8().get_data();
		const Variant result = expr->execute(Array(), nullptr, false);
		ASSERT_FALSE(expr->has_execute_failed()) << t << ": " << expr->get_error_text().utf8().get_data();
		const std::string kind = line.substr(0, 1);
		const std::string value = line.substr(2);
		if (kind == "i") {
			const long long expected = std::strtoll(value.c_str(), nullptr, 10);
			if (value != std::to_string(expected)) {
				continue; // Beyond 64 bits in python3.
			}
			EXPECT_EQ(result.get_type(), Variant::INT) << t;
			EXPECT_EQ(int64_t(result), int64_t(expected)) << t;
		} else if (kind == "b") {
			EXPECT_EQ(result, Variant(value == "1")) << t;
		} else {
			const double expected = std::strtod(value.c_str(), nullptr);
			EXPECT_EQ(result.get_type(), Variant::FLOAT) << t;
			const double got = result;
			if (std::isnan(expected)) {
				EXPECT_TRUE(std::isnan(got)) << t;
			} else {
				EXPECT_NEAR(got, expected, std::fabs(expected) * 1e-12 + 1e-12) << t;
			}
		}
		compared++;
	}
	EXPECT_GT(compared, 600);
}

TEST_F(ExpressionTest, RandomIntegerDivisionMatchesTruncatingReference) {
	ExpressionGenerator generator(7);
	int compared = 0;
	for (int i = 0; i < 600; i++) {
		ExpressionGenerator::Value expected;
		const std::string text = generator.integer_expression(4, true, expected);
		ASSERT_EQ(expr->parse(String(text.c_str())), OK) << text;
		const Variant result = expr->execute(Array(), nullptr, false);
		if (!expected.exact) {
			continue;
		}
		if (!expected.valid) {
			EXPECT_TRUE(expr->has_execute_failed()) << text;
			continue;
		}
		ASSERT_FALSE(expr->has_execute_failed()) << text << ": " << expr->get_error_text().utf8().get_data();
		EXPECT_EQ(result, Variant(expected.i)) << text;
		compared++;
	}
	EXPECT_GT(compared, 400);
}

} // namespace test_local_expression
