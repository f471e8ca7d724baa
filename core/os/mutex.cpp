#include "core/os/mutex.h"

#include <mutex>

namespace mutex_local {
std::recursive_mutex global_mutex;
} // namespace mutex_local

void lock_global_mutex() {
	mutex_local::global_mutex.lock();
}

void unlock_global_mutex() {
	mutex_local::global_mutex.unlock();
}
