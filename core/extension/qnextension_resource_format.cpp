#include "core/extension/qnextension_resource_format.h"

#include "core/base/semaphore.h"
#include "core/base/thread.h"
#include "core/extension/qnextension_manager.h"
#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"

namespace qnextension_resource_format_local {

// A load asked for on another thread, carried out on the main thread.
struct MainThreadLoad {
	String path;
	Ref<QNExtension> extension;
	Error error = OK;
	Semaphore done;
};

void run_main_thread_load(int64_t p_load) {
	MainThreadLoad *load = reinterpret_cast<MainThreadLoad *>(p_load);
	load->error = QNExtensionResourceLoader::load_qnextension_resource(load->path, load->extension);
	load->done.post(1);
}

} // namespace qnextension_resource_format_local

Error QNExtensionResourceLoader::load_qnextension_resource(const String &p_path, Ref<QNExtension> &p_extension) {
	ERR_FAIL_COND_V_MSG(p_extension.is_valid() && p_extension->is_library_open(), ERR_ALREADY_IN_USE, "Cannot load QNExtension resource into already opened library.");
	QNExtensionManager *manager = QNExtensionManager::get_singleton();
	const QNExtensionManager::LoadStatus status = manager->load_extension(p_path);
	if (status != QNExtensionManager::LOAD_STATUS_OK && status != QNExtensionManager::LOAD_STATUS_ALREADY_LOADED) {
		// The library side has reported why.
		return FAILED;
	}
	p_extension = manager->get_extension(p_path);
	return OK;
}

Ref<Resource> QNExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	QNExtensionManager *manager = QNExtensionManager::get_singleton();
	if (manager->is_extension_loaded(p_path)) {
		return manager->get_extension(p_path);
	}

	Ref<QNExtension> extension;
	Error err;
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	if (Thread::is_main_thread() || !main_queue) {
		err = load_qnextension_resource(p_path, extension);
	} else {
		// Libraries are opened, raised and registered on the main thread
		// only: hand the work over and wait for it.
		qnextension_resource_format_local::MainThreadLoad load;
		load.path = p_path;
		const Variant arg = int64_t(reinterpret_cast<intptr_t>(&load));
		const Variant *args[1] = { &arg };
		main_queue->push_callablep(make_static_method_callable(&qnextension_resource_format_local::run_main_thread_load), args, 1);
		load.done.wait();
		err = load.error;
		extension = load.extension;
	}
	if (err != OK) {
		if (r_error) {
			*r_error = err;
		}
		return Ref<Resource>();
	}
	return extension;
}

void QNExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("qnextension");
}

bool QNExtensionResourceLoader::handles_type(const String &p_type) const {
	return p_type == "QNExtension";
}

String QNExtensionResourceLoader::get_resource_type(const String &p_path) const {
	return p_path.get_extension().to_lower() == "qnextension" ? "QNExtension" : "";
}
