#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/config/settings_front.h"
#include "core/core_bind.h"
#include "core/core_bind_debugger.h"
#include "core/core_bind_geometry.h"
#include "core/core_bind_marshalls.h"
#include "core/core_bind_resources.h"
#include "core/core_bind_threads.h"
#include "core/core_constants.h"
#include "core/crypto/aes_context.h"
#include "core/crypto/crypto.h"
#include "core/crypto/crypto_resource_format.h"
#include "core/crypto/hashing_context.h"
#include "core/debugger/engine_profiler.h"
#include "core/extension/qnextension.h"
#include "core/extension/qnextension_manager.h"
#include "core/extension/qnextension_resource_format.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/io/config_file.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/http_client.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/ip.h"
#include "core/io/json.h"
#include "core/io/json_resource_format.h"
#include "core/io/marshalls.h"
#include "core/io/missing_resource.h"
#include "core/io/packed_data_container.h"
#include "core/io/packet_peer.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/packet_peer_udp.h"
#include "core/io/pck_packer.h"
#include "core/io/resource.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/io/socket_server.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_gzip.h"
#include "core/io/stream_peer_socket.h"
#include "core/io/stream_peer_tls.h"
#include "core/io/translation_loader_po.h"
#include "core/io/xml_parser.h"
#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/math/expression.h"
#include "core/math/random_number_generator.h"
#include "core/math/triangle_mesh.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/object/script_backtrace.h"
#include "core/object/script_language.h"
#include "core/object/script_language_extension.h"
#include "core/object/undo_redo.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/variant/variant.h"

CoreStringNameTable *core_string_name_table = nullptr;

namespace register_core_types_local {

// The unit's own references to the core formats; the loader and saver lists
// hold theirs until unregister_core_types removes them.
Ref<TranslationLoaderPO> po_translation_loader;
Ref<ResourceFormatSaverBinary> binary_saver;
Ref<ResourceFormatLoaderBinary> binary_loader;
Ref<ResourceFormatImporter> importer_loader;
Ref<ResourceFormatImporterSaver> importer_saver;
Ref<ResourceFormatLoaderImage> image_loader;
Ref<ResourceFormatSaverCrypto> crypto_saver;
Ref<ResourceFormatLoaderCrypto> crypto_loader;
Ref<ResourceFormatSaverJSON> json_saver;
Ref<ResourceFormatLoaderJSON> json_loader;
Ref<QNExtensionResourceLoader> extension_loader;

// The singleton objects this unit creates and deletes.
Time *time_singleton = nullptr;
ResourceUID *resource_uid = nullptr;
QNExtensionManager *extension_manager = nullptr;
IP *ip = nullptr;
WorkerThreadPool *worker_thread_pool = nullptr;

// The script-facing wrappers; all but the class registry's are also reachable
// through their class's own singleton pointer.
core_bind::Geometry2D *geometry_2d = nullptr;
core_bind::Geometry3D *geometry_3d = nullptr;
core_bind::ResourceLoader *resource_loader = nullptr;
core_bind::ResourceSaver *resource_saver = nullptr;
core_bind::OS *os = nullptr;
core_bind::Engine *engine = nullptr;
core_bind::special::ClassDB *class_db = nullptr;
core_bind::Marshalls *marshalls = nullptr;
core_bind::EngineDebugger *engine_debugger = nullptr;

// Set once the core level of the extensions has been initialized; never
// cleared, so a set-up that failed earlier skips their deinitialization.
bool core_extensions_initialized = false;

// Start-up timing hooks, bracketing each step under the context "Core". Left
// empty: nothing in the engine reads such records.
void begin_timing_measure(const char *p_context, const char *p_label) {}
void end_timing_measure(const char *p_context, const char *p_label) {}

template <typename T>
void add_loader(Ref<T> &r_reference) {
	r_reference.instantiate();
	ResourceLoader::add_resource_format_loader(r_reference);
}

template <typename T>
void add_saver(Ref<T> &r_reference) {
	r_reference.instantiate();
	ResourceSaver::add_resource_format_saver(r_reference);
}

template <typename T>
void remove_loader(Ref<T> &r_reference) {
	ResourceLoader::remove_resource_format_loader(r_reference);
	r_reference.unref();
}

template <typename T>
void remove_saver(Ref<T> &r_reference) {
	ResourceSaver::remove_resource_format_saver(r_reference);
	r_reference.unref();
}

template <typename T>
void delete_singleton(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

void define_limit_setting(const char *p_name, int p_default, const char *p_hint_string, bool p_restart_if_changed = false) {
	define_project_setting(PropertyInfo(Variant::INT, p_name, PROPERTY_HINT_RANGE, p_hint_string, PROPERTY_USAGE_DEFAULT), p_default, p_restart_if_changed);
}

void add_engine_singleton(const char *p_name, Object *p_object, const StringName &p_class_name = StringName()) {
	Engine::get_singleton()->add_singleton(Engine::Singleton(p_name, p_object, p_class_name));
}

} // namespace register_core_types_local

void register_core_types() {
	using namespace register_core_types_local;
	begin_timing_measure("Core", "Register Types");

	// No name may be made before the name table exists.
	StringName::setup();

	CoreConstants::register_global_constants();

	core_string_name_table = memnew(CoreStringNameTable);

	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<Time>();
	time_singleton = memnew(Time);

	Variant::register_types();

	ClassDB::register_class<ResourceFormatLoader>();
	ClassDB::register_class<ResourceFormatSaver>();

	add_loader(po_translation_loader);
	add_saver(binary_saver);
	add_loader(binary_loader);
	add_loader(importer_loader);
	add_saver(importer_saver);
	add_loader(image_loader);

	ClassDB::register_abstract_class<Script>();
	ClassDB::register_abstract_class<ScriptLanguage>();
	ClassDB::register_class<ScriptBacktrace>();
	ClassDB::register_class<ScriptExtension>(true);
	ClassDB::register_class<ScriptLanguageExtension>(true);
	ClassDB::register_class<MissingResource>();
	ClassDB::register_class<Image>();
	ClassDB::register_class<Shortcut>();

	ClassDB::register_abstract_class<InputEvent>();
	ClassDB::register_abstract_class<InputEventFromWindow>();
	ClassDB::register_abstract_class<InputEventWithModifiers>();
	ClassDB::register_class<InputEventKey>();
	ClassDB::register_class<InputEventShortcut>();
	ClassDB::register_abstract_class<InputEventMouse>();
	ClassDB::register_class<InputEventMouseButton>();
	ClassDB::register_class<InputEventMouseMotion>();
	ClassDB::register_class<InputEventJoypadButton>();
	ClassDB::register_class<InputEventJoypadMotion>();
	ClassDB::register_class<InputEventScreenDrag>();
	ClassDB::register_class<InputEventScreenTouch>();
	ClassDB::register_class<InputEventAction>();
	ClassDB::register_abstract_class<InputEventGesture>();
	ClassDB::register_class<InputEventMagnifyGesture>();
	ClassDB::register_class<InputEventPanGesture>();
	ClassDB::register_class<InputEventMIDI>();

	ClassDB::register_abstract_class<StreamPeer>();
	ClassDB::register_abstract_class<StreamPeerSocket>();
	ClassDB::register_abstract_class<SocketServer>();
	ClassDB::register_class<StreamPeerExtension>();
	ClassDB::register_class<StreamPeerBuffer>();
	ClassDB::register_class<StreamPeerGZIP>();
	ClassDB::register_class<StreamPeerTCP>();
	ClassDB::register_class<TCPServer>();
	ClassDB::register_class<StreamPeerUDS>();
	ClassDB::register_class<UDSServer>();
	ClassDB::register_abstract_class<PacketPeer>();
	ClassDB::register_class<PacketPeerExtension>();
	ClassDB::register_class<PacketPeerStream>();
	ClassDB::register_class<PacketPeerUDP>();
	ClassDB::register_class<UDPServer>();

	ClassDB::register_abstract_class<WorkerThreadPool>();

	ClassDB::register_custom_instance_class<HTTPClient>();
	ClassDB::register_class<HashingContext>();
	ClassDB::register_class<AESContext>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_abstract_class<TLSOptions>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_custom_instance_class<StreamPeerTLS>();
	ClassDB::register_custom_instance_class<PacketPeerDTLS>();
	ClassDB::register_custom_instance_class<DTLSServer>();

	add_saver(crypto_saver);
	add_loader(crypto_loader);
	add_saver(json_saver);
	add_loader(json_loader);

	ClassDB::register_class<MainLoop>();
	ClassDB::register_class<Translation>();
	ClassDB::register_class<TranslationDomain>();
	ClassDB::register_class<OptimizedTranslation>();
	ClassDB::register_class<UndoRedo>();
	ClassDB::register_class<TriangleMesh>();
	ClassDB::register_abstract_class<FileAccess>();
	ClassDB::register_abstract_class<DirAccess>();
	ClassDB::register_class<core_bind::Thread>();
	ClassDB::register_class<core_bind::Mutex>();
	ClassDB::register_class<core_bind::Semaphore>();
	ClassDB::register_class<core_bind::Logger>(true);
	ClassDB::register_class<XMLParser>();
	ClassDB::register_class<JSON>();
	ClassDB::register_class<ConfigFile>();
	ClassDB::register_class<PCKPacker>();
	ClassDB::register_class<AStar3D>();
	ClassDB::register_class<AStar2D>();
	ClassDB::register_class<AStarGrid2D>();
	ClassDB::register_class<EncodedObjectAsID>();
	ClassDB::register_class<RandomNumberGenerator>();
	ClassDB::register_class<PackedDataContainer>();
	ClassDB::register_abstract_class<PackedDataContainerRef>();
	ClassDB::register_abstract_class<ImageFormatLoader>();
	ClassDB::register_class<ImageFormatLoaderExtension>();
	ClassDB::register_abstract_class<ResourceImporter>();
	ClassDB::register_class<QNExtension>();
	// Waits for the script-facing engine instance:
	//	ClassDB::register_abstract_class<QuarnInstance>();
	ClassDB::register_abstract_class<QNExtensionManager>();
	ClassDB::register_abstract_class<ResourceUID>();
	ClassDB::register_class<EngineProfiler>();

	resource_uid = memnew(ResourceUID);
	extension_manager = memnew(QNExtensionManager);

	add_loader(extension_loader);

	ClassDB::register_abstract_class<IP>();
	// The script-facing wrappers, under their plain class names.
	ClassDB::register_class<core_bind::Geometry2D>();
	ClassDB::register_class<core_bind::Geometry3D>();
	ClassDB::register_class<core_bind::ResourceLoader>();
	ClassDB::register_class<core_bind::ResourceSaver>();
	ClassDB::register_class<core_bind::OS>();
	ClassDB::register_class<core_bind::Engine>();
	ClassDB::register_class<core_bind::special::ClassDB>();
	ClassDB::register_class<core_bind::Marshalls>();
	ClassDB::register_class<core_bind::EngineDebugger>();
	ClassDB::register_class<TranslationServer>();
	ClassDB::register_abstract_class<Input>();
	ClassDB::register_class<InputMap>();
	ClassDB::register_class<Expression>();
	ClassDB::register_class<ProjectSettings>();

	// Null when the platform registered no resolver; shutdown copes.
	ip = IP::create();

	// Each wrapper but the class registry's makes itself its class's
	// singleton as it is constructed.
	geometry_2d = memnew(core_bind::Geometry2D);
	geometry_3d = memnew(core_bind::Geometry3D);
	resource_loader = memnew(core_bind::ResourceLoader);
	resource_saver = memnew(core_bind::ResourceSaver);
	os = memnew(core_bind::OS);
	engine = memnew(core_bind::Engine);
	class_db = memnew(core_bind::special::ClassDB);
	marshalls = memnew(core_bind::Marshalls);
	engine_debugger = memnew(core_bind::EngineDebugger);

	// Extensions size their copies by these figures. The profiling record's
	// text names its first four fields only; its fifth time travels with it.
	static_assert(sizeof(ObjectID) == 8, "ObjectID is one 64-bit identifier.");
	static_assert(sizeof(ScriptLanguage::ProfilingInfo) == 40, "The profiling record is five 8-byte fields.");
	ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
	ClassDB::register_native_struct("AudioFrame", "float left;float right", 2 * sizeof(float));
	ClassDB::register_native_struct("ScriptLanguageExtensionProfilingInfo", "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time", sizeof(ScriptLanguage::ProfilingInfo));

	// The process-wide pool; start-up starts its threads later.
	worker_thread_pool = memnew(WorkerThreadPool(true));

	end_timing_measure("Core", "Register Types");
}

void register_core_settings() {
	using namespace register_core_types_local;
	define_limit_setting("network/limits/tcp/connect_timeout_seconds", 30, "1,1800,1");
	define_limit_setting("network/limits/unix/connect_timeout_seconds", 30, "1,1800,1");
	define_limit_setting("network/limits/packet_peer_stream/max_buffer_po2", 16, "8,64,1,or_greater", true);
	define_project_setting(PropertyInfo(Variant::STRING, "network/tls/certificate_bundle_override", PROPERTY_HINT_FILE, "*.crt", PROPERTY_USAGE_DEFAULT), String());
	define_project_setting("threading/worker_pool/max_threads", -1);
	define_project_setting("threading/worker_pool/low_priority_thread_ratio", 0.3);
}

void register_early_core_singletons() {
	using namespace register_core_types_local;
	add_engine_singleton("Engine", core_bind::Engine::get_singleton());
	add_engine_singleton("ProjectSettings", ProjectSettings::get_singleton());
	add_engine_singleton("OS", core_bind::OS::get_singleton());
	add_engine_singleton("Time", Time::get_singleton());
	add_engine_singleton("ClassDB", class_db);
}

void register_core_extensions() {
	using namespace register_core_types_local;
	begin_timing_measure("Core", "Register Extensions");

	// The core entries of the interface table come first, then the class
	// registration entries; the table holds both kinds as one list.
	QNExtension::register_interface_entries();
	extension_manager->load_extensions();
	extension_manager->initialize_extensions(QNExtension::INITIALIZATION_LEVEL_CORE);
	core_extensions_initialized = true;

	end_timing_measure("Core", "Register Extensions");
}

void register_core_singletons() {
	using namespace register_core_types_local;
	begin_timing_measure("Core", "Register Singletons");

	// The object is the platform's subclass, so the class is named here.
	add_engine_singleton("IP", IP::get_singleton(), "IP");
	add_engine_singleton("Geometry2D", core_bind::Geometry2D::get_singleton());
	add_engine_singleton("Geometry3D", core_bind::Geometry3D::get_singleton());
	add_engine_singleton("ResourceLoader", core_bind::ResourceLoader::get_singleton());
	add_engine_singleton("ResourceSaver", core_bind::ResourceSaver::get_singleton());
	add_engine_singleton("Marshalls", core_bind::Marshalls::get_singleton());
	add_engine_singleton("TranslationServer", TranslationServer::get_singleton());
	add_engine_singleton("Input", Input::get_singleton());
	add_engine_singleton("InputMap", InputMap::get_singleton());
	add_engine_singleton("EngineDebugger", core_bind::EngineDebugger::get_singleton());
	add_engine_singleton("QNExtensionManager", QNExtensionManager::get_singleton());
	add_engine_singleton("ResourceUID", ResourceUID::get_singleton());
	add_engine_singleton("WorkerThreadPool", worker_thread_pool);

	end_timing_measure("Core", "Register Singletons");
}

void unregister_core_extensions() {
	using namespace register_core_types_local;
	begin_timing_measure("Core", "Unregister Extensions");
	if (core_extensions_initialized && extension_manager) {
		extension_manager->deinitialize_extensions(QNExtension::INITIALIZATION_LEVEL_CORE);
	}
	QNExtension::clear_interface_functions();
	end_timing_measure("Core", "Unregister Extensions");
}

void unregister_core_types() {
	using namespace register_core_types_local;
	begin_timing_measure("Core", "Unregister Types");

	delete_singleton(worker_thread_pool);
	delete_singleton(engine_debugger);
	delete_singleton(marshalls);
	delete_singleton(class_db);
	delete_singleton(engine);
	delete_singleton(os);
	delete_singleton(resource_saver);
	delete_singleton(resource_loader);
	delete_singleton(geometry_3d);
	delete_singleton(geometry_2d);
	delete_singleton(extension_manager);
	delete_singleton(resource_uid);
	delete_singleton(ip);

	remove_loader(image_loader);
	remove_saver(binary_saver);
	remove_loader(binary_loader);
	remove_loader(importer_loader);
	remove_saver(importer_saver);
	remove_loader(po_translation_loader);
	remove_saver(crypto_saver);
	remove_loader(crypto_loader);
	remove_saver(json_saver);
	remove_loader(json_loader);
	remove_loader(extension_loader);

	ClassDB::cleanup_defaults();
	delete_singleton(time_singleton);

	ObjectDB::cleanup();
	Variant::unregister_types();
	CoreConstants::unregister_global_constants();
	ResourcePathCache::clear_at_exit();
	ClassDB::cleanup();

	// The table releases its names from the last to the first.
	delete_singleton(core_string_name_table);
	StringName::cleanup();

	FileAccessEncrypted::free_iv_generator();

	end_timing_measure("Core", "Unregister Types");
}
