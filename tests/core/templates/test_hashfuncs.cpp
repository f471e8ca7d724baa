#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace test_hashfuncs {

struct MurmurVector {
	std::string data;
	uint32_t seed;
	uint32_t expected;
};

// Published MurmurHash3_x86_32 vectors, each checked against an independent
// implementation when written.
const MurmurVector murmur_vectors[] = {
	{ std::string(""), 0, 0 },
	{ std::string(""), 1, 0x514E28B7 },
	{ std::string(""), 0xffffffff, 0x81F16F39 },
	{ std::string("\0\0\0\0", 4), 0, 0x2362F9DE },
	{ std::string("\0\0\0", 3), 0, 0x85F0B427 },
	{ std::string("\0\0", 2), 0, 0x30F4C306 },
	{ std::string("\0", 1), 0, 0x514E28B7 },
	{ std::string("\xff\xff\xff\xff"), 0, 0x76293B50 },
	{ std::string("\x21\x43\x65\x87"), 0, 0xF55B516B },
	{ std::string("\x21\x43\x65\x87"), 0x5082EDEE, 0x2362F9DE },
	{ std::string("\x21\x43\x65"), 0, 0x7E4A8634 },
	{ std::string("\x21\x43"), 0, 0xA0F7B07A },
	{ std::string("\x21"), 0, 0x72661CF4 },
	{ std::string("aaaa"), 0x9747b28c, 0x5A97808A },
	{ std::string("aaa"), 0x9747b28c, 0x283E0130 },
	{ std::string("aa"), 0x9747b28c, 0x5D211726 },
	{ std::string("a"), 0x9747b28c, 0x7FA09EA6 },
	{ std::string("abcd"), 0x9747b28c, 0xF0478627 },
	{ std::string("abc"), 0x9747b28c, 0xC84A62DD },
	{ std::string("ab"), 0x9747b28c, 0x74875592 },
	{ std::string("abc"), 0, 0xB3DD93FA },
	{ std::string("Hello, world!"), 1234, 0xFAF6CDB3 },
	{ std::string("Hello, world!"), 0x9747b28c, 0x24884CBA },
	{ std::string("xxxxxxxxxxxxxxxxxxxxxxxxxxxx"), 1234, 0x8905AC28 },
	{ std::string(""), 1234, 0x0F2CC00B },
	{ std::string("\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80\xcf\x80"), 0x9747b28c, 0xD58063C1 },
	{ std::string(256, 'a'), 0x9747b28c, 0x37405BDC },
	{ std::string("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), 0, 0xEE925B90 },
	{ std::string("The quick brown fox jumps over the lazy dog"), 0x9747b28c, 0x2FA826CD },
};

TEST(HashFuncs, Murmur3BufferMatchesPublishedVectors) {
	for (const MurmurVector &v : murmur_vectors) {
		EXPECT_EQ(hash_murmur3_buffer(v.data.data(), v.data.size(), v.seed), v.expected)
				<< "length " << v.data.size() << " seed " << v.seed;
	}
}

TEST(HashFuncs, Murmur3BufferDefaultsAndAlignment) {
	// An empty buffer with the default seed is just the final mix of the seed.
	EXPECT_EQ(hash_murmur3_buffer(nullptr, 0), 2743165359u);
	EXPECT_EQ(hash_fmix32(HASH_MURMUR3_SEED), 2743165359u);
	EXPECT_EQ(hash_murmur3_buffer("abc", 3), hash_murmur3_buffer("abc", 3, 0x7F07C65));

	// The same bytes hash alike at any alignment.
	const std::string text = "The quick brown fox jumps over the lazy dog";
	std::vector<uint8_t> storage(text.size() + 8);
	const uint32_t aligned = hash_murmur3_buffer(text.data(), text.size(), 99);
	for (size_t offset = 0; offset < 4; offset++) {
		std::memcpy(storage.data() + offset, text.data(), text.size());
		EXPECT_EQ(hash_murmur3_buffer(storage.data() + offset, text.size(), 99), aligned) << "offset " << offset;
	}
}

TEST(HashFuncs, Murmur3StepsChainWithoutFinalMix) {
	// A 4-byte buffer is one step, the length and the final mix.
	const uint32_t word = 0x87654321;
	EXPECT_EQ(hash_murmur3_buffer("\x21\x43\x65\x87", 4, 0), hash_fmix32(hash_murmur3_one_32(word, 0) ^ 4));

	// The 64-bit step is the low half, then the high half.
	const uint64_t wide = 0x0123456789ABCDEFull;
	EXPECT_EQ(hash_murmur3_one_64(wide, 17), hash_murmur3_one_32(0x01234567, hash_murmur3_one_32(0x89ABCDEF, 17)));
	// An 8-byte buffer hashes the same words, then mixes.
	uint8_t bytes[8];
	std::memcpy(bytes, &wide, 8);
	EXPECT_EQ(hash_murmur3_buffer(bytes, 8, 17), hash_fmix32(hash_murmur3_one_64(wide, 17) ^ 8));

	// Two steps of a 64-bit 0 from the default seed.
	EXPECT_EQ(hash_murmur3_one_64(0), 546098158u);
}

TEST(HashFuncs, FloatsHashByCanonicalBits) {
	const float fnan = std::numeric_limits<float>::quiet_NaN();
	const uint32_t float_nans[] = { 0x7FC00000, 0xFFC00000, 0x7F800001, 0x7FBFFFFF, 0xFFFFFFFF, 0x7FC12345 };
	const uint32_t seed = 42;
	const uint32_t canonical = hash_murmur3_one_32(0x7FC00000, seed);

	EXPECT_EQ(hash_murmur3_one_float(0.0f, seed), hash_murmur3_one_float(-0.0f, seed));
	EXPECT_EQ(hash_murmur3_one_float(-0.0f, seed), hash_murmur3_one_32(0, seed));
	EXPECT_EQ(hash_murmur3_one_float(fnan, seed), canonical);
	for (uint32_t bits : float_nans) {
		float f;
		std::memcpy(&f, &bits, 4);
		ASSERT_TRUE(std::isnan(f));
		EXPECT_EQ(hash_murmur3_one_float(f, seed), canonical) << std::hex << bits;
	}
	// Other values hash their own bits; 1.0 and -1.0 differ.
	EXPECT_EQ(hash_murmur3_one_float(1.0f, seed), hash_murmur3_one_32(0x3F800000, seed));
	EXPECT_NE(hash_murmur3_one_float(1.0f, seed), hash_murmur3_one_float(-1.0f, seed));
	EXPECT_EQ(hash_murmur3_one_float(1.5f), hash_murmur3_one_32(0x3FC00000, HASH_MURMUR3_SEED));
}

TEST(HashFuncs, DoublesHashByCanonicalBits) {
	const uint64_t double_nans[] = { 0x7FF8000000000000ull, 0xFFF8000000000000ull, 0x7FF0000000000001ull, 0x7FFFFFFFFFFFFFFFull };
	const uint32_t seed = 7;
	const uint32_t canonical = hash_murmur3_one_64(0x7FF8000000000000ull, seed);

	EXPECT_EQ(hash_murmur3_one_double(0.0, seed), hash_murmur3_one_64(0, seed));
	EXPECT_EQ(hash_murmur3_one_double(-0.0, seed), hash_murmur3_one_64(0, seed));
	for (uint64_t bits : double_nans) {
		double d;
		std::memcpy(&d, &bits, 8);
		ASSERT_TRUE(std::isnan(d));
		EXPECT_EQ(hash_murmur3_one_double(d, seed), canonical) << std::hex << bits;
	}
	EXPECT_EQ(hash_murmur3_one_double(1.0, seed), hash_murmur3_one_64(0x3FF0000000000000ull, seed));
}

TEST(HashFuncs, Uint64IsWangsMix) {
	// Values checked against an independent implementation.
	const struct {
		uint64_t in;
		uint32_t out;
	} cases[] = {
		{ 0, 720020139u },
		{ 1, 357654460u },
		{ 0xDEADBEEFCAFEBABEull, 4217465857u },
		{ 0xFFFFFFFFFFFFFFFFull, 532412650u },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(hash_uint64(c.in), c.out) << c.in;
	}
}

TEST(HashFuncs, Djb2) {
	EXPECT_EQ(hash_djb2(""), 5381u);
	EXPECT_EQ(hash_djb2("a"), 177670u);
	// Bytes count as unsigned values.
	EXPECT_EQ(hash_djb2("\xE9"), 5381u * 33 + 0xE9);
	// Wraps in 32 bits.
	const char *long_text = "a fairly long text that overflows thirty-two bits many times";
	uint32_t h = 5381;
	for (const char *c = long_text; *c; c++) {
		h = h * 33 + uint8_t(*c);
	}
	EXPECT_EQ(hash_djb2(long_text), h);
	EXPECT_EQ(hash_djb2_buffer(reinterpret_cast<const uint8_t *>(long_text), std::strlen(long_text)), h);

	// The counted form takes exactly the count, zero bytes included.
	const uint8_t with_nul[] = { 'a', 0, 'b' };
	EXPECT_EQ(hash_djb2_buffer(with_nul, 3), (177670u * 33 + 0) * 33 + 'b');
	EXPECT_EQ(hash_djb2_one_32('b', hash_djb2_one_32('a')), hash_djb2("ab"));
	EXPECT_EQ(hash_djb2_one_64(0xFFFFFFFFull, 5381), 5381ull * 33 + 0xFFFFFFFFull);
}

TEST(HashFuncs, Djb2Floats) {
	const double dnan = std::numeric_limits<double>::quiet_NaN();
	const uint32_t prev = 1000;
	EXPECT_EQ(hash_djb2_one_float(0.0, prev), prev * 33 + 720020139u);
	EXPECT_EQ(hash_djb2_one_float(-0.0, prev), prev * 33 + 720020139u);
	EXPECT_EQ(hash_djb2_one_float(dnan, prev), prev * 33 + hash_uint64(0x7FF8000000000000ull));
	EXPECT_EQ(hash_djb2_one_float(-dnan, prev), hash_djb2_one_float(dnan, prev));
	EXPECT_EQ(hash_djb2_one_float(2.0, prev), prev * 33 + hash_uint64(0x4000000000000000ull));

	const uint64_t prev64 = 0x123456789ull;
	EXPECT_EQ(hash_djb2_one_float_64(-0.0, prev64), prev64 * 33);
	EXPECT_EQ(hash_djb2_one_float_64(dnan, prev64), prev64 * 33 + 0x7FF8000000000000ull);
	EXPECT_EQ(hash_djb2_one_float_64(2.0, prev64), prev64 * 33 + 0x4000000000000000ull);
}

// A key type that carries its own 32-bit hash.
struct SelfHashedKey {
	uint32_t value = 0;
	uint32_t hash() const { return value * 3u; }
};

TEST(HashFuncs, DefaultHasherUsesTheKeysOwnHash) {
	EXPECT_EQ(HashMapHasherDefault::hash(SelfHashedKey { 7 }), 21u);
	// Integers still go through the mixers.
	EXPECT_EQ(HashMapHasherDefault::hash(uint32_t(7)), hash_fmix32(7));
	EXPECT_EQ(HashMapHasherDefault::hash(uint64_t(7)), hash_uint64(7));
}

} // namespace test_hashfuncs
