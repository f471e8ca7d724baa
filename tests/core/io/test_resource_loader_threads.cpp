#include "core/io/resource_loader.h"

#include "core/io/resource_test_support.h"
#include "core/object/callable_mp.h"
#include "core/object/worker_thread_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace test_resource_loader_threads {

// Resources, loaders and a worker pool of four threads as the singleton.
class LoaderThreadsTest : public testing::Test {
protected:
	ResourceEnvironment env;
	WorkerThreadPool *pool = nullptr;

	void SetUp() override {
		pool = memnew(WorkerThreadPool(true));
		// Every thread may run load tasks (they are posted at low priority).
		pool->init(4, 1.0f);
	}
	void TearDown() override {
		pool->leave_script_languages();
		ResourceLoader::clear_load_tasks();
		memdelete(pool);
	}
};

Ref<Resource> make_resource(const String &p_value) {
	Ref<TestResource> res;
	res.instantiate();
	res->set_value(p_value);
	return res;
}

// Waits for a flag, but not for ever.
bool wait_for(const std::atomic<bool> &p_flag) {
	for (int i = 0; i < 5000 && !p_flag.load(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return p_flag.load();
}

TEST_F(LoaderThreadsTest, TwoThreadsLoadingOnePathShareTheTask) {
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	std::atomic<bool> entered { false };
	loader->on_load = [&](const String &p_path, Error *) {
		entered = true;
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
		return make_resource(p_path);
	};
	ResourceLoader::add_resource_format_loader(loader);
	Ref<Resource> results[2];
	std::thread first([&]() { results[0] = ResourceLoader::load("res://shared.tres"); });
	ASSERT_TRUE(wait_for(entered));
	std::thread second([&]() { results[1] = ResourceLoader::load("res://shared.tres"); });
	first.join();
	second.join();
	EXPECT_EQ(loader->loads.load(), 1);
	ASSERT_TRUE(results[0].is_valid());
	EXPECT_EQ(results[0], results[1]);
}

TEST_F(LoaderThreadsTest, ALoadOfItsOwnPathIsBusy) {
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	std::atomic<int> busy { 0 };
	loader->on_load = [&](const String &p_path, Error *) {
		Error err = OK;
		Ref<Resource> inner = ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
		if (err == ERR_BUSY && inner.is_null()) {
			busy++;
		}
		return make_resource(p_path);
	};
	ResourceLoader::add_resource_format_loader(loader);
	EXPECT_TRUE(ResourceLoader::load("res://self.tres").is_valid());
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://pooled.tres"), OK);
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://pooled.tres").is_valid());
	EXPECT_EQ(busy.load(), 2);
}

// A's loader waits for B and B's for A, each on its own pool thread: the
// lower index takes B over, and both loads end.
TEST_F(LoaderThreadsTest, PoolThreadsWaitingOnEachOtherBothFinish) {
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	std::atomic<bool> started_a { false };
	std::atomic<bool> started_b { false };
	loader->on_load = [&](const String &p_path, Error *) {
		const bool is_a = p_path == "res://a.tres";
		(is_a ? started_a : started_b) = true;
		wait_for(is_a ? started_b : started_a);
		Ref<TestResource> res = make_resource(p_path);
		res->set_next(ResourceLoader::load(is_a ? "res://b.tres" : "res://a.tres"));
		return Ref<Resource>(res);
	};
	ResourceLoader::add_resource_format_loader(loader);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://a.tres"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://b.tres"), OK);
	// Both run on pool threads before anyone finishes them.
	ASSERT_TRUE(wait_for(started_a));
	ASSERT_TRUE(wait_for(started_b));
	Error err_a = FAILED;
	Error err_b = FAILED;
	Ref<TestResource> a = ResourceLoader::load_threaded_get("res://a.tres", &err_a);
	Ref<TestResource> b = ResourceLoader::load_threaded_get("res://b.tres", &err_b);
	EXPECT_EQ(err_a, OK);
	EXPECT_EQ(err_b, OK);
	ASSERT_TRUE(a.is_valid());
	ASSERT_TRUE(b.is_valid());
	// B's load taken over finds A busy on its own thread; one of the two
	// runs of B is the registered one.
	EXPECT_TRUE(a->get_next() == b || b->get_next() == a);
	// Break the cycle the loads made.
	a->set_next(Ref<Resource>());
	b->set_next(Ref<Resource>());
}

TEST_F(LoaderThreadsTest, ClearingWakesEveryWaiter) {
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	std::atomic<bool> entered { false };
	std::atomic<bool> release { false };
	loader->on_load = [&](const String &p_path, Error *) {
		entered = true;
		wait_for(release);
		return make_resource(p_path);
	};
	ResourceLoader::add_resource_format_loader(loader);
	Error owner_error = OK;
	std::thread owner([&]() { ResourceLoader::load("res://slow.tres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &owner_error); });
	ASSERT_TRUE(wait_for(entered));
	std::atomic<int> woken { 0 };
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&]() {
			Error err = OK;
			if (ResourceLoader::load("res://slow.tres", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null() && err == FAILED) {
				woken++;
			}
		});
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	std::thread clearer([]() { ResourceLoader::clear_load_tasks(); });
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_EQ(woken.load(), 3);
	release = true;
	owner.join();
	clearer.join();
	EXPECT_EQ(owner_error, FAILED);
	EXPECT_FALSE(ResourcePathCache::contains("res://slow.tres"));
}

TEST_F(LoaderThreadsTest, ThreadedRequestsStatusAndProgress) {
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	std::atomic<bool> release { false };
	loader->on_load = [&](const String &p_path, Error *) {
		wait_for(release);
		return make_resource(p_path);
	};
	ResourceLoader::add_resource_format_loader(loader);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://never.tres"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://r.tres"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://r.tres"), OK);
	ASSERT_EQ(ResourceLoader::load_threaded_request("r.tres"), OK); // Its own request, the same task.
	float last = 0.0f;
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://r.tres", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	release = true;
	ResourceLoader::ThreadLoadStatus status = ResourceLoader::THREAD_LOAD_IN_PROGRESS;
	for (int i = 0; i < 5000 && status == ResourceLoader::THREAD_LOAD_IN_PROGRESS; i++) {
		status = ResourceLoader::load_threaded_get_status("res://r.tres", &progress);
		EXPECT_GE(progress, last);
		last = progress;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(status, ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_EQ(progress, 1.0f);
	Ref<Resource> first = ResourceLoader::load_threaded_get("res://r.tres");
	Ref<Resource> second = ResourceLoader::load_threaded_get("res://r.tres");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first, second);
	EXPECT_EQ(ResourceLoader::load_threaded_get("r.tres"), first);
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://r.tres", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(loader->loads.load(), 1);
}

// Eight threads load and drop 100 paths in different orders, some through
// threaded requests; at the end nothing is left in the cache.
TEST_F(LoaderThreadsTest, StressLoadingAndDroppingLeaksNothing) {
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	ResourceLoader::add_resource_format_loader(loader);
	std::atomic<int> failures { 0 };
	run_threads(8, [&](int p_index) {
		for (int i = 0; i < 100; i++) {
			const int n = (i * (p_index + 1) * 7 + p_index) % 100;
			const String path = "res://stress_" + itos(n) + ".tres";
			Ref<Resource> res;
			if ((i + p_index) % 5 == 0) {
				const String request = "res://stress_" + itos(n) + ".tres";
				if (ResourceLoader::load_threaded_request(request) == OK) {
					res = ResourceLoader::load_threaded_get(request);
				}
			} else {
				res = ResourceLoader::load(path);
			}
			if (res.is_null() || res->get_path() != path) {
				failures++;
			}
		}
	});
	EXPECT_EQ(failures.load(), 0);
	// Pool tasks whose loads a finisher ran in their place still hold their
	// tokens until they run.
	pool->leave_script_languages();
	EXPECT_EQ(ResourcePathCache::count(), 0);
}

struct ChangeListener : public Object {
	QNCLASS(ChangeListener, Object);

public:
	std::atomic<int> count { 0 };
	void on_changed() { count++; }
};

// Connections made on a loading thread are recorded (once each) and become
// real when the main thread collects the result; emissions meanwhile reach
// the recorded callables.
TEST_F(LoaderThreadsTest, ChangeConnectionsMadeWhileLoadingArriveWithTheResult) {
	ChangeListener *listener = memnew(ChangeListener);
	Ref<TestLoader> loader = make_test_loader({ "tres" });
	std::atomic<bool> connected_during_load { true };
	std::atomic<bool> loaded { false };
	loader->on_load = [&](const String &p_path, Error *) {
		Ref<TestResource> res = make_resource(p_path);
		const Callable callable = make_method_callable(listener, &ChangeListener::on_changed);
		res->connect_changed(callable);
		res->connect_changed(callable);
		connected_during_load = res->is_connected("changed", callable);
		res->set_value(1); // Reaches the recorded callable directly.
		loaded = true;
		return Ref<Resource>(res);
	};
	ResourceLoader::add_resource_format_loader(loader);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://signals.tres"), OK);
	// The pool runs the load (a main thread that asked first would run it
	// itself, outside the recording).
	ASSERT_TRUE(wait_for(loaded));
	Ref<TestResource> res = ResourceLoader::load_threaded_get("res://signals.tres");
	ASSERT_TRUE(res.is_valid());
	EXPECT_FALSE(connected_during_load.load());
	EXPECT_EQ(listener->count.load(), 1);
	res->set_value(2);
	EXPECT_EQ(listener->count.load(), 2);
	res.unref();
	memdelete(listener);
}

} // namespace test_resource_loader_threads
