#include "core/io/fastlz.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace test_fastlz {

typedef std::vector<uint8_t> Bytes;

int bound(int p_length) {
	const int b = p_length + p_length * 6 / 100;
	return b < 66 ? 66 : b;
}

Bytes compress(const Bytes &p_in, int p_level) {
	Bytes out(size_t(bound(int(p_in.size()))));
	const int size = fastlz_compress_level(p_level, p_in.data(), int(p_in.size()), out.data());
	out.resize(size_t(size));
	return out;
}

// Decodes into a heap block of exactly p_capacity bytes (and reads the input
// from a block of exactly its size), so that the sanitizer sees any access
// outside them.
int decode(const Bytes &p_in, int p_capacity, Bytes *r_out = nullptr) {
	std::unique_ptr<uint8_t[]> in(new uint8_t[p_in.size()]);
	std::copy(p_in.begin(), p_in.end(), in.get());
	std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(p_capacity)]);
	const int size = fastlz_decompress(in.get(), int(p_in.size()), out.get(), p_capacity);
	if (r_out) {
		r_out->assign(out.get(), out.get() + (size > 0 ? size : 0));
	}
	return size;
}

Bytes random_bytes(TestRandom &r_rng, size_t p_count, int p_alphabet) {
	Bytes b(p_count);
	for (uint8_t &x : b) {
		x = uint8_t(r_rng.below(p_alphabet));
	}
	return b;
}

// Inputs that reach every kind of instruction: literals only, short and long
// matches, runs, and (at level 2) matches farther back than 8191 bytes.
std::vector<Bytes> corpus() {
	TestRandom rng(7);
	std::vector<Bytes> list;
	for (int n : { 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 31, 32, 33, 100 }) {
		list.push_back(random_bytes(rng, size_t(n), 256));
		list.push_back(Bytes(size_t(n), 'x'));
	}
	list.push_back(random_bytes(rng, 5000, 256));
	list.push_back(random_bytes(rng, 20000, 4));
	list.push_back(Bytes(70000, 0));
	Bytes text;
	const char *words[] = { "the ", "quick ", "brown ", "fox ", "jumps ", "over ", "lazy ", "dog ", "\n" };
	while (text.size() < 100000) {
		const char *w = words[rng.below(9)];
		text.insert(text.end(), w, w + strlen(w));
	}
	list.push_back(text);
	// A random block seen again 10000 and 70000 bytes later.
	Bytes far = random_bytes(rng, 300, 256);
	Bytes filler = random_bytes(rng, 9700, 256);
	far.insert(far.end(), filler.begin(), filler.end());
	far.insert(far.end(), far.begin(), far.begin() + 300);
	Bytes filler2 = random_bytes(rng, 60000, 256);
	far.insert(far.end(), filler2.begin(), filler2.end());
	far.insert(far.end(), far.begin(), far.begin() + 1000);
	list.push_back(far);
	return list;
}

TEST(FastLZ, GoldenStreams) {
	struct Case {
		Bytes input;
		int level;
		Bytes expected;
	};
	const Case cases[] = {
		// Two literals, an 11-byte match at distance 2, three literals.
		{ Bytes(16, 0), 1, { 1, 0, 0, 224, 2, 1, 2, 0, 0, 0 } },
		// Matches of 262, 262 and 71 bytes at distance 2.
		{ Bytes(600, 0), 1, { 1, 0, 0, 224, 253, 1, 224, 253, 1, 224, 62, 1, 2, 0, 0, 0 } },
		// One 595-byte run at distance 1.
		{ Bytes(600, 0), 2, { 33, 0, 0, 224, 255, 255, 76, 0, 2, 0, 0, 0 } },
		{ { 'a', 'b', 'c' }, 1, { 2, 'a', 'b', 'c' } },
		{ { 'a', 'b', 'c' }, 2, { 2, 'a', 'b', 'c' } },
		{ {}, 1, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.input.size() << " bytes, level " << c.level);
		const Bytes out = compress(c.input, c.level);
		EXPECT_EQ(out, c.expected);
		if (!c.input.empty()) {
			Bytes back;
			EXPECT_EQ(decode(out, int(c.input.size()), &back), int(c.input.size()));
			EXPECT_EQ(back, c.input);
		}
	}
}

TEST(FastLZ, LevelFollowsTheInputSize) {
	Bytes out(size_t(bound(65536)));
	fastlz_compress(Bytes(65535, 1).data(), 65535, out.data());
	EXPECT_LT(out[0], 32);
	fastlz_compress(Bytes(65536, 1).data(), 65536, out.data());
	EXPECT_GE(out[0], 32);
	EXPECT_LT(out[0], 64);

	EXPECT_EQ(fastlz_compress_level(3, "abcd", 4, out.data()), 0);
	EXPECT_EQ(fastlz_compress_level(0, "abcd", 4, out.data()), 0);
}

TEST(FastLZ, RoundTripsWithinTheBoundAtBothLevels) {
	for (const Bytes &in : corpus()) {
		for (int level : { 1, 2 }) {
			SCOPED_TRACE(testing::Message() << in.size() << " bytes, level " << level);
			const Bytes out = compress(in, level);
			EXPECT_LE(int(out.size()), bound(int(in.size())));
			Bytes back;
			ASSERT_EQ(decode(out, int(in.size()), &back), int(in.size()));
			EXPECT_EQ(back, in);
			// One byte less room than the decoded size is refused.
			EXPECT_EQ(decode(out, int(in.size()) - 1), 0);
		}
	}
}

TEST(FastLZ, LevelTwoReachesFartherBack) {
	TestRandom rng(3);
	Bytes in = random_bytes(rng, 40000, 256);
	in.insert(in.end(), in.begin(), in.begin() + 2000);
	const Bytes l1 = compress(in, 1);
	const Bytes l2 = compress(in, 2);
	EXPECT_LT(l2.size() + 1500, l1.size());
	Bytes back;
	ASSERT_EQ(decode(l2, int(in.size()), &back), int(in.size()));
	EXPECT_EQ(back, in);
}

TEST(FastLZ, MalformedStreamsAreRefused) {
	// Level marker 3 and above.
	EXPECT_EQ(decode({ 64, 'a' }, 16), 0);
	EXPECT_EQ(decode({ 0xE0, 'a' }, 16), 0);
	// A match that reaches before the start of the output.
	EXPECT_EQ(decode({ 0, 'a', 32, 5 }, 16), 0);
	EXPECT_EQ(decode({ 32, 'a', 32, 5 }, 16), 0);
	// A literal run longer than the input.
	EXPECT_EQ(decode({ 5, 'a', 'b' }, 16), 0);
	// A long match without its length and distance bytes.
	EXPECT_EQ(decode({ 0, 'a', 224, 5 }, 300), 0);
	EXPECT_EQ(decode({ 32, 'a', 224, 255, 255 }, 1000), 0);
	// The far escape without its two distance bytes.
	EXPECT_EQ(decode({ 32, 'a', 63, 255 }, 100000), 0);
	// Nothing at all.
	EXPECT_EQ(decode({}, 16), 0);
}

TEST(FastLZ, TruncatedAndForgedStreamsStayInsideTheirBuffers) {
	TestRandom rng(11);
	for (const Bytes &in : corpus()) {
		if (in.size() > 5000) {
			continue;
		}
		for (int level : { 1, 2 }) {
			const Bytes out = compress(in, level);
			for (size_t cut = 0; cut < out.size(); cut++) {
				const Bytes part(out.begin(), out.begin() + long(cut));
				EXPECT_LT(decode(part, int(in.size())), int(in.size()));
			}
			// Flipped bytes decode to something or to nothing, never beyond the
			// buffers (the sanitizer checks).
			for (int i = 0; i < 50; i++) {
				Bytes forged = out;
				forged[size_t(rng.below(int(forged.size())))] ^= uint8_t(rng.between(1, 255));
				forged[0] &= 63;
				decode(forged, int(in.size()));
			}
		}
	}
	for (int i = 0; i < 2000; i++) {
		Bytes junk = random_bytes(rng, size_t(rng.between(1, 64)), 256);
		junk[0] &= 63;
		EXPECT_LE(decode(junk, 128), 128);
	}
}

} // namespace test_fastlz
