#include "core/templates/vector.h"

#include "container_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace test_local_vector {

template <typename T>
std::vector<T> to_std(const Vector<T> &p_vector) {
	return std::vector<T>(p_vector.begin(), p_vector.end());
}

using Boxed = HeapTracked<0>;
using VectorReports = ReportsFixture;

} // namespace test_local_vector

using test_local_vector::Boxed;
using test_local_vector::to_std;
using test_local_vector::VectorReports;

TEST(Vector, EmptyVector) {
	Vector<int> v;
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(v.size(), 0);
	EXPECT_TRUE(v.is_empty());
	EXPECT_EQ(v.resize(0), OK);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(v.reserve(0), OK);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_EQ(v.find(0), -1);
	EXPECT_EQ(v.rfind(0), -1);
	EXPECT_EQ(v.bsearch(5, true), 0);
	EXPECT_TRUE(v.slice(0, 0).is_empty());
	EXPECT_TRUE(v.to_byte_array().is_empty());
	v.sort();
	v.reverse();
	v.fill(3);
	EXPECT_EQ(v.ptr(), nullptr);
	EXPECT_TRUE(v == Vector<int>());
}

TEST(Vector, CopiesShareUntilWritten) {
	Vector<int> a { 1, 2, 3 };
	Vector<int> b = a;
	EXPECT_EQ(a.ptr(), b.ptr());

	b[1] = 20;
	EXPECT_NE(a.ptr(), b.ptr());
	EXPECT_EQ(to_std(a), (std::vector<int> { 1, 2, 3 }));
	EXPECT_EQ(to_std(b), (std::vector<int> { 1, 20, 3 }));

	// Every writing operation leaves the other holder alone.
	struct Step {
		const char *name;
		void (*op)(Vector<int> &);
		std::vector<int> expected;
	};
	const Step steps[] = {
		{ "fill", [](Vector<int> &p) { p.fill(7); }, { 7, 7, 7 } },
		{ "reverse", [](Vector<int> &p) { p.reverse(); }, { 3, 2, 1 } },
		{ "sort", [](Vector<int> &p) { p.set(0, 9); p.sort(); }, { 2, 3, 9 } },
		{ "append_array", [](Vector<int> &p) { p.append_array(p); }, { 1, 2, 3, 1, 2, 3 } },
		{ "erase", [](Vector<int> &p) { p.erase(2); }, { 1, 3 } },
		{ "ptrw", [](Vector<int> &p) { p.ptrw()[2] = 0; }, { 1, 2, 0 } },
	};
	for (const Step &s : steps) {
		Vector<int> c = a;
		s.op(c);
		EXPECT_EQ(to_std(c), s.expected) << s.name;
		EXPECT_EQ(to_std(a), (std::vector<int> { 1, 2, 3 })) << s.name;
	}

	// Reading through a const vector never copies.
	const Vector<int> d = a;
	EXPECT_EQ(d[2], 3);
	EXPECT_EQ(d.ptr(), a.ptr());
	Vector<int> e = a;
	EXPECT_EQ(e.resize(3), OK);
	EXPECT_EQ(e.ptr(), a.ptr());
}

TEST(Vector, AddAndRemove) {
	Vector<int> v;
	EXPECT_FALSE(v.push_back(1));
	EXPECT_FALSE(v.push_back(3));
	EXPECT_EQ(v.insert(1, 2), OK);
	EXPECT_EQ(v.insert(3, 4), OK); // at the size: at the end
	EXPECT_EQ(to_std(v), (std::vector<int> { 1, 2, 3, 4 }));

	v.append_array(Vector<int> { 5, 6 });
	v.append_array(Vector<int>());
	EXPECT_EQ(to_std(v), (std::vector<int> { 1, 2, 3, 4, 5, 6 }));

	EXPECT_TRUE(v.erase(4));
	EXPECT_FALSE(v.erase(40));
	v.remove_at(0);
	EXPECT_EQ(to_std(v), (std::vector<int> { 2, 3, 5, 6 }));

	Vector<int> one { 1 };
	one.remove_at(0);
	EXPECT_EQ(one.ptr(), nullptr);

	// Appending to itself.
	Vector<Boxed> boxes { 1, 2 };
	boxes.append_array(boxes);
	boxes.push_back(boxes[0]);
	ASSERT_EQ(boxes.size(), 5);
	int expected[] = { 1, 2, 1, 2, 1 };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(*boxes[i].value, expected[i]);
	}
	boxes.fill(boxes[1]);
	EXPECT_EQ(boxes.count(Boxed(2)), 5);
}

TEST(Vector, FindAndCount) {
	const Vector<int> v { 5, 1, 5, 2, 5 };
	struct Case {
		int value;
		int64_t from;
		int64_t find, rfind;
	};
	const Case cases[] = {
		{ 5, 0, 0, 0 },
		{ 5, 1, 2, 0 },
		{ 5, -1, 4, 4 }, // -1: only the last element for find, everything for rfind
		{ 1, -1, -1, 1 },
		{ 2, -2, 3, 3 },
		{ 2, -5, 3, -1 },
		{ 5, -6, -1, -1 }, // still negative after adding the size
		{ 5, 5, -1, -1 }, // at the size: not clamped
		{ 5, 100, -1, -1 },
		{ 7, 0, -1, -1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.find(c.value, c.from), c.find) << c.value << " from " << c.from;
		EXPECT_EQ(v.rfind(c.value, c.from), c.rfind) << c.value << " from " << c.from;
	}
	EXPECT_EQ(v.find(2), 3);
	EXPECT_EQ(v.rfind(5), 4);
	EXPECT_EQ(v.count(5), 3);
	EXPECT_EQ(v.count(9), 0);
	EXPECT_TRUE(v.has(2));
	EXPECT_FALSE(v.has(3));

	// Element equality is exact: NaN is never found, -0.0 finds 0.0.
	const Vector<double> d { 0.0, std::nan("") };
	EXPECT_EQ(d.find(std::nan("")), -1);
	EXPECT_EQ(d.find(-0.0), 0);
}

TEST(Vector, Bsearch) {
	const Vector<int> v { 1, 2, 2, 3 };
	struct Case {
		int value;
		int64_t before, after;
	};
	const Case cases[] = {
		{ 2, 1, 3 },
		{ 0, 0, 0 },
		{ 1, 0, 1 },
		{ 3, 3, 4 },
		{ 4, 4, 4 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(v.bsearch(c.value, true), c.before) << c.value;
		EXPECT_EQ(v.bsearch(c.value, false), c.after) << c.value;
	}

	TestRandom rng(7);
	std::vector<int> model(300);
	for (int &x : model) {
		x = int(rng.bits() % 50);
	}
	std::sort(model.begin(), model.end());
	Vector<int> sorted;
	for (int x : model) {
		sorted.push_back(x);
	}
	for (int x = -1; x <= 51; x++) {
		EXPECT_EQ(sorted.bsearch(x, true), std::lower_bound(model.begin(), model.end(), x) - model.begin());
		EXPECT_EQ(sorted.bsearch(x, false), std::upper_bound(model.begin(), model.end(), x) - model.begin());
	}
}

TEST(Vector, SortAndReverse) {
	TestRandom rng(11);
	for (int len : { 1, 2, 16, 17, 100, 1000 }) {
		std::vector<Boxed> model;
		Vector<Boxed> v;
		for (int i = 0; i < len; i++) {
			const int x = int(rng.bits() % 100);
			model.emplace_back(x);
			v.push_back(Boxed(x));
		}
		std::sort(model.begin(), model.end());
		v.sort();
		ASSERT_TRUE(std::equal(model.begin(), model.end(), v.begin())) << len;
		v.reverse();
		std::reverse(model.begin(), model.end());
		ASSERT_TRUE(std::equal(model.begin(), model.end(), v.begin())) << len;
	}
	EXPECT_EQ(Boxed::live, 0);
}

TEST_F(VectorReports, Slice) {
	const Vector<int> v { 0, 1, 2, 3, 4 };
	struct Case {
		int64_t begin, end;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 0, 5, { 0, 1, 2, 3, 4 } },
		{ -2, 5, { 3, 4 } },
		{ 1, -1, { 1, 2, 3 } },
		{ -100, 2, { 0, 1 } },
		{ 3, 100, { 3, 4 } },
		{ 2, 2, {} },
		{ 5, 5, {} },
		{ -5, -4, { 0 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(v.slice(c.begin, c.end)), c.expected) << c.begin << ", " << c.end;
	}
	EXPECT_TRUE(capture.empty());

	EXPECT_TRUE(v.slice(3, 1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Condition \"begin > end\" is true. Returning: result");
	EXPECT_EQ(capture.reports()[0].function, "slice");
	EXPECT_EQ(capture.reports()[0].file, "core/templates/vector.h");
	EXPECT_TRUE(v.slice(-1, -2).is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(VectorReports, BadArguments) {
	Vector<int> v { 1, 2, 3 };
	EXPECT_EQ(v.insert(4, 9), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.last_error(), "Index p_pos = 4 is out of bounds (new_size = 4).");
	EXPECT_EQ(capture.reports().back().function, "insert");

	struct Case {
		const char *function;
		Error (*op)(Vector<int> &);
	};
	const Case cases[] = {
		{ "resize", [](Vector<int> &p) { return p.resize(-1); } },
		{ "reserve", [](Vector<int> &p) { return p.reserve(-1); } },
		{ "reserve_exact", [](Vector<int> &p) { return p.reserve_exact(-1); } },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(c.op(v), ERR_INVALID_PARAMETER) << c.function;
		ASSERT_EQ(capture.count(), 1u) << c.function;
		EXPECT_EQ(capture.last_error(), "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
		EXPECT_EQ(capture.reports()[0].function, c.function);
	}

	capture.clear();
	v.remove_at(-1);
	v.set(3, 0);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(to_std(v), (std::vector<int> { 1, 2, 3 }));

	// A failed growth keeps the contents; push_back says it failed.
	Vector<int64_t> big { 1, 2 };
	EXPECT_EQ(big.resize(INT64_MAX / 2), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(big.size(), 2);
	big.append_array(big);
	EXPECT_EQ(big.size(), 4);
}

TEST(Vector, Equality) {
	EXPECT_TRUE((Vector<int> { 1, 2 }) == (Vector<int> { 1, 2 }));
	EXPECT_TRUE((Vector<int> { 1, 2 }) != (Vector<int> { 1, 2, 3 }));
	EXPECT_TRUE((Vector<int> { 1, 2 }) != (Vector<int> { 2, 1 }));

	const float nan = std::numeric_limits<float>::quiet_NaN();
	EXPECT_TRUE((Vector<float> { nan, 1.0f }) == (Vector<float> { nan, 1.0f }));
	EXPECT_TRUE((Vector<float> { 0.0f }) != (Vector<float> { -0.0f }));
	EXPECT_TRUE((Vector<double> { std::nan("") }) == (Vector<double> { std::nan("") }));
	EXPECT_TRUE((Vector<double> { 0.0 }) != (Vector<double> { -0.0 }));

	EXPECT_TRUE((Vector<Boxed> { 1, 2 }) == (Vector<Boxed> { 1, 2 }));
	EXPECT_TRUE((Vector<Boxed> { 1, 2 }) != (Vector<Boxed> { 1, 3 }));
}

TEST(Vector, ToByteArray) {
	const Vector<uint32_t> v { 0x04030201u, 0xAABBCCDDu };
	const Vector<uint8_t> bytes = v.to_byte_array();
	const Vector<uint8_t> expected { 0x01, 0x02, 0x03, 0x04, 0xDD, 0xCC, 0xBB, 0xAA };
	EXPECT_TRUE(bytes == expected);
	const Vector<double> d { 1.0 };
	EXPECT_EQ(d.to_byte_array().size(), 8);
}

TEST(VectorDeathTest, IndexOutOfRange) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	Vector<int> v { 1, 2, 3 };
	EXPECT_DEATH(v[3] = 0, "FATAL: Index p_index = 3 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata\\.size\\(\\) = 3\\)\\.\n   at: operator\\[\\]");
	const Vector<int> &c = v;
	EXPECT_DEATH((void)c[-1], "FATAL: Index p_index = -1 is out of bounds");
	EXPECT_DEATH((void)v.get(5), "FATAL: Index p_index = 5 is out of bounds \\(size\\(\\) = 3\\)");
}

// Random operations on several vectors that share buffers, checked after
// every step against std::vector models of each.
TEST(Vector, MatchesStdVectorUnderRandomOperations) {
	constexpr int SLOTS = 4;
	TestRandom rng(1234);
	{
		Vector<Boxed> vectors[SLOTS];
		std::vector<int> models[SLOTS];

		auto check = [&](int p_step) {
			for (int s = 0; s < SLOTS; s++) {
				ASSERT_EQ(vectors[s].size(), int64_t(models[s].size())) << "step " << p_step << " slot " << s;
				for (size_t i = 0; i < models[s].size(); i++) {
					ASSERT_EQ(*vectors[s].get(i).value, models[s][i]) << "step " << p_step << " slot " << s << " index " << i;
				}
			}
		};

		for (int step = 0; step < 20000; step++) {
			const int s = int(rng.bits() % SLOTS);
			Vector<Boxed> &v = vectors[s];
			std::vector<int> &m = models[s];
			const int value = int(rng.bits() % 1000);
			const int64_t len = int64_t(m.size());
			switch (rng.bits() % 12) {
				case 0:
				case 1:
					ASSERT_FALSE(v.push_back(Boxed(value)));
					m.push_back(value);
					break;
				case 2: {
					const int64_t pos = int64_t(rng.bits() % (len + 1));
					ASSERT_EQ(v.insert(pos, Boxed(value)), OK);
					m.insert(m.begin() + pos, value);
				} break;
				case 3:
					if (len > 0) {
						const int64_t pos = int64_t(rng.bits() % len);
						v.remove_at(pos);
						m.erase(m.begin() + pos);
					}
					break;
				case 4: {
					// Mostly small sizes, sometimes far larger or zero.
					const int64_t n = (rng.bits() % 8 == 0) ? int64_t(rng.bits() % 200) : int64_t(rng.bits() % (len + 4));
					ASSERT_EQ(v.resize(n), OK);
					m.resize(n, 0);
				} break;
				case 5:
					if (len > 0) {
						const int64_t pos = int64_t(rng.bits() % len);
						v.set(pos, Boxed(value));
						m[pos] = value;
					}
					break;
				case 6:
					if (len > 0) {
						const int64_t pos = int64_t(rng.bits() % len);
						*v[pos].value = value;
						m[pos] = value;
					}
					break;
				case 7:
				case 8: {
					const int from = int(rng.bits() % SLOTS);
					v = vectors[from];
					m = models[from];
				} break;
				case 9: {
					const int from = int(rng.bits() % SLOTS);
					if (len + models[from].size() > 400) {
						break; // keeps the arrays small enough to check every step
					}
					const std::vector<int> other = models[from];
					v.append_array(vectors[from]);
					m.insert(m.end(), other.begin(), other.end());
				} break;
				case 10:
					if (len > 0 && rng.bits() % 4 != 0) {
						const int x = m[rng.bits() % len];
						ASSERT_TRUE(v.erase(Boxed(x)));
						m.erase(std::find(m.begin(), m.end(), x));
					} else {
						ASSERT_FALSE(v.erase(Boxed(1000 + value)));
					}
					break;
				case 11:
					if (rng.bits() % 2) {
						v.reverse();
						std::reverse(m.begin(), m.end());
					} else {
						ASSERT_EQ(v.reserve(int64_t(rng.bits() % 300)), OK);
					}
					break;
			}
			check(step);
			if (HasFatalFailure()) {
				return;
			}
		}
	}
	EXPECT_EQ(Boxed::live, 0);
}
