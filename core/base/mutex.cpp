#include "core/base/mutex.h"

#include <new>

namespace mutex_local {

// Built on first use, so reports made while other static objects are being
// set up find it ready, and never destroyed, so reports made by static
// destructors at exit (pools listing what was never freed) still find it.
Mutex &get_global_mutex() {
	alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
	static Mutex *mutex = new (storage) Mutex;
	return *mutex;
}

} // namespace mutex_local

void lock_global_mutex() {
	mutex_local::get_global_mutex().lock();
}

void unlock_global_mutex() {
	mutex_local::get_global_mutex().unlock();
}
