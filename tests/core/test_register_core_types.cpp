// The core's registration as start-up and shutdown run it. Each case runs in a
// new process of this program (the registration is once per process and its
// shutdown empties the process-wide tables every other test relies on); the
// child leaves with its own verdict (failed expectations, or error reports no
// capture expected), after LeakSanitizer's check at exit.

#include "core/register_core_types.h"

#include "core/base/thread.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind.h"
#include "core/core_bind_debugger.h"
#include "core/core_bind_geometry.h"
#include "core/core_bind_marshalls.h"
#include "core/core_bind_resources.h"
#include "core/crypto/crypto_resource_format.h"
#include "core/extension/qnextension.h"
#include "core/extension/qnextension_manager.h"
#include "core/extension/qnextension_resource_format.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json_resource_format.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/translation_loader_po.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os_test_support.h"
#include "core/os/time.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"
#include "test_support.h"

#include <cstdlib>
#include <iterator>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Runs p_body in a new process of this program, which starts with none of
// the core registered, and passes when the child ends cleanly: no failed
// expectation and nothing reported by LeakSanitizer.
template <typename F>
void in_new_process(F p_body) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
			{
				// The child's failures are shown with the parent's: only its
				// standard error is kept.
				dup2(STDERR_FILENO, STDOUT_FILENO);
				// The test program builds these value tables before any test;
				// start-up builds them in register_core_types.
				Variant::clear_operator_tables();
				Variant::unregister_destructors();
				p_body();
				std::string first;
				const int unexpected = test_support::unexpected_report_count(&first);
				EXPECT_EQ(unexpected, 0) << "error reports outside a capture; the first: " << first;
				std::exit(testing::Test::HasFailure() ? 1 : 0);
			},
			testing::ExitedWithCode(0), "");
}

// Takes back the resolver factory the OS object installs, as on a platform
// without one.
struct ResolverFactory : public IP {
	static void remove() { _create = nullptr; }
};

// The process around the core: the OS object first and the engine object,
// then the steps in start-up's order; shutdown in reverse.
class CoreLife {
public:
	TestOS *os = nullptr;
	Engine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;
	TranslationServer *translations = nullptr;
	InputMap *input_map = nullptr;
	Input *input = nullptr;

	void start(bool p_with_resolver) {
		Thread::make_main_thread();
		os = memnew(TestOS);
		os->initialize();
		os->record_output();
		// Leaked objects, resources and names are printed only when verbose.
		os->set_verbose(true);
		if (!p_with_resolver) {
			ResolverFactory::remove();
		}
		engine = memnew(Engine);
		register_core_types();
		settings = memnew(ProjectSettings);
		queue = memnew(MessageQueue);
		register_core_settings();
		translations = memnew(TranslationServer);
		input_map = memnew(InputMap);
		register_early_core_singletons();
		register_core_extensions();
		input = memnew(Input);
		register_core_singletons();
	}

	void stop() {
		unregister_core_extensions();
		memdelete(input);
		memdelete(input_map);
		memdelete(translations);
		memdelete(queue);
		memdelete(settings);
		memdelete(engine);
		unregister_core_types();
		for (const LoggedPiece &piece : os->output) {
			printed += piece.text;
		}
		os->finalize();
		os->finalize_core();
		memdelete(os);
		os = nullptr;
		Thread::set_platform_functions(Thread::PlatformFunctions());
	}

	// What the engine printed up to the end of stop(); the leak reports land
	// here.
	std::string printed;
};

template <typename T, typename B>
bool is_a(B *p_format) {
	return dynamic_cast<T *>(p_format) != nullptr;
}

} // namespace

TEST(CoreRegistration, FormatsAreListedInOrderAndRemovedAtShutdown) {
	in_new_process([] {
		CoreLife life;
		life.start(true);
		// By type: two of the loaders are internal classes, named by their
		// base class.
		using LoaderIs = bool (*)(ResourceFormatLoader *);
		using SaverIs = bool (*)(ResourceFormatSaver *);
		const LoaderIs loaders[] = {
			&is_a<TranslationLoaderPO>,
			&is_a<ResourceFormatLoaderBinary>,
			&is_a<ResourceFormatImporter>,
			&is_a<ResourceFormatLoaderImage>,
			&is_a<ResourceFormatLoaderCrypto>,
			&is_a<ResourceFormatLoaderJSON>,
			&is_a<QNExtensionResourceLoader>,
		};
		const SaverIs savers[] = {
			&is_a<ResourceFormatSaverBinary>,
			&is_a<ResourceFormatImporterSaver>,
			&is_a<ResourceFormatSaverCrypto>,
			&is_a<ResourceFormatSaverJSON>,
		};
		ASSERT_EQ(ResourceLoader::get_loader_count(), int(std::size(loaders)));
		for (int i = 0; i < int(std::size(loaders)); i++) {
			EXPECT_TRUE(loaders[i](ResourceLoader::get_loader(i).ptr())) << "loader " << i;
		}
		ASSERT_EQ(ResourceSaver::get_saver_count(), int(std::size(savers)));
		for (int i = 0; i < int(std::size(savers)); i++) {
			EXPECT_TRUE(savers[i](ResourceSaver::get_saver(i).ptr())) << "saver " << i;
		}
		life.stop();
		EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
		EXPECT_EQ(ResourceSaver::get_saver_count(), 0);
	});
}

TEST(CoreRegistration, ClassesCarryTheirRegistrationKinds) {
	in_new_process([] {
		CoreLife life;
		life.start(true);
		struct Case {
			const char *name;
			bool instantiable;
			bool is_virtual;
		};
		const Case cases[] = {
			{ "Object", true, false },
			{ "Resource", true, false },
			{ "Time", true, false },
			{ "ScriptExtension", true, true },
			{ "ScriptLanguageExtension", true, true },
			{ "Image", true, false },
			{ "InputEventKey", true, false },
			{ "StreamPeerBuffer", true, false },
			{ "AStarGrid2D", true, false },
			{ "ProjectSettings", true, false },
			{ "StreamPeerGZIP", true, false },
			{ "Thread", true, false },
			{ "Mutex", true, false },
			{ "Semaphore", true, false },
			{ "Logger", true, true },
			{ "EngineProfiler", true, false },
			// The script-facing wrappers, under their plain names.
			{ "Geometry2D", true, false },
			{ "Geometry3D", true, false },
			{ "ResourceLoader", true, false },
			{ "ResourceSaver", true, false },
			{ "OS", true, false },
			{ "Engine", true, false },
			{ "ClassDB", true, false },
			{ "Marshalls", true, false },
			{ "EngineDebugger", true, false },
			{ "Script", false, false },
			{ "ScriptLanguage", false, false },
			{ "InputEvent", false, false },
			{ "InputEventMouse", false, false },
			{ "InputEventGesture", false, false },
			{ "StreamPeer", false, false },
			{ "PacketPeer", false, false },
			{ "WorkerThreadPool", false, false },
			{ "TLSOptions", false, false },
			{ "FileAccess", false, false },
			{ "PackedDataContainerRef", false, false },
			{ "ResourceImporter", false, false },
			{ "QNExtensionManager", false, false },
			{ "ResourceUID", false, false },
			{ "IP", false, false },
			{ "Input", false, false },
			// Made through their classes' factories.
			{ "HTTPClient", true, false },
			{ "StreamPeerTLS", true, false },
			{ "PacketPeerDTLS", true, false },
			{ "DTLSServer", true, false },
			{ "X509Certificate", true, false },
			{ "CryptoKey", true, false },
			{ "HMACContext", true, false },
			{ "Crypto", true, false },
		};
		for (const Case &c : cases) {
			SCOPED_TRACE(c.name);
			EXPECT_TRUE(ClassDB::is_class_exposed(c.name));
			EXPECT_EQ(ClassDB::can_instantiate(c.name), c.instantiable);
			EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual);
		}
		{
			// The class's factory runs, not the base's constructor: with no
			// cryptography module it refuses.
			ErrorCapture capture;
			EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
			EXPECT_EQ(capture.last_message(), "Crypto is not available when the mbedtls module is disabled.");
		}
		life.stop();
	});
}

TEST(CoreRegistration, NativeStructsAndCoreNames) {
	in_new_process([] {
		CoreLife life;
		life.start(true);
		struct Struct {
			const char *name;
			const char *code;
			uint64_t size;
		};
		const Struct structs[] = {
			{ "ObjectID", "uint64_t id = 0", 8 },
			{ "AudioFrame", "float left;float right", 8 },
			{ "ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", 40 },
		};
		for (const Struct &s : structs) {
			SCOPED_TRACE(s.name);
			EXPECT_EQ(ClassDB::get_native_struct_code(s.name), String(s.code));
			EXPECT_EQ(ClassDB::get_native_struct_size(s.name), s.size);
		}

		// The table's names are the interned ones.
		ASSERT_NE(core_string_name_table, nullptr);
		EXPECT_EQ(CoreStringName(free_), StringName("free"));
		EXPECT_EQ(CoreStringName(_iter_init), StringName("_iter_init"));
		EXPECT_EQ(CoreStringName(r8), StringName("r8"));
		EXPECT_EQ(CoreStringName(property_list_changed), StringName("property_list_changed"));

		// Start-up's singleton objects exist and are the registered ones.
		EXPECT_NE(Time::get_singleton(), nullptr);
		EXPECT_NE(ResourceUID::get_singleton(), nullptr);
		EXPECT_NE(QNExtensionManager::get_singleton(), nullptr);
		EXPECT_NE(IP::get_singleton(), nullptr);
		EXPECT_NE(WorkerThreadPool::get_singleton(), nullptr);
		life.stop();
		EXPECT_EQ(core_string_name_table, nullptr);
		EXPECT_EQ(Time::get_singleton(), nullptr);
		EXPECT_EQ(ResourceUID::get_singleton(), nullptr);
		EXPECT_EQ(QNExtensionManager::get_singleton(), nullptr);
		EXPECT_EQ(IP::get_singleton(), nullptr);
		EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
		// The wrappers are deleted too, each clearing its class's pointer.
		EXPECT_EQ(core_bind::Geometry2D::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::Geometry3D::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::ResourceLoader::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::ResourceSaver::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::OS::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::Engine::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::Marshalls::get_singleton(), nullptr);
		EXPECT_EQ(core_bind::EngineDebugger::get_singleton(), nullptr);
	});
}

TEST(CoreRegistration, CoreSettingsWithTheirDefaultsHintsAndRestartFlag) {
	in_new_process([] {
		CoreLife life;
		life.start(true);
		struct Setting {
			const char *name;
			Variant value;
			PropertyHint hint;
			const char *hint_string;
			bool restart;
		};
		const Setting settings[] = {
			{ "network/limits/tcp/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false },
			{ "network/limits/unix/connect_timeout_seconds", 30, PROPERTY_HINT_RANGE, "1,1800,1", false },
			{ "network/limits/packet_peer_stream/max_buffer_po2", 16, PROPERTY_HINT_RANGE, "8,64,1,or_greater", true },
			{ "network/tls/certificate_bundle_override", String(), PROPERTY_HINT_FILE, "*.crt", false },
			{ "threading/worker_pool/max_threads", -1, PROPERTY_HINT_NONE, "", false },
			{ "threading/worker_pool/low_priority_thread_ratio", 0.3, PROPERTY_HINT_NONE, "", false },
		};
		List<PropertyInfo> listed;
		life.settings->get_property_list(&listed);
		for (const Setting &s : settings) {
			SCOPED_TRACE(s.name);
			const Variant value = life.settings->get_setting(s.name);
			EXPECT_EQ(value.get_type(), s.value.get_type());
			EXPECT_EQ(value, s.value);
			const PropertyInfo *info = nullptr;
			for (const PropertyInfo &p : listed) {
				if (p.name == s.name) {
					info = &p;
				}
			}
			ASSERT_NE(info, nullptr);
			EXPECT_EQ(info->hint, s.hint);
			EXPECT_EQ(info->hint_string, String(s.hint_string));
			EXPECT_EQ((info->usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, s.restart);
			EXPECT_EQ(info->usage & (PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_EDITOR_BASIC_SETTING), 0u);
		}
		life.stop();
	});
}

TEST(CoreRegistration, SingletonsAreRegisteredInStartUpOrder) {
	in_new_process([] {
		CoreLife life;
		life.start(true);
		List<Engine::Singleton> singletons;
		life.engine->list_singletons(&singletons);
		std::vector<std::string> names;
		for (const Engine::Singleton &s : singletons) {
			names.push_back(String(s.name).utf8().get_data());
		}
		// The early ones, then those registered once the servers are up.
		const std::vector<std::string> expected = {
			"Engine", "ProjectSettings", "OS", "Time", "ClassDB", //
			"IP", "Geometry2D", "Geometry3D", "ResourceLoader", "ResourceSaver", "Marshalls", "TranslationServer", "Input", "InputMap",
			"EngineDebugger", "QNExtensionManager", "ResourceUID", "WorkerThreadPool"
		};
		EXPECT_EQ(names, expected);
		for (const Engine::Singleton &s : singletons) {
			SCOPED_TRACE(String(s.name).utf8().get_data());
			EXPECT_NE(s.ptr, nullptr);
			// Only the resolver, a platform subclass, names its class.
			EXPECT_EQ(s.class_name, s.name == StringName("IP") ? StringName("IP") : StringName());
		}
		// Each name holds the object its class hands out.
		const std::pair<const char *, Object *> objects[] = {
			{ "Engine", core_bind::Engine::get_singleton() },
			{ "OS", core_bind::OS::get_singleton() },
			{ "Geometry2D", core_bind::Geometry2D::get_singleton() },
			{ "Geometry3D", core_bind::Geometry3D::get_singleton() },
			{ "ResourceLoader", core_bind::ResourceLoader::get_singleton() },
			{ "ResourceSaver", core_bind::ResourceSaver::get_singleton() },
			{ "Marshalls", core_bind::Marshalls::get_singleton() },
			{ "Input", Input::get_singleton() },
			{ "EngineDebugger", core_bind::EngineDebugger::get_singleton() },
			{ "WorkerThreadPool", WorkerThreadPool::get_singleton() },
		};
		for (const std::pair<const char *, Object *> &o : objects) {
			SCOPED_TRACE(o.first);
			EXPECT_NE(o.second, nullptr);
			EXPECT_EQ(life.engine->get_singleton_object(o.first), o.second);
		}
		EXPECT_NE(dynamic_cast<core_bind::special::ClassDB *>(life.engine->get_singleton_object("ClassDB")), nullptr);
		EXPECT_EQ(life.engine->get_singleton_object("ClassDB")->get_class(), String("ClassDB"));

		// A name registered twice keeps the first record.
		{
			ErrorCapture capture;
			register_early_core_singletons();
			EXPECT_EQ(capture.count(), 5u);
			EXPECT_EQ(capture.last_message(), "Can't register singleton 'ClassDB' because it already exists.");
		}
		life.stop();
	});
}

TEST(CoreRegistration, TwoStartStopCyclesLeaveNothingBehind) {
	in_new_process([] {
		for (int cycle = 0; cycle < 2; cycle++) {
			SCOPED_TRACE(cycle);
			CoreLife life;
			life.start(true);
			// The value tables are built anew, not added to.
			EXPECT_EQ(Variant::get_constructor_count(Variant::VECTOR2), 4);
			EXPECT_EQ(Variant::get_constructor_count(Variant::STRING), 4);
			// Objects, resources and names made while running are let go.
			Ref<Resource> resource;
			resource.instantiate();
			resource->set_path("res://cycle.tres");
			const StringName name("a_name_only_this_cycle_makes");
			Object *object = ClassDB::instantiate("RandomNumberGenerator");
			ASSERT_NE(object, nullptr);
			memdelete(object);
			resource.unref();

			life.stop();
			const std::string &printed = life.printed;
			EXPECT_EQ(printed.find("Leaked"), std::string::npos) << printed;
			EXPECT_EQ(printed.find("Orphan"), std::string::npos) << printed;
			EXPECT_EQ(printed.find("still in use"), std::string::npos) << printed;
			EXPECT_EQ(printed.find("unclaimed"), std::string::npos) << printed;
		}
	});
}

TEST(CoreRegistration, ShutdownCarriesOnWithoutResolverOrInitializedExtensions) {
	in_new_process([] {
		CoreLife life;
		Thread::make_main_thread();
		life.os = memnew(TestOS);
		life.os->initialize();
		life.os->record_output();
		ResolverFactory::remove();
		life.engine = memnew(Engine);
		{
			// No platform resolver registered: the factory refuses.
			ErrorCapture capture;
			register_core_types();
			EXPECT_EQ(capture.count(), 1u);
			EXPECT_EQ(IP::get_singleton(), nullptr);
		}
		// A set-up that failed before the extensions were initialized: their
		// deinitialization is skipped, the interface table still emptied.
		QNExtension::register_interface_entries();
		EXPECT_GT(QNExtension::get_interface_function_count(), 0u);
		unregister_core_extensions();
		EXPECT_EQ(QNExtension::get_interface_function_count(), 0u);

		memdelete(life.engine);
		unregister_core_types();
		EXPECT_EQ(ResourceLoader::get_loader_count(), 0);
		life.os->finalize();
		life.os->finalize_core();
		memdelete(life.os);
		Thread::set_platform_functions(Thread::PlatformFunctions());
	});
}
