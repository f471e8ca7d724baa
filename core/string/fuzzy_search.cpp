#include "core/string/fuzzy_search.h"

#include "core/string/char_utils.h"
#include "core/templates/sort_array.h"

namespace fuzzy_search_local {

// The characters that separate words in names and paths.
const String &word_boundary_characters() {
	static const String characters("/\\-_.");
	return characters;
}

bool is_valid_interval(const Vector2i &p_interval) {
	return p_interval.x >= 0 && p_interval.y >= p_interval.x;
}

Vector2i extend_interval(const Vector2i &p_a, const Vector2i &p_b) {
	if (!is_valid_interval(p_a)) {
		return p_b;
	}
	if (!is_valid_interval(p_b)) {
		return p_a;
	}
	return Vector2i(p_a.x < p_b.x ? p_a.x : p_b.x, p_a.y > p_b.y ? p_a.y : p_b.y);
}

bool intervals_intersect(const Vector2i &p_a, const Vector2i &p_b) {
	return is_valid_interval(p_a) && is_valid_interval(p_b) && p_b.y >= p_a.x && p_a.y >= p_b.x;
}

bool is_word_boundary(const String &p_text, int p_index) {
	if (p_index == -1 || p_index == p_text.length()) {
		return true;
	}
	if (p_index < 0 || p_index > p_text.length()) {
		return false;
	}
	return word_boundary_characters().find_char(p_text[p_index]) != -1;
}

bool try_exact(const FuzzySearchToken &p_token, const String &p_target, int p_offset, FuzzyTokenMatch &r_match) {
	r_match.token_index = p_token.index;
	r_match.token_length = p_token.text.length();
	const int at = p_target.find(p_token.text, p_offset);
	if (at == -1) {
		return false;
	}
	r_match.add_substring(at, p_token.text.length());
	return true;
}

bool try_subsequence(const FuzzySearchToken &p_token, const String &p_target, int p_offset, int p_miss_budget, FuzzyTokenMatch &r_match) {
	r_match.token_index = p_token.index;
	r_match.token_length = p_token.text.length();
	int run_start = -1;
	int run_length = 0;
	int offset = p_offset;
	int budget = p_miss_budget;
	const char32_t *token = p_token.text.get_data();
	for (int i = 0; i < p_token.text.length(); i++) {
		const int at = p_target.find_char(token[i], offset);
		if (at == -1) {
			budget--;
			if (budget < 0) {
				return false;
			}
			continue;
		}
		if (run_start == -1) {
			run_start = at;
			run_length = 1;
		} else if (at == offset) {
			run_length++;
		} else {
			r_match.add_substring(run_start, run_length);
			run_start = at;
			run_length = 1;
		}
		offset = at + 1;
	}
	if (run_start != -1) {
		r_match.add_substring(run_start, run_length);
	}
	return true;
}

// Whether some matched code point of the candidate differs from its
// lower-case form.
bool matched_by_folding_case(const FuzzyTokenMatch &p_match, const String &p_target) {
	for (const Vector2i &run : p_match.substrings) {
		for (int i = run.x; i < run.x + run.y; i++) {
			const char32_t c = p_target[i];
			if (lower_case_of(c) != c) {
				return true;
			}
		}
	}
	return false;
}

struct ResultOrder {
	bool operator()(const FuzzySearchResult &p_a, const FuzzySearchResult &p_b) const {
		if (p_a.score != p_b.score) {
			return p_a.score > p_b.score;
		}
		if (p_a.target.length() != p_b.target.length()) {
			return p_a.target.length() < p_b.target.length();
		}
		return p_a.target < p_b.target;
	}
};

} // namespace fuzzy_search_local

/* FuzzyTokenMatch */

void FuzzyTokenMatch::add_substring(int p_start, int p_length) {
	substrings.push_back(Vector2i(p_start, p_length));
	matched_length += p_length;
	interval = fuzzy_search_local::extend_interval(interval, Vector2i(p_start, p_start + p_length - 1));
}

bool FuzzyTokenMatch::intersects(const Vector2i &p_other) const {
	return fuzzy_search_local::intervals_intersect(interval, p_other);
}

/* FuzzySearchResult */

bool FuzzySearchResult::can_add_token_match(const FuzzyTokenMatch &p_match) const {
	if (p_match.get_miss_count() > miss_budget) {
		return false;
	}
	if (p_match.intersects(match_interval)) {
		if (token_matches.size() == 1) {
			return false;
		}
		for (const FuzzyTokenMatch &held : token_matches) {
			if (held.intersects(p_match.interval)) {
				return false;
			}
		}
	}
	return true;
}

void FuzzySearchResult::score_token_match(FuzzyTokenMatch &p_match, bool p_case_folded) const {
	int score = -20 * p_match.get_miss_count();
	if (p_case_folded) {
		score -= 3;
	}
	for (const Vector2i &run : p_match.substrings) {
		const int start = run.x;
		const int length = run.y;
		int run_score = length * length;
		if (start > dir_index) {
			run_score *= 2;
		}
		if (fuzzy_search_local::is_word_boundary(target, start - 1) || fuzzy_search_local::is_word_boundary(target, start + length)) {
			run_score += 4;
		}
		if (length == p_match.token_length) {
			run_score += 100;
		}
		score += run_score;
	}
	p_match.score = score;
}

void FuzzySearchResult::add_token_match(const FuzzyTokenMatch &p_match) {
	score += p_match.score;
	match_interval = fuzzy_search_local::extend_interval(match_interval, p_match.interval);
	miss_budget -= p_match.get_miss_count();
	token_matches.push_back(p_match);
}

void FuzzySearchResult::maybe_apply_score_bonus() {
	// Interval starts by token index.
	Vector<int> starts;
	starts.resize(token_matches.size());
	int *start_of = starts.ptrw();
	for (int64_t i = 0; i < starts.size(); i++) {
		start_of[i] = -1;
	}
	for (const FuzzyTokenMatch &match : token_matches) {
		if (match.token_index >= 0 && match.token_index < starts.size()) {
			start_of[match.token_index] = match.interval.x;
		}
	}
	for (int64_t i = 1; i < starts.size(); i++) {
		if (start_of[i] < start_of[i - 1]) {
			return;
		}
	}
	score += 1;
}

/* FuzzySearch */

void FuzzySearch::set_query(const String &p_query) {
	const char32_t *text = p_query.get_data();
	bool has_upper = false;
	for (int i = 0; i < p_query.length(); i++) {
		if (is_upper_case_letter(text[i])) {
			has_upper = true;
			break;
		}
	}
	set_query(p_query, has_upper);
}

void FuzzySearch::set_query(const String &p_query, bool p_case_sensitive) {
	tokens.resize(0);
	case_sensitive = p_case_sensitive;
	for (const String &word : p_query.split(" ", false)) {
		FuzzySearchToken token;
		token.index = int(tokens.size());
		token.text = p_case_sensitive ? word : word.to_lower();
		tokens.push_back(token);
	}
	struct TokenOrder {
		bool operator()(const FuzzySearchToken &p_a, const FuzzySearchToken &p_b) const {
			if (p_a.text.length() != p_b.text.length()) {
				return p_a.text.length() > p_b.text.length();
			}
			return p_a.index < p_b.index;
		}
	};
	SortArray<FuzzySearchToken, TokenOrder> sorter;
	sorter.sort(tokens.ptrw(), tokens.size());
}

bool FuzzySearch::search(const String &p_target, FuzzySearchResult &r_result) const {
	r_result.target = p_target;
	r_result.dir_index = p_target.rfind_char('/');
	r_result.miss_budget = max_misses;
	const String compared = case_sensitive ? p_target : p_target.to_lower();

	for (const FuzzySearchToken &token : tokens) {
		FuzzyTokenMatch best;
		bool have_best = false;
		int offset = start_offset;
		while (true) {
			FuzzyTokenMatch match;
			const bool found = allow_subsequences
									   ? fuzzy_search_local::try_subsequence(token, compared, offset, r_result.miss_budget, match)
									   : fuzzy_search_local::try_exact(token, compared, offset, match);
			if (!found) {
				break;
			}
			if (r_result.can_add_token_match(match)) {
				const bool folded = !case_sensitive && fuzzy_search_local::matched_by_folding_case(match, p_target);
				r_result.score_token_match(match, folded);
				if (!have_best || match.score > best.score) {
					best = match;
					have_best = true;
				}
			}
			if (!fuzzy_search_local::is_valid_interval(match.interval)) {
				break;
			}
			offset = match.interval.x + 1;
		}
		if (!have_best) {
			return false;
		}
		r_result.add_token_match(best);
	}

	r_result.maybe_apply_score_bonus();
	return true;
}

void FuzzySearch::search_all(const PackedStringArray &p_targets, Vector<FuzzySearchResult> &r_results) const {
	r_results.resize(0);
	for (int64_t i = 0; i < p_targets.size(); i++) {
		FuzzySearchResult result;
		result.list_index = int(i);
		if (search(p_targets[i], result)) {
			r_results.push_back(result);
		}
	}
	sort_and_filter(r_results);
}

void FuzzySearch::sort_and_filter(Vector<FuzzySearchResult> &r_results) const {
	const int64_t count = r_results.size();
	if (count == 0) {
		return;
	}

	float average = 0.0f;
	float best = 0.0f;
	for (const FuzzySearchResult &result : r_results) {
		average += float(result.score);
		if (float(result.score) > best) {
			best = float(result.score);
		}
	}
	average /= float(count);
	float cull = average + (best - average) * 0.1f;
	if (cull > 30.0f) {
		cull = 30.0f;
	}

	// Fills the holes left by culled results at the front with kept results
	// from the back.
	FuzzySearchResult *results = r_results.ptrw();
	int64_t first = 0;
	int64_t last = count - 1;
	while (first <= last) {
		if (float(results[first].score) >= cull) {
			first++;
			continue;
		}
		while (last > first && float(results[last].score) < cull) {
			last--;
		}
		if (last == first) {
			break;
		}
		results[first] = std::move(results[last]);
		last--;
		first++;
	}
	r_results.resize(first);

	SortArray<FuzzySearchResult, fuzzy_search_local::ResultOrder> sorter;
	if (r_results.size() > max_results) {
		FuzzySearchResult *kept = r_results.ptrw();
		sorter.partial_sort(0, r_results.size(), max_results, kept);
		r_results.resize(max_results);
	} else {
		sorter.sort(r_results.ptrw(), r_results.size());
	}
}
