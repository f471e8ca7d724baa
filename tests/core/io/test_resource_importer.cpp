#include "core/io/resource_importer.h"

#include "core/io/image.h"
#include "core/io/resource_test_support.h"
#include "core/io/resource_uid.h"

#include <gtest/gtest.h>

namespace test_resource_importer {

String importer_resource_dir;

class ImporterTest : public testing::Test {
protected:
	ResourceEnvironment env;
	Ref<ResourceFormatImporter> importer;
	Ref<TestLoader> loader;

	void SetUp() override {
		importer_resource_dir = String::from_utf8(env.get_files().dir().c_str());
		FileSystemRoots &roots = FileSystemRoots::get();
		roots.has_project_settings = []() { return true; };
		roots.get_resource_path = []() { return importer_resource_dir; };
		loader = make_test_loader({ "ctex", "bin" });
		ResourceLoader::add_resource_format_loader(loader);
		importer.instantiate();
		ResourceLoader::add_resource_format_loader(importer);
	}
	void TearDown() override { env.get_files().get_os()->set_has_server_feature_callback(nullptr); }

	void write(const char *p_name, const char *p_text) { ASSERT_TRUE(write_raw(env.get_files().path(p_name), p_text)); }
};

TEST_F(ImporterTest, RemapSectionNamesTheLoadedFile) {
	write("icon.png.import", "[remap]\n\nimporter=\"texture\"\ntype=\"TestResource\"\npath=\"res://.quarn/imported/icon.ctex\"\n\n[deps]\n\nsource_file=\"res://icon.png\"\n");
	EXPECT_TRUE(importer->recognize_path("res://icon.png"));
	EXPECT_FALSE(importer->recognize_path("res://other.png"));
	EXPECT_TRUE(ResourceLoader::is_imported_file("res://icon.png"));
	EXPECT_EQ(ResourceLoader::get_resource_type("res://icon.png"), "TestResource");
	EXPECT_EQ(ResourceLoader::resolve_import_path("res://icon.png"), "res://.quarn/imported/icon.ctex");
	Ref<TestResource> res = ResourceLoader::load("res://icon.png");
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(String(res->get_value()), "res://.quarn/imported/icon.ctex");
	EXPECT_EQ(res->get_path(), "res://icon.png");
	EXPECT_TRUE(importer->handles_type("Anything"));
	List<String> extensions;
	importer->get_recognized_extensions(&extensions);
	EXPECT_TRUE(extensions.is_empty());
}

TEST_F(ImporterTest, FeatureVariantsAndFallbacks) {
	write("t.png.import", "[remap]\n\npath.s3tc=\"res://A.ctex\"\npath.etc2=\"res://B.ctex\"\npath=\"res://C.ctex\"\ntype=\"TestResource\"\n");
	EXPECT_EQ(importer->get_internal_resource_path("res://t.png"), "res://C.ctex");
	env.get_files().get_os()->set_has_server_feature_callback([](const String &p_feature) { return p_feature == "s3tc"; });
	EXPECT_EQ(importer->get_internal_resource_path("res://t.png"), "res://A.ctex");
	List<String> all;
	importer->get_internal_resource_path_list("res://t.png", &all);
	ASSERT_EQ(all.size(), 3);
	EXPECT_EQ(all.front()->get(), "res://A.ctex");
	EXPECT_EQ(all.back()->get(), "res://C.ctex");
	env.get_files().get_os()->set_has_server_feature_callback(nullptr);

	// Only variants, none native: a load falls back to one the image module
	// can decompress; a query does not.
	write("v.png.import", "[remap]\n\npath.s3tc=\"res://A.ctex\"\npath.etc2=\"res://B.ctex\"\ntype=\"TestResource\"\n");
	EXPECT_EQ(importer->get_internal_resource_path("res://v.png"), "");
	Image::_image_decompress_bc_func = [](Image *) {};
	Ref<TestResource> res = ResourceLoader::load("res://v.png");
	Image::_image_decompress_bc_func = nullptr;
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(String(res->get_value()), "res://A.ctex");
}

TEST_F(ImporterTest, ValidityGroupsAndBrokenFiles) {
	write("a.png.import", "[remap]\n\npath=\"res://a.ctex\"\ntype=\"TestResource\"\nvalid=false\ngroup_file=\"res://g.atlas\"\n");
	EXPECT_FALSE(importer->has_valid_import("res://a.png"));
	EXPECT_EQ(importer->get_import_group_path("res://a.png"), "");
	EXPECT_FALSE(importer->has_valid_import("res://missing.png"));
	write("b.png.import", "[remap]\n\npath=\"res://b.ctex\"\ntype=\"TestResource\"\ngroup_file=\"res://g.atlas\"\nuid=\"not a uid\"\n");
	EXPECT_TRUE(importer->has_valid_import("res://b.png"));
	EXPECT_EQ(importer->get_import_group_path("res://b.png"), "res://g.atlas");
	EXPECT_EQ(importer->get_resource_uid("res://b.png"), -1);
	ResourceUID *uids = memnew(ResourceUID);
	write("u.png.import", "[remap]\n\npath=\"res://u.ctex\"\ntype=\"TestResource\"\nuid=\"uid://ba\"\n");
	EXPECT_EQ(importer->get_resource_uid("res://u.png"), 34);

	// Giving a file a new identifier rewrites its ".import" file in place.
	Ref<ResourceFormatImporterSaver> saver;
	saver.instantiate();
	write("n.png.import", "[remap]\n\npath=\"res://n.ctex\"\ntype=\"TestResource\"\n");
	EXPECT_EQ(saver->set_uid("res://n.png", 34), OK);
	EXPECT_EQ(importer->get_resource_uid("res://n.png"), 34);
	EXPECT_EQ(importer->get_internal_resource_path("res://n.png"), "res://n.ctex");
	EXPECT_EQ(saver->set_uid("res://absent.png", 34), ERR_FILE_NOT_FOUND);
	memdelete(uids);

	// Without "type", "[remap]" followed by another section is corrupt; at
	// the end of the file it reads.
	write("c.png.import", "[remap]\n\npath=\"res://c.ctex\"\n\n[deps]\n");
	StringName type;
	int64_t uid = 0;
	String group;
	EXPECT_EQ(importer->read_import_summary("res://c.png", type, uid, group), ERR_FILE_CORRUPT);
	write("d.png.import", "[remap]\n\npath=\"res://d.ctex\"\n");
	EXPECT_EQ(importer->read_import_summary("res://d.png", type, uid, group), OK);

	write("e.png.import", "[remap]\n\npath=\n");
	ErrorCapture capture;
	EXPECT_EQ(importer->get_resource_type("res://e.png"), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports()[0].function, "_get_path_and_type");
}

TEST_F(ImporterTest, ImportBasePathFollowsTheMd5Rule) {
	EXPECT_EQ(ResourceFormatImporter::make_import_base_path("res://icon.png"), "res://.quarn/imported/icon.png-" + String("res://icon.png").md5_text());
	EXPECT_EQ(String("res://icon.png").md5_text().length(), 32);
	// No importers: the fingerprint is the digest of the empty text.
	EXPECT_EQ(importer->importers_fingerprint(), String("").md5_text());
	int order = -1;
	bool parallel = true;
	String name = "x";
	EXPECT_EQ(importer->get_import_info("res://icon.png", order, parallel, name), ERR_INVALID_PARAMETER);
	EXPECT_EQ(order, 0);
	EXPECT_FALSE(parallel);
	EXPECT_EQ(name, "");
	ErrorCapture capture;
	importer->add_importer(Ref<ResourceImporter>());
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace test_resource_importer
