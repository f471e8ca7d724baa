// Numbers as text and back, against the C++ library's conversions on the same
// values and texts. The peer of each text writer converts with std::to_chars
// and builds a std::string of the result, as ours builds a String; the peer of
// each reader runs std::from_chars over the same text.

#include "bench/bench_pairs.h"
#include "core/string/shortest_decimal.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace bench_ustring_numbers {

constexpr int COUNT = 1024;

// Doubles of every magnitude, from random bit patterns.
std::vector<double> random_doubles(int p_count) {
	std::mt19937_64 rng(3);
	std::vector<double> values;
	while (int(values.size()) < p_count) {
		const uint64_t bits = rng();
		double v;
		memcpy(&v, &bits, sizeof(v));
		if (v - v == 0) {
			values.push_back(v);
		}
	}
	return values;
}

// Doubles as a game meets them: positions, angles, prices, from 1e-3 to 1e6.
std::vector<double> everyday_doubles(int p_count) {
	std::mt19937_64 rng(4);
	std::uniform_real_distribution<double> exponent(-3.0, 6.0);
	std::vector<double> values;
	for (int i = 0; i < p_count; i++) {
		const double v = std::pow(10.0, exponent(rng));
		values.push_back(i % 3 == 0 ? -v : v);
	}
	return values;
}

// Integers of every decimal length, both signs.
std::vector<int64_t> random_integers(int p_count) {
	std::mt19937_64 rng(5);
	std::vector<int64_t> values;
	for (int i = 0; i < p_count; i++) {
		const int digits = 1 + int(rng() % 19);
		int64_t v = int64_t(rng() % 1000000000000000000ull);
		int64_t limit = 1;
		for (int d = 0; d < digits; d++) {
			limit *= 10;
		}
		v %= limit;
		values.push_back(i % 2 ? -v : v);
	}
	return values;
}

/* Writers */

// num: the decimals that num picks, for the peer, which is handed them.
int num_decimals(double p_value) {
	int decimals = 14;
	const double magnitude = std::fabs(p_value);
	if (magnitude > 10) {
		decimals -= int(std::floor(std::log10(magnitude)));
	}
	return decimals < 0 ? 6 : decimals;
}

void string_num(benchmark::State &state) {
	const std::vector<double> values = everyday_doubles(COUNT);
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(String::num(v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void std_to_chars_fixed(benchmark::State &state) {
	const std::vector<double> values = everyday_doubles(COUNT);
	std::vector<int> decimals;
	for (double v : values) {
		decimals.push_back(num_decimals(v));
	}
	char buffer[400];
	for (auto _ : state) {
		for (size_t i = 0; i < values.size(); i++) {
			const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), values[i], std::chars_format::fixed, decimals[i]);
			benchmark::DoNotOptimize(std::string(buffer, r.ptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void string_num_int64(benchmark::State &state) {
	const std::vector<int64_t> values = random_integers(COUNT);
	for (auto _ : state) {
		for (int64_t v : values) {
			benchmark::DoNotOptimize(String::num_int64(v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void std_to_chars_int64(benchmark::State &state) {
	const std::vector<int64_t> values = random_integers(COUNT);
	char buffer[32];
	for (auto _ : state) {
		for (int64_t v : values) {
			const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), v);
			benchmark::DoNotOptimize(std::string(buffer, r.ptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void string_num_uint64(benchmark::State &state) {
	const std::vector<int64_t> values = random_integers(COUNT);
	for (auto _ : state) {
		for (int64_t v : values) {
			benchmark::DoNotOptimize(String::num_uint64(uint64_t(v)));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void std_to_chars_uint64(benchmark::State &state) {
	const std::vector<int64_t> values = random_integers(COUNT);
	char buffer[32];
	for (auto _ : state) {
		for (int64_t v : values) {
			const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), uint64_t(v));
			benchmark::DoNotOptimize(std::string(buffer, r.ptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void string_num_scientific(benchmark::State &state) {
	const std::vector<double> values = random_doubles(COUNT);
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(String::num_scientific(v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void std_to_chars_shortest(benchmark::State &state) {
	const std::vector<double> values = random_doubles(COUNT);
	char buffer[64];
	for (auto _ : state) {
		for (double v : values) {
			const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), v);
			benchmark::DoNotOptimize(std::string(buffer, r.ptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void string_num_scientific_everyday(benchmark::State &state) {
	const std::vector<double> values = everyday_doubles(COUNT);
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(String::num_scientific(v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void std_to_chars_shortest_everyday(benchmark::State &state) {
	const std::vector<double> values = everyday_doubles(COUNT);
	char buffer[64];
	for (auto _ : state) {
		for (double v : values) {
			const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer), v);
			benchmark::DoNotOptimize(std::string(buffer, r.ptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

// The digit writer alone, without building a String.
void shortest_decimal_text_only(benchmark::State &state) {
	const std::vector<double> values = random_doubles(COUNT);
	char buffer[SHORTEST_DECIMAL_TEXT_MIN_BUFFER];
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(shortest_decimal_text(buffer, v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void std_to_chars_shortest_only(benchmark::State &state) {
	const std::vector<double> values = random_doubles(COUNT);
	char buffer[64];
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof(buffer), v).ptr);
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

/* Readers */

std::vector<String> float_texts(const std::vector<double> &p_values) {
	std::vector<String> texts;
	for (double v : p_values) {
		texts.push_back(String::num_scientific(v));
	}
	return texts;
}

std::vector<std::string> narrow(const std::vector<String> &p_texts) {
	std::vector<std::string> out;
	for (const String &t : p_texts) {
		out.push_back(t.ascii().get_data());
	}
	return out;
}

void string_to_float(benchmark::State &state) {
	const std::vector<String> texts = float_texts(random_doubles(COUNT));
	for (auto _ : state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(t.to_float());
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

void std_from_chars_double(benchmark::State &state) {
	const std::vector<std::string> texts = narrow(float_texts(random_doubles(COUNT)));
	for (auto _ : state) {
		for (const std::string &t : texts) {
			double value = 0;
			std::from_chars(t.data(), t.data() + t.size(), value);
			benchmark::DoNotOptimize(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

void string_to_float_everyday(benchmark::State &state) {
	const std::vector<String> texts = float_texts(everyday_doubles(COUNT));
	for (auto _ : state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(t.to_float());
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

void std_from_chars_double_everyday(benchmark::State &state) {
	const std::vector<std::string> texts = narrow(float_texts(everyday_doubles(COUNT)));
	for (auto _ : state) {
		for (const std::string &t : texts) {
			double value = 0;
			std::from_chars(t.data(), t.data() + t.size(), value);
			benchmark::DoNotOptimize(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

std::vector<String> integer_texts() {
	std::vector<String> texts;
	for (int64_t v : random_integers(COUNT)) {
		texts.push_back(String::num_int64(v));
	}
	return texts;
}

void string_to_int(benchmark::State &state) {
	const std::vector<String> texts = integer_texts();
	for (auto _ : state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(t.to_int());
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

void std_from_chars_int64(benchmark::State &state) {
	const std::vector<std::string> texts = narrow(integer_texts());
	for (auto _ : state) {
		for (const std::string &t : texts) {
			int64_t value = 0;
			std::from_chars(t.data(), t.data() + t.size(), value);
			benchmark::DoNotOptimize(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

// The C library's reading, for comparison.
void strtod_double(benchmark::State &state) {
	const std::vector<std::string> texts = narrow(float_texts(random_doubles(COUNT)));
	for (auto _ : state) {
		for (const std::string &t : texts) {
			benchmark::DoNotOptimize(strtod(t.c_str(), nullptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

} // namespace bench_ustring_numbers

BENCHMARK(bench_ustring_numbers::string_num);
BENCHMARK(bench_ustring_numbers::std_to_chars_fixed);
BENCHMARK(bench_ustring_numbers::string_num_int64);
BENCHMARK(bench_ustring_numbers::std_to_chars_int64);
BENCHMARK(bench_ustring_numbers::string_num_uint64);
BENCHMARK(bench_ustring_numbers::std_to_chars_uint64);
BENCHMARK(bench_ustring_numbers::string_num_scientific);
BENCHMARK(bench_ustring_numbers::std_to_chars_shortest);
BENCHMARK(bench_ustring_numbers::string_num_scientific_everyday);
BENCHMARK(bench_ustring_numbers::std_to_chars_shortest_everyday);
BENCHMARK(bench_ustring_numbers::shortest_decimal_text_only);
BENCHMARK(bench_ustring_numbers::std_to_chars_shortest_only);
BENCHMARK(bench_ustring_numbers::string_to_float);
BENCHMARK(bench_ustring_numbers::std_from_chars_double);
BENCHMARK(bench_ustring_numbers::string_to_float_everyday);
BENCHMARK(bench_ustring_numbers::std_from_chars_double_everyday);
BENCHMARK(bench_ustring_numbers::string_to_int);
BENCHMARK(bench_ustring_numbers::std_from_chars_int64);
BENCHMARK(bench_ustring_numbers::strtod_double);

QUARN_BENCH_PAIR(bench_ustring_numbers::string_num, bench_ustring_numbers::std_to_chars_fixed, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_num_int64, bench_ustring_numbers::std_to_chars_int64, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_num_uint64, bench_ustring_numbers::std_to_chars_uint64, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_num_scientific, bench_ustring_numbers::std_to_chars_shortest, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_num_scientific_everyday, bench_ustring_numbers::std_to_chars_shortest_everyday, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::shortest_decimal_text_only, bench_ustring_numbers::std_to_chars_shortest_only, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_to_float, bench_ustring_numbers::std_from_chars_double, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_to_float_everyday, bench_ustring_numbers::std_from_chars_double_everyday, 1.5);
QUARN_BENCH_PAIR(bench_ustring_numbers::string_to_int, bench_ustring_numbers::std_from_chars_int64, 1.5);

QUARN_BENCH_PAIRS_MAIN();
