#include "core/math/fixed128.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace test_fixed128 {

// Expected values below were computed exactly with Python's fractions module.

struct Bits {
	int64_t hi;
	uint64_t lo;
};

Fixed128 make(Bits p_bits) {
	Fixed128 f;
	f.hi = p_bits.hi;
	f.lo = p_bits.lo;
	return f;
}

Fixed128 make(int64_t p_hi, uint64_t p_lo) {
	return make(Bits { p_hi, p_lo });
}

const uint64_t HALF = uint64_t(1) << 63;
const uint64_t ALL_ONES = ~uint64_t(0);

#define EXPECT_FIXED(m_value, m_hi, m_lo)             \
	do {                                              \
		Fixed128 _v = (m_value);                      \
		EXPECT_EQ(_v.hi, int64_t(m_hi)) << #m_value;  \
		EXPECT_EQ(_v.lo, uint64_t(m_lo)) << #m_value; \
	} while (0)

TEST(Fixed128, FromDouble) {
	EXPECT_FIXED(Fixed128::from_double(-0.5), -1, HALF);
	EXPECT_EQ(Fixed128::to_double(Fixed128::from_double(-0.5)), -0.5);
	EXPECT_FIXED(Fixed128::from_double(0.0), 0, 0);
	EXPECT_FIXED(Fixed128::from_double(-0.0), 0, 0);
	EXPECT_FIXED(Fixed128::from_double(2.75), 2, HALF + (HALF >> 1));
	EXPECT_FIXED(Fixed128::from_double(-2.75), -3, HALF >> 1);
	// 0.1 as a double is a little above 0.1: its 53 bits scaled by 2^64.
	EXPECT_FIXED(Fixed128::from_double(0.1), 0, UINT64_C(1844674407370955264));

	// Saturation at both ends; -2^63 itself is the smallest value exactly.
	EXPECT_FIXED(Fixed128::from_double(1e300), INT64_MAX, ALL_ONES);
	EXPECT_FIXED(Fixed128::from_double(-1e300), INT64_MIN, 0);
	EXPECT_FIXED(Fixed128::from_double(0x1p63), INT64_MAX, ALL_ONES);
	EXPECT_FIXED(Fixed128::from_double(-0x1p63), INT64_MIN, 0);
	EXPECT_FIXED(Fixed128::from_double(INFINITY), INT64_MAX, ALL_ONES);
	EXPECT_FIXED(Fixed128::from_double(-INFINITY), INT64_MIN, 0);
	EXPECT_FIXED(Fixed128::from_double(0x1p62 + 0x1p10), INT64_C(1) << 62 | 1024, 0);
	// NaN has no value to keep: it becomes zero.
	EXPECT_FIXED(Fixed128::from_double(NAN), 0, 0);

	// The fraction is truncated in magnitude before negation, so a negative
	// value is never stored below its double.
	double tiny = 0x1p-70;
	EXPECT_FIXED(Fixed128::from_double(tiny), 0, 0);
	EXPECT_FIXED(Fixed128::from_double(-tiny), 0, 0);
	EXPECT_FIXED(Fixed128::from_double(-0x1p-64 * 3.5), -1, ALL_ONES - 2);

	// The constructor is the same conversion.
	EXPECT_EQ(Fixed128(-0.5), Fixed128::from_double(-0.5));
}

TEST(Fixed128, ToDouble) {
	EXPECT_EQ(Fixed128::to_double(make(0, 0)), 0.0);
	EXPECT_EQ(Fixed128::to_double(make(3, HALF)), 3.5);
	EXPECT_EQ(Fixed128::to_double(make(-4, HALF)), -3.5);
	EXPECT_EQ(Fixed128::to_double(make(0, 1)), 0x1p-64);
	EXPECT_EQ(Fixed128::to_double(make(-1, ALL_ONES)), -0x1p-64);
	EXPECT_EQ(Fixed128::to_double(make(INT64_MIN, 0)), -0x1p63);
	EXPECT_EQ(Fixed128::to_double(make(INT64_MAX, ALL_ONES)), 0x1p63);
	// Fractions below the double's precision are lost only in the conversion.
	EXPECT_NEAR(Fixed128::to_double(Fixed128::from_double(-1e-12)), -1e-12, 0x1p-64);
	const double samples[] = { 1.0, -1.0, 0.1, -1234.5678, 1e18, -0.001, 0x1p-64 };
	for (double d : samples) {
		EXPECT_EQ(Fixed128::to_double(Fixed128::from_double(d)), d) << d;
	}
}

TEST(Fixed128, FromStringDesignCases) {
	const char *end = nullptr;
	const char *text = "  -0x1.8";
	EXPECT_FIXED(Fixed128::from_string(text, &end), -2, HALF);
	EXPECT_EQ(Fixed128::to_double(Fixed128::from_string(text)), -1.5);
	EXPECT_EQ(end, text + strlen(text));

	text = "3.25abc";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 3, HALF >> 1);
	EXPECT_EQ(end, text + 4);

	// A form feed is not skipped and is no digit: nothing is read.
	text = "\f1";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 0, 0);
	EXPECT_EQ(end, text);

	EXPECT_FIXED(Fixed128::from_string("0.1"), 0, UINT64_C(1844674407370955161));
	EXPECT_FIXED(Fixed128::from_string(" \t\n\v\r7"), 7, 0);
}

TEST(Fixed128, FromStringTable) {
	struct Case {
		const char *text;
		Bits expected;
	};
	const Case cases[] = {
		{ "0.1", { INT64_C(0), UINT64_C(1844674407370955161) } },
		{ "1.0", { INT64_C(1), UINT64_C(0) } },
		{ "-0.1", { INT64_C(-1), UINT64_C(16602069666338596455) } },
		{ "12345.6789", { INT64_C(12345), UINT64_C(12523494551641414592) } },
		{ "-98765.4321", { INT64_C(-98766), UINT64_C(10475905959459654363) } },
		{ "0.3333333333333333333333333333333333333333", { INT64_C(0), UINT64_C(6148914691236517205) } },
		{ "0x0.1", { INT64_C(0), UINT64_C(1152921504606846976) } },
		{ "0XfF.Ff", { INT64_C(255), UINT64_C(18374686479671623680) } },
		{ "-0x7fffffff.123456789abcdef0123", { INT64_C(-2147483648), UINT64_C(17134975606245761296) } },
		{ "+2.5", { INT64_C(2), UINT64_C(9223372036854775808) } },
		{ "9223372036854775807.99999999999999999999999", { INT64_C(9223372036854775807), UINT64_C(18446744073709551615) } },
		{ "0.00000000000000000005421010862427522170037264004349708557128906250", { INT64_C(0), UINT64_C(1) } },
		{ "0.00000000000000000005421010862427522170037264004349708557128906249", { INT64_C(0), UINT64_C(0) } },
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		Fixed128 v = Fixed128::from_string(c.text, &end);
		EXPECT_EQ(v.hi, c.expected.hi) << c.text;
		EXPECT_EQ(v.lo, c.expected.lo) << c.text;
		EXPECT_EQ(end, c.text + strlen(c.text)) << c.text;
	}
}

TEST(Fixed128, FromStringEdges) {
	const char *end = nullptr;
	const char *text = "";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 0, 0);
	EXPECT_EQ(end, text);

	// A sign without digits, a prefix without digits and a bare separator are
	// consumed and read as zero.
	text = "-";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 0, 0);
	EXPECT_EQ(end, text + 1);
	text = "0x";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 0, 0);
	EXPECT_EQ(end, text + 2);
	text = "5.";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 5, 0);
	EXPECT_EQ(end, text + 2);
	text = ".5";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 0, HALF);
	EXPECT_EQ(end, text + 2);

	// Decimal text stops at hexadecimal letters; a second separator ends it.
	text = "12ab";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 12, 0);
	EXPECT_EQ(end, text + 2);
	text = "1.5.5";
	EXPECT_FIXED(Fixed128::from_string(text, &end), 1, HALF);
	EXPECT_EQ(end, text + 3);

	// The integer part wraps without a check: 2^64 + 3 reads as 3.
	EXPECT_FIXED(Fixed128::from_string("18446744073709551619"), 3, 0);
}

TEST(Fixed128, NegateAddSub) {
	EXPECT_FIXED(Fixed128::negate(make(0, HALF)), -1, HALF);
	EXPECT_FIXED(Fixed128::negate(make(1, 0)), -1, 0);
	EXPECT_FIXED(Fixed128::negate(make(0, 0)), 0, 0);
	EXPECT_FIXED(Fixed128::negate(make(INT64_MIN, 0)), INT64_MIN, 0);
	EXPECT_FIXED(-make(2, 1), -3, ALL_ONES);

	// Carry and borrow between the words.
	EXPECT_FIXED(Fixed128::add(make(0, ALL_ONES), make(0, 1)), 1, 0);
	EXPECT_FIXED(Fixed128::sub(make(1, 0), make(0, 1)), 0, ALL_ONES);
	EXPECT_FIXED(make(0, HALF) - make(1, 0), -1, HALF);
	EXPECT_FIXED(make(-1, HALF) + make(0, HALF), 0, 0);
	// Both wrap on overflow.
	EXPECT_FIXED(Fixed128::add(make(INT64_MAX, ALL_ONES), make(0, 1)), INT64_MIN, 0);
	EXPECT_FIXED(Fixed128::sub(make(INT64_MIN, 0), make(0, 1)), INT64_MAX, ALL_ONES);
}

TEST(Fixed128, MulRounding) {
	// The discarded half rounds up in magnitude: ties go away from zero.
	EXPECT_FIXED(Fixed128::mul(make(0, 1), make(0, HALF)), 0, 1);
	EXPECT_FIXED(Fixed128::mul(make(-1, ALL_ONES), make(0, HALF)), -1, ALL_ONES);
	EXPECT_FIXED(Fixed128::mul(make(0, 3), make(0, HALF)), 0, 2);
	EXPECT_FIXED(Fixed128::mul(make(0, 3), make(-1, HALF)), -1, ALL_ONES - 1);
	// Below a half rounds down, above it up.
	EXPECT_FIXED(Fixed128::mul(make(0, 1), make(0, HALF - 1)), 0, 0);
	EXPECT_FIXED(Fixed128::mul(make(0, 1), make(0, HALF + 1)), 0, 1);
	EXPECT_FIXED(Fixed128::mul(make(-1, ALL_ONES), make(0, HALF - 1)), 0, 0);

	EXPECT_FIXED(make(3, HALF) * make(-2, 0), -7, 0);
	EXPECT_FIXED(make(INT64_MIN, 0) * make(1, 0), INT64_MIN, 0);
	// Bits above the integer part are dropped: 2^62 * 4 wraps to 0.
	EXPECT_FIXED(make(INT64_C(1) << 62, 0) * make(4, 0), 0, 0);
}

TEST(Fixed128, MulTable) {
	struct Case {
		Bits a, b, expected;
	};
	const Case cases[] = {
		{ { INT64_C(-50632), UINT64_C(6439122377009584370) }, { INT64_C(93), UINT64_C(1736392818365009963) }, { INT64_C(-4713510), UINT64_C(9289761413873144902) } },
		{ { INT64_C(-108), UINT64_C(10447393073955560614) }, { INT64_C(-1), UINT64_C(8281716408325703719) }, { INT64_C(59), UINT64_C(3708080248678599210) } },
		{ { INT64_C(0), UINT64_C(11574100089835139896) }, { INT64_C(-150), UINT64_C(7801073692165394191) }, { INT64_C(-94), UINT64_C(2773582263728749040) } },
		{ { INT64_C(-35), UINT64_C(2610796082954660034) }, { INT64_C(-1), UINT64_C(8472849883061164380) }, { INT64_C(18), UINT64_C(15633282748774554351) } },
		{ { INT64_C(598951), UINT64_C(10728629367260437474) }, { INT64_C(140), UINT64_C(1797276903956378115) }, { INT64_C(83911577), UINT64_C(11468874169017725133) } },
		{ { INT64_C(0), UINT64_C(12551164187995604260) }, { INT64_C(119), UINT64_C(5794992457191552792) }, { INT64_C(81), UINT64_C(3345181118162250896) } },
		{ { INT64_C(-1705916948), UINT64_C(13864082450843596883) }, { INT64_C(85831), UINT64_C(4502785970640448032) }, { INT64_C(-146420973907665), UINT64_C(16587850368231803706) } },
		{ { INT64_C(618341636), UINT64_C(8279529517580348704) }, { INT64_C(-536801), UINT64_C(16268814879702562098) }, { INT64_C(-331925863450721), UINT64_C(5793138473948616862) } },
		{ { INT64_C(-442183), UINT64_C(9426966943104316446) }, { INT64_C(195), UINT64_C(1431845093225017808) }, { INT64_C(-86259908), UINT64_C(4353856629838735170) } },
		{ { INT64_C(-623242), UINT64_C(11987092938049003377) }, { INT64_C(72103), UINT64_C(8415503028500634845) }, { INT64_C(-44937855398), UINT64_C(1100871038405701171) } },
		{ { INT64_C(-68158), UINT64_C(6195298207599077051) }, { INT64_C(1389698624), UINT64_C(5711247999117884214) }, { INT64_C(-94718612108485), UINT64_C(15580783973029820499) } },
		{ { INT64_C(1904904516), UINT64_C(7116595950230235986) }, { INT64_C(-484123), UINT64_C(1094840674651033849) }, { INT64_C(-922207976127428), UINT64_C(3126900492003047908) } },
		{ { INT64_C(0), UINT64_C(4025222987624456960) }, { INT64_C(-531748802), UINT64_C(4826343784631734065) }, { INT64_C(-116031724), UINT64_C(16660282275431954394) } },
		{ { INT64_C(862524475), UINT64_C(8286044980549974810) }, { INT64_C(0), UINT64_C(2525841537240494425) }, { INT64_C(118102150), UINT64_C(11371270070316386038) } },
		{ { INT64_C(715887), UINT64_C(6618159778303122250) }, { INT64_C(-324100191), UINT64_C(14190129942491177123) }, { INT64_C(-232019229161524), UINT64_C(11648391157735791598) } },
		{ { INT64_C(-4), UINT64_C(14142453010766984055) }, { INT64_C(-68), UINT64_C(15083111712870577057) }, { INT64_C(217), UINT64_C(4115349930381476007) } },
		{ { INT64_C(156), UINT64_C(6811526131810497537) }, { INT64_C(1482823830), UINT64_C(2314909749398616512) }, { INT64_C(231868055494), UINT64_C(14011838886220432372) } },
		{ { INT64_C(0), UINT64_C(16066735933869247375) }, { INT64_C(1713419473), UINT64_C(12554394739465525395) }, { INT64_C(1492353236), UINT64_C(15510757265583855472) } },
		{ { INT64_C(1034062382), UINT64_C(1909922256862383277) }, { INT64_C(144627902), UINT64_C(3516125473068251432) }, { INT64_C(149554273057859075), UINT64_C(8986745396459913971) } },
		{ { INT64_C(-1290051973), UINT64_C(12173861371546156295) }, { INT64_C(38), UINT64_C(10455312238105283016) }, { INT64_C(-49753155266), UINT64_C(6672130577731046737) } },
		{ { INT64_C(218054), UINT64_C(16128585671278343069) }, { INT64_C(-1), UINT64_C(6743952944551991395) }, { INT64_C(-138337), UINT64_C(16585918201010561549) } },
		{ { INT64_C(120956), UINT64_C(2266039225740819858) }, { INT64_C(-488626), UINT64_C(409093487489975590) }, { INT64_C(-59102303798), UINT64_C(9878084614087159822) } },
		{ { INT64_C(-786091), UINT64_C(16561715280864812454) }, { INT64_C(0), UINT64_C(8829016395800320922) }, { INT64_C(-376240), UINT64_C(589501673669710490) } },
		{ { INT64_C(243), UINT64_C(17542587432250701942) }, { INT64_C(0), UINT64_C(12729500097730559595) }, { INT64_C(168), UINT64_C(6321090274799209995) } },
	};
	for (const Case &c : cases) {
		Fixed128 r = Fixed128::mul(make(c.a), make(c.b));
		EXPECT_EQ(r.hi, c.expected.hi) << c.a.hi << ":" << c.a.lo << " * " << c.b.hi << ":" << c.b.lo;
		EXPECT_EQ(r.lo, c.expected.lo) << c.a.hi << ":" << c.a.lo << " * " << c.b.hi << ":" << c.b.lo;
		Fixed128 swapped = Fixed128::mul(make(c.b), make(c.a));
		EXPECT_EQ(swapped, r);
	}
}

TEST(Fixed128, DivDesignCases) {
	EXPECT_FIXED(Fixed128::div(make(1, 0), make(3, 0)), 0, UINT64_C(6148914691236517205));
	// Division by zero saturates by the sign of the dividend.
	EXPECT_FIXED(Fixed128::div(make(1, 0), make(0, 0)), INT64_MAX, ALL_ONES);
	EXPECT_FIXED(Fixed128::div(make(-1, 0), make(0, 0)), INT64_MIN, 0);
	EXPECT_FIXED(Fixed128::div(make(0, 0), make(0, 0)), INT64_MAX, ALL_ONES);
	EXPECT_FIXED(make(-1, HALF) / make(0, 0), INT64_MIN, 0);

	// Truncation towards zero for both signs.
	EXPECT_FIXED(Fixed128::div(make(-1, 0), make(3, 0)), -1, ALL_ONES - UINT64_C(6148914691236517205) + 1);
	EXPECT_FIXED(make(10, 0) / make(4, 0), 2, HALF);
	EXPECT_FIXED(make(-10, 0) / make(-4, 0), 2, HALF);
	EXPECT_FIXED(make(0, 0) / make(-4, 0), 0, 0);
	EXPECT_FIXED(make(0, 1) / make(2, 0), 0, 0);
	EXPECT_FIXED(make(-1, ALL_ONES) / make(2, 0), 0, 0);
	// A divisor below 1 takes the long path.
	EXPECT_FIXED(make(3, 0) / make(0, HALF), 6, 0);
	// 2^61 / 0.25 = 2^63 is just out of range.
	EXPECT_FIXED(make(INT64_C(1) << 61, 0) / make(0, HALF >> 1), INT64_MAX, ALL_ONES);
	EXPECT_FIXED(make(-(INT64_C(1) << 61), 0) / make(0, HALF >> 1), INT64_MIN, 0);
}

TEST(Fixed128, DivTable) {
	struct Case {
		Bits a, b, expected;
	};
	const Case cases[] = {
		{ { INT64_C(0), UINT64_C(18050161960406719238) }, { INT64_C(-886517), UINT64_C(5604180224870942814) }, { INT64_C(-1), UINT64_C(18446723712940219416) } },
		{ { INT64_C(233615), UINT64_C(14239741102483498863) }, { INT64_C(-1), UINT64_C(18437688286438743008) }, { INT64_C(-475878047), UINT64_C(8064735025059664653) } },
		{ { INT64_C(252), UINT64_C(14543399393962177376) }, { INT64_C(251016), UINT64_C(14869525402085562119) }, { INT64_C(0), UINT64_C(18576935061905214) } },
		{ { INT64_C(91), UINT64_C(9090220536709249208) }, { INT64_C(0), UINT64_C(503271338191142) }, { INT64_C(3353546), UINT64_C(12760563757514845931) } },
		{ { INT64_C(-1050571072554), UINT64_C(5671969114897074428) }, { INT64_C(0), UINT64_C(17284990225734314527) }, { INT64_C(-1121181756747), UINT64_C(3210112949864514684) } },
		{ { INT64_C(-107120), UINT64_C(14379932037196929637) }, { INT64_C(-1), UINT64_C(12216587190437980707) }, { INT64_C(317167), UINT64_C(2004655014475629665) } },
		{ { INT64_C(4192941208936301881), UINT64_C(35202191222818923) }, { INT64_C(88896), UINT64_C(11863711771144844249) }, { INT64_C(47166474021502), UINT64_C(5664556386337203199) } },
		{ { INT64_C(0), UINT64_C(13124728952453398640) }, { INT64_C(-46), UINT64_C(2047385490333607279) }, { INT64_C(-1), UINT64_C(18160733792303753952) } },
		{ { INT64_C(1018856), UINT64_C(17453669959535347169) }, { INT64_C(-1), UINT64_C(18446744073701781072) }, { INT64_C(-2418697240969664217), UINT64_C(16155992151049974290) } },
		{ { INT64_C(-1), UINT64_C(127054550748799969) }, { INT64_C(0), UINT64_C(10643127177170940) }, { INT64_C(-1722), UINT64_C(13476510783866343587) } },
		{ { INT64_C(-251), UINT64_C(7454877970246258474) }, { INT64_C(163486), UINT64_C(6463877758182088426) }, { INT64_C(-1), UINT64_C(18418468453922284358) } },
		{ { INT64_C(248), UINT64_C(14745534132174286017) }, { INT64_C(0), UINT64_C(1724228) }, { INT64_C(2661793025291401), UINT64_C(14158004566189651889) } },
		{ { INT64_C(49), UINT64_C(16080818775524278451) }, { INT64_C(-65), UINT64_C(17930350937805234436) }, { INT64_C(-1), UINT64_C(4078477557416669416) } },
		{ { INT64_C(1196108999896074498), UINT64_C(10817856370779391136) }, { INT64_C(-1), UINT64_C(18444382860316127820) }, { INT64_MIN, UINT64_C(1) } },
		{ { INT64_C(854638), UINT64_C(10760885523243856721) }, { INT64_C(234), UINT64_C(15258033915423509339) }, { INT64_C(3639), UINT64_C(8061432027377846116) } },
		{ { INT64_C(-131), UINT64_C(8789752030624301093) }, { INT64_C(192002), UINT64_C(14324010405598070444) }, { INT64_C(-1), UINT64_C(18434203975251402082) } },
		{ { INT64_C(158), UINT64_C(8734402955844597104) }, { INT64_C(-1), UINT64_C(18445631588890497057) }, { INT64_C(-2627740), UINT64_C(14787782939108967041) } },
		{ { INT64_C(-3580928548321760435), UINT64_C(9546429643294150591) }, { INT64_C(-260566), UINT64_C(17398552612610010785) }, { INT64_C(13742934651287), UINT64_C(18144809233542224861) } },
		{ { INT64_C(0), UINT64_C(8341173575909739346) }, { INT64_C(0), UINT64_C(12750569) }, { INT64_C(654180497820), UINT64_C(2140835023988097186) } },
		{ { INT64_C(0), UINT64_C(11299145091213126211) }, { INT64_C(51), UINT64_C(9447711714770147008) }, { INT64_C(0), UINT64_C(219349077323636104) } },
		{ { INT64_C(556103931523), UINT64_C(14893202849571103976) }, { INT64_C(919114), UINT64_C(9651514561974497659) }, { INT64_C(605043), UINT64_C(2469778887383095275) } },
		{ { INT64_C(212429), UINT64_C(17400205622914029154) }, { INT64_C(-127530), UINT64_C(10761146937288999404) }, { INT64_C(-2), UINT64_C(6166139898097239013) } },
		{ { INT64_C(-449146), UINT64_C(14007742430920517637) }, { INT64_C(-1), UINT64_C(18446744073698319738) }, { INT64_C(737656454778792945), UINT64_C(6736269978942282501) } },
		{ { INT64_C(0), UINT64_C(13210080179617226885) }, { INT64_C(-1), UINT64_C(18444168393134297053) }, { INT64_C(-5129), UINT64_C(4193221868771869085) } },
		// 1.5 / 2^-63: out of range although the divisor's top bit is above the dividend's integer bits.
		{ { INT64_C(1), UINT64_C(9223372036854775808) }, { INT64_C(0), UINT64_C(2) }, { INT64_C(9223372036854775807), UINT64_C(18446744073709551615) } },
		// -1.5 / 2^-63: the same, negative.
		{ { INT64_C(-2), UINT64_C(9223372036854775808) }, { INT64_C(0), UINT64_C(2) }, { INT64_MIN, UINT64_C(1) } },
		// -2^63 / -1 is out of range (it does not wrap).
		{ { INT64_MIN, UINT64_C(0) }, { INT64_C(-1), UINT64_C(0) }, { INT64_C(9223372036854775807), UINT64_C(18446744073709551615) } },
		// -2^63 / 1 is the smallest value exactly.
		{ { INT64_MIN, UINT64_C(0) }, { INT64_C(1), UINT64_C(0) }, { INT64_MIN, UINT64_C(0) } },
		// 7 / -2 truncates towards zero: -3.5.
		{ { INT64_C(7), UINT64_C(0) }, { INT64_C(-2), UINT64_C(0) }, { INT64_C(-4), UINT64_C(9223372036854775808) } },
		// 1 / 2^-64 is out of range.
		{ { INT64_C(1), UINT64_C(0) }, { INT64_C(0), UINT64_C(1) }, { INT64_C(9223372036854775807), UINT64_C(18446744073709551615) } },
	};
	for (const Case &c : cases) {
		Fixed128 r = Fixed128::div(make(c.a), make(c.b));
		EXPECT_EQ(r.hi, c.expected.hi) << c.a.hi << ":" << c.a.lo << " / " << c.b.hi << ":" << c.b.lo;
		EXPECT_EQ(r.lo, c.expected.lo) << c.a.hi << ":" << c.a.lo << " / " << c.b.hi << ":" << c.b.lo;
	}
}

TEST(Fixed128, CompareAndFloor) {
	const Fixed128 ordered[] = { make(INT64_MIN, 0), make(-1, 0), make(-1, HALF), make(0, 0), make(0, 1), make(0, ALL_ONES), make(1, 0), make(INT64_MAX, ALL_ONES) };
	const int count = int(sizeof(ordered) / sizeof(ordered[0]));
	for (int i = 0; i < count; i++) {
		for (int j = 0; j < count; j++) {
			int expected = i < j ? -1 : (i > j ? 1 : 0);
			EXPECT_EQ(Fixed128::cmp(ordered[i], ordered[j]), expected) << i << " " << j;
			EXPECT_EQ(ordered[i] < ordered[j], i < j);
			EXPECT_EQ(ordered[i] <= ordered[j], i <= j);
			EXPECT_EQ(ordered[i] > ordered[j], i > j);
			EXPECT_EQ(ordered[i] >= ordered[j], i >= j);
			EXPECT_EQ(ordered[i] == ordered[j], i == j);
			EXPECT_EQ(ordered[i] != ordered[j], i != j);
		}
	}

	EXPECT_FIXED(Fixed128::floor(make(-1, HALF)), -1, 0);
	EXPECT_FIXED(Fixed128::floor(make(1, HALF + (HALF >> 1))), 1, 0);
	EXPECT_FIXED(Fixed128::floor(make(-3, 0)), -3, 0);
}

TEST(Fixed128, SnapsDecimalSteps) {
	// The snapping a range does: round value / step to a whole count, then
	// multiply back. 0.7 / 0.1 is exactly 7 steps here, not 6.999....
	Fixed128 value = Fixed128::from_string("0.7");
	Fixed128 step = Fixed128::from_string("0.1");
	Fixed128 steps = Fixed128::floor(value / step + Fixed128(0.5));
	EXPECT_FIXED(steps, 7, 0);
	EXPECT_NEAR(Fixed128::to_double(steps * step), 0.7, 1e-15);
}

} // namespace test_fixed128
