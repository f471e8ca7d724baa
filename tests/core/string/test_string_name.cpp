#include "core/string/string_name.h"

#include "core/error/leak_report.h"
#include "core/os/os_test_support.h"
#include "core/string/string_name_test_support.h"
#include "core/string/string_test_support.h"
#include "core/templates/hash_map.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_string_name {

class StringNameTest : public ::testing::Test {
protected:
	StringNameTable table;
};

using Access = StringNameTestAccess;

// A three-letter text whose hash shares the low 16 bits with p_text's
// but differs in the high bits.
std::string bucket_mate(const std::string &p_text) {
	const uint32_t target = String::hash(p_text.c_str());
	for (char a = 'A'; a <= 'z'; a++) {
		for (char b = 'A'; b <= 'z'; b++) {
			for (char c = 'A'; c <= 'z'; c++) {
				const std::string candidate { a, b, c };
				const uint32_t h = String::hash(candidate.c_str());
				if ((h & 0xFFFF) == (target & 0xFFFF) && h != target) {
					return candidate;
				}
			}
		}
	}
	return std::string();
}

} // namespace test_string_name

using test_string_name::Access;
using test_string_name::StringNameTest;

/* Making names */

TEST_F(StringNameTest, EmptyTextsGiveTheEmptyName) {
	const StringName forms[] = { StringName(), StringName(""), StringName(static_cast<const char *>(nullptr)), StringName(String()), StringName("", true) };
	for (const StringName &name : forms) {
		EXPECT_TRUE(name.is_empty());
		EXPECT_EQ(Access::entry(name), nullptr);
		EXPECT_EQ(name.hash(), 5381u);
		EXPECT_EQ(name.length(), 0);
		EXPECT_TRUE(name == "");
		EXPECT_TRUE(name == String());
		EXPECT_TRUE(name == static_cast<const char *>(nullptr));
		EXPECT_FALSE(name == "a");
		EXPECT_FALSE(name == String("a"));
		EXPECT_EQ(String(name), String());
		EXPECT_EQ(name, StringName());
	}
	EXPECT_EQ(StringName::empty_name_hash, 5381u);
}

TEST_F(StringNameTest, SameTextIsOneEntry) {
	const StringName from_c("player");
	const StringName from_string(String("player"));
	const StringName copy = from_c;
	EXPECT_EQ(Access::entry(from_c), Access::entry(from_string));
	EXPECT_TRUE(from_c == from_string);
	EXPECT_TRUE(copy == from_c);
	EXPECT_EQ(Access::refcount(from_c), 3u);

	const StringName other("Player");
	EXPECT_TRUE(other != from_c);
	EXPECT_NE(Access::entry(other), Access::entry(from_c));
	EXPECT_EQ(Access::refcount(other), 1u);
}

TEST_F(StringNameTest, CStringsAreLatin1) {
	// Byte E9 is U+00E9, not a UTF-8 lead byte.
	const StringName from_c("caf\xE9");
	String text = "caf";
	text += char32_t(0xE9);
	const StringName from_string(text);
	EXPECT_EQ(Access::entry(from_c), Access::entry(from_string));
	EXPECT_EQ(from_c.length(), 4);
	EXPECT_EQ(from_c[3], char32_t(0xE9));
	EXPECT_TRUE(from_c == text);
	EXPECT_TRUE(from_string == "caf\xE9");
	// The C-string hash takes bytes as unsigned values.
	EXPECT_EQ(from_c.hash(), text.hash());
	EXPECT_EQ(from_c.hash(), String::hash("caf\xE9"));
}

TEST_F(StringNameTest, HashIsTheTextsHash) {
	const char *texts[] = { "a", "position", "_ready", "res://main.tscn", "caf\xE9" };
	for (const char *text : texts) {
		const StringName name(text);
		const String string(text);
		EXPECT_EQ(name.hash(), string.hash()) << text;
		EXPECT_EQ(HashMapHasherDefault::hash(name), HashMapHasherDefault::hash(string)) << text;
		EXPECT_EQ(HashMapHasherDefault::hash(string), string.hash()) << text;
	}
	// djb2 by hand: ((5381 * 33 + 'a') * 33 + 'b').
	EXPECT_EQ(StringName("ab").hash(), (5381u * 33 + 'a') * 33 + 'b');
	// Beyond Latin-1, over code points.
	String wide;
	wide += char32_t(0x1F600);
	EXPECT_EQ(StringName(wide).hash(), 5381u * 33 + 0x1F600);
}

TEST_F(StringNameTest, TextComparisons) {
	const StringName name("node");
	struct Case {
		const char *text;
		bool equal;
	};
	const Case cases[] = { { "node", true }, { "nod", false }, { "nodes", false }, { "Node", false }, { "", false } };
	for (const Case &c : cases) {
		EXPECT_EQ(name == c.text, c.equal) << c.text;
		EXPECT_EQ(name != c.text, !c.equal) << c.text;
		EXPECT_EQ(c.text == name, c.equal) << c.text;
		EXPECT_EQ(c.text != name, !c.equal) << c.text;
		EXPECT_EQ(name == String(c.text), c.equal) << c.text;
		EXPECT_EQ(name != String(c.text), !c.equal) << c.text;
		EXPECT_EQ(String(c.text) == name, c.equal) << c.text;
		EXPECT_EQ(String(c.text) != name, !c.equal) << c.text;
	}
	EXPECT_FALSE(name == static_cast<const char *>(nullptr));
}

TEST_F(StringNameTest, LengthIndexAndConversion) {
	const StringName name("abc");
	EXPECT_EQ(name.length(), 3);
	EXPECT_EQ(name[0], U'a');
	EXPECT_EQ(name[2], U'c');
	EXPECT_EQ(name[3], U'\0'); // the terminator
	EXPECT_EQ(name[4], U'\0'); // one past it
	const String text = name;
	EXPECT_EQ(text, "abc");
}

TEST_F(StringNameTest, IndexOnTheEmptyNameIsReported) {
	const StringName empty;
	ErrorCapture capture;
	EXPECT_EQ(empty[0], U'\0');
	EXPECT_EQ(empty[-3], U'\0');
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[0].function, "operator[]");
	EXPECT_EQ(capture.reports()[0].error, "Index p_index = 0 is out of bounds (0 = 0).");
	EXPECT_EQ(capture.reports()[1].error, "Index p_index = -3 is out of bounds (0 = 0).");
}

TEST(StringNameDeathTest, IndexBeyondTheTerminatorIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				StringName::setup();
				const StringName name("abc");
				(void)name[5];
			},
			"FATAL: Index p_index = 5 is out of bounds");
}

TEST_F(StringNameTest, NamesAsHashMapKeys) {
	HashMap<StringName, int> map;
	map.insert(StringName("x"), 1);
	map.insert(StringName(String("y")), 2);
	map.insert(StringName(), 3);
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(map[StringName(String("x"))], 1);
	EXPECT_EQ(map[StringName("y")], 2);
	EXPECT_EQ(map[StringName("")], 3);
	EXPECT_FALSE(map.has(StringName("z")));
}

/* The table */

TEST_F(StringNameTest, NewEntriesGoToTheFrontOfTheirBucket) {
	// "az" and "bY" have the same full hash (33 * 'a' + 'z' == 33 * 'b' + 'Y').
	ASSERT_EQ(String::hash("az"), String::hash("bY"));
	const std::string mate = test_string_name::bucket_mate("az");
	ASSERT_FALSE(mate.empty());
	const uint32_t bucket = String::hash("az") & 0xFFFF;

	StringName first("az");
	StringName second("bY");
	StringName third(mate.c_str());
	EXPECT_TRUE(first != second);
	EXPECT_TRUE(second != third);
	EXPECT_EQ(first.hash(), second.hash());
	EXPECT_NE(first.hash(), third.hash());

	const std::vector<const void *> expected = { Access::entry(third), Access::entry(second), Access::entry(first) };
	EXPECT_EQ(Access::bucket(bucket), expected);
	EXPECT_EQ(Access::check_table(), "");

	// Each text still finds its own entry.
	EXPECT_EQ(Access::entry(StringName("az")), Access::entry(first));
	EXPECT_EQ(Access::entry(StringName(String("bY"))), Access::entry(second));
	EXPECT_EQ(Access::entry(StringName(mate.c_str())), Access::entry(third));
}

TEST_F(StringNameTest, ReleasingUnlinksFromAnyPlaceInTheChain) {
	const std::string mate = test_string_name::bucket_mate("az");
	const uint32_t bucket = String::hash("az") & 0xFFFF;
	const char *texts[] = { "az", "bY", mate.c_str() };

	// Release the middle, then the tail, then the head, of chains of three.
	const int orders[][3] = { { 1, 0, 2 }, { 0, 2, 1 }, { 2, 1, 0 } };
	for (const auto &order : orders) {
		StringName names[3] = { StringName(texts[0]), StringName(texts[1]), StringName(texts[2]) };
		ASSERT_EQ(Access::bucket(bucket).size(), 3u);
		size_t left = 3;
		for (int which : order) {
			names[which].unref();
			EXPECT_TRUE(names[which].is_empty());
			left--;
			EXPECT_EQ(Access::bucket(bucket).size(), left);
			EXPECT_EQ(Access::check_table(), "");
			for (int i = 0; i < 3; i++) {
				if (!names[i].is_empty()) {
					EXPECT_EQ(Access::entry(StringName(texts[i])), Access::entry(names[i])) << texts[i];
				}
			}
		}
		EXPECT_TRUE(Access::bucket(bucket).empty());
	}
}

TEST_F(StringNameTest, LastReleaseFreesTheEntry) {
	StringName a("transient");
	StringName b = a;
	EXPECT_EQ(Access::refcount(a), 2u);
	a.unref();
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(Access::refcount(b), 1u);
	uint32_t entries = 0;
	EXPECT_EQ(Access::check_table(&entries), "");
	EXPECT_EQ(entries, 1u);
	b.unref();
	EXPECT_EQ(Access::check_table(&entries), "");
	EXPECT_EQ(entries, 0u);
	// Unref of the empty name changes nothing.
	b.unref();
	EXPECT_TRUE(b.is_empty());
}

/* Copying and assignment */

TEST_F(StringNameTest, Assignment) {
	StringName a("one");
	StringName b("two");
	const void *two = Access::entry(b);

	a = b;
	EXPECT_EQ(Access::entry(a), two);
	EXPECT_EQ(Access::refcount(b), 2u);
	EXPECT_EQ(Access::check_table(), ""); // "one" was freed and unlinked.

	a = a;
	EXPECT_EQ(Access::entry(a), two);
	EXPECT_EQ(Access::refcount(a), 2u);

	a = StringName();
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(Access::refcount(b), 1u);
}

TEST_F(StringNameTest, MoveAssignment) {
	StringName a("one");
	StringName b("two");
	const void *two = Access::entry(b);

	a = std::move(b);
	EXPECT_EQ(Access::entry(a), two);
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(Access::refcount(a), 1u);
	uint32_t entries = 0;
	EXPECT_EQ(Access::check_table(&entries), "");
	EXPECT_EQ(entries, 1u);

	// Two values of one entry: nothing happens, both keep their reference.
	StringName c = a;
	a = std::move(c);
	EXPECT_EQ(Access::entry(c), two);
	EXPECT_EQ(Access::refcount(a), 2u);

	StringName d(std::move(c));
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(Access::entry(d), two);
	EXPECT_EQ(Access::refcount(a), 2u);
}

/* Static names */

TEST_F(StringNameTest, StaticFlagIsCounted) {
	StringName held("_process", true);
	StringName again("_process", true);
	StringName plain(String("_process"));
	EXPECT_EQ(Access::refcount(held), 3u);
	EXPECT_EQ(Access::static_count(held), 2u);
	// Copies are not static references.
	StringName copy = held;
	EXPECT_EQ(Access::static_count(held), 2u);

	ErrorCapture capture;
	copy.unref();
	plain.unref();
	again.unref();
	EXPECT_TRUE(capture.empty());
	held.unref();
	EXPECT_EQ(capture.count(), 1u); // static references released to zero
}

TEST_F(StringNameTest, StaticNameReleasedToZeroIsReported) {
	ErrorCapture capture;
	StringName name("_ready", true);
	name.unref();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "unref");
	EXPECT_EQ(capture.last_error(), "BUG: Unreferenced static string to 0: _ready");
	// Freed all the same.
	uint32_t entries = 0;
	EXPECT_EQ(Access::check_table(&entries), "");
	EXPECT_EQ(entries, 0u);

	// The leak switch silences it.
	capture.clear();
	set_leak_reporting_enabled(false);
	{
		StringName quiet("_ready", true);
	}
	set_leak_reporting_enabled(true);
	EXPECT_TRUE(capture.empty());
}

/* Setup and cleanup */

TEST(StringNameLifecycle, UseOutsideTheTableIsReported) {
	ErrorCapture capture;
	{
		const StringName before("early");
		EXPECT_TRUE(before.is_empty());
		const StringName from_string(String("early"));
		EXPECT_TRUE(from_string.is_empty());
	}
	ASSERT_EQ(capture.count(), 2u);
	for (const ErrorCapture::Report &r : capture.reports()) {
		EXPECT_EQ(r.function, "StringName");
		EXPECT_EQ(r.error, "Condition \"!configured\" is true.");
	}
	capture.clear();

	StringName::setup();
	StringName::setup();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "setup");
	EXPECT_EQ(capture.last_error(), "Condition \"configured\" is true.");
	capture.clear();

	// Values still held at cleanup: every entry is freed whatever its
	// counts, silently, and the values' later destruction does nothing.
	StringName *held = new StringName("held");
	StringName *held_static = new StringName("held_static", true);
	StringName *shared = new StringName(*held);
	const void *held_entry = Access::entry(*held);
	StringName::cleanup();
	EXPECT_TRUE(capture.empty());

	// unref reports and keeps the pointer; assignment changes nothing.
	held->unref();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "unref");
	EXPECT_EQ(capture.last_error(), "Condition \"!configured\" is true.");
	EXPECT_EQ(Access::entry(*held), held_entry);
	*shared = *held_static;
	EXPECT_EQ(Access::entry(*shared), held_entry);
	EXPECT_EQ(capture.count(), 2u);
	capture.clear();
	{
		// The copy constructor checks too.
		const StringName copy(*held);
		EXPECT_TRUE(copy.is_empty());
	}
	EXPECT_EQ(capture.count(), 1u);
	capture.clear();

	delete held;
	delete held_static;
	delete shared;
	EXPECT_EQ(capture.count(), 0u);

	// With verbose output on, names still held by something other than a
	// static holder are listed at cleanup, with their counts.
	{
		TestOS os;
		os.record_output();
		OutputReadyScope ready(true);
		StringName::setup();
		const StringName plain("orphan");
		const StringName again(plain);
		const StringName mixed("mixed", true);
		const StringName mixed_plain("mixed");
		const StringName only_static("only_static", true);
		os.set_verbose(true);
		StringName::cleanup();
		std::vector<std::string> lines;
		for (const LoggedPiece &piece : os.output) {
			EXPECT_FALSE(piece.error);
			lines.push_back(piece.text);
		}
		std::sort(lines.begin(), lines.end());
		EXPECT_EQ(lines, std::vector<std::string>({
								 "Orphan StringName: mixed (static: 1, total: 2)\n",
								 "Orphan StringName: orphan (static: 0, total: 2)\n",
								 "StringName: 2 unclaimed string names at exit.\n",
						 }));

		// Without verbose output nothing is printed.
		os.output.clear();
		os.set_verbose(false);
		StringName::setup();
		const StringName quiet("quiet");
		StringName::cleanup();
		EXPECT_TRUE(os.output.empty());
	}
	EXPECT_TRUE(capture.empty());

	// A new table starts empty.
	StringName::setup();
	uint32_t entries = 1;
	EXPECT_EQ(Access::check_table(&entries), "");
	EXPECT_EQ(entries, 0u);
	{
		const StringName fresh("held");
		EXPECT_EQ(Access::refcount(fresh), 1u);
	}
	StringName::cleanup();
	EXPECT_TRUE(capture.empty());
}
