// ".qnextension" files loaded through the resource system land in the
// extension manager: one object per path, whoever asks first.

#include "core/extension/extension_test_support.h"
#include "core/extension/qnextension_resource_format.h"
#include "core/io/resource_loader.h"

namespace {

// The format loader added for one test and the loader tables emptied after.
struct FormatLoaderScope {
	Ref<QNExtensionResourceLoader> loader;
	FormatLoaderScope() {
		ClassDB::register_internal_class<ResourceLoader::LoadToken>();
		loader.instantiate();
		ResourceLoader::add_resource_format_loader(loader);
	}
	~FormatLoaderScope() {
		ResourceLoader::clear_load_tasks();
		ResourceLoader::remove_all_loaders();
	}
};

} // namespace

TEST(QNExtensionResourceFormat, LoadsThroughTheManagerOncePerPath) {
	ExtensionEnvironment env;
	QNExtensionManager *manager = env.get_manager();
	ErrorCapture capture;
	{
		FormatLoaderScope scope;
		List<String> extensions;
		scope.loader->get_recognized_extensions(&extensions);
		EXPECT_EQ(extensions.size(), 1);
		EXPECT_EQ(extensions.front()->get(), "qnextension");
		EXPECT_TRUE(scope.loader->handles_type("QNExtension"));
		EXPECT_FALSE(scope.loader->handles_type("Resource"));
		EXPECT_EQ(scope.loader->get_resource_type("res://addons/GAME.QNEXTENSION"), "QNExtension");
		EXPECT_EQ(scope.loader->get_resource_type("res://game.tres"), "");

		Error error = ERR_BUG;
		const Ref<Resource> first = scope.loader->load("res://test.qnextension", "res://test.qnextension", &error);
		ASSERT_TRUE(first.is_valid());
		EXPECT_EQ(error, ERR_BUG); // Success leaves it untouched.
		const Ref<Resource> second = ResourceLoader::load("res://test.qnextension");
		EXPECT_EQ(first, second);
		EXPECT_EQ(first, manager->get_extension("res://test.qnextension"));
		EXPECT_EQ(library_events(capture), std::vector<std::string>({ "entry" })); // Opened once.

		// A library that cannot open gives nothing and FAILED.
		capture.clear();
		error = OK;
		EXPECT_TRUE(scope.loader->load("res://missing_library.qnextension", "res://missing_library.qnextension", &error).is_null());
		EXPECT_EQ(error, FAILED);
		EXPECT_FALSE(capture.empty());

		// An extension already open cannot take another load.
		capture.clear();
		Ref<QNExtension> open = manager->get_extension("res://test.qnextension");
		EXPECT_EQ(QNExtensionResourceLoader::load_qnextension_resource("res://test.qnextension", open), ERR_ALREADY_IN_USE);
		expect_report(capture, 0, "load_qnextension_resource", "Condition \"p_extension.is_valid() && p_extension->is_library_open()\" is true. Returning: ERR_ALREADY_IN_USE", "Cannot load QNExtension resource into already opened library.");
	}
	manager->unload_extension("res://test.qnextension");
}
