#include "core/string/locale_tables.h"
#include "core/string/translation_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace test_plural_rules {

// Parses a rule that must be valid, and frees it at the end of the scope.
struct ParsedRules {
	PluralRules *rules = nullptr;
	explicit ParsedRules(const String &p_text) :
			rules(PluralRules::parse(p_text)) {}
	~ParsedRules() {
		if (rules) {
			memdelete(rules);
		}
	}
	ParsedRules(const ParsedRules &) = delete;
	ParsedRules &operator=(const ParsedRules &) = delete;
};

struct EvaluationCase {
	const char *rule;
	int nplurals;
	std::vector<std::pair<int, int>> indices; // n, index
};

TEST(PluralRules, EvaluatesRules) {
	TranslationEnvironment env(false);
	const EvaluationCase cases[] = {
		{ "nplurals=2; plural=(n != 1);", 2, { { 1, 0 }, { 0, 1 }, { 5, 1 } } },
		{ "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);", 3, { { 1, 0 }, { 2, 1 }, { 7, 2 } } },
		{ "nplurals=1; plural=0;", 1, { { 0, 0 }, { 1, 0 }, { 1000000, 0 } } },
		// Settings are found by "=" and ";" alone, with spaces anywhere.
		{ "Plural-Forms:  nplurals = 2 ;  plural = n > 1 ;", 2, { { 1, 0 }, { 2, 1 } } },
		// A condition in parentheses belongs to a deeper node.
		{ "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : (n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2));", 3, { { 1, 0 }, { 21, 0 }, { 11, 2 }, { 3, 1 }, { 14, 2 }, { 5, 2 } } },
		// A boolean leaf gives 0 or 1.
		{ "nplurals=2; plural=!(n == 1);", 2, { { 1, 0 }, { 3, 1 } } },
	};
	for (const EvaluationCase &c : cases) {
		SCOPED_TRACE(c.rule);
		ParsedRules parsed(c.rule);
		ASSERT_NE(parsed.rules, nullptr);
		EXPECT_EQ(parsed.rules->get_nplurals(), c.nplurals);
		for (const std::pair<int, int> &entry : c.indices) {
			EXPECT_EQ(parsed.rules->evaluate(entry.first), entry.second) << "n = " << entry.first;
		}
	}
}

TEST(PluralRules, RefusesMalformedRules) {
	TranslationEnvironment env(false);
	struct Case {
		const char *rule;
		const char *message;
	};
	const Case cases[] = {
		{ "plural=0", "Invalid plural rules format. Missing semicolon for `nplurals`." },
		{ "nothing here", "Invalid plural rules format. Missing equal sign for `nplurals`." },
		{ "nplurals=x; plural=0;", "Invalid plural rules format. `nplurals` should be an integer." },
		{ "nplurals=0; plural=0;", "Invalid plural rules format. `nplurals` should be at least 1." },
		{ "nplurals=2000000000; plural=0;", "Invalid plural rules format. `nplurals` should be at most 1024." },
		{ "nplurals=2; plural", "Invalid plural rules format. Missing equal sign for `plural`." },
		{ "nplurals=2; plural=;", "Invalid plural rules format. `plural` expression is empty." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.rule);
		ErrorCapture capture;
		EXPECT_EQ(PluralRules::parse(c.rule), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), c.message);
		EXPECT_EQ(capture.reports()[0].function, "parse");
	}
}

TEST(PluralRules, MissingFinalSemicolonWarnsAndReadsToTheEnd) {
	TranslationEnvironment env(false);
	ErrorCapture capture;
	ParsedRules parsed("nplurals=2; plural=n != 1");
	ASSERT_NE(parsed.rules, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	EXPECT_EQ(capture.reports()[0].error, "Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
	EXPECT_EQ(parsed.rules->get_plural(), "n != 1");
	EXPECT_EQ(parsed.rules->evaluate(3), 1);
}

// A rule comes from outside (a catalogue's header): only the gettext
// grammar is let through to evaluation.
TEST(PluralRules, RefusesWhatIsNotAGettextExpression) {
	TranslationEnvironment env(false);
	const char *refused[] = {
		"OS.execute(\"rm\", [])",
		"n.size()",
		"[n][0]",
		"m == 1",
		"n == 1 ? 0",
		"n == 1 ? 0 : 1 : 2",
		"(n == 1",
		"n = 1",
		"n === 1",
		"-n",
		"n == 0x10",
		"n and 1",
		"\"n\"",
		"n == 1.5",
	};
	for (const char *expression : refused) {
		SCOPED_TRACE(expression);
		EXPECT_FALSE(PluralRules::is_gettext_expression(expression));
		ErrorCapture capture;
		EXPECT_EQ(PluralRules::parse(String("nplurals=2; plural=") + expression + ";"), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.last_message().find("is not a gettext plural expression"), std::string::npos) << capture.last_message();
	}
	const char *accepted[] = { "0", "n", "(n)", "!n", "!!n", "n%10==1&&n%100!=11", "n<=1||n>=11", "n ? n / 2 * 3 - 1 + 4 : 0" };
	for (const char *expression : accepted) {
		EXPECT_TRUE(PluralRules::is_gettext_expression(expression)) << expression;
	}
	// Nesting is bounded, so a hostile rule cannot exhaust the stack.
	std::string deep(10000, '(');
	deep += "n";
	deep += std::string(10000, ')');
	EXPECT_FALSE(PluralRules::is_gettext_expression(deep.c_str()));
}

TEST(PluralRules, KeepsTheSixtyFourMostRecentCounts) {
	TranslationEnvironment env(false);
	ParsedRules parsed("nplurals=2; plural=(n != 1);");
	ASSERT_NE(parsed.rules, nullptr);
	for (int n = 0; n < 64; n++) {
		parsed.rules->evaluate(n);
	}
	EXPECT_EQ(PluralRulesTestAccess::cache_size(*parsed.rules), 64u);
	// 0 becomes the most recent, so the 65th count drops 1 instead.
	EXPECT_EQ(parsed.rules->evaluate(0), 1);
	EXPECT_EQ(parsed.rules->evaluate(64), 1);
	EXPECT_EQ(PluralRulesTestAccess::cache_size(*parsed.rules), 64u);
	EXPECT_TRUE(PluralRulesTestAccess::is_cached(*parsed.rules, 0));
	EXPECT_FALSE(PluralRulesTestAccess::is_cached(*parsed.rules, 1));
	EXPECT_TRUE(PluralRulesTestAccess::is_cached(*parsed.rules, 2));
}

// Every rule of the locale tables against gettext itself: each rule is
// compiled with msgfmt into a catalogue whose forms are their own indices,
// and python3's gettext answers ngettext for every count.
TEST(PluralRules, LocaleRulesAgreeWithGettext) {
	QUARN_SKIP_WITHOUT_TOOL("msgfmt");
	QUARN_SKIP_WITHOUT_TOOL("python3");
	TranslationEnvironment env(false);

	std::vector<int> counts;
	for (int n = 0; n <= 1000; n++) {
		counts.push_back(n);
	}
	counts.push_back(100000);
	counts.push_back(1000000);

	std::vector<std::string> rules;
	for (int i = 0; locale_tables::plural_rules[i][0]; i++) {
		rules.push_back(locale_tables::plural_rules[i][1]);
	}
	ASSERT_EQ(rules.size(), 30u);

	std::ostringstream script;
	script << "import gettext, sys\n"
		   << "counts = [";
	for (size_t i = 0; i < counts.size(); i++) {
		script << (i ? "," : "") << counts[i];
	}
	script << "]\n"
		   << "for path in sys.argv[1:]:\n"
		   << "    with open(path, 'rb') as f:\n"
		   << "        t = gettext.GNUTranslations(f)\n"
		   << "    print(' '.join(t.ngettext('item', 'items', n) for n in counts))\n";
	const std::string script_path = env.get_files().path("rules.py");
	ASSERT_TRUE(write_raw(script_path, script.str()));

	std::string arguments;
	for (size_t r = 0; r < rules.size(); r++) {
		const int nplurals = std::stoi(rules[r].substr(rules[r].find('=') + 1));
		std::ostringstream po;
		po << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Plural-Forms: " << rules[r] << "\\n\"\n\n"
		   << "msgid \"item\"\nmsgid_plural \"items\"\n";
		for (int i = 0; i < nplurals; i++) {
			po << "msgstr[" << i << "] \"" << i << "\"\n";
		}
		const std::string po_path = env.get_files().path("rule" + std::to_string(r) + ".po");
		const std::string mo_path = env.get_files().path("rule" + std::to_string(r) + ".mo");
		ASSERT_TRUE(write_raw(po_path, po.str()));
		ASSERT_TRUE(compile_catalogue(po_path, mo_path)) << rules[r];
		arguments += " '" + mo_path + "'";
	}
	std::string output;
	ASSERT_TRUE(run_tool("python3 '" + script_path + "'" + arguments, std::string(), &output));

	std::istringstream lines(output);
	for (size_t r = 0; r < rules.size(); r++) {
		SCOPED_TRACE(rules[r]);
		std::string line;
		ASSERT_TRUE(std::getline(lines, line));
		std::istringstream indices(line);
		ParsedRules parsed(rules[r].c_str());
		ASSERT_NE(parsed.rules, nullptr);
		int mismatches = 0;
		for (int n : counts) {
			int expected = -1;
			indices >> expected;
			const int got = parsed.rules->evaluate(n);
			if (got != expected && mismatches++ < 5) {
				ADD_FAILURE() << "n = " << n << ": " << got << ", gettext " << expected;
			}
		}
		EXPECT_EQ(mismatches, 0);
	}
}

} // namespace test_plural_rules
