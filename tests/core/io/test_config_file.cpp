#include "core/io/config_file.h"

#include "core/io/file_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace config_file_test {

std::vector<std::string> texts(const Vector<String> &p_values) {
	std::vector<std::string> out;
	for (const String &value : p_values) {
		out.push_back(to_std(value));
	}
	return out;
}

TEST(ConfigFile, SetAndEraseRules) {
	ObjectEnvironment objects;
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("b", "k", 1);
	cf->set_value("c", "k", 2);
	cf->set_value("", "top", 3);
	cf->set_value("b", "k2", 4);
	cf->set_value("b", "k", 5); // Keeps its place.
	EXPECT_EQ(texts(cf->get_sections()), (std::vector<std::string> { "", "b", "c" }));
	EXPECT_EQ(texts(cf->get_section_keys("b")), (std::vector<std::string> { "k", "k2" }));
	EXPECT_EQ(cf->encode_to_text(), "top=3\n\n[b]\n\nk=5\nk2=4\n\n[c]\n\nk=2\n");

	// Nil erases; an emptied section goes; a missing section is left alone.
	cf->set_value("c", "k", Variant());
	EXPECT_FALSE(cf->has_section("c"));
	cf->set_value("missing", "k", Variant());
	EXPECT_FALSE(cf->has_section("missing"));
	cf->erase_section_key("b", "k");
	cf->erase_section_key("b", "k2");
	EXPECT_FALSE(cf->has_section("b"));
	EXPECT_TRUE(cf->has_section_key("", "top"));
	EXPECT_FALSE(cf->has_section_key("nope", "top"));

	EXPECT_EQ(int(cf->get_value("", "missing", 5)), 5);
	ErrorCapture capture;
	EXPECT_EQ(cf->get_value("", "missing").get_type(), Variant::NIL);
	expect_report(capture, 0, "get_value", "Condition \"p_default.get_type() == Variant::NIL\" is true. Returning: Variant()", "Couldn't find the given section \"\" and key \"missing\", and no default was given.");
	EXPECT_TRUE(cf->get_section_keys("nope").is_empty());
	EXPECT_EQ(capture.last_message(), "Cannot get keys from nonexistent section \"nope\".");
	cf->erase_section("nope");
	EXPECT_EQ(capture.last_message(), "Cannot erase nonexistent section \"nope\".");
	cf->erase_section_key("nope", "k");
	EXPECT_EQ(capture.last_message(), "Cannot erase key \"k\" from nonexistent section \"nope\".");
	cf->erase_section_key("", "k");
	EXPECT_EQ(capture.last_message(), "Cannot erase nonexistent key \"k\" from section \"\".");
	cf->clear();
	EXPECT_TRUE(cf->get_sections().is_empty());
	EXPECT_EQ(cf->encode_to_text(), "");
}

TEST(ConfigFile, SaveAndReadBack) {
	FileEnvironment env;
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("odd]name", "a key", "text");
	cf->set_value("odd]name", "list", Array());
	cf->set_value("plain", "vector", Vector2(1, 2));
	cf->set_value("plain", String::from_utf8("ümlaut"), 7);
	const String path = env.engine_path("c.cfg");
	ASSERT_EQ(cf->save(path), OK);
	EXPECT_EQ(read_raw(env.path("c.cfg")), "[odd\\]name]\n\n\"a key\"=\"text\"\nlist=[]\n\n[plain]\n\nvector=Vector2(1, 2)\n\"ümlaut\"=7\n");
	EXPECT_EQ(cf->encode_to_text(), String::from_utf8(read_raw(env.path("c.cfg")).c_str()));
	EXPECT_EQ(DirAccess::get_files_at(env.engine_path("")).size(), 1);

	Ref<ConfigFile> loaded;
	loaded.instantiate();
	loaded->set_value("kept", "k", 1);
	ASSERT_EQ(loaded->load(path), OK);
	EXPECT_EQ(texts(loaded->get_sections()), (std::vector<std::string> { "kept", "odd]name", "plain" }));
	EXPECT_EQ(String(loaded->get_value("odd]name", "a key")), "text");
	EXPECT_EQ(Vector2(loaded->get_value("plain", "vector")), Vector2(1, 2));
	EXPECT_EQ(int(loaded->get_value("plain", String::from_utf8("ümlaut"))), 7);

	Ref<ConfigFile> parsed;
	parsed.instantiate();
	ASSERT_EQ(parsed->parse(cf->encode_to_text()), OK);
	EXPECT_EQ(texts(parsed->get_sections()), (std::vector<std::string> { "odd]name", "plain" }));

	// Headers repeat into one section; null removes; comments and bare
	// headers make nothing; unquoted keys lose their spaces.
	ASSERT_EQ(parsed->parse("; only a comment\n[s]\nk=1\n[s]\nk=2\n[empty]\n[plain]\nvector=null\nspaced key=3\n"), OK);
	EXPECT_EQ(int(parsed->get_value("s", "k")), 2);
	EXPECT_FALSE(parsed->has_section("empty"));
	EXPECT_FALSE(parsed->has_section_key("plain", "vector"));
	EXPECT_EQ(int(parsed->get_value("plain", "spacedkey")), 3);
	EXPECT_EQ(parsed->parse(""), OK);

	ErrorCapture capture;
	EXPECT_NE(parsed->parse("first=1 =broken"), OK);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].error.find("ConfigFile parse error at <string>:0: "), 0u) << capture.reports()[0].error;
	EXPECT_EQ(int(parsed->get_value("", "first")), 1);
	EXPECT_EQ(parsed->load(env.engine_path("missing.cfg")), ERR_FILE_NOT_FOUND);

	// Another program reads what was saved.
	QUARN_SKIP_WITHOUT_TOOL("python3");
	std::string out;
	ASSERT_TRUE(run_tool("python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1], encoding='utf-8'); print(c.sections(), c['plain']['vector'])\" " + env.path("c.cfg"), "", &out));
	EXPECT_EQ(out, "['odd\\\\]name', 'plain'] Vector2(1, 2)\n");
}

TEST(ConfigFile, EncryptedFiles) {
	FileEnvironment env;
	Ref<ConfigFile> cf;
	cf.instantiate();
	cf->set_value("secret", "value", 42);
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(i * 7));
	}
	const String keyed = env.engine_path("keyed.cfg");
	const String passworded = env.engine_path("pass.cfg");
	ASSERT_EQ(cf->save_encrypted(keyed, key), OK);
	ASSERT_EQ(cf->save_encrypted_pass(passworded, "hunter2"), OK);
	EXPECT_EQ(read_raw(env.path("keyed.cfg")).find("secret"), std::string::npos);

	Ref<ConfigFile> loaded;
	loaded.instantiate();
	ASSERT_EQ(loaded->load_encrypted(keyed, key), OK);
	EXPECT_EQ(int(loaded->get_value("secret", "value")), 42);
	loaded->clear();
	ASSERT_EQ(loaded->load_encrypted_pass(passworded, "hunter2"), OK);
	EXPECT_EQ(int(loaded->get_value("secret", "value")), 42);

	ErrorCapture capture;
	loaded->clear();
	EXPECT_NE(loaded->load_encrypted_pass(passworded, "wrong"), OK);
	EXPECT_FALSE(loaded->has_section("secret"));
	Vector<uint8_t> short_key = key;
	short_key.resize(16);
	EXPECT_EQ(cf->save_encrypted(env.engine_path("short.cfg"), short_key), ERR_INVALID_PARAMETER);
	EXPECT_EQ(loaded->load_encrypted(keyed, short_key), ERR_INVALID_PARAMETER);
	// A refused save leaves no file behind.
	EXPECT_FALSE(path_exists(env.path("short.cfg")));
	EXPECT_EQ(DirAccess::get_files_at(env.engine_path("")).size(), 2);
}

} // namespace config_file_test
