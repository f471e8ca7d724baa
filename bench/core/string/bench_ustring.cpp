#include "core/string/string_builder.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>

namespace bench_ustring {

// Mixed text: ASCII with some two-, three- and four-byte characters.
String make_text(int p_length) {
	const char32_t pieces[] = { U'a', U'b', U' ', 0xe9, U'c', 0x20ac, U'd', 0x1F600 };
	String s;
	for (int i = 0; i < p_length; i++) {
		s += pieces[i % 8];
	}
	return s;
}

void BM_Utf8Encode(benchmark::State &state) {
	const String text = make_text(int(state.range(0)));
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.utf8());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Utf8Decode(benchmark::State &state) {
	const CharString bytes = make_text(int(state.range(0))).utf8();
	for (auto _ : state) {
		benchmark::DoNotOptimize(String::from_utf8(bytes.get_data(), bytes.length()));
	}
	state.SetBytesProcessed(state.iterations() * bytes.length());
}

void BM_Utf16RoundTrip(benchmark::State &state) {
	const Char16String units = make_text(int(state.range(0))).utf16();
	for (auto _ : state) {
		benchmark::DoNotOptimize(String::from_wchar(units.get_data(), units.length()).utf16());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Latin1Literal(benchmark::State &state) {
	const std::string literal(size_t(state.range(0)), 'x');
	for (auto _ : state) {
		benchmark::DoNotOptimize(String(literal.c_str()));
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Joining many pieces: repeated "+=" against StringBuilder.
void BM_JoinWithPlusEquals(benchmark::State &state) {
	const String piece = "piece of text, ";
	for (auto _ : state) {
		String s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
			s += "c-string ";
		}
		benchmark::DoNotOptimize(s);
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_JoinWithStringBuilder(benchmark::State &state) {
	const String piece = "piece of text, ";
	for (auto _ : state) {
		StringBuilder sb;
		for (int i = 0; i < state.range(0); i++) {
			sb.append(piece);
			sb.append("c-string ");
		}
		benchmark::DoNotOptimize(sb.as_string());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
}

void BM_NaturalCompare(benchmark::State &state) {
	const String a = "textures/level_0012/tile_0034_variant12.png";
	const String b = "textures/level_12/tile_34_variant9.png";
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.filenocasecmp_to(b));
	}
}

BENCHMARK(BM_Utf8Encode)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Utf8Decode)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Utf16RoundTrip)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_Latin1Literal)->Arg(16)->Arg(1024);
BENCHMARK(BM_JoinWithPlusEquals)->Arg(10)->Arg(1000);
BENCHMARK(BM_JoinWithStringBuilder)->Arg(10)->Arg(1000);
BENCHMARK(BM_NaturalCompare);

} // namespace bench_ustring
