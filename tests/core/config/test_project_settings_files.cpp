#include "core/config/project_settings.h"

#include "core/io/marshalls.h"
#include "settings_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>

namespace project_settings_files_test {

const std::string HEADER = "; Engine configuration file.\n"
						   "; It's best edited using the editor UI and not directly,\n"
						   "; since the parameters that go here are not all obvious.\n"
						   ";\n"
						   "; Format:\n"
						   ";   [section] ; section goes between []\n"
						   ";   param=value ; assign values to parameters\n"
						   "\n"
						   "config_version=5\n";

std::string le32(uint32_t p_value) {
	std::string out(4, '\0');
	for (int i = 0; i < 4; i++) {
		out[i] = char((p_value >> (8 * i)) & 0xff);
	}
	return out;
}

// One binary entry: the key and the encoded value.
std::string binary_entry(const std::string &p_key, const Variant &p_value) {
	int len = 0;
	encode_variant(p_value, nullptr, len, true);
	std::string value(size_t(len), '\0');
	encode_variant(p_value, reinterpret_cast<uint8_t *>(&value[0]), len, true);
	return le32(uint32_t(p_key.size())) + p_key + le32(uint32_t(len)) + value;
}

TEST(ProjectSettingsFiles, TextFormIsWrittenInSectionsAndSettingOrder) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();

	// Right after construction nothing differs from its default.
	const String empty_path = env.engine_path("empty.quarn");
	ASSERT_EQ(ps->save_custom(empty_path), OK);
	EXPECT_EQ(read_raw(env.path("empty.quarn")), HEADER + "\n");

	ps->set_setting("zeta/late", 1);
	ps->set_setting("application/config/name", "Dune \"Cart\"");
	ps->set_setting("top level", true);
	ps->set_setting("application/custom key", 2.5);
	ProjectSettings::CustomValueMap custom;
	custom["application/unknown"] = 3;
	custom["application/config/version"] = "1.0";
	Vector<String> features;
	features.push_back(" mobile ");
	features.push_back("a\"b");
	const String path = env.engine_path("project.quarn");
	ASSERT_EQ(ps->save_custom(path, custom, features, true), OK);
	EXPECT_EQ(read_raw(env.path("project.quarn")), HEADER + "custom_features=\"mobile,ab\"\n"
															"\n"
															"\"top level\"=true\n"
															"\n"
															"[application]\n"
															"\n"
															"config/name=\"Dune \\\"Cart\\\"\"\n"
															"config/version=\"1.0\"\n"
															"\"custom key\"=2.5\n"
															"unknown=3\n"
															"\n"
															"[zeta]\n"
															"\n"
															"late=1\n");
	// No temporary file is left beside it.
	EXPECT_EQ(DirAccess::get_files_at(env.engine_path("")).size(), 2);

	// Another program reads the sections and keys.
	QUARN_SKIP_WITHOUT_TOOL("python3");
	std::string out;
	ASSERT_TRUE(run_tool("python3 -c \"import configparser,sys; c=configparser.ConfigParser(); c.read_string('[top]\\n'+open(sys.argv[1]).read()); print(sorted(c.sections())); print(c['application']['config/version'], c['zeta']['late'])\" " + env.path("project.quarn"), "", &out));
	EXPECT_EQ(out, "['application', 'top', 'zeta']\n\"1.0\" 1\n");
}

Array three_values() {
	Array values;
	values.push_back(1);
	values.push_back("two");
	values.push_back(Vector2(3, 4));
	return values;
}

TEST(ProjectSettingsFiles, BinaryFormRoundTrips) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	const String empty = env.engine_path("empty.binary");
	ASSERT_EQ(ps->save_custom(empty, ProjectSettings::CustomValueMap(), Vector<String>(), false), OK);
	EXPECT_EQ(read_raw(env.path("empty.binary")), std::string("ECFG") + le32(0));

	ps->set_setting("application/config/name", "Cart");
	ps->set_setting("custom/list", three_values());
	Vector<String> features;
	features.push_back("pc_test");
	const String path = env.engine_path("project.binary");
	ASSERT_EQ(ps->save_custom(path, ProjectSettings::CustomValueMap(), features, true), OK);
	const std::string bytes = read_raw(env.path("project.binary"));
	EXPECT_EQ(bytes.substr(0, 8), std::string("ECFG") + le32(3));
	EXPECT_EQ(bytes.substr(8, 4 + 16), le32(16) + "_custom_features");

	ProjectSettings copy(path);
	EXPECT_TRUE(copy.is_settings_loaded());
	EXPECT_EQ(copy.get_resource_path(), env.engine_path("").get_base_dir());
	EXPECT_EQ(String(copy.get_setting("application/config/name")), "Cart");
	EXPECT_EQ(Array(copy.get_setting("custom/list")), three_values());
	EXPECT_TRUE(copy.has_custom_feature("pc_test"));
	EXPECT_FALSE(copy.has_setting("_custom_features"));
	EXPECT_EQ(ProjectSettings::get_singleton(), ps);
}

TEST(ProjectSettingsFiles, DamagedBinaryFilesAreRefusedCleanly) {
	SettingsEnvironment env;
	const std::string good = std::string("ECFG") + le32(2) + binary_entry("a/one", 1) + binary_entry("a/two", "two");
	const struct {
		const char *what;
		std::string bytes;
	} cases[] = {
		{ "no count", "ECFG" },
		{ "count beyond the entries", std::string("ECFG") + le32(3) + binary_entry("a/one", 1) },
		{ "key length that wraps", std::string("ECFG") + le32(1) + le32(0xFFFFFFFFu) + "abcd" },
		{ "value length beyond the end", std::string("ECFG") + le32(1) + le32(1) + "k" + le32(1000) + "xx" },
		{ "truncated in the middle", good.substr(0, good.size() - 3) },
	};
	for (const auto &c : cases) {
		ProjectSettings *ps = env.get();
		write_raw(env.path("bad.binary"), c.bytes);
		ErrorCapture capture;
		EXPECT_EQ(ps->load_custom(env.engine_path("bad.binary")), ERR_FILE_CORRUPT) << c.what;
		EXPECT_EQ(capture.count(), 1u) << c.what;
	}

	TestRandom random(34);
	for (int round = 0; round < 200; round++) {
		std::string bytes = "ECFG";
		const int length = int(random.between(0, 64));
		for (int i = 0; i < length; i++) {
			bytes += char(random.bits() & 0xff);
		}
		write_raw(env.path("random.binary"), bytes);
		ErrorCapture capture;
		const Error err = env.get()->load_custom(env.engine_path("random.binary"));
		EXPECT_TRUE(err == OK || err == ERR_FILE_CORRUPT) << round;
	}

	// A value that does not decode is skipped; the entries after it load.
	const std::string skipping = std::string("ECFG") + le32(2) + le32(3) + "bad" + le32(4) + le32(0xFFFF) + binary_entry("after/bad", 5);
	write_raw(env.path("skip.binary"), skipping);
	ErrorCapture capture;
	EXPECT_EQ(env.get()->load_custom(env.engine_path("skip.binary")), OK);
	EXPECT_EQ(capture.last_message(), "Error decoding property: 'bad'.");
	EXPECT_EQ(int(env.get()->get_setting("after/bad")), 5);
}

TEST(ProjectSettingsFiles, TextLoaderReportsAndVersions) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	const String path = env.engine_path("p.quarn");

	write_raw(env.path("p.quarn"), "before=1\nconfig_version=6\nafter=2\n");
	{
		ErrorCapture capture;
		EXPECT_EQ(ps->load_custom(path), ERR_FILE_CANT_OPEN);
		expect_report(capture, 0, "_load_settings_text", "Condition \"config_version > CONFIG_VERSION\" is true. Returning: ERR_FILE_CANT_OPEN", "Can't open project at '" + to_std(path) + "', its `config_version` (6) is from a more recent and incompatible version of the engine. Expected config version: 5.");
	}
	EXPECT_EQ(int(ps->get_setting("before")), 1);
	EXPECT_FALSE(ps->has_setting("after"));

	write_raw(env.path("p.quarn"), "=broken\n");
	{
		ErrorCapture capture;
		EXPECT_NE(ps->load_custom(path), OK);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message.find("Error parsing '" + to_std(path) + "' at line 0: "), 0u) << capture.reports()[0].message;
	}

	write_raw(env.path("p.quarn"), "[a]\nconfig_version=9\n[b]\nnulled=null\nkept=1\ncustom_features=\"x\"\n");
	EXPECT_EQ(ps->load_custom(path), OK);
	EXPECT_EQ(int(ps->get_setting("a/config_version")), 9);
	EXPECT_FALSE(ps->has_setting("b/nulled"));
	EXPECT_EQ(ps->load_custom(env.engine_path("missing.quarn")), ERR_FILE_NOT_FOUND);

	ErrorCapture capture;
	EXPECT_EQ(ps->save_custom(env.engine_path("x.cfg")), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last_message(), "Unknown config file format: '" + to_std(env.engine_path("x.cfg")) + "'.");
	EXPECT_EQ(ps->save_custom(""), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ps->save_custom(env.engine_path("my_override.cfg")), OK);
}

TEST(ProjectSettingsFiles, BinaryIsPreferredAndAWrongMagicFallsBackToText) {
	SettingsEnvironment env;
	ProjectSettings *ps = env.get();
	write_raw(env.path("project.quarn"), "[application]\nconfig/name=\"Text\"\nconfig/features=PackedStringArray(\"4.3\", \"Forward Plus\")\n");
	write_raw(env.path("project.binary"), "ECFX" + le32(0));
	{
		ErrorCapture capture;
		EXPECT_EQ(ps->setup(env.engine_path(""), ""), OK);
		expect_report(capture, 0, "_load_settings_binary", "Condition \"header_read != 4 || (hdr[0] != 'E' || hdr[1] != 'C' || hdr[2] != 'F' || hdr[3] != 'G')\" is true. Returning: ERR_FILE_CORRUPT", "Corrupted header in binary project.binary (not ECFG).");
		EXPECT_EQ(capture.reports()[1].error, "Couldn't load file '" + env.path("project.binary") + "', error code 16.");
	}
	EXPECT_EQ(String(ps->get_setting("application/config/name")), "Text");
	EXPECT_TRUE(bool(ps->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d")));

	write_raw(env.path("project.binary"), std::string("ECFG") + le32(1) + binary_entry("application/config/name", "Binary"));
	write_raw(env.path("project.quarn"), "[application]\nconfig/name=\"Text again\"\n");
	EXPECT_EQ(ps->setup(env.engine_path(""), ""), OK);
	EXPECT_EQ(String(ps->get_setting("application/config/name")), "Binary");
}

TEST(ProjectSettingsFiles, CompatibilitySwitchReadsTheFirstTwoFieldTag) {
	const struct {
		const char *features;
		bool set;
	} cases[] = {
		{ "\"4.3\", \"Forward Plus\"", true },
		{ "\"Forward Plus\", \"4.2\"", true },
		{ "\"4.6\"", false },
		{ "\"3.5\", \"4.2\"", false },
		{ "\"4.2.1\", \"4.3\"", true },
		{ "\"4.\"", true },
	};
	for (const auto &c : cases) {
		SettingsEnvironment env;
		write_raw(env.path("project.quarn"), std::string("[application]\nconfig/features=PackedStringArray(") + c.features + ")\n");
		ASSERT_EQ(env.get()->setup(env.engine_path(""), ""), OK);
		EXPECT_EQ(bool(env.get()->get_setting("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d")), c.set) << c.features;
	}
}

} // namespace project_settings_files_test
