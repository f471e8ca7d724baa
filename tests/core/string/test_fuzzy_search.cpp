#include "core/string/fuzzy_search.h"

#include "core/string/string_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace test_fuzzy_search {

FuzzySearch searcher(const char *p_query, bool p_subsequences, int p_max_misses) {
	FuzzySearch search;
	search.start_offset = 0;
	search.max_results = 100;
	search.max_misses = p_max_misses;
	search.allow_subsequences = p_subsequences;
	search.set_query(p_query);
	return search;
}

struct ScoreCase {
	const char *query;
	const char *target;
	bool subsequences;
	int max_misses;
	bool found;
	int score;
};

TEST(FuzzySearch, ScoresOfSingleCandidates) {
	const ScoreCase cases[] = {
		// Two runs of one: 2 each (no '/'), the second ends the target (+4),
		// plus the order bonus.
		{ "ab", "xaxb", true, 0, true, 9 },
		// 18 + 100 + 4 (boundary before the start) + 1.
		{ "abc", "abc", true, 0, true, 123 },
		{ "abc", "abc", false, 0, true, 123 },
		// Matched only by folding case.
		{ "abc", "ABC", true, 0, true, 120 },
		// A query with a capital is case sensitive.
		{ "ABC", "abc", true, 0, false, 0 },
		{ "ABC", "ABC", true, 0, true, 123 },
		// Run in the last path component (doubled) against one before it.
		{ "abc", "a/abc", false, 0, true, 123 },
		{ "abc", "abc/x", false, 0, true, 114 },
		// In the middle of a word: no boundary bonus.
		{ "bc", "abcd", false, 0, true, 8 + 100 + 1 },
		// Missing letters cost 20 each when the budget allows them.
		{ "axc", "abc", true, 1, true, -20 + 6 + 6 + 1 },
		{ "axc", "abc", true, 0, false, 0 },
		{ "axc", "abc", false, 5, false, 0 },
		// Words in query order get the bonus point; reversed they do not.
		{ "foo bar", "foo_bar", false, 0, true, 245 },
		{ "foo bar", "bar_foo", false, 0, true, 244 },
		// Words whose only occurrences overlap cannot both be placed.
		{ "abc bcd", "abcd", false, 0, false, 0 },
		{ "abc bcd", "abcd bcd", false, 0, true, 122 + 122 + 1 },
	};
	for (const ScoreCase &c : cases) {
		SCOPED_TRACE(std::string(c.query) + " in " + c.target);
		const FuzzySearch search = searcher(c.query, c.subsequences, c.max_misses);
		FuzzySearchResult result;
		EXPECT_EQ(search.search(c.target, result), c.found);
		if (c.found) {
			EXPECT_EQ(result.score, c.score);
		}
	}
}

TEST(FuzzySearch, MatchDetails) {
	const FuzzySearch search = searcher("ab", true, 0);
	FuzzySearchResult result;
	ASSERT_TRUE(search.search("xaxb", result));
	ASSERT_EQ(result.token_matches.size(), 1);
	const FuzzyTokenMatch &match = result.token_matches[0];
	ASSERT_EQ(match.substrings.size(), 2);
	EXPECT_EQ(match.substrings[0], Vector2i(1, 1));
	EXPECT_EQ(match.substrings[1], Vector2i(3, 1));
	EXPECT_EQ(match.interval, Vector2i(1, 3));
	EXPECT_EQ(result.match_interval, Vector2i(1, 3));
	EXPECT_EQ(match.get_miss_count(), 0);
	EXPECT_EQ(result.dir_index, -1);

	// The highest-scoring placement wins: the whole word at the end, not the
	// scattered letters at the start.
	const FuzzySearch sub = searcher("abc", true, 0);
	FuzzySearchResult best;
	ASSERT_TRUE(sub.search("a_b_c/abc", best));
	EXPECT_EQ(best.token_matches[0].substrings.size(), 1);
	EXPECT_EQ(best.token_matches[0].interval, Vector2i(6, 8));
	EXPECT_EQ(best.dir_index, 5);
}

TEST(FuzzySearch, QueryTokens) {
	FuzzySearch search;
	search.set_query("  ab  Longest xyz ");
	EXPECT_TRUE(search.case_sensitive);
	ASSERT_EQ(search.tokens.size(), 3);
	EXPECT_EQ(search.tokens[0].text, "Longest");
	EXPECT_EQ(search.tokens[0].index, 1);
	EXPECT_EQ(search.tokens[1].text, "xyz");
	EXPECT_EQ(search.tokens[1].index, 2);
	EXPECT_EQ(search.tokens[2].text, "ab");
	EXPECT_EQ(search.tokens[2].index, 0);

	search.set_query("Mixed Case", false);
	EXPECT_FALSE(search.case_sensitive);
	EXPECT_EQ(search.tokens[0].text, "mixed");
	EXPECT_EQ(search.tokens[1].text, "case");

	search.set_query(String::from_utf8(u8"éa"));
	EXPECT_FALSE(search.case_sensitive);
	search.set_query(String::from_utf8(u8"Éa"));
	EXPECT_TRUE(search.case_sensitive);
}

FuzzySearchResult result_with(int p_score, const char *p_target) {
	FuzzySearchResult result;
	result.score = p_score;
	result.target = p_target;
	return result;
}

Vector<String> targets_of(const Vector<FuzzySearchResult> &p_results) {
	Vector<String> targets;
	for (const FuzzySearchResult &result : p_results) {
		targets.push_back(result.target);
	}
	return targets;
}

TEST(FuzzySearch, SortAndFilter) {
	FuzzySearch search;
	search.max_results = 100;

	struct FilterCase {
		const char *name;
		std::vector<std::pair<int, const char *>> input;
		std::vector<const char *> expected;
	};
	const FilterCase cases[] = {
		// Cut-off 100 * 0.1 + mean 46.7 * 0.9 = 52, capped at 30.
		{ "cap at 30", { { 10, "c" }, { 100, "a" }, { 30, "b" } }, { "a", "b" } },
		// All negative: the maximum counts as 0, the cut-off is 0.9 * mean = -18.
		{ "negative", { { -30, "c" }, { -10, "a" }, { -20, "b" } }, { "a" } },
		// The cut-off of a lone negative result is above it; a lone positive
		// result sits exactly on it and stays.
		{ "lone negative", { { -5, "only" } }, {} },
		{ "lone positive", { { 5, "only" } }, { "only" } },
		// Cut-off 40 * 0.1 + 10 * 0.9 = 13.
		{ "below the cut-off", { { 0, "x" }, { 40, "y" }, { 0, "z" }, { 0, "w" } }, { "y" } },
		// Equal scores: shorter first, then code-point order.
		{ "ties", { { 50, "bb" }, { 50, "B" }, { 50, "a" }, { 50, "ab" } }, { "B", "a", "ab", "bb" } },
	};
	for (const FilterCase &c : cases) {
		SCOPED_TRACE(c.name);
		Vector<FuzzySearchResult> results;
		for (const auto &entry : c.input) {
			results.push_back(result_with(entry.first, entry.second));
		}
		search.sort_and_filter(results);
		const Vector<String> targets = targets_of(results);
		ASSERT_EQ(targets.size(), int64_t(c.expected.size()));
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(targets[i], c.expected[i]);
		}
	}

	Vector<FuzzySearchResult> empty;
	search.sort_and_filter(empty);
	EXPECT_TRUE(empty.is_empty());
}

TEST(FuzzySearch, MaxResultsKeepsTheBest) {
	FuzzySearch search;
	search.max_results = 3;
	Vector<FuzzySearchResult> results;
	const char *names[] = { "e", "b", "g", "a", "d", "f", "c" };
	const int scores[] = { 40, 70, 35, 80, 50, 31, 60 };
	for (int i = 0; i < 7; i++) {
		results.push_back(result_with(scores[i], names[i]));
	}
	search.sort_and_filter(results);
	const Vector<String> targets = targets_of(results);
	ASSERT_EQ(targets.size(), 3);
	EXPECT_EQ(targets[0], "a");
	EXPECT_EQ(targets[1], "b");
	EXPECT_EQ(targets[2], "c");
}

TEST(FuzzySearch, SearchAll) {
	FuzzySearch search = searcher("ply", true, 1);
	PackedStringArray items;
	for (const char *item : { "res://scenes/player.tscn", "res://ui/reply_button.gd", "res://audio/music.ogg", "res://PLY/ply_model.glb", "res://apply.gd" }) {
		items.push_back(item);
	}
	Vector<FuzzySearchResult> results;
	results.push_back(result_with(1, "stale"));
	search.search_all(items, results);

	// Whole-word matches in the file name (123 each) rank first, shortest
	// first; the scattered match in "player" (15) falls below the cut-off.
	ASSERT_EQ(results.size(), 3);
	EXPECT_EQ(results[0].target, "res://apply.gd");
	EXPECT_EQ(results[0].list_index, 4);
	EXPECT_EQ(results[1].target, "res://PLY/ply_model.glb");
	EXPECT_EQ(results[1].list_index, 3);
	EXPECT_EQ(results[2].target, "res://ui/reply_button.gd");
	EXPECT_EQ(results[2].list_index, 1);
	for (const FuzzySearchResult &result : results) {
		EXPECT_NE(result.target, "res://audio/music.ogg");
		EXPECT_NE(result.target, "stale");
	}
}

} // namespace test_fuzzy_search
