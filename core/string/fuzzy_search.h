#pragma once

// Ranks a list of strings (item texts, paths) against a query of
// space-separated words. Every word must occur in a candidate, as an exact
// substring or, with subsequence matching, as a subsequence with a bounded
// number of missing letters. Candidates score higher for compact matches,
// matches in the last path component and matches aligned to word boundaries;
// weak results are culled relative to the best ones and the rest sorted.

#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

struct FuzzySearchToken {
	int index = 0; // the word's position in the query
	String text;
};

// Where one query word was found in a candidate. Intervals are inclusive
// (start, end); (-1, -1) is the empty interval.
struct FuzzyTokenMatch {
	int matched_length = 0;
	int token_length = 0;
	int token_index = -1;
	Vector2i interval = Vector2i(-1, -1);
	int score = 0;
	Vector<Vector2i> substrings; // the runs found, as (start, length)

	int get_miss_count() const { return token_length - matched_length; }
	// Records a run of p_length code points at p_start.
	void add_substring(int p_start, int p_length);
	bool intersects(const Vector2i &p_other) const;
};

struct FuzzySearchResult {
	int miss_budget = 0;
	Vector2i match_interval = Vector2i(-1, -1);
	String target;
	int score = 0;
	int list_index = -1;
	int dir_index = -1; // the last '/' in target, -1 when none
	Vector<FuzzyTokenMatch> token_matches;

	// Whether the match fits the miss budget and overlaps no held match.
	bool can_add_token_match(const FuzzyTokenMatch &p_match) const;
	// Sets the match's score. p_case_folded: the match only succeeded by
	// ignoring case.
	void score_token_match(FuzzyTokenMatch &p_match, bool p_case_folded) const;
	void add_token_match(const FuzzyTokenMatch &p_match);
	// One point when the words appear in query order.
	void maybe_apply_score_bonus();
};

class FuzzySearch {
public:
	// The query words, longest first (equal lengths in query order).
	Vector<FuzzySearchToken> tokens;
	bool case_sensitive = false;
	// Set by the caller before searching.
	int start_offset = 0;
	int max_results = 100;
	int max_misses = 2;
	bool allow_subsequences = true;

	// Case sensitive exactly when the query holds an upper-case letter.
	void set_query(const String &p_query);
	void set_query(const String &p_query, bool p_case_sensitive);

	// Scores one candidate into r_result; false when some word cannot be
	// placed.
	bool search(const String &p_target, FuzzySearchResult &r_result) const;
	// Searches every string and keeps the successes, culled and sorted.
	void search_all(const PackedStringArray &p_targets, Vector<FuzzySearchResult> &r_results) const;
	// Drops results well below the best, sorts the rest (higher score first,
	// then shorter target, then code-point order) and keeps max_results.
	void sort_and_filter(Vector<FuzzySearchResult> &r_results) const;
};
