#include "core/object/worker_thread_pool.h"

#include "core/config/settings_front.h"
#include "core/object/class_db_bind.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/vformat.h"

#include <algorithm>
#include <thread>

namespace worker_thread_pool_local {

// A lock the calling thread holds and allows the singleton pool to release
// while the thread sleeps inside it.
struct UnlockableLock {
	const void *lock = nullptr;
	bool binary = false;
	uint32_t count = 0;
};

constexpr uint32_t UNLOCKABLE_LOCK_SLOTS = 2;
constexpr uint32_t NO_ZONE = 0xFFFFFFFFU;

thread_local UnlockableLock unlockable_locks[UNLOCKABLE_LOCK_SLOTS];

// Its address is what `awaited_task` holds while a thread yields; never
// read.
char yield_mark_anchor;

// What a task runs without, set aside for its run: the thread's node-access
// flag, and the thread's own call queue (unless that is the main one), so
// that deferred calls made by the task go to the main message queue.
class SetAsideThreadState {
	bool node_safe = false;
	CallQueue *queue_override = nullptr;

public:
	SetAsideThreadState() {
		node_safe = is_current_thread_node_safe();
		set_current_thread_node_safe(false);
		CallQueue *queue = MessageQueue::get_singleton();
		if (queue != MessageQueue::get_main_singleton()) {
			queue_override = queue;
			MessageQueue::set_thread_override(nullptr);
		}
	}
	void restore() {
		set_current_thread_node_safe(node_safe);
		if (queue_override) {
			MessageQueue::set_thread_override(queue_override);
		}
	}
};

// The group tasks of one post are gathered here; most posts fit the
// on-stack part.
constexpr uint32_t STACK_GROUP_TASKS = 64;

constexpr uint32_t MAX_ELEMENT_RUN = 256;

template <typename T>
T *yield_mark() {
	return reinterpret_cast<T *>(&yield_mark_anchor);
}

// The named pools; the map is made with the first one, so that nothing of
// it is left for the static destructors.
typedef HashMap<StringName, WorkerThreadPool *> NamedPools;
BinaryMutex named_pools_lock;
NamedPools *named_pools = nullptr;

} // namespace worker_thread_pool_local

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method("add_task", static_cast<TaskID (WorkerThreadPool::*)(const Callable &, bool, const String &)>(&WorkerThreadPool::add_task), Variant(false), Variant(String()));
	ClassDB::bind_method("is_task_completed", &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method("wait_for_task_completion", &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method("get_caller_task_id", &WorkerThreadPool::get_caller_task_id);
	ClassDB::bind_method("add_group_task", &WorkerThreadPool::add_group_task, Variant(-1), Variant(false), Variant(String()));
	ClassDB::bind_method("is_group_task_completed", &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method("get_group_processed_element_count", &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method("wait_for_group_task_completion", &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method("get_caller_group_id", &WorkerThreadPool::get_caller_group_id);
}

// Threads.

void WorkerThreadPool::_thread_function(void *p_user) {
	PoolThread *thread = static_cast<PoolThread *>(p_user);
	thread->pool->_thread_main(thread);
}

void WorkerThreadPool::_thread_main(PoolThread *p_thread) {
	Thread::set_name(vformat("WorkerThread %d", p_thread->index));

	MutexLock lock(pool_lock);
	while (true) {
		if (_check_shutdown_phase(p_thread, lock)) {
			return;
		}
		p_thread->signaled = false;
		SelfList<Task> *first = ready_queue.first();
		if (first == nullptr) {
			p_thread->wakeup.wait(lock);
			continue;
		}
		// Low-priority tasks reach ready_queue only by promotion.
		ready_queue.remove(first);
		_run_task(first->self(), p_thread, lock);
	}
}

bool WorkerThreadPool::_start_thread() {
	PoolThread *thread = memnew(PoolThread);
	if (thread == nullptr) {
		return false;
	}
	thread->index = threads.size();
	thread->pool = this;
	// Listed first: the thread runs once pool_lock, held by the caller, is
	// released, and finds its record in place.
	threads.push_back(thread);
	const Thread::ID id = thread->thread.start(&WorkerThreadPool::_thread_function, thread);
	if (id == Thread::UNASSIGNED_ID) {
		threads.resize(threads.size() - 1);
		memdelete(thread);
		return false;
	}
	thread_index_by_id.insert(id, int32_t(thread->index));
	return true;
}

int32_t WorkerThreadPool::_pool_thread_index_locked() const {
	const int32_t *index = thread_index_by_id.getptr(Thread::get_caller_id());
	return index ? *index : -1;
}

int32_t WorkerThreadPool::_pool_thread_index() const {
	MutexLock lock(pool_lock);
	return _pool_thread_index_locked();
}

bool WorkerThreadPool::_check_shutdown_phase(PoolThread *p_thread, MutexLock<BinaryMutex> &p_lock) {
	switch (shutdown_phase) {
		case 0:
			return false;
		case 1:
			if (!p_thread->drained && ready_queue.is_empty() && low_priority_queue.is_empty()) {
				p_thread->drained = true;
				phase_progress++;
				phase_signal.notify_all();
				// A thread that went to sleep while low-priority tasks still
				// waited for promotion looks again: nothing else would wake it.
				for (PoolThread *thread : threads) {
					if (!thread->drained && thread != p_thread) {
						thread->signaled = true;
						thread->wakeup.notify_one();
					}
				}
			}
			return false;
		case 2:
			if (!p_thread->left_languages) {
				p_lock.unlock_temporarily();
				ScriptRegistry::thread_exit();
				p_lock.relock();
				p_thread->left_languages = true;
				phase_progress++;
				phase_signal.notify_all();
			}
			return false;
		default:
			return true;
	}
}

void WorkerThreadPool::_set_shutdown_phase(uint32_t p_phase) {
	shutdown_phase = p_phase;
	phase_progress = 0;
	for (PoolThread *thread : threads) {
		thread->signaled = true;
		thread->wakeup.notify_one();
	}
	phase_signal.notify_all();
}

// Posting and waking.

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_function)(void *), void *p_userdata, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump) {
	MutexLock lock(pool_lock);
	Task *task = task_store.alloc();
	const TaskID id = next_id++;
	task->id = id;
	task->callable = p_callable;
	task->native_function = p_function;
	task->native_func_userdata = p_userdata;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->is_pump = p_pump;
	tasks_by_id.insert(id, task);

	if (p_pump) {
		pump_task_demand++;
		// One thread always stays free of pump tasks. A stopping pool
		// starts nothing.
		if (pump_task_demand >= threads.size() && shutdown_phase < 3) {
			print_verbose(vformat("A greater number of dedicated threads were requested (%d) than threads available (%d). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", pump_task_demand + 1, threads.size()));
			_start_thread();
		}
	}

	_queue_tasks(&task, 1, p_high_priority, lock);
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_function)(void *, uint32_t), void *p_userdata, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	if (QUARN_UNLIKELY(p_elements < 0)) {
		// The pool owns the member-function record from here on.
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	}

	MutexLock lock(pool_lock);
	if (p_tasks < 0) {
		p_tasks = threads.is_empty() ? 1 : int(threads.size());
	}
	if (p_tasks == 0 && p_elements > 0) {
		// Without a task nothing would ever process the elements.
		p_tasks = 1;
	}

	Group *group = group_store.alloc();
	const GroupID id = next_id++;
	group->id = id;
	group->element_count = uint32_t(p_elements);
	groups_by_id.insert(id, group);

	if (p_elements == 0) {
		group->completed.store(true, std::memory_order_release);
		group->done_signal.post();
		group->task_count = 0;
		lock.unlock_temporarily();
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		lock.relock();
		return id;
	}

	group->task_count = uint32_t(p_tasks);
	Task *stack_tasks[worker_thread_pool_local::STACK_GROUP_TASKS];
	LocalVector<Task *> heap_tasks;
	Task **tasks = stack_tasks;
	if (uint32_t(p_tasks) > worker_thread_pool_local::STACK_GROUP_TASKS) {
		heap_tasks.resize(uint32_t(p_tasks));
		tasks = heap_tasks.ptr();
	}
	for (int i = 0; i < p_tasks; i++) {
		Task *task = task_store.alloc();
		task->native_group_function = p_function;
		task->native_func_userdata = p_userdata;
		task->description = p_description;
		task->group = group;
		task->callable = p_callable;
		task->template_userdata = p_template_userdata;
		tasks[i] = task;
	}
	_queue_tasks(tasks, uint32_t(p_tasks), p_high_priority, lock);
	return id;
}

void WorkerThreadPool::_queue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, MutexLock<BinaryMutex> &p_lock) {
	if (threads.is_empty()) {
		// No thread to hand the work to: the caller runs it.
		for (uint32_t i = 0; i < p_count; i++) {
			_run_task(p_tasks[i], nullptr, p_lock);
		}
		return;
	}

	// Nothing is queued while the threads leave the script languages.
	while (shutdown_phase == 2) {
		phase_signal.wait(p_lock);
	}

	uint32_t to_process = 0;
	uint32_t to_promote = 0;
	for (uint32_t i = 0; i < p_count; i++) {
		Task *task = p_tasks[i];
		task->low_priority = !p_high_priority;
		if (p_high_priority || low_priority_running < low_priority_limit) {
			ready_queue.add_last(&task->queue_link);
			if (!p_high_priority) {
				low_priority_running++;
			}
			to_process++;
		} else {
			low_priority_queue.add_last(&task->queue_link);
			to_promote++;
		}
	}

	const int32_t index = _pool_thread_index_locked();
	_wake_threads(index == -1 ? nullptr : threads[index], to_process, to_promote);
}

void WorkerThreadPool::_wake_threads(PoolThread *p_caller, uint32_t p_to_process, uint32_t p_to_promote) {
	const uint32_t count = threads.size();
	if (count == 0) {
		return;
	}

	const auto choose = [p_caller](PoolThread *p_thread) {
		p_thread->signaled = true;
		if (p_thread != p_caller) {
			p_thread->wakeup.notify_one();
		}
	};

	// Idle threads to process, waiting low-priority tasks to promote.
	for (uint32_t step = 0; step < count && (p_to_process > 0 || p_to_promote > 0); step++) {
		PoolThread *thread = threads[wake_cursor];
		wake_cursor = (wake_cursor + 1) % count;
		if (thread->signaled) {
			continue;
		}
		if (thread->current_task) {
			if (p_to_promote > 0 && thread->awaited_task && thread->low_priority_waits > 0) {
				p_to_promote--;
				choose(thread);
			}
		} else if (p_to_process > 0) {
			p_to_process--;
			choose(thread);
		}
	}

	// Then threads that sleep inside a wait: they run work meanwhile.
	for (uint32_t step = 0; step < count && p_to_process > 0; step++) {
		PoolThread *thread = threads[wake_cursor];
		wake_cursor = (wake_cursor + 1) % count;
		if (!thread->signaled && thread->awaited_task) {
			p_to_process--;
			choose(thread);
		}
	}
	// What remains is taken by whichever thread next looks at the queues.
}

bool WorkerThreadPool::_promote_low_priority_task() {
	SelfList<Task> *first = low_priority_queue.first();
	if (first == nullptr) {
		return false;
	}
	low_priority_queue.remove(first);
	ready_queue.add_last(first);
	low_priority_running++;
	return true;
}

// Running.

void WorkerThreadPool::_run_task(Task *p_task, PoolThread *p_thread, MutexLock<BinaryMutex> &p_lock) {
	// Entered with pool_lock held and the task out of every queue. The
	// thread's record is marked before the lock is released, so a thread
	// that has taken a task is never chosen as an idle one.
	Task *previous_task = nullptr;
	bool previous_yield_over = false;
	if (p_thread) {
		p_task->running_thread = int32_t(p_thread->index);
		previous_task = p_thread->current_task;
		p_thread->current_task = p_task;
		previous_yield_over = p_thread->yield_over;
		p_thread->yield_over = p_task->yield_over_pending;
		p_task->yield_over_pending = false;
	}
	const bool low_priority = p_task->low_priority;
	const bool is_group_task = p_task->group != nullptr;
	p_lock.unlock_temporarily();

	worker_thread_pool_local::SetAsideThreadState thread_state;
	// The thread may run script code now (the languages hear of it once).
	ScriptRegistry::thread_enter();

	if (is_group_task) {
		Group *group = p_task->group;
		const uint32_t element_count = group->element_count;
		const uint32_t users = group->task_count + 1;
		bool did_last = false;
		const uint32_t task_count = group->task_count;
		while (true) {
			// Guided hand-out: a share of what is left, so the counters are
			// touched once per run of elements while the last elements still
			// go one at a time.
			const uint32_t claimed = group->next_element.load(std::memory_order_relaxed);
			if (claimed >= element_count) {
				break;
			}
			const uint32_t run = std::min(worker_thread_pool_local::MAX_ELEMENT_RUN, std::max(1u, (element_count - claimed) / (task_count * 2)));
			const uint32_t first = group->next_element.fetch_add(run, std::memory_order_relaxed);
			if (first >= element_count) {
				break;
			}
			const uint32_t end = std::min(element_count, first + run);
			for (uint32_t index = first; index < end; index++) {
				if (p_task->native_group_function) {
					p_task->native_group_function(p_task->native_func_userdata, index);
				} else if (p_task->template_userdata) {
					p_task->template_userdata->run_element(index);
				} else {
					const Variant argument = int64_t(index);
					const Variant *arguments[1] = { &argument };
					Variant result;
					Callable::CallError error;
					p_task->callable.callp(arguments, 1, result, error);
				}
			}
			if (group->elements_done.fetch_add(end - first, std::memory_order_acq_rel) + (end - first) == element_count) {
				did_last = true;
			}
		}
		if (did_last) {
			// Every element has returned: nobody uses the record any more.
			if (p_task->template_userdata) {
				memdelete(p_task->template_userdata);
			}
			group->completed.store(true, std::memory_order_release);
			group->done_signal.post();
		}
		// The record may be freed by another user as soon as this one is
		// counted: read nothing of it afterwards.
		const bool last_user = group->tasks_finished.fetch_add(1, std::memory_order_acq_rel) + 1 == users;

		thread_state.restore();
		p_lock.relock();
		if (last_user) {
			group_store.free(group);
		}
	} else {
		if (p_task->native_function) {
			p_task->native_function(p_task->native_func_userdata);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Variant result;
			Callable::CallError error;
			p_task->callable.callp(nullptr, 0, result, error);
		}

		thread_state.restore();
		p_lock.relock();
		p_task->completed = true;
		p_task->running_thread = -1;
		if (p_task->user_waiters > 0) {
			p_task->done_signal.post(uint32_t(p_task->user_waiters));
		}
		if (p_task->pool_waiters > 0) {
			for (PoolThread *thread : threads) {
				if (thread->awaited_task == p_task) {
					thread->signaled = true;
					thread->wakeup.notify_one();
				}
			}
		}
	}

	if (p_thread) {
		p_thread->current_task = previous_task;
		// A yield notice for the task this one ran under, made meanwhile,
		// waits in that task.
		bool yield_over = previous_yield_over;
		if (previous_task && previous_task->yield_over_pending) {
			previous_task->yield_over_pending = false;
			yield_over = true;
		}
		p_thread->yield_over = yield_over;
	}

	if (low_priority) {
		low_priority_running--;
		if (_promote_low_priority_task() && previous_task) {
			// This thread goes back to the task it waits in; another one
			// takes the promoted task.
			_wake_threads(p_thread, 1, 0);
		}
	}

	if (is_group_task) {
		task_store.free(p_task);
	}
}

void WorkerThreadPool::_wait_while_working(PoolThread *p_caller, Task *p_awaited, MutexLock<BinaryMutex> &p_lock) {
	Task *const yield_mark = worker_thread_pool_local::yield_mark<Task>();
	const bool is_yield = p_awaited == yield_mark;
	// A waiting low-priority task lets further low-priority tasks run, also
	// while a task it runs meanwhile waits in turn: its slot would
	// otherwise stay taken by a task that cannot go on.
	const bool low_priority_wait = p_caller->current_task && p_caller->current_task->low_priority;
	if (low_priority_wait) {
		p_caller->low_priority_waits++;
	}

	while (true) {
		const bool was_signaled = p_caller->signaled;
		p_caller->signaled = false;
		if (_check_shutdown_phase(p_caller, p_lock)) {
			break;
		}

		bool over;
		if (is_yield) {
			over = p_caller->yield_over;
			p_caller->yield_over = false;
		} else {
			over = p_awaited->completed;
		}
		const bool may_promote = p_caller->low_priority_waits > 0;

		if (over) {
			if (was_signaled) {
				// The wake-up may have been meant for queued work: hand it on.
				const uint32_t to_process = ready_queue.is_empty() ? 0 : 1;
				const uint32_t to_promote = (may_promote && !low_priority_queue.is_empty()) ? 1 : 0;
				if (to_process > 0 || to_promote > 0) {
					p_caller->signaled = true;
					_wake_threads(p_caller, to_process, to_promote);
				}
			}
			break;
		}

		if (may_promote && _promote_low_priority_task()) {
			_wake_threads(p_caller, 1, 0);
		}

		// A pump task needs a thread of its own: started here it would hold
		// the waiting task under it until the engine stops. It is left to an
		// idle thread, and the first other task is taken instead.
		Task *next = nullptr;
		bool pump_left = false;
		for (SelfList<Task> *e = ready_queue.first(); e; e = e->next()) {
			if (!e->self()->is_pump) {
				next = e->self();
				break;
			}
			pump_left = true;
		}
		if (pump_left) {
			_wake_threads(p_caller, 1, 0);
		}
		if (next) {
			ready_queue.remove(&next->queue_link);
			_run_task(next, p_caller, p_lock);
			continue;
		}

		p_caller->awaited_task = p_awaited;
		const bool allowance = singleton == this;
		if (allowance) {
			_hold_allowance_locks(false);
		}
		p_caller->wakeup.wait(p_lock);
		p_caller->awaited_task = nullptr;
		if (allowance) {
			p_lock.unlock_temporarily();
			_hold_allowance_locks(true);
			p_lock.relock();
		}
	}

	if (low_priority_wait) {
		p_caller->low_priority_waits--;
	}
}

// Waiting and queries.

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	MutexLock lock(pool_lock);
	Task *const *task = tasks_by_id.getptr(p_task_id);
	if (task == nullptr) {
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	MutexLock lock(pool_lock);
	Task **found = tasks_by_id.getptr(p_task_id);
	if (found == nullptr) {
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *found;

	if (!task->completed) {
		const int32_t index = _pool_thread_index_locked();
		if (index != -1) {
			PoolThread *caller = threads[index];
			const TaskID caller_task_id = caller->current_task ? caller->current_task->id : INVALID_TASK_ID;
			if (caller_task_id >= p_task_id) {
				// A task may wait only for newer tasks (the tasks of a group,
				// with id -1, for any): older ones may be waiting for it.
				return ERR_BUSY;
			}
			task->pool_waiters++;
			_wait_while_working(caller, task, lock);
			task->pool_waiters--;
		} else {
			task->user_waiters++;
			lock.unlock_temporarily();
			task->done_signal.wait();
			lock.relock();
			task->user_waiters--;
		}
	}

	if (!task->completed) {
		// The pool stopped under a pool thread that was waiting; the task
		// never ran, and stop_threads frees its record.
		return ERR_UNAVAILABLE;
	}
	if (task->pool_waiters == 0 && task->user_waiters == 0) {
		tasks_by_id.erase(p_task_id);
		task_store.free(task);
	}
	return OK;
}

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	MutexLock lock(pool_lock);
	const int32_t index = _pool_thread_index_locked();
	if (index == -1 || threads[index]->current_task == nullptr) {
		return INVALID_TASK_ID;
	}
	return threads[index]->current_task->id;
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	MutexLock lock(pool_lock);
	Group *const *group = groups_by_id.getptr(p_group);
	if (group == nullptr) {
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->completed.load(std::memory_order_acquire);
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	MutexLock lock(pool_lock);
	Group *const *group = groups_by_id.getptr(p_group);
	if (group == nullptr) {
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->elements_done.load(std::memory_order_acquire);
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	Group *group = nullptr;
	{
		MutexLock lock(pool_lock);
		Group **found = groups_by_id.getptr(p_group);
		if (found == nullptr) {
			ERR_FAIL_MSG("Invalid Group ID.");
		}
		group = *found;
		// The group signals its end once: a second waiter would sleep for
		// good.
		ERR_FAIL_COND_MSG(group->waiter_claimed, "Another thread already waits for this group task; only one thread may wait for a group.");
		group->waiter_claimed = true;
	}

	const bool allowance = singleton == this;
	if (allowance) {
		_hold_allowance_locks(false);
	}
	group->done_signal.wait();
	if (allowance) {
		_hold_allowance_locks(true);
	}

	MutexLock lock(pool_lock);
	// The id goes with the waiter's use of the record, in one step, so no
	// query finds a record that the last task frees.
	groups_by_id.erase(p_group);
	const uint32_t users = group->task_count + 1;
	if (group->tasks_finished.fetch_add(1, std::memory_order_acq_rel) + 1 == users) {
		group_store.free(group);
	}
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	MutexLock lock(pool_lock);
	const int32_t index = _pool_thread_index_locked();
	if (index == -1 || threads[index]->current_task == nullptr || threads[index]->current_task->group == nullptr) {
		return INVALID_TASK_ID;
	}
	return threads[index]->current_task->group->id;
}

// Yielding.

void WorkerThreadPool::yield() {
	MutexLock lock(pool_lock);
	const int32_t th_index = _pool_thread_index_locked();
	if (th_index == -1) {
		lock.unlock_temporarily();
		ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");
	}
	_wait_while_working(threads[th_index], worker_thread_pool_local::yield_mark<Task>(), lock);
	if (shutdown_phase <= 1) {
		lock.unlock_temporarily();
		// The thread may run script code again.
		ScriptRegistry::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	MutexLock lock(pool_lock);
	Task **found = tasks_by_id.getptr(p_task_id);
	if (found == nullptr) {
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *found;
	if (task->running_thread == -1) {
		if (!task->completed) {
			task->yield_over_pending = true;
		}
		return;
	}
	PoolThread *thread = threads[task->running_thread];
	if (thread->current_task != task) {
		// The thread runs another task inside a wait of this one; the
		// notice reaches this task when that one ends.
		task->yield_over_pending = true;
		return;
	}
	thread->signaled = true;
	thread->yield_over = true;
	thread->wakeup.notify_one();
}

// Unlock-allowance zones.

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(const void *p_lock, bool p_binary) {
	using worker_thread_pool_local::unlockable_locks;
	for (uint32_t i = 0; i < worker_thread_pool_local::UNLOCKABLE_LOCK_SLOTS; i++) {
		if (unlockable_locks[i].lock == p_lock) {
			unlockable_locks[i].count++;
			return i;
		}
		if (unlockable_locks[i].lock == nullptr) {
			unlockable_locks[i].lock = p_lock;
			unlockable_locks[i].binary = p_binary;
			unlockable_locks[i].count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(0xffffffffU, "No more unlockable lock slots available. Engine bug.");
}

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(const Mutex *p_lock) {
	return _thread_enter_unlock_allowance_zone(p_lock, false);
}

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(const BinaryMutex *p_lock) {
	return _thread_enter_unlock_allowance_zone(p_lock, true);
}

void WorkerThreadPool::_thread_exit_unlock_allowance_zone(uint32_t p_zone) {
	if (p_zone == worker_thread_pool_local::NO_ZONE) {
		return; // The failed entry has been reported.
	}
	ERR_FAIL_UNSIGNED_INDEX(p_zone, worker_thread_pool_local::UNLOCKABLE_LOCK_SLOTS);
	worker_thread_pool_local::UnlockableLock &slot = worker_thread_pool_local::unlockable_locks[p_zone];
	ERR_FAIL_COND(slot.count == 0);
	slot.count--;
	if (slot.count == 0) {
		slot.lock = nullptr;
		slot.binary = false;
	}
}

void WorkerThreadPool::_hold_allowance_locks(bool p_hold) {
	// Slot 0 first, then slot 1, both ways.
	for (const worker_thread_pool_local::UnlockableLock &slot : worker_thread_pool_local::unlockable_locks) {
		if (slot.lock == nullptr) {
			continue;
		}
		if (slot.binary) {
			const BinaryMutex *lock = static_cast<const BinaryMutex *>(slot.lock);
			p_hold ? lock->lock() : lock->unlock();
		} else {
			const Mutex *lock = static_cast<const Mutex *>(slot.lock);
			p_hold ? lock->lock() : lock->unlock();
		}
	}
}

// Start and shutdown.

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	MutexLock lock(pool_lock);
	ERR_FAIL_COND(threads.size() > 0);

	shutdown_phase = 0;
	if (p_thread_count < 0) {
		const OS *os = OS::get_singleton();
		if (os) {
			p_thread_count = os->get_default_thread_pool_size();
		} else {
			const unsigned int processors = std::thread::hardware_concurrency();
			p_thread_count = processors ? int(processors) : 1;
		}
	}

	// At least one low-priority task runs, also when the ratio would leave
	// none (one thread with a ratio of 1 or more): queued low-priority
	// tasks would otherwise never start.
	const float share = float(p_thread_count) * p_low_priority_task_ratio;
	if (share < 1.0f) {
		low_priority_limit = 1;
	} else {
		low_priority_limit = std::max(1u, uint32_t(std::min(share, float(p_thread_count - 1))));
	}

	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", p_thread_count, low_priority_limit));

	threads.reserve(uint32_t(std::max(5, p_thread_count)));
	for (int i = 0; i < p_thread_count; i++) {
		if (!_start_thread()) {
			break; // Reported; the pool runs with the threads it has.
		}
	}
}

void WorkerThreadPool::init_from_project_settings() {
	// -1: one thread per processor.
	const int max_threads = define_project_setting(PropertyInfo(Variant::INT, "threading/worker_pool/max_threads"), -1);
	const float low_priority_thread_ratio = define_project_setting(PropertyInfo(Variant::FLOAT, "threading/worker_pool/low_priority_thread_ratio"), 0.3);
	init(max_threads, low_priority_thread_ratio);
}

void WorkerThreadPool::leave_script_languages() {
	MutexLock lock(pool_lock);
	if (threads.is_empty() || shutdown_phase != 0) {
		return;
	}
	_set_shutdown_phase(1);
	while (phase_progress < int32_t(threads.size())) {
		phase_signal.wait(lock);
	}
	_set_shutdown_phase(2);
	while (phase_progress < int32_t(threads.size())) {
		phase_signal.wait(lock);
	}
}

void WorkerThreadPool::stop_threads() {
	{
		MutexLock lock(pool_lock);
		if (threads.is_empty()) {
			// The tasks run on callers of a pool without threads are
			// released like those of a stopping pool.
			_free_task_records();
			return;
		}
		for (SelfList<Task> *e = low_priority_queue.first(); e; e = e->next()) {
			_print_error("Task waiting was never re-claimed: " + e->self()->description);
		}
		_set_shutdown_phase(3);
	}

	// No thread is added in phase 3, so the list stands still.
	for (PoolThread *thread : threads) {
		thread->thread.wait_to_finish();
	}

	MutexLock lock(pool_lock);
	_free_task_records();
	low_priority_running = 0;
	for (PoolThread *thread : threads) {
		memdelete(thread);
	}
	threads.clear();
	thread_index_by_id.clear();
	wake_cursor = 0;
}

void WorkerThreadPool::_free_task_records() {
	// Tasks nobody waited for, and those that never ran. Their ids go with
	// them, so a later query reports them as unknown.
	for (const KeyValue<TaskID, Task *> &E : tasks_by_id) {
		task_store.free(E.value);
	}
	tasks_by_id.clear();
}

WorkerThreadPool *WorkerThreadPool::named_pool(const StringName &p_name) {
	using namespace worker_thread_pool_local;
	MutexLock lock(named_pools_lock);
	if (named_pools == nullptr) {
		named_pools = memnew(NamedPools);
	}
	WorkerThreadPool **found = named_pools->getptr(p_name);
	if (found) {
		return *found;
	}
	WorkerThreadPool *pool = memnew(WorkerThreadPool(false));
	pool->init(-1, 0.3f);
	named_pools->insert(p_name, pool);
	return pool;
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) :
		task_store(1024), group_store(256) {
	if (p_singleton) {
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	stop_threads();

	if (singleton == this) {
		singleton = nullptr;
		using namespace worker_thread_pool_local;
		NamedPools *pools = nullptr;
		{
			MutexLock lock(named_pools_lock);
			pools = named_pools;
			named_pools = nullptr;
		}
		if (pools) {
			for (const KeyValue<StringName, WorkerThreadPool *> &E : *pools) {
				E.value->stop_threads();
				memdelete(E.value);
			}
			memdelete(pools);
		}
	}
}
