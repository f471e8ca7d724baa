#include "core/io/smaz.h"
#include "core/io/smaz_tables.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace test_smaz {

// Compresses into a buffer of exactly p_room bytes; the result holds the
// returned count (negative room gives nothing).
std::string compress(const std::string &p_in, int p_room, int *r_ret = nullptr) {
	std::unique_ptr<char[]> out(new char[size_t(p_room)]);
	const int ret = smaz_compress(p_in.data(), int(p_in.size()), out.get(), p_room);
	if (r_ret) {
		*r_ret = ret;
	}
	return ret <= p_room ? std::string(out.get(), size_t(ret)) : std::string();
}

std::string compress(const std::string &p_in) {
	return compress(p_in, int(p_in.size()) * 2 + 16);
}

// Decodes from and into heap blocks of exactly the given sizes.
int decompress(const std::string &p_in, int p_room, std::string *r_out = nullptr) {
	std::unique_ptr<char[]> in(new char[p_in.size()]);
	memcpy(in.get(), p_in.data(), p_in.size());
	std::unique_ptr<char[]> out(new char[size_t(p_room)]);
	const int ret = smaz_decompress(in.get(), int(p_in.size()), out.get(), p_room);
	if (r_out && ret <= p_room) {
		*r_out = std::string(out.get(), size_t(ret));
	}
	return ret;
}

std::string bytes(std::initializer_list<int> p_list) {
	std::string s;
	for (int b : p_list) {
		s += char(b);
	}
	return s;
}

TEST(Smaz, DesignedStreams) {
	EXPECT_EQ(compress("the"), bytes({ 1 }));
	EXPECT_EQ(compress(std::string(1, char(200))), bytes({ 254, 200 }));
	EXPECT_EQ(compress(""), "");

	// Bytes that match no codebook string: runs of 256 and then the rest.
	std::string unmatched;
	for (int i = 0; i < 300; i++) {
		unmatched += char(128 + i % 100);
	}
	const std::string out = compress(unmatched);
	ASSERT_EQ(out.size(), 258u + 46u);
	EXPECT_EQ(uint8_t(out[0]), 255);
	EXPECT_EQ(uint8_t(out[1]), 255);
	EXPECT_EQ(out.substr(2, 256), unmatched.substr(0, 256));
	EXPECT_EQ(uint8_t(out[258]), 255);
	EXPECT_EQ(uint8_t(out[259]), 43);
	EXPECT_EQ(out.substr(260), unmatched.substr(256));

	// Pending verbatim bytes come before the code that ends them.
	EXPECT_EQ(compress(bytes({ 200, 201 }) + "the"), bytes({ 255, 1, 200, 201, 1 }));
	EXPECT_EQ(compress(bytes({ 200 }) + "the"), bytes({ 254, 200, 1 }));
}

TEST(Smaz, EveryCodebookStringIsItsOwnCode) {
	for (int code = 0; code < smaz_tables::CODEBOOK_SIZE; code++) {
		const std::string s(smaz_tables::codebook[code], smaz_tables::codebook_length[code]);
		ASSERT_EQ(strlen(smaz_tables::codebook[code]), smaz_tables::codebook_length[code]);
		EXPECT_EQ(compress(s), bytes({ code })) << '"' << s << '"';
		std::string back;
		EXPECT_EQ(decompress(bytes({ code }), 7, &back), int(s.size()));
		EXPECT_EQ(back, s);
	}
	EXPECT_STREQ(smaz_tables::codebook[0], " ");
	EXPECT_STREQ(smaz_tables::codebook[9], "n");
	EXPECT_STREQ(smaz_tables::codebook[253], ".com");
}

TEST(Smaz, RandomTextsRoundTrip) {
	TestRandom rng(5);
	const std::string alphabet = "etaoinshrdlu ETAOIN.,;\r\n\"<>/=-0123456789";
	for (int i = 0; i < 300; i++) {
		std::string text;
		const int length = rng.below(400);
		for (int j = 0; j < length; j++) {
			text += rng.below(20) == 0 ? char(rng.below(256)) : alphabet[size_t(rng.below(int(alphabet.size())))];
		}
		const std::string packed = compress(text);
		std::string back;
		ASSERT_EQ(decompress(packed, int(text.size()), &back), int(text.size()));
		EXPECT_EQ(back, text);
	}
	const std::string prose = "This is a small string that compresses well, as it is made of the words the codebook was made from.";
	EXPECT_LT(compress(prose).size(), prose.size() * 2 / 3);
}

TEST(Smaz, TooLittleRoomGivesCapacityPlusOne) {
	const std::string text = "the lazy dog was here, and there";
	const std::string packed = compress(text);
	for (int room = 0; room < int(packed.size()); room++) {
		int ret = 0;
		compress(text, room, &ret);
		EXPECT_EQ(ret, room + 1) << room;
	}
	EXPECT_EQ(decompress(packed, int(text.size()) - 1), int(text.size()));
	EXPECT_EQ(decompress(bytes({ 254, 'x' }), 0), 1);
	EXPECT_EQ(decompress(bytes({ 255, 3, 'a', 'b', 'c', 'd' }), 3), 4);
}

TEST(Smaz, TruncatedStreamsStopInsideTheInput) {
	std::string text;
	for (int i = 0; i < 40; i++) {
		text += "the " + std::string(size_t(i % 5 + 1), char(150 + i));
	}
	const std::string packed = compress(text);
	for (size_t cut = 0; cut < packed.size(); cut++) {
		std::string back;
		const int ret = decompress(packed.substr(0, cut), 1000, &back);
		// Either the decoded prefix, or the failure value for an instruction
		// cut short.
		if (ret != 1001) {
			EXPECT_EQ(back, text.substr(0, back.size()));
		}
	}
	EXPECT_EQ(decompress(bytes({ 254 }), 10), 11);
	EXPECT_EQ(decompress(bytes({ 255 }), 10), 11);
	EXPECT_EQ(decompress(bytes({ 255, 5, 'a' }), 10), 11);
}

} // namespace test_smaz
