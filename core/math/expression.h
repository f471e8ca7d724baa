#pragma once

// Expression: parses a one-line expression of the script-like language
// (arithmetic, comparisons, logic, array and dictionary literals, built-in
// constructors, global functions, member access, indexing and method calls)
// into a tree once, then evaluates it as often as wanted with new inputs.
// The tokenizer is virtual so a derived class can change the lexical syntax
// and keep the grammar. No lock: one thread parses or executes at a time.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	QNCLASS(Expression, RefCounted);
	friend struct ExpressionTestAccess;

public:
	enum TokenType : int32_t {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_BUILTIN_FUNC,
		TK_SELF,
		TK_CONSTANT,
		TK_BASIC_TYPE,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_OP_IN,
		TK_OP_EQUAL,
		TK_OP_NOT_EQUAL,
		TK_OP_LESS,
		TK_OP_LESS_EQUAL,
		TK_OP_GREATER,
		TK_OP_GREATER_EQUAL,
		TK_OP_AND,
		TK_OP_OR,
		TK_OP_NOT,
		TK_OP_ADD,
		TK_OP_SUB,
		TK_OP_MUL,
		TK_OP_DIV,
		TK_OP_MOD,
		TK_OP_POW,
		TK_OP_SHIFT_LEFT,
		TK_OP_SHIFT_RIGHT,
		TK_OP_BIT_AND,
		TK_OP_BIT_OR,
		TK_OP_BIT_XOR,
		TK_OP_BIT_INVERT,
		TK_INPUT,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
	};

	// Nodes of a parsed tree. Every node of one parse sits in one
	// allocation list owned by the Expression; child pointers do not own.
	struct ENode {
		enum Type : int32_t {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC,
			TYPE_CALL,
		};

		ENode *next = nullptr;
		Type type = TYPE_INPUT;

		ENode() = default;
		ENode(const ENode &) = delete;
		ENode &operator=(const ENode &) = delete;
		virtual ~ENode() = default;
	};

	struct InputNode : public ENode {
		int32_t index = 0;
		InputNode() { type = TYPE_INPUT; }
	};

	struct ConstantNode : public ENode {
		Variant value;
		ConstantNode() { type = TYPE_CONSTANT; }
	};

	struct SelfNode : public ENode {
		SelfNode() { type = TYPE_SELF; }
	};

	struct OperatorNode : public ENode {
		Variant::Operator op = Variant::OP_ADD;
		ENode *nodes[2] = { nullptr, nullptr };
		OperatorNode() { type = TYPE_OPERATOR; }
	};

	struct IndexNode : public ENode {
		ENode *base = nullptr;
		ENode *index = nullptr;
		IndexNode() { type = TYPE_INDEX; }
	};

	struct NamedIndexNode : public ENode {
		ENode *base = nullptr;
		StringName name;
		NamedIndexNode() { type = TYPE_NAMED_INDEX; }
	};

	struct ArrayNode : public ENode {
		Vector<ENode *> array;
		ArrayNode() { type = TYPE_ARRAY; }
	};

	// Entries flat: key, value, key, value...
	struct DictionaryNode : public ENode {
		Vector<ENode *> dict;
		DictionaryNode() { type = TYPE_DICTIONARY; }
	};

	struct ConstructorNode : public ENode {
		Variant::Type data_type = Variant::NIL;
		Vector<ENode *> arguments;
		ConstructorNode() { type = TYPE_CONSTRUCTOR; }
	};

	struct BuiltinFuncNode : public ENode {
		StringName func;
		Vector<ENode *> arguments;
		BuiltinFuncNode() { type = TYPE_BUILTIN_FUNC; }
	};

	struct CallNode : public ENode {
		ENode *base = nullptr;
		StringName method;
		Vector<ENode *> arguments;
		CallNode() { type = TYPE_CALL; }
	};

	// How deep parsing and evaluation may recurse before the expression is
	// refused ("Expression is nested too deeply.").
	static constexpr int MAX_DEPTH = 1024;

private:
	String expression;
	int32_t position = 0;
	String error_text;
	bool error_set = true;
	ENode *root = nullptr;
	ENode *node_list = nullptr;
	Vector<String> input_names;
	bool execution_failed = false;
	int parse_depth = 0;

	template <typename T>
	T *alloc_node() {
		T *node = memnew(T);
		node->next = node_list;
		node_list = node;
		return node;
	}

	void _free_nodes();
	char32_t _read_char();
	Error _read_string(char32_t p_quote, Token &r_token);
	void _read_number(char32_t p_first, Token &r_token);
	Error _token_error(const String &p_text, Token &r_token);

	ENode *_parse_expression_level();
	bool _parse_arguments(Vector<ENode *> &r_arguments);
	bool _evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str, int p_depth);
	bool _evaluate_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_nodes, LocalVector<Variant> &r_values, LocalVector<const Variant *> &r_pointers, bool p_const_calls_only, String &r_error_str, int p_depth);

protected:
	static void _bind_methods();

	// Reads the next token from the text at the current position.
	virtual Error _get_token(Token &r_token);

	// Keeps the first error of a parse; later ones are dropped.
	void _record_error(const String &p_text);
	// Parses one expression level; null on error.
	ENode *_parse_expression();
	// True on failure, with the reason in r_error_str.
	bool _evaluate_node(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only, String &r_error_str) {
		return _evaluate_node(p_inputs, p_instance, p_node, r_ret, p_const_calls_only, r_error_str, 0);
	}

	// The tokenizer's view of the text, for derived tokenizers.
	const String &get_expression_text() const { return expression; }
	int32_t get_position() const { return position; }
	void set_position(int32_t p_position) { position = p_position; }

public:
	Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
	Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true, bool p_const_calls_only = false);
	bool has_execute_failed() const { return execution_failed; }
	String get_error_text() const { return error_text; }

	Expression() = default;
	~Expression() override;
};
