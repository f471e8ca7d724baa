#include "core/base/os_hooks.h"

#include "core/base/verbose.h"

#include <atomic>

namespace os_hooks_local {

std::atomic<const OSHooks *> hooks { nullptr };

} // namespace os_hooks_local

const OSHooks *get_os_hooks() {
	return os_hooks_local::hooks.load(std::memory_order_acquire);
}

void set_os_hooks(const OSHooks *p_hooks) {
	os_hooks_local::hooks.store(p_hooks, std::memory_order_release);
}

bool verbose_printing_enabled() {
	const OSHooks *os = get_os_hooks();
	return os && os->is_stdout_verbose();
}
