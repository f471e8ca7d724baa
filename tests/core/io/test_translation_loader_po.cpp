#include "core/io/translation_loader_po.h"
#include "core/string/translation_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace test_translation_loader_po {

const std::string SAMPLE = std::string(QUARN_TESTS_DIR) + "/core/io/data/translations/sample.po";

struct Expected {
	const char *context;
	const char *source;
	std::vector<const char *> forms;
};

// What sample.po holds, fuzzy and obsolete entries left out.
const std::vector<Expected> SAMPLE_MESSAGES = {
	{ "", "Open", { "Ouvrir" } },
	{ "menu", "Open", { "Ouvrir le fichier" } },
	{ "verb", "Close", { "Fermer" } },
	{ "", "Save", { "Enregistrer" } },
	{ "", "%d file", { "%d fichier", "%d fichiers" } },
	{ "inventory", "%d apple", { "%d pomme", "%d pommes" } },
	{ "", "A long message over several lines.", { "Un long message sur plusieurs lignes." } },
	{ "", "Say \"hi\"\tnow\n", { "Dis « salut »\tmaintenant\n" } },
	{ "", "Back\\slash", { "Barre \\oblique" } },
	{ "", "Über", { "Au-dessus" } },
};

class Catalogues : public ::testing::Test {
protected:
	TranslationEnvironment env { false };
	Ref<TranslationLoaderPO> loader;

	void SetUp() override { loader.instantiate(); }

	Ref<Translation> load(const std::string &p_path, Error *r_error = nullptr) {
		return loader->load(String::from_utf8(p_path.c_str()), String(), r_error);
	}

	// Writes p_text to a scratch file and loads it, expecting one report
	// with p_message (where "%s" stands for the path).
	void expect_failure(const std::string &p_name, const std::string &p_text, std::string p_message) {
		SCOPED_TRACE(p_name);
		const std::string path = env.get_files().path(p_name);
		ASSERT_TRUE(write_raw(path, p_text));
		const size_t at = p_message.find("%s");
		if (at != std::string::npos) {
			p_message.replace(at, 2, path);
		}
		ErrorCapture capture;
		Error error = OK;
		EXPECT_TRUE(load(path, &error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), p_message);
	}

	void expect_sample(const Ref<Translation> &p_translation) {
		ASSERT_TRUE(p_translation.is_valid());
		EXPECT_EQ(p_translation->get_locale(), "fr");
		EXPECT_EQ(p_translation->get_message_count(), int(SAMPLE_MESSAGES.size()));
		for (const Expected &e : SAMPLE_MESSAGES) {
			SCOPED_TRACE(e.source);
			const StringName context = String::from_utf8(e.context);
			const StringName source = String::from_utf8(e.source);
			if (e.forms.size() == 1) {
				EXPECT_EQ(String(p_translation->get_message(source, context)), String::from_utf8(e.forms[0]));
			} else {
				// French: form 0 for 0 and 1, form 1 above.
				EXPECT_EQ(String(p_translation->get_plural_message(source, "", 0, context)), String::from_utf8(e.forms[0]));
				EXPECT_EQ(String(p_translation->get_plural_message(source, "", 2, context)), String::from_utf8(e.forms[1]));
			}
		}
		EXPECT_EQ(p_translation->get_message("Unsure"), StringName());
		EXPECT_EQ(p_translation->get_message("Gone"), StringName());
	}
};

TEST_F(Catalogues, ReadsTheTextForm) {
	Error error = FAILED;
	expect_sample(load(SAMPLE, &error));
	EXPECT_EQ(error, OK);
	EXPECT_EQ(loader->get_resource_type("a/b.PO"), "Translation");
	EXPECT_EQ(loader->get_resource_type("a/b.pot"), "");
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "po");
}

TEST_F(Catalogues, CompiledFormGivesTheSameMessages) {
	QUARN_SKIP_WITHOUT_TOOL("msgfmt");
	const std::string mo = env.get_files().path("sample.mo");
	ASSERT_TRUE(compile_catalogue(SAMPLE, mo));
	expect_sample(load(mo));

	// The other byte order is not taken for a binary catalogue: it is read
	// as text and refused.
	const std::string big = env.get_files().path("big.mo");
	ASSERT_TRUE(compile_catalogue(SAMPLE, big, "--endianness=big"));
	ErrorCapture capture;
	Error error = OK;
	EXPECT_TRUE(load(big, &error).is_null());
	EXPECT_EQ(error, ERR_FILE_CORRUPT);
	ASSERT_FALSE(capture.empty());
	EXPECT_EQ(capture.last_message().rfind("Invalid line '", 0), 0u) << capture.last_message();
}

TEST_F(Catalogues, HeaderAndEntryEdgeCases) {
	struct Case {
		const char *name;
		const char *text;
		const char *locale;
		int count;
	};
	const Case cases[] = {
		{ "header_only.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n", "de", 0 },
		// A later language line wins; X-Language counts too.
		{ "two_languages.po", "msgid \"\"\nmsgstr \"Language: de\\nX-Language: pt-BR\\n\"\n", "pt_BR", 0 },
		// An incomplete last entry without a line end is dropped.
		{ "no_final_newline.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"", "de", 1 },
		{ "fuzzy.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\n#, fuzzy\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", "de", 1 },
		// The plural rule on the header's last line, without a line end.
		{ "rule_last.po", "msgid \"\"\nmsgstr \"Language: ar\\nPlural-Forms: nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "ar", 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const std::string path = env.get_files().path(c.name);
		ASSERT_TRUE(write_raw(path, c.text));
		Ref<Translation> t = load(path);
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_locale(), c.locale);
		EXPECT_EQ(t->get_message_count(), c.count);
	}
	const std::string path = env.get_files().path("rule_last.po");
	Ref<Translation> t = load(path);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_plural_message("a", "as", 2), StringName("y"));

	// Escaped quotes and backslashes inside strings.
	const std::string escapes = env.get_files().path("escapes.po");
	ASSERT_TRUE(write_raw(escapes, "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\\\"b\" trailing\nmsgstr \"x\\\\\" \"ignored\"\n"));
	t = load(escapes);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_message("a\"b"), StringName("x\\"));
}

TEST_F(Catalogues, ReportsMalformedText) {
	const std::string header = "msgid \"\"\nmsgstr \"Language: fr\\nPlural-Forms: nplurals=2; plural=(n > 1);\\n\"\n\n";
	expect_failure("no_header.po", "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: '%s'.");
	expect_failure("plural_count.po", header + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n\nmsgid \"b\"\nmsgstr \"y\"\n",
			"Number of 'msgstr[]' doesn't match with number of plural forms: %s:8.");
	expect_failure("final_newline.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgid \"c\"\n",
			"Unexpected EOF while reading PO file at: %s:8.");
	expect_failure("no_rule.po", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\n",
			"PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:5.");
	expect_failure("msgid_twice.po", header + "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:5.");
	expect_failure("msgstr_first.po", header + "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:4.");
	expect_failure("msgstr_index.po", header + "msgid \"a\"\nmsgstr[0] \"x\"\n", "Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:5.");
	expect_failure("msgctxt.po", header + "msgid \"a\"\nmsgctxt \"c\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:5.");
	expect_failure("invalid.po", header + "hello\n", "Invalid line 'hello' while parsing: %s:4.");
	expect_failure("unclosed.po", header + "msgid \"a\n", "Expected '\"' at end of message while parsing: %s:4.");
	expect_failure("extra_form.po", header + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "Unexpected plural form while parsing: %s:8.");

	ErrorCapture capture;
	Error error = OK;
	EXPECT_TRUE(loader->load(env.get_files().engine_path("absent.po"), String(), &error).is_null());
	EXPECT_EQ(error, ERR_CANT_OPEN);
	EXPECT_EQ(capture.last_message(), "Cannot open file '" + env.get_files().path("absent.po") + "'.");
}

/* Binary catalogues */

struct MoEntry {
	std::string source; // context, 0x04, source, 0, plural source
	std::string translation; // forms separated by 0
};

void put_32(std::string &r_data, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_data.push_back(char((p_value >> (8 * i)) & 0xFF));
	}
}

// A little-endian catalogue: header, the two tables, then the strings.
std::string make_mo(const std::vector<MoEntry> &p_entries, uint32_t p_revision = 0) {
	const uint32_t n = uint32_t(p_entries.size());
	std::string data;
	put_32(data, 0x950412DE);
	put_32(data, p_revision);
	put_32(data, n);
	put_32(data, 28);
	put_32(data, 28 + 8 * n);
	put_32(data, 0);
	put_32(data, 0);
	uint32_t offset = 28 + 16 * n;
	std::string strings;
	std::string sources, translations;
	for (const MoEntry &e : p_entries) {
		put_32(sources, uint32_t(e.source.size()));
		put_32(sources, offset + uint32_t(strings.size()));
		strings += e.source + '\0';
	}
	for (const MoEntry &e : p_entries) {
		put_32(translations, uint32_t(e.translation.size()));
		put_32(translations, offset + uint32_t(strings.size()));
		strings += e.translation + '\0';
	}
	return data + sources + translations + strings;
}

TEST_F(Catalogues, ReadsHandMadeBinaryCatalogues) {
	const std::vector<MoEntry> entries = {
		{ "", "Language: de\nPlural-Forms: nplurals=2; plural=(n != 1);\n" },
		{ std::string("menu\x04Open"), "Öffnen" },
		{ std::string("file\0files", 10), std::string("Datei\0Dateien", 13) },
	};
	const std::string path = env.get_files().path("made.mo");
	ASSERT_TRUE(write_raw(path, make_mo(entries, 1)));
	Ref<Translation> t = load(path);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_locale(), "de");
	EXPECT_EQ(String(t->get_message("Open", "menu")), String::from_utf8("Öffnen"));
	EXPECT_EQ(t->get_plural_message("file", "files", 1), StringName("Datei"));
	EXPECT_EQ(t->get_plural_message("file", "files", 3), StringName("Dateien"));

	std::string newer = make_mo(entries, 2 | (7 << 16));
	const std::string newer_path = env.get_files().path("newer.mo");
	ASSERT_TRUE(write_raw(newer_path, newer));
	ErrorCapture capture;
	EXPECT_TRUE(load(newer_path).is_null());
	EXPECT_EQ(capture.last_message(), "Unsupported MO file " + newer_path + ", version 2.7.");
}

// Every offset and length is checked against the file: damaged catalogues
// give one report and no translation, never a read past the data.
TEST_F(Catalogues, RefusesDamagedBinaryCatalogues) {
	const std::string good = make_mo({ { "", "Language: de\n" }, { "a", "b" } });
	struct Case {
		const char *what;
		size_t at;
		uint32_t value;
	};
	const Case cases[] = {
		{ "entry count", 8, 0x10000000 },
		{ "source table", 12, 0xFFFFFFF0 },
		{ "translation table", 16, uint32_t(good.size()) },
		{ "source length", 28, 0xFFFFFFFF },
		{ "source offset", 32, uint32_t(good.size()) + 1 },
		{ "translation length", 44, 0x7FFFFFFF },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::string bad = good;
		for (int i = 0; i < 4; i++) {
			bad[c.at + i] = char((c.value >> (8 * i)) & 0xFF);
		}
		const std::string path = env.get_files().path("bad.mo");
		ASSERT_TRUE(write_raw(path, bad));
		ErrorCapture capture;
		Error error = OK;
		EXPECT_TRUE(load(path, &error).is_null());
		EXPECT_EQ(error, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.count(), 1u);
	}
	const std::string path = env.get_files().path("short.mo");
	ASSERT_TRUE(write_raw(path, good.substr(0, 10)));
	ErrorCapture capture;
	EXPECT_TRUE(load(path).is_null());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(Catalogues, SurvivesRandomDamage) {
	QUARN_SKIP_WITHOUT_TOOL("msgfmt");
	const std::string mo = env.get_files().path("sample.mo");
	ASSERT_TRUE(compile_catalogue(SAMPLE, mo));
	const std::string good = read_raw(mo);
	std::mt19937 random(37);
	const std::string path = env.get_files().path("damaged.mo");
	int loaded = 0;
	for (int round = 0; round < 300; round++) {
		std::string bad = good;
		const int changes = 1 + int(random() % 4);
		for (int i = 0; i < changes; i++) {
			bad[random() % bad.size()] = char(random());
		}
		if (round % 5 == 0) {
			bad.resize(random() % bad.size());
		}
		ASSERT_TRUE(write_raw(path, bad));
		ErrorCapture capture;
		loaded += load(path).is_valid() ? 1 : 0;
	}
	EXPECT_GT(loaded, 0);
}

// Catalogues of the system: the message count agrees with what msgunfmt
// lists (every entry but the header).
TEST_F(Catalogues, LoadsTheSystemCatalogues) {
	QUARN_SKIP_WITHOUT_TOOL("msgunfmt");
	std::string listing;
	ASSERT_TRUE(run_tool("(find /usr/share/locale -name '*.mo' -size -24k | sort)", std::string(), &listing));
	std::vector<std::string> all;
	std::istringstream lines(listing);
	for (std::string line; std::getline(lines, line);) {
		all.push_back(line);
	}
	if (all.size() < 300) {
		GTEST_SKIP() << "only " << all.size() << " small catalogues installed";
	}
	std::vector<std::string> sample;
	for (size_t i = 0; i < 300; i++) {
		sample.push_back(all[i * all.size() / 300]);
	}

	// One shell for all: per file, the number of entries msgunfmt writes
	// and whether the first is the header.
	std::string script = "(for f in";
	for (const std::string &f : sample) {
		script += " '" + f + "'";
	}
	// Entries of system-dependent strings (the "<PRIuMAX>" forms of a
	// revision 1 catalogue) live in a table of their own, which is not read.
	script += "; do msgunfmt \"$f\" | awk '"
			  "/^msgid /{n++; id=1; sys=0} "
			  "/^msgstr/{if (n==1 && p==\"msgid \\\"\\\"\") h=1; if (id && sys) s++; id=0} "
			  "/^msgid_plural/{if (sys) s++; id=0} "
			  "id && /<(PRI|SCN)/{sys=1} "
			  "{p=$0} END{print n-h-s}'; done)";
	std::string counts;
	ASSERT_TRUE(run_tool(script, std::string(), &counts));
	std::istringstream expected(counts);
	for (const std::string &f : sample) {
		SCOPED_TRACE(f);
		int count = -1;
		expected >> count;
		ErrorCapture capture;
		Error error = FAILED;
		Ref<Translation> t = load(f, &error);
		EXPECT_EQ(error, OK);
		EXPECT_TRUE(capture.empty()) << capture.last_message();
		ASSERT_TRUE(t.is_valid());
		EXPECT_EQ(t->get_message_count(), count);
	}
}

} // namespace test_translation_loader_po
