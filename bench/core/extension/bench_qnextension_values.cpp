// What a library pays for the value and string entries of the interface
// table, called through the pointers it looks up: a built-in method
// (Vector3.dot) called by name through "variant_call" against the pointer
// function "variant_get_ptr_builtin_method" hands out (calls per second),
// and building and copying out strings in UTF-8, UTF-16 and wide text
// (bytes per second of the encoded text).

#include "bench/bench_pairs.h"
#include "core/extension/qnextension.h"
#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace bench_qnextension_values {

void ensure_table() {
	static const bool built = (StringName::setup(), Variant::register_types(), QNExtension::register_interface_entries(), bench_pairs::release_at_end([]() {
		QNExtension::clear_interface_functions();
		Variant::unregister_types();
		StringName::cleanup();
	}),
			true);
	(void)built;
}

template <typename T>
T entry(const char *p_name) {
	return reinterpret_cast<T>(qnextension_get_proc_address(p_name));
}

void BM_VariantCall(benchmark::State &state) {
	ensure_table();
	const QNExtensionInterfaceVariantCall call = entry<QNExtensionInterfaceVariantCall>("variant_call");
	const QNExtensionInterfaceVariantDestroy destroy = entry<QNExtensionInterfaceVariantDestroy>("variant_destroy");
	Variant base = Vector3(1, 2, 3);
	const Variant other = Vector3(4, 5, 6);
	const QNExtensionConstVariantPtr args[] = { &other };
	const StringName dot = "dot";
	alignas(Variant) uint8_t result[sizeof(Variant)];
	QNExtensionCallError error;
	for (auto _ : state) {
		call(&base, &dot, args, 1, result, &error);
		benchmark::DoNotOptimize(result);
		destroy(result);
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_PointerBuiltinMethod(benchmark::State &state) {
	ensure_table();
	const StringName dot = "dot";
	const QNExtensionPtrBuiltInMethod method = entry<QNExtensionInterfaceVariantGetPtrBuiltinMethod>("variant_get_ptr_builtin_method")(QNEXTENSION_VARIANT_TYPE_VECTOR3, &dot, Variant::get_builtin_method_hash(Variant::VECTOR3, dot));
	Vector3 base(1, 2, 3);
	const Vector3 other(4, 5, 6);
	const QNExtensionConstTypePtr args[] = { &other };
	double result = 0;
	for (auto _ : state) {
		method(&base, args, &result, 1);
		benchmark::DoNotOptimize(result);
	}
	state.SetItemsProcessed(state.iterations());
}

// Mixed text: ASCII words with Latin, Greek, CJK and emoji runs, 64 KiB of
// UTF-8 or so.
String sample_text() {
	String text;
	const char32_t *pieces[] = { U"The quick brown fox ", U"caf\u00e9 na\u00efve ", U"\u03b1\u03b2\u03b3 ", U"\u65e5\u672c\u8a9e ", U"\U0001F600 " };
	while (text.utf8().length() < 65536) {
		for (const char32_t *piece : pieces) {
			text += piece;
		}
	}
	return text;
}

void BM_StringFromUtf8(benchmark::State &state) {
	ensure_table();
	const CharString utf8 = sample_text().utf8();
	const QNExtensionInterfaceStringNewWithUtf8CharsAndLen2 make = entry<QNExtensionInterfaceStringNewWithUtf8CharsAndLen2>("string_new_with_utf8_chars_and_len2");
	for (auto _ : state) {
		String text; // Raw storage for the entry, released below.
		text.~String();
		benchmark::DoNotOptimize(make(&text, utf8.get_data(), utf8.length()));
	}
	state.SetBytesProcessed(state.iterations() * utf8.length());
}

void BM_StringToUtf8(benchmark::State &state) {
	ensure_table();
	const String text = sample_text();
	const QNExtensionInterfaceStringToUtf8Chars copy_out = entry<QNExtensionInterfaceStringToUtf8Chars>("string_to_utf8_chars");
	std::vector<char> buffer(copy_out(&text, nullptr, 0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(copy_out(&text, buffer.data(), int64_t(buffer.size())));
	}
	state.SetBytesProcessed(state.iterations() * int64_t(buffer.size()));
}

void BM_StringFromUtf16(benchmark::State &state) {
	ensure_table();
	const Char16String utf16 = sample_text().utf16();
	const QNExtensionInterfaceStringNewWithUtf16CharsAndLen2 make = entry<QNExtensionInterfaceStringNewWithUtf16CharsAndLen2>("string_new_with_utf16_chars_and_len2");
	for (auto _ : state) {
		String text;
		text.~String();
		benchmark::DoNotOptimize(make(&text, utf16.get_data(), utf16.length(), 1));
	}
	state.SetBytesProcessed(state.iterations() * utf16.length() * 2);
}

void BM_StringToUtf16(benchmark::State &state) {
	ensure_table();
	const String text = sample_text();
	const QNExtensionInterfaceStringToUtf16Chars copy_out = entry<QNExtensionInterfaceStringToUtf16Chars>("string_to_utf16_chars");
	std::vector<char16_t> buffer(copy_out(&text, nullptr, 0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(copy_out(&text, buffer.data(), int64_t(buffer.size())));
	}
	state.SetBytesProcessed(state.iterations() * int64_t(buffer.size()) * 2);
}

void BM_StringFromWide(benchmark::State &state) {
	ensure_table();
	const String source = sample_text();
	const QNExtensionInterfaceStringNewWithWideCharsAndLen make = entry<QNExtensionInterfaceStringNewWithWideCharsAndLen>("string_new_with_wide_chars_and_len");
	const wchar_t *wide = reinterpret_cast<const wchar_t *>(source.get_data());
	for (auto _ : state) {
		String text;
		text.~String();
		make(&text, wide, source.length());
		benchmark::DoNotOptimize(text.length());
	}
	state.SetBytesProcessed(state.iterations() * int64_t(source.length()) * 4);
}

BENCHMARK(BM_VariantCall);
BENCHMARK(BM_PointerBuiltinMethod);
QUARN_BENCH_PAIR(BM_VariantCall, BM_PointerBuiltinMethod, 0);
BENCHMARK(BM_StringFromUtf8);
BENCHMARK(BM_StringToUtf8);
BENCHMARK(BM_StringFromUtf16);
BENCHMARK(BM_StringToUtf16);
BENCHMARK(BM_StringFromWide);

} // namespace bench_qnextension_values

QUARN_BENCH_PAIRS_MAIN();
