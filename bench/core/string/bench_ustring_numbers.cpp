#include "core/string/shortest_decimal.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace bench_ustring_numbers {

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

std::vector<String> shortest_texts(const std::vector<double> &p_values) {
	std::vector<String> texts;
	for (double v : p_values) {
		texts.push_back(String::num_scientific(v));
	}
	return texts;
}

void BM_ShortestDecimalText(benchmark::State &state) {
	const std::vector<double> values = random_doubles(1024);
	char buffer[SHORTEST_DECIMAL_TEXT_MIN_BUFFER];
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(shortest_decimal_text(buffer, v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

// The standard library's shortest conversion, for comparison.
void BM_StdToChars(benchmark::State &state) {
	const std::vector<double> values = random_doubles(1024);
	char buffer[64];
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof(buffer), v).ptr);
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_NumScientific(benchmark::State &state) {
	const std::vector<double> values = random_doubles(1024);
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(String::num_scientific(v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_Num(benchmark::State &state) {
	const std::vector<double> values = { 0.5, 3.14159, 123456.789, -2.75e-5, 1e10 / 3 };
	for (auto _ : state) {
		for (double v : values) {
			benchmark::DoNotOptimize(String::num(v));
		}
	}
	state.SetItemsProcessed(state.iterations() * values.size());
}

void BM_ToFloat(benchmark::State &state) {
	const std::vector<String> texts = shortest_texts(random_doubles(1024));
	for (auto _ : state) {
		for (const String &t : texts) {
			benchmark::DoNotOptimize(t.to_float());
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

// The C library's reading of the same texts, for comparison.
void BM_Strtod(benchmark::State &state) {
	std::vector<CharString> texts;
	for (const String &t : shortest_texts(random_doubles(1024))) {
		texts.push_back(t.ascii());
	}
	for (auto _ : state) {
		for (const CharString &t : texts) {
			benchmark::DoNotOptimize(strtod(t.get_data(), nullptr));
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

// The C++ library's correctly rounded reading of the same texts.
void BM_StdFromChars(benchmark::State &state) {
	std::vector<CharString> texts;
	for (const String &t : shortest_texts(random_doubles(1024))) {
		texts.push_back(t.ascii());
	}
	for (auto _ : state) {
		for (const CharString &t : texts) {
			double value = 0;
			std::from_chars(t.get_data(), t.get_data() + t.length(), value);
			benchmark::DoNotOptimize(value);
		}
	}
	state.SetItemsProcessed(state.iterations() * texts.size());
}

void BM_ToInt(benchmark::State &state) {
	const String text = "-1234567890123";
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.to_int());
	}
}

void BM_NumInt64(benchmark::State &state) {
	int64_t v = -1234567890123;
	for (auto _ : state) {
		benchmark::DoNotOptimize(String::num_int64(v++));
	}
}

BENCHMARK(BM_ShortestDecimalText);
BENCHMARK(BM_StdToChars);
BENCHMARK(BM_NumScientific);
BENCHMARK(BM_Num);
BENCHMARK(BM_ToFloat);
BENCHMARK(BM_Strtod);
BENCHMARK(BM_StdFromChars);
BENCHMARK(BM_ToInt);
BENCHMARK(BM_NumInt64);

} // namespace bench_ustring_numbers
