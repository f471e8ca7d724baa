#include "core/object/object.h"

#include "core/object/callable_mp.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace object_signals_threads_test {

class Station : public Object {
	QNCLASS(Station, Object);

public:
	std::atomic<int> hits { 0 };
	void hit() { hits.fetch_add(1); }

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("pulse"));
	}
};

constexpr int ROUNDS = 500;

// Threads connect, emit and disconnect on one emitter at once, each with its
// own listener; every thread's own emissions reach its listener.
TEST(ObjectSignalsThreads, ConnectEmitAndDisconnectTogether) {
	ObjectEnvironment environment;
	Station *emitter = memnew(Station);
	Station *listeners[4];
	for (Station *&listener : listeners) {
		listener = memnew(Station);
	}
	run_threads(4, [&](int p_index) {
		const Callable callable = make_method_callable(listeners[p_index], &Station::hit);
		for (int i = 0; i < ROUNDS; i++) {
			EXPECT_EQ(emitter->connect("pulse", callable), OK);
			emitter->emit_signal("pulse");
			EXPECT_TRUE(emitter->_disconnect("pulse", callable));
		}
	});
	for (Station *listener : listeners) {
		EXPECT_GE(listener->hits.load(), ROUNDS);
		memdelete(listener);
	}
	EXPECT_FALSE(emitter->has_connections("pulse"));
	memdelete(emitter);
}

} // namespace object_signals_threads_test
