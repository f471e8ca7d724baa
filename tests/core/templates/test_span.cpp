#include "core/templates/span.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_local_span {

// Compares by its own operator== only: equal when the keys match.
struct Keyed {
	int key;
	int payload;
	bool operator==(const Keyed &p_other) const { return key == p_other.key; }
};

} // namespace test_local_span

TEST(Span, Equality) {
	const int a[] = { 1, 2, 3 };
	const int b[] = { 1, 2, 3, 4 };
	EXPECT_TRUE(Span<int>(a, 3) == Span<int>(b, 3));
	EXPECT_FALSE(Span<int>(a, 3) == Span<int>(b, 4));
	EXPECT_TRUE(Span<int>(a, 3) != Span<int>(b + 1, 3));
	EXPECT_TRUE(Span<int>() == Span<int>(a, 0));
	EXPECT_TRUE(Span<int>(a, 3) == Span<int>(a, 3));

	// Floats compare as raw memory.
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const float n1[] = { 1.0f, nan };
	const float n2[] = { 1.0f, nan };
	const float z1[] = { 0.0f };
	const float z2[] = { -0.0f };
	EXPECT_TRUE(Span<float>(n1, 2) == Span<float>(n2, 2));
	EXPECT_FALSE(Span<float>(z1, 1) == Span<float>(z2, 1));
	const double dn1[] = { std::nan("1") };
	const double dn2[] = { std::nan("2") };
	EXPECT_TRUE(Span<double>(dn1, 1) == Span<double>(dn1, 1));
	EXPECT_FALSE(Span<double>(dn1, 1) == Span<double>(dn2, 1));

	// Other types use their own operator==.
	const test_local_span::Keyed k1[] = { { 1, 10 }, { 2, 20 } };
	const test_local_span::Keyed k2[] = { { 1, 99 }, { 2, 98 } };
	const test_local_span::Keyed k3[] = { { 1, 10 }, { 3, 20 } };
	EXPECT_TRUE(Span<test_local_span::Keyed>(k1, 2) == Span<test_local_span::Keyed>(k2, 2));
	EXPECT_FALSE(Span<test_local_span::Keyed>(k1, 2) == Span<test_local_span::Keyed>(k3, 2));
}

TEST(Span, Access) {
	const char32_t text[] = U"abc";
	Span<char32_t> s(text, 3);
	EXPECT_EQ(s.size(), 3u);
	EXPECT_FALSE(s.is_empty());
	EXPECT_EQ(s.ptr(), text);
	EXPECT_EQ(s[2], U'c');
	std::u32string seen;
	for (char32_t c : s) {
		seen += c;
	}
	EXPECT_EQ(seen, U"abc");
	EXPECT_TRUE(Span<char32_t>().is_empty());
}

TEST(SpanDeathTest, IndexPastTheEnd) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int a[] = { 1, 2, 3 };
	Span<int> s(a, 3);
	EXPECT_DEATH(s[3], "FATAL: Condition \"p_idx >= _len\" is true\\.\n   at: operator\\[\\]");
}
