#include "core/io/json_resource_format.h"

#include "core/io/file_test_support.h"
#include "core/io/json.h"
#include "core/io/resource_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_json_resource_format {

TEST(JSONResourceFormat, LoadsDataAndReportsParseErrors) {
	FileEnvironment env;
	Ref<ResourceFormatLoaderJSON> loader;
	loader.instantiate();

	Error err = OK;
	EXPECT_TRUE(loader->load(env.engine_path("missing.json"), String(), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	ASSERT_TRUE(write_raw(env.path("good.json"), "{\"b\": [1, 2.5], \"a\": \"x\"}"));
	const Ref<JSON> json = loader->load(env.engine_path("good.json"), String(), &err);
	ASSERT_TRUE(json.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_EQ(Dictionary(json->get_data()).size(), 2);

	// A failure on the third line is reported with the path and line 2.
	ASSERT_TRUE(write_raw(env.path("bad.json"), "[\n1,\n2 3]"));
	ErrorCapture capture;
	EXPECT_TRUE(loader->load(env.engine_path("bad.json"), String(), &err).is_null());
	EXPECT_EQ(err, ERR_PARSE_ERROR);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "load");
	EXPECT_EQ(capture.reports()[0].error, "Error parsing JSON file at '" + env.path("bad.json") + "', on line 2: Expected ','");

	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	EXPECT_EQ(extensions.size(), 1);
	EXPECT_TRUE(loader->handles_type("JSON"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_EQ(to_std(loader->get_resource_type("a/b.JSON")), "JSON");
	EXPECT_EQ(to_std(loader->get_resource_type("a/b.txt")), "");
	EXPECT_EQ(loader->get_resource_uid("a/b.json"), -1);
}

TEST(JSONResourceFormat, SavesKeptTextOrIndentedData) {
	FileEnvironment env;
	Ref<ResourceFormatSaverJSON> saver;
	saver.instantiate();
	Ref<ResourceFormatLoaderJSON> loader;
	loader.instantiate();

	// Loaded data is written back tab-indented, keys in their order, floats in full.
	ASSERT_TRUE(write_raw(env.path("in.json"), "{\"z\": 0.1, \"a\": [1]}"));
	const Ref<JSON> loaded = loader->load(env.engine_path("in.json"));
	ASSERT_TRUE(loaded.is_valid());
	EXPECT_TRUE(saver->recognize(loaded));
	ASSERT_EQ(saver->save(loaded, env.engine_path("out.json")), OK);
	EXPECT_EQ(read_raw(env.path("out.json")), "{\n\t\"z\": 0.1,\n\t\"a\": [\n\t\t1.0\n\t]\n}");

	// Kept text is written unchanged.
	Ref<JSON> kept;
	kept.instantiate();
	ASSERT_EQ(kept->parse(String("[1,   2]"), true), OK);
	ASSERT_EQ(saver->save(kept, env.engine_path("kept.json")), OK);
	EXPECT_EQ(read_raw(env.path("kept.json")), "[1,   2]");

	Ref<Resource> other;
	other.instantiate();
	EXPECT_FALSE(saver->recognize(other));
	List<String> extensions;
	saver->get_recognized_extensions(other, &extensions);
	EXPECT_EQ(extensions.size(), 0);
	ErrorCapture capture;
	EXPECT_EQ(saver->save(other, env.engine_path("other.json")), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "save", "Condition \"json.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "");
}

TEST(JSONResourceFormat, LoadsAndSavesThroughTheRegistries) {
	ResourceEnvironment env;
	FileEnvironment &files = env.get_files();
	ClassDB::register_class<JSON>();
	Ref<ResourceFormatSaverJSON> saver;
	saver.instantiate();
	Ref<ResourceFormatLoaderJSON> loader;
	loader.instantiate();
	ResourceSaver::add_resource_format_saver(saver);
	ResourceLoader::add_resource_format_loader(loader);

	ASSERT_TRUE(write_raw(files.path("level.json"), "{\"name\": \"cave\", \"size\": [2, 3]}"));
	const Ref<JSON> level = ResourceLoader::load(files.engine_path("level.json"), "JSON", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(level.is_valid());
	EXPECT_EQ(Dictionary(level->get_data())["name"], Variant("cave"));
	EXPECT_EQ(to_std(ResourceLoader::get_resource_type(files.engine_path("level.json"))), "JSON");

	Ref<JSON> written;
	written.instantiate();
	Dictionary data;
	data["b"] = 1;
	data["a"] = true;
	written->set_data(data);
	ASSERT_EQ(ResourceSaver::save(written, files.engine_path("written.json")), OK);
	EXPECT_EQ(read_raw(files.path("written.json")), "{\n\t\"b\": 1,\n\t\"a\": true\n}");
}

} // namespace test_json_resource_format
