#include "core/variant/variant_parser.h"

#include "core/io/marshalls.h"
#include "core/object/object_test_support.h"
#include "core/variant/array.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Readers run on several threads at once, each with its own stream; the
// tables they build on first use are shared.
TEST(VariantParserThreads, ReadersRunSideBySide) {
	ObjectEnvironment environment;

	const String text = "{\"a\": Array[int]([1, 2.5]), \"b\": PackedVector2Array(1, 2), \"c\": Dictionary[String, float]({\"x\": 1})}";
	std::atomic<int> failures { 0 };
	run_threads(8, [&](int) {
		for (int i = 0; i < 200; i++) {
			VariantParser::StreamString stream(text);
			Variant value;
			String error;
			int line = 0;
			if (VariantParser::parse(&stream, value, error, line) != OK) {
				failures++;
				continue;
			}
			String written;
			VariantWriter::write_to_string(value, written);
			int len = 0;
			if (encode_variant(value, nullptr, len) != OK || len <= 0) {
				failures++;
			}
		}
	});
	EXPECT_EQ(failures.load(), 0);
}

} // namespace
