#pragma once

// WorkerThreadPool: runs work on a set of worker threads started once by
// `init`.
//
// Work comes in two shapes. A task runs one function once; a group task runs
// one function for every element index from 0 to n - 1, spread over several
// tasks that take the next indices from a shared counter: a run of them at a
// time, a share of what is left, down to single elements at the end. Tasks and groups take
// their ids from one counter per pool, starting at 1.
//
// Work is posted at high or low priority. Only a share of the threads may be
// busy with low-priority work at once; further low-priority tasks wait in a
// queue of their own until a running one finishes (or waits) and promotes
// the next. A pool thread that waits for a task, or yields, keeps running
// queued tasks until what it waits for is done. A task may wait only for
// tasks posted after it (else ERR_BUSY), which keeps such nested waits free
// of cycles.
//
// A pump task is one that keeps a thread for itself (a loop that serves a
// queue until the engine stops): the pool adds threads as pump tasks are
// posted so that at least one thread stays free of them, and only an idle
// thread starts one; a thread that waits or yields leaves them to others.
//
// One pool is the process singleton (`get_singleton`); `named_pool` makes
// and keeps further pools by name. A pool without threads (before `init`,
// after `stop_threads`, or started with 0 threads) runs posted tasks on the
// calling thread.
//
// Threads: one non-recursive lock, `pool_lock`, guards the queues, the
// stores, the maps, the thread records and the counters; it is never held
// while a task's work runs. Each worker sleeps on its own condition
// variable, and wake-ups are targeted. Tasks run with their thread's
// node-access flag cleared, and their deferred calls go to the main message
// queue.

#include "core/base/condition_variable.h"
#include "core/base/mutex.h"
#include "core/base/semaphore.h"
#include "core/base/thread.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/self_list.h"
#include "core/variant/callable.h"

#include <atomic>

class WorkerThreadPool : public Object {
	QNCLASS(WorkerThreadPool, Object);

public:
	typedef int64_t TaskID;
	typedef int64_t GroupID;

	// Also the invalid group id.
	static constexpr TaskID INVALID_TASK_ID = -1;

	// Work given as a member function of an object. The poster creates the
	// record with memnew and the pool deletes it: for a task right after
	// `run`, for a group once its last element is done.
	class BaseTemplateUserdata {
	public:
		virtual void run() {}
		virtual void run_element(uint32_t p_index) {}
		virtual ~BaseTemplateUserdata() {}
	};

	// Calls (instance->*method)(userdata).
	template <typename C, typename M, typename U>
	class TaskUserData : public BaseTemplateUserdata {
	public:
		C *instance;
		M method;
		U userdata;

		virtual void run() override { (instance->*method)(userdata); }

		TaskUserData(C *p_instance, M p_method, const U &p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
	};

	// Calls (instance->*method)(index, userdata) for each element.
	template <typename C, typename M, typename U>
	class GroupUserData : public BaseTemplateUserdata {
	public:
		C *instance;
		M method;
		U userdata;

		virtual void run_element(uint32_t p_index) override { (instance->*method)(p_index, userdata); }

		GroupUserData(C *p_instance, M p_method, const U &p_userdata) :
				instance(p_instance), method(p_method), userdata(p_userdata) {}
	};

private:
	struct Group;

	struct Task {
		// The tasks of a group keep -1.
		TaskID id = INVALID_TASK_ID;
		Callable callable;
		void (*native_function)(void *) = nullptr;
		void (*native_group_function)(void *, uint32_t) = nullptr;
		void *native_func_userdata = nullptr;
		String description;
		// Posted once for every thread outside the pool that waits.
		Semaphore done_signal;
		bool completed = false;
		// notify_yield_over arrived while the task was not the innermost
		// one running on its thread (not started yet, or suspended under a
		// task it runs while waiting).
		bool yield_over_pending = false;
		bool is_pump = false;
		Group *group = nullptr;
		// Its place in ready_queue or low_priority_queue.
		SelfList<Task> queue_link;
		int32_t pool_waiters = 0;
		int32_t user_waiters = 0;
		bool low_priority = false;
		BaseTemplateUserdata *template_userdata = nullptr;
		// The index of the pool thread running it, -1 when not running.
		int32_t running_thread = -1;

		Task() :
				queue_link(this) {}
	};

	struct Group {
		GroupID id = INVALID_TASK_ID;
		// The two counters every run of elements touches, each on a cache
		// line of its own.
		alignas(64) std::atomic<uint32_t> next_element { 0 };
		// Elements whose processing has returned; counted per run.
		alignas(64) std::atomic<uint32_t> elements_done { 0 };
		alignas(64) uint32_t element_count = 0;
		// Posted once when every element is done.
		Semaphore done_signal;
		std::atomic<bool> completed { false };
		// Users (tasks and the waiter) that are done with the record.
		std::atomic<uint32_t> tasks_finished { 0 };
		uint32_t task_count = 0;
		// A thread waits for the group; a second one is refused.
		bool waiter_claimed = false;
	};

	struct PoolThread {
		uint32_t index = 0;
		Thread thread;
		// Chosen to wake, and not yet looked at the queues.
		bool signaled = false;
		// notify_yield_over was called for the task it runs.
		bool yield_over = false;
		// Done with shutdown phase 1, and phase 2.
		bool drained = false;
		bool left_languages = false;
		// Low-priority tasks on this thread that wait (possibly under tasks
		// they run meanwhile).
		uint32_t low_priority_waits = 0;
		// The innermost task it runs, null when idle.
		Task *current_task = nullptr;
		// What it sleeps for inside a wait: a task or the yield mark.
		Task *awaited_task = nullptr;
		ConditionVariable wakeup;
		WorkerThreadPool *pool = nullptr;
	};

	typedef HashMap<TaskID, Task *, HashMapHasherDefault, HashMapComparatorDefault<TaskID>, PagedAllocator<HashMapElement<TaskID, Task *>, false, 1024>> TaskMap;
	typedef HashMap<GroupID, Group *, HashMapHasherDefault, HashMapComparatorDefault<GroupID>, PagedAllocator<HashMapElement<GroupID, Group *>, false, 256>> GroupMap;

	static WorkerThreadPool *singleton;

	PagedAllocator<Task, false, 1024> task_store;
	PagedAllocator<Group, false, 256> group_store;
	// Low-priority tasks waiting for a low-priority slot.
	SelfList<Task>::List low_priority_queue;
	// Tasks any worker may take now.
	SelfList<Task>::List ready_queue;
	BinaryMutex pool_lock;
	// One record per worker thread, index = position. Records are
	// allocated one by one, so a thread's record stays put when pump tasks
	// make the pool grow.
	LocalVector<PoolThread *> threads;
	// 0 running, 1 draining, 2 leaving the script languages, 3 exiting.
	uint32_t shutdown_phase = 0;
	// Threads that have completed the current phase's step.
	int32_t phase_progress = 0;
	ConditionVariable phase_signal;
	// Read and written under pool_lock only.
	HashMap<Thread::ID, int32_t> thread_index_by_id;
	TaskMap tasks_by_id;
	GroupMap groups_by_id;
	uint32_t low_priority_limit = 0;
	uint32_t low_priority_running = 0;
	uint32_t wake_cursor = 0;
	int64_t next_id = 1;
	// Pump tasks ever added; never decreases.
	uint32_t pump_task_demand = 0;

	static void _thread_function(void *p_user);
	void _thread_main(PoolThread *p_thread);
	// Starts one more worker at the end of `threads`; false when the
	// operating system made no thread.
	bool _start_thread();
	int32_t _pool_thread_index_locked() const;
	bool _check_shutdown_phase(PoolThread *p_thread, MutexLock<BinaryMutex> &p_lock);
	void _set_shutdown_phase(uint32_t p_phase);
	void _queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock);
	void _wake_threads(PoolThread *p_caller, uint32_t p_to_process, uint32_t p_to_promote);
	bool _promote_low_priority_task();
	void _run_task(Task *p_task, PoolThread *p_thread, MutexLock<BinaryMutex> &p_lock);
	void _wait_while_working(PoolThread *p_caller, Task *p_awaited, MutexLock<BinaryMutex> &p_lock);
	// With pool_lock held.
	void _free_task_records();

	// Releases (false) or takes again (true) the calling thread's allowed
	// locks.
	static void _hold_allowance_locks(bool p_hold);
	static uint32_t _thread_enter_unlock_allowance_zone(const void *p_lock, bool p_binary);

	friend struct WorkerThreadPoolTestAccess;

protected:
	static void _bind_methods();

public:
	// The one routine behind every way of adding a task.
	TaskID _add_task(const Callable &p_callable, void (*p_function)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump);
	// The one routine behind every way of adding a group task. A negative
	// task count means one task per thread.
	GroupID _add_group_task(const Callable &p_callable, void (*p_function)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	// The callable is called with no arguments; its result is dropped.
	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String()) {
		return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, false);
	}
	// The engine's form, which can post a pump task.
	TaskID add_task(const Callable &p_action, bool p_high_priority, const String &p_description, bool p_pump_task) {
		return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, p_pump_task);
	}
	TaskID add_function_task(void (*p_function)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		return _add_task(Callable(), p_function, p_userdata, nullptr, p_high_priority, p_description, false);
	}
	template <typename C, typename M, typename U>
	TaskID add_member_task(C *p_instance, M p_method, U p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		typedef TaskUserData<C, M, U> Userdata;
		BaseTemplateUserdata *userdata = memnew(Userdata(p_instance, p_method, p_userdata));
		return _add_task(Callable(), nullptr, nullptr, userdata, p_high_priority, p_description, false);
	}

	bool is_task_completed(TaskID p_task_id) const;
	// Waits until the task has run; the last waiter releases its id. From a
	// pool thread, waiting for a task that is not newer than the caller's
	// own gives ERR_BUSY at once.
	Error wait_for_task_completion(TaskID p_task_id);
	// The id of the task the calling pool thread runs; -1 outside the pool,
	// when idle and inside a task of a group.
	TaskID get_caller_task_id() const;

	// The callable is called with the element index as an integer.
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
	}
	GroupID add_function_group_task(void (*p_function)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		return _add_group_task(Callable(), p_function, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
	}
	template <typename C, typename M, typename U>
	GroupID add_member_group_task(C *p_instance, M p_method, U p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		typedef GroupUserData<C, M, U> Userdata;
		BaseTemplateUserdata *userdata = memnew(Userdata(p_instance, p_method, p_userdata));
		return _add_group_task(Callable(), nullptr, nullptr, userdata, p_elements, p_tasks, p_high_priority, p_description);
	}

	bool is_group_task_completed(GroupID p_group) const;
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	// Blocks until every element is done, then releases the group's id. One
	// thread may wait for a group.
	void wait_for_group_task_completion(GroupID p_group);
	GroupID get_caller_group_id() const;

	// From inside a task on a pool thread: waits until notify_yield_over is
	// called for that task, running other tasks meanwhile.
	void yield();
	// Ends the yield of a task, or makes its next yield return at once.
	void notify_yield_over(TaskID p_task_id);

	// The index of the calling thread in this pool, -1 when it is not one of
	// its threads.
	int32_t _pool_thread_index() const;

	// While the calling thread waits inside the singleton pool, the pool may
	// release p_lock (held by the caller) and take it back before
	// returning. Returns the zone, or 0xFFFFFFFF when both slots hold other
	// locks.
	static uint32_t _thread_enter_unlock_allowance_zone(const Mutex *p_lock);
	static uint32_t _thread_enter_unlock_allowance_zone(const BinaryMutex *p_lock);
	static void _thread_exit_unlock_allowance_zone(uint32_t p_zone);

	// Starts the threads: a negative count means one per processor; the
	// ratio gives the share of them that may run low-priority tasks.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3f);
	// `init` with the pool sizes of the project settings
	// "threading/worker_pool/max_threads" (default -1) and
	// "threading/worker_pool/low_priority_thread_ratio" (default 0.3);
	// start-up uses it for the singleton.
	void init_from_project_settings();
	// Shutdown phases 1 and 2: drains the queues and lets every thread
	// leave the script languages. Called before the languages finish.
	void leave_script_languages();
	// Phase 3: ends and joins the threads and frees the remaining tasks.
	void stop_threads();

	static WorkerThreadPool *get_singleton() { return singleton; }
	// The pool registered under the name, made and started on first use.
	static WorkerThreadPool *named_pool(const StringName &p_name);

	explicit WorkerThreadPool(bool p_singleton = true);
	~WorkerThreadPool();
};
