#pragma once

// Plural rules: the "Plural-Forms" header of a gettext catalogue, such as
// "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);", as the number of plural
// forms and, for any count n, the index of the form to use.
//
// `parse` reads only the positions of "=" and ";" to find the two settings,
// then splits the expression at its top-level "?" and ":" into a tree whose
// inner nodes hold conditions and whose leaves hold the index expressions.
// Each node's text is evaluated by the expression evaluator with the single
// input "n". The rule text comes from translation files, so before it is
// used it must be a gettext plural expression: n, decimal integers, the
// comparison, arithmetic, logical and conditional operators and parentheses.
// Anything else is refused (`parse` reports and gives null).
//
// Results are kept in a cache of the 64 most recently used counts.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/lru.h"

class PluralRules : public Object {
	QNCLASS(PluralRules, Object);

public:
	// One node of the conditional tree: a condition with the subtrees for
	// true (left) and false (right), or a leaf whose text gives the index.
	class EQNode : public RefCounted {
		QNCLASS(EQNode, RefCounted);

	public:
		String text;
		Ref<EQNode> left;
		Ref<EQNode> right;
	};

private:
	LRUCache<int, int> cache;
	int32_t nplurals = 1;
	String plural;
	Ref<EQNode> root;

	friend struct PluralRulesTestAccess;

	int _eq_test(const Array &p_input, const Ref<EQNode> &p_node, const Variant &p_result);
	// False when a "?" has no ":" at its level.
	static bool _split_rule(const String &p_rule, Ref<EQNode> &p_node);
	static int _find_outside_parentheses(const String &p_text, char32_t p_character);

public:
	// A new object owned by the caller, or null after a report.
	static PluralRules *parse(const String &p_rules);

	// Whether p_expression is a gettext plural expression; r_error says why
	// not.
	static bool is_gettext_expression(const String &p_expression, String *r_error = nullptr);

	int evaluate(int p_n);
	int get_nplurals() const { return nplurals; }
	String get_plural() const { return plural; }

	PluralRules();
	~PluralRules();
};
