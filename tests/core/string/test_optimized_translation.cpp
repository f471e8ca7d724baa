#include "core/io/smaz.h"
#include "core/io/translation_loader_po.h"
#include "core/string/translation_test_support.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_optimized_translation {

struct Tables {
	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;
};

// Appends p_text to the string data, SMAZ-compressed when that is shorter,
// and its element (key, offset, stored and UTF-8 length) to the buckets.
void add_element(Tables &r_tables, uint32_t p_key, const std::string &p_text) {
	std::vector<char> packed(p_text.size() + 1);
	const int compressed = smaz_compress(p_text.data(), int(p_text.size()), packed.data(), int(p_text.size()));
	const bool smaller = compressed < int(p_text.size());
	const char *data = smaller ? packed.data() : p_text.data();
	const int stored = smaller ? compressed : int(p_text.size());
	r_tables.bucket_table.push_back(int32_t(p_key));
	r_tables.bucket_table.push_back(int32_t(r_tables.strings.size()));
	r_tables.bucket_table.push_back(stored);
	r_tables.bucket_table.push_back(int32_t(p_text.size()));
	for (int i = 0; i < stored; i++) {
		r_tables.strings.push_back(uint8_t(data[i]));
	}
}

// The compact tables of the singular texts of a translation (messages
// without context): a slot per message, and in each bucket the first seed
// under which its keys differ.
Tables pack(const Ref<Translation> &p_from) {
	List<StringName> sources;
	p_from->get_message_list(&sources);
	std::vector<std::string> keys;
	for (const StringName &s : sources) {
		if (!String(s).contains(String::chr(4))) {
			keys.push_back(String(s).utf8().get_data());
		}
	}
	const uint32_t slots = uint32_t(keys.size()) | 1;
	std::vector<std::vector<std::string>> buckets(slots);
	for (const std::string &k : keys) {
		buckets[OptimizedTranslation::hash(0, k.c_str()) % slots].push_back(k);
	}
	Tables tables;
	for (uint32_t slot = 0; slot < slots; slot++) {
		if (buckets[slot].empty()) {
			tables.hash_table.push_back(-1);
			continue;
		}
		uint32_t seed = 0;
		for (bool distinct = false; !distinct; seed += distinct ? 0 : 1) {
			distinct = true;
			for (size_t i = 0; i < buckets[slot].size() && distinct; i++) {
				for (size_t j = 0; j < i; j++) {
					if (OptimizedTranslation::hash(seed, buckets[slot][i].c_str()) == OptimizedTranslation::hash(seed, buckets[slot][j].c_str())) {
						distinct = false;
					}
				}
			}
		}
		tables.hash_table.push_back(int32_t(tables.bucket_table.size()));
		tables.bucket_table.push_back(int32_t(buckets[slot].size()));
		tables.bucket_table.push_back(int32_t(seed));
		for (const std::string &k : buckets[slot]) {
			const String text = p_from->get_message(String::from_utf8(k.c_str()));
			add_element(tables, OptimizedTranslation::hash(seed, k.c_str()), text.utf8().get_data());
		}
	}
	return tables;
}

Ref<OptimizedTranslation> load(const Tables &p_tables) {
	Ref<OptimizedTranslation> t;
	t.instantiate();
	t->set("hash_table", p_tables.hash_table);
	t->set("bucket_table", p_tables.bucket_table);
	t->set("strings", p_tables.strings);
	return t;
}

TEST(OptimizedTranslation, LooksUpPlainAndCompressedTexts) {
	TranslationEnvironment env(false);
	Ref<OptimizedTranslation> empty;
	empty.instantiate();
	EXPECT_EQ(empty->get_message("Yes"), StringName());

	const std::string long_text = "the translation of the text of the message";
	// One slot: both sources share the bucket, told apart by their keys.
	Tables tables;
	tables.hash_table.push_back(0);
	tables.bucket_table.push_back(2);
	tables.bucket_table.push_back(0);
	add_element(tables, OptimizedTranslation::hash(0, "Yes"), "Ja");
	add_element(tables, OptimizedTranslation::hash(0, "Long"), long_text);
	ASSERT_LT(tables.bucket_table[8], tables.bucket_table[9]) << "the long text should be stored compressed";
	Ref<OptimizedTranslation> t = load(tables);
	EXPECT_EQ(t->get_message("Yes"), StringName("Ja"));
	EXPECT_EQ(t->get_message("Yes", "any context"), StringName("Ja"));
	EXPECT_EQ(String(t->get_message("Long")), String(long_text.c_str()));
	EXPECT_EQ(t->get_plural_message("Yes", "Yeses", 7), StringName("Ja"));
	EXPECT_EQ(t->get_message("No"), StringName());
	const Vector<String> texts = t->get_translated_message_list();
	ASSERT_EQ(texts.size(), 2);
	EXPECT_EQ(texts[0], "Ja");

	// A source whose slot is empty: the bucket table is not read at all.
	Tables sparse;
	sparse.hash_table.push_back(-1);
	sparse.hash_table.push_back(-1);
	sparse.bucket_table.push_back(1000); // never read
	Ref<OptimizedTranslation> s = load(sparse);
	EXPECT_EQ(s->get_message("Yes"), StringName());
	EXPECT_EQ(s->get("hash_table"), Variant(sparse.hash_table));
}

TEST(OptimizedTranslation, ReportsTablesThatPointOutside) {
	TranslationEnvironment env(false);
	struct Case {
		const char *what;
		std::vector<int32_t> hash_table;
		std::vector<int32_t> bucket_table;
		size_t strings;
	};
	const uint32_t key = OptimizedTranslation::hash(0, "Yes");
	const Case cases[] = {
		{ "bucket past the table", { 5 }, { 1, 0 }, 4 },
		{ "bucket size past the table", { 0 }, { 3, 0, int32_t(key), 0, 1, 1 }, 4 },
		{ "text past the strings", { 0 }, { 1, 0, int32_t(key), 2, 3, 3 }, 4 },
		{ "impossible compressed length", { 0 }, { 1, 0, int32_t(key), 0, 1, 1000 }, 4 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Tables tables;
		for (int32_t v : c.hash_table) {
			tables.hash_table.push_back(v);
		}
		for (int32_t v : c.bucket_table) {
			tables.bucket_table.push_back(v);
		}
		for (size_t i = 0; i < c.strings; i++) {
			tables.strings.push_back('a');
		}
		Ref<OptimizedTranslation> t = load(tables);
		ErrorCapture capture;
		EXPECT_EQ(t->get_message("Yes"), StringName());
		EXPECT_EQ(capture.count(), 1u);
	}
}

TEST(OptimizedTranslation, ListsNoSourcesAndWarnsOnce) {
	TranslationEnvironment env(false);
	Ref<OptimizedTranslation> t;
	t.instantiate();
	ErrorCapture capture;
	EXPECT_EQ(t->get_message_count(), 0);
	EXPECT_EQ(t->get_message_count(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].kind, REPORT_WARNING);
	EXPECT_EQ(capture.last_error(), "OptimizedTranslation does not store the message texts to be translated.");
	List<StringName> list;
	t->get_message_list(&list);
	EXPECT_TRUE(list.is_empty());
	EXPECT_EQ(capture.count(), 2u);
	// The compacting step is not available.
	Ref<Translation> from;
	from.instantiate();
	EXPECT_FALSE(t->generate(from));
	t->set("load_from", from);
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
}

TEST(OptimizedTranslation, GivesTheSameMessagesAsTheCatalogue) {
	TranslationEnvironment env(false);
	Ref<TranslationLoaderPO> loader;
	loader.instantiate();
	ResourceLoader::add_resource_format_loader(loader);
	Ref<Translation> from = ResourceLoader::load(String(QUARN_TESTS_DIR) + "/core/io/data/translations/sample.po", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(from.is_valid());
	Ref<OptimizedTranslation> optimized = load(pack(from));
	List<StringName> sources;
	from->get_message_list(&sources);
	int compared = 0;
	for (const StringName &source : sources) {
		if (String(source).contains(String::chr(4))) {
			continue;
		}
		EXPECT_EQ(optimized->get_message(source), from->get_message(source)) << String(source).utf8().get_data();
		compared++;
	}
	EXPECT_GE(compared, 5);
	EXPECT_EQ(optimized->get_translated_message_list().size(), compared);
}

} // namespace test_optimized_translation
