// Load tasks, threaded load requests and the change signals recorded while
// loading.
//
// Every load is a load task: an entry of `load_tasks` keyed by the local
// path, reached through a LoadToken. Threads that ask for one path share one
// task and one resource; the last token holder releases the task.
//
// The state machine of one task (all fields under `load_mutex`):
//
//   STARTED  --- _load_start: registered in load_tasks (or kept by its token
//    |           when an ignoring cache mode finds the path taken); a
//    |           REUSE start that finds the path in the resource cache goes
//    |           straight to LOADED and runs nothing.
//    v
//   CLAIMED  --- the first run (_run_load_task: the starting thread, its
//    |           pool task, or a finisher that got there first) sets
//    |           `claimed` and `thread_index`. A later run becomes a WAITING
//    |           run: it polls, yields to the pool, or takes the task over
//    |           when the pool threads wait for each other in a circle (the
//    |           lowest index in the circle steals the load it waits for).
//    v
//   PUBLISHED -- a run stores resource, error and progress 1.0, registers
//    |           the resource in the cache (the first registration wins;
//    |           later runs adopt it), sets LOADED or FAILED, clears
//    |           `need_wait`, wakes condition waiters and yielded pool
//    |           tasks.
//    v
//   RELEASED --- the token's count reaches 0: whoever drops the last
//                reference deletes the token, whose release_task erases the
//                task and, when nobody ran it in place, waits for its pool
//                task outside the lock.
//
// Lock rules: `load_mutex` is taken once per thread and counted
// (load_lock/load_unlock); it is never held across a format loader's work,
// the pool's yield or wait, a hook, or a token's destruction. Lock order:
// load_mutex before the resource cache lock. `clearing` (clear_load_tasks)
// fails every task still in progress and wakes every waiter.
//
// Two departures from the plain form of this machine: a start that finds a
// dying token releases its task without holding the lock while it waits for
// the task's pool work, then starts over; and a token whose count a run
// brings to zero is deleted there rather than left allocated.

#include "core/io/resource_loader.h"

#include "core/base/condition_variable.h"
#include "core/base/semaphore.h"
#include "core/base/thread.h"
#include "core/object/callable_mp.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"
#include "core/variant/vformat.h"

#include <chrono>
#include <new>
#include <thread>

struct ResourceLoader::LoadTask {
	struct ChangedConnection {
		Resource *source = nullptr;
		Callable callable;
		uint32_t flags = 0;
	};

	WorkerThreadPool::TaskID task_id = 0;
	Thread::ID thread_id = 0;
	int32_t thread_index = -1;
	ConditionVariable *cond_var = nullptr;
	uint32_t awaiters_count = 0;
	LoadToken *load_token = nullptr;
	String local_path;
	String type_hint;
	float progress = 0.0f;
	float max_reported_progress = 0.0f;
	uint64_t last_progress_check_main_thread_frame = UINT64_MAX;
	ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	Error error = OK;
	Ref<Resource> resource;
	LocalVector<Ref<Resource>> connection_sources;
	LoadTask *parent_task = nullptr;
	HashSet<String> sub_tasks;
	bool awaited = false;
	bool need_wait = true;
	bool in_progress_check = false;
	bool use_sub_threads = false;
	bool claimed = false;
	bool completed_before = false;
	bool connections_handed_over = false;
	LocalVector<ChangedConnection> changed_connections;
};

bool (*ResourceLoader::sync_hook)() = nullptr;

namespace {

typedef ResourceLoader::LoadTask LoadTask;
typedef ResourceLoader::LoadToken LoadToken;

BinaryMutex load_mutex;
thread_local uint32_t load_lock_count = 0;
alignas(MutexLock<BinaryMutex>) thread_local unsigned char load_lock_storage[sizeof(MutexLock<BinaryMutex>)];

MutexLock<BinaryMutex> &held_load_lock() {
	return *std::launder(reinterpret_cast<MutexLock<BinaryMutex> *>(load_lock_storage));
}

void load_lock() {
	if (load_lock_count++ == 0) {
		new (load_lock_storage) MutexLock<BinaryMutex>(load_mutex);
	}
}

void load_unlock() {
	if (--load_lock_count == 0) {
		held_load_lock().~MutexLock<BinaryMutex>();
	}
}

HashMap<String, LoadTask *> load_tasks;
// One entry per user path; requests of two user paths that name one file
// share the task (and token) but count apart.
struct UserRequest {
	LoadToken *token = nullptr;
	uint32_t count = 0;
};
HashMap<String, UserRequest> user_tokens;
HashMap<int32_t, String> waiting_paths;
LocalVector<WorkerThreadPool::TaskID> yielded_tasks;
bool clearing = false;

thread_local LoadTask *current_task = nullptr;
thread_local bool main_thread_blocked = false;

bool task_verbose() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}

void task_sleep_usec(uint32_t p_usec) {
	std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
}

// The pool index of the calling thread; a thread outside the pool gets a
// negative index of its own, so that two such threads never share an entry
// of waiting_paths.
int32_t caller_thread_index() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	const int32_t index = pool ? pool->_pool_thread_index() : -1;
	if (index != -1) {
		return index;
	}
	static std::atomic<int32_t> next_outside_index { -1 };
	thread_local int32_t outside_index = next_outside_index.fetch_sub(1);
	return outside_index;
}

WorkerThreadPool::TaskID caller_task_id() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	return pool ? pool->get_caller_task_id() : WorkerThreadPool::INVALID_TASK_ID;
}

// Takes a reference on behalf of a holder that keeps the raw pointer.
bool take_reference(LoadToken *p_token) {
	return p_token->reference();
}

// Drops a reference taken with take_reference; the last one deletes the
// token. Never called with the load lock held.
void drop_reference(LoadToken *p_token) {
	if (p_token->unreference()) {
		memdelete(p_token);
	}
}

Ref<LoadToken> ref_from_taken(LoadToken *p_token) {
	Ref<LoadToken> ref(p_token);
	p_token->unreference(); // The Ref holds its own.
	return ref;
}

// With the lock held: the task a token stands for, or null.
LoadTask *task_of(const LoadToken &p_token) {
	if (p_token.task_if_unregistered) {
		return p_token.task_if_unregistered;
	}
	LoadTask **found = load_tasks.getptr(p_token.local_path);
	return found ? *found : nullptr;
}

// With the lock held: erases the token's task; returns the pool task to
// wait for outside the lock (0 for none).
WorkerThreadPool::TaskID detach_task(LoadToken &p_token) {
	WorkerThreadPool::TaskID wait_id = 0;
	if (p_token.local_path.is_empty()) {
		return 0;
	}
	if (p_token.task_if_unregistered) {
		memdelete(p_token.task_if_unregistered);
		p_token.task_if_unregistered = nullptr;
	} else {
		LoadTask **found = load_tasks.getptr(p_token.local_path);
		if (found && (*found)->load_token == &p_token) {
			LoadTask *task = *found;
			if (!task->awaited) {
				wait_id = task->task_id;
			}
			load_tasks.erase(p_token.local_path);
			for (KeyValue<String, LoadTask *> &other : load_tasks) {
				if (other.value->parent_task == task) {
					other.value->parent_task = nullptr;
				}
			}
			memdelete(task);
		}
	}
	p_token.local_path = String();
	if (wait_id != 0) {
		for (const KeyValue<String, LoadTask *> &other : load_tasks) {
			if (other.value->task_id == wait_id) {
				return 0; // Nested loads share the pool task.
			}
		}
	}
	return wait_id;
}

void wait_for_pool_task(WorkerThreadPool::TaskID p_id) {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (p_id <= 0 || !pool || p_id == pool->get_caller_task_id()) {
		return;
	}
	const int nesting = ResourceLoader::_get_load_nesting();
	ResourceLoader::_set_load_nesting(0);
	pool->wait_for_task_completion(p_id);
	ResourceLoader::_set_load_nesting(nesting);
}

void flush_thread_queue() {
	CallQueue *queue = MessageQueue::get_singleton();
	if (queue) {
		queue->flush();
	}
}

void post_semaphore(int64_t p_semaphore) {
	reinterpret_cast<Semaphore *>(p_semaphore)->post(1);
}

} // namespace

/* Tokens */

void ResourceLoader::LoadToken::release_task() {
	load_lock();
	const WorkerThreadPool::TaskID wait_id = detach_task(*this);
	load_unlock();
	wait_for_pool_task(wait_id);
}

ResourceLoader::LoadToken::~LoadToken() {
	release_task();
}

/* Starting */

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadStartMode p_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user) {
	const String local_path = resolve_local_path(p_path);
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<LoadToken>());
	const bool ignoring = p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;

	auto set_up_user = [&](LoadToken *p_token) {
		if (p_for_user) {
			take_reference(p_token);
			user_tokens[p_path] = { p_token, 1 };
		}
	};

	load_lock();
	if (p_for_user) {
		if (UserRequest *found = user_tokens.getptr(p_path)) {
			if (task_verbose()) {
				print_line("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
			}
			found->count++;
			Ref<LoadToken> token = Ref<LoadToken>(found->token);
			load_unlock();
			return token;
		}
	}

	if (!ignoring) {
		// A dying token's task is released here, but its pool work is
		// waited for only once the lock is free; then the path is looked
		// at again.
		while (LoadTask **found = load_tasks.getptr(local_path)) {
			LoadToken *existing = (*found)->load_token;
			if (take_reference(existing)) {
				Ref<LoadToken> token = ref_from_taken(existing);
				set_up_user(existing);
				load_unlock();
				return token;
			}
			const WorkerThreadPool::TaskID wait_id = detach_task(*existing);
			load_unlock();
			wait_for_pool_task(wait_id);
			load_lock();
		}
	}

	Ref<LoadToken> token;
	token.instantiate();
	token->local_path = local_path;
	set_up_user(token.ptr());

	LoadTask *task = memnew(LoadTask);
	task->load_token = token.ptr();
	task->local_path = local_path;
	task->type_hint = p_type_hint;
	task->cache_mode = p_cache_mode;
	task->use_sub_threads = p_mode == LOAD_START_DISTRIBUTED;

	if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
		Ref<Resource> cached = ResourcePathCache::lookup(local_path);
		if (cached.is_valid()) {
			task->resource = cached;
			task->status = THREAD_LOAD_LOADED;
			task->progress = 1.0f;
			task->need_wait = false;
			load_tasks[local_path] = task;
			load_unlock();
			return token;
		}
	}

	if (current_task) {
		task->parent_task = current_task;
		current_task->sub_tasks.insert(local_path);
	}
	if (ignoring && load_tasks.has(local_path)) {
		token->task_if_unregistered = task;
	} else {
		load_tasks[local_path] = task;
	}
	take_reference(token.ptr()); // The run's reference.

	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	bool run_here = p_mode == LOAD_START_CALLER_THREAD || !pool;
	if (run_here) {
		const WorkerThreadPool::TaskID caller = caller_task_id();
		if (caller != WorkerThreadPool::INVALID_TASK_ID) {
			task->task_id = caller;
		} else {
			task->thread_id = Thread::get_caller_id();
		}
	} else {
		task->task_id = pool->add_function_task(&ResourceLoader::_run_load_task, task);
	}
	load_unlock();
	if (run_here) {
		_run_load_task(task);
	}
	return token;
}

/* Running */

void ResourceLoader::_run_load_task(void *p_task) {
	LoadTask &task = *static_cast<LoadTask *>(p_task);
	LoadToken *token = task.load_token;
	const int32_t me = caller_thread_index();

	load_lock();
	if (clearing) {
		task.status = THREAD_LOAD_FAILED;
		load_unlock();
		drop_reference(token);
		return;
	}
	const bool waiting = task.claimed && task.thread_index != me;
	bool remembered = false;
	String remembered_path;
	if (waiting) {
		if (const String *path = waiting_paths.getptr(me)) {
			remembered = true;
			remembered_path = *path;
		}
		waiting_paths[me] = task.local_path;
	} else {
		task.claimed = true;
		task.thread_index = me;
		if (me < 0) {
			task.thread_id = Thread::get_caller_id();
		}
	}
	load_unlock();

	LoadTask *previous_task = current_task;
	current_task = &task;

	if (waiting) {
		LocalVector<int32_t> chain;
		bool took_over = false;
		while (true) {
			chain.clear();
			load_lock();
			if (clearing) {
				task.status = THREAD_LOAD_FAILED;
				load_unlock();
				current_task = previous_task;
				drop_reference(token);
				return;
			}
			const int32_t other = task.thread_index;
			const bool may_yield = me >= 0 && waiting_paths.has(other);
			bool cycle = false;
			bool dead_end = false;
			int32_t last_index = other;
			if (may_yield) {
				int32_t index = other;
				while (true) {
					const String *path = waiting_paths.getptr(index);
					if (!path) {
						break;
					}
					LoadTask **next = load_tasks.getptr(*path);
					if (!next) {
						next = load_tasks.getptr(_path_remap(*path));
					}
					if (!next) {
						dead_end = true;
						break;
					}
					chain.push_back(index);
					index = (*next)->thread_index;
					last_index = index;
					if (index == me || chain.has(index)) {
						cycle = true;
						break;
					}
					if (chain.size() > load_tasks.size()) {
						ERR_PRINT(vformat("chain.size() > thread_load_tasks.size() for '%s' on thread %d", task.local_path, me < 0 ? -1 : me));
						cycle = true;
						break;
					}
				}
			}
			if (task.status != THREAD_LOAD_IN_PROGRESS) {
				load_unlock();
				break;
			}
			// Threads outside the pool (negative indices) never take a load
			// over, so they do not count against the lowest pool index: a
			// circle through the main thread is broken by a pool thread.
			bool lowest = cycle && me >= 0;
			for (int32_t index : chain) {
				if (index >= 0 && me > index) {
					lowest = false;
				}
			}
			if (lowest) {
				if (task_verbose()) {
					print_line(vformat("CYCLE: Stealing on thread %d for resource '%s' originally on thread %d", me, task.local_path, last_index));
				}
				task.thread_index = me;
				waiting_paths.erase(me);
				load_unlock();
				took_over = true;
				break;
			}
			if (may_yield && !dead_end) {
				const WorkerThreadPool::TaskID own = caller_task_id();
				yielded_tasks.push_back(own);
				load_unlock();
				const int nesting = _get_load_nesting();
				_set_load_nesting(0);
				WorkerThreadPool::get_singleton()->yield();
				_set_load_nesting(nesting);
				load_lock();
				const int64_t at = yielded_tasks.find(own);
				if (at >= 0) {
					yielded_tasks.remove_at(uint32_t(at));
				}
				load_unlock();
			} else {
				load_unlock();
				task_sleep_usec(1000);
			}
		}
		if (!took_over) {
			current_task = previous_task;
			load_lock();
			if (remembered) {
				waiting_paths[me] = remembered_path;
			} else {
				waiting_paths.erase(me);
			}
			load_unlock();
			drop_reference(token);
			return;
		}
	}

	// The thread's own call queue for the deferred calls of an outermost
	// load off the main thread.
	CallQueue *own_queue = nullptr;
	if (_get_load_nesting() == 0 && !Thread::is_main_thread()) {
		if (MessageQueue::get_singleton() == MessageQueue::get_main_singleton()) {
			own_queue = memnew(CallQueue);
			MessageQueue::set_thread_override(own_queue);
		}
		set_current_thread_node_safe(true);
	}

	bool translation_remapped = false;
	const String remapped = _path_remap(task.local_path, &translation_remapped);
	Error error = OK;
	Ref<Resource> res = _load(remapped, remapped != task.local_path ? task.local_path : String(), task.type_hint, task.cache_mode, &error, task.use_sub_threads, &task.progress);
	if (MessageQueue::get_singleton() && MessageQueue::get_singleton() != MessageQueue::get_main_singleton()) {
		MessageQueue::get_singleton()->flush();
	}

	const bool ignoring = task.cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || task.cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	const bool replacing = task.cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || task.cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP;
	load_lock();
	const bool completed_before = task.completed_before;
	if (task.resource.is_valid()) {
		task.completed_before = true;
	}
	// A second run of a published task (one taken over) keeps the
	// published result in place until it knows the registered one.
	const bool published = task.status != THREAD_LOAD_IN_PROGRESS;
	if (!published) {
		task.resource = res;
		task.error = error;
	}
	task.progress = 1.0f;
	bool from_cache = false;
	if (res.is_valid()) {
		load_unlock();
		Ref<Resource> result = res;
		if (ignoring) {
			res->set_path_cache(task.local_path);
		} else {
			Mutex &cache_lock = ResourcePathCache::get_lock();
			cache_lock.lock();
			Ref<Resource> found = ResourcePathCache::lookup(task.local_path);
			while (completed_before && found.is_null()) {
				cache_lock.unlock();
				task_sleep_usec(1000);
				cache_lock.lock();
				found = ResourcePathCache::lookup(task.local_path);
			}
			if (found.is_null()) {
				res->set_path(task.local_path);
				cache_lock.unlock();
			} else {
				cache_lock.unlock();
				if (found != res) {
					if (replacing) {
						found->copy_from(res);
					}
					result = found;
				}
			}
		}
		if (translation_remapped) {
			result->mark_translation_remapped(true);
		}
		if (loaded_hook) {
			loaded_hook(result, task.local_path);
		}
		load_lock();
		task.resource = result;
	} else if (!ignoring) {
		Ref<Resource> found = ResourcePathCache::lookup(task.local_path);
		if (found.is_valid()) {
			task.resource = found;
			task.status = THREAD_LOAD_LOADED;
			task.progress = 1.0f;
			from_cache = true;
			load_unlock();
			if (loaded_hook) {
				loaded_hook(found, task.local_path);
			}
			load_lock();
		}
	}

	if (clearing) {
		task.status = THREAD_LOAD_FAILED;
		task.error = FAILED;
		task.resource = Ref<Resource>();
	} else if (!from_cache) {
		task.status = task.error == OK ? THREAD_LOAD_LOADED : THREAD_LOAD_FAILED;
	}
	if (task.cond_var && task.need_wait) {
		task.cond_var->notify_all();
	}
	task.need_wait = false;
	if (waiting && remembered) {
		waiting_paths[me] = remembered_path;
	}
	for (WorkerThreadPool::TaskID id : yielded_tasks) {
		WorkerThreadPool::get_singleton()->notify_yield_over(id);
	}
	const String local_path = task_verbose() ? task.local_path : String();
	load_unlock();

	drop_reference(token);
	if (own_queue) {
		MessageQueue::set_thread_override(nullptr);
		memdelete(own_queue);
	}
	current_task = previous_task;
	if (!local_path.is_empty()) {
		print_line(vformat("Completed load for: '%s' remapped '%s' at thread %d", local_path, remapped, me < 0 ? -1 : me));
	}
}

/* Finishing */

Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken &p_token, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	LoadTask *task = task_of(p_token);
	if (!task) {
		if (r_error) {
			*r_error = ERR_BUG;
		}
		ERR_PRINT("Bug in ResourceLoader logic, please report.");
		return Ref<Resource>();
	}
	if (task->status == THREAD_LOAD_IN_PROGRESS) {
		const WorkerThreadPool::TaskID caller = caller_task_id();
		if ((task->task_id != 0 && task->task_id == caller) || (task->thread_id != 0 && task->thread_id == Thread::get_caller_id())) {
			if (r_error) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}
		if (task->task_id != 0) {
			// Runs the load here when nobody has begun it, or waits for (or
			// takes over) the thread that runs it.
			take_reference(&p_token);
			load_unlock();
			_run_load_task(task);
			load_lock();
			task->awaited = true;
			for (KeyValue<String, LoadTask *> &other : load_tasks) {
				if (other.value->task_id == task->task_id) {
					other.value->awaited = true;
				}
			}
		} else if (task->need_wait) {
			if (!task->cond_var) {
				task->cond_var = memnew(ConditionVariable);
			}
			task->awaiters_count++;
			while (task->need_wait) {
				task->cond_var->wait(held_load_lock());
			}
			task->awaiters_count--;
			if (task->awaiters_count == 0) {
				memdelete(task->cond_var);
				task->cond_var = nullptr;
			}
		}
		if (clearing) {
			task->resource = Ref<Resource>();
			task->error = FAILED;
		}
	}

	Ref<Resource> resource = task->resource;
	if (r_error) {
		*r_error = task->error;
	}
	if (resource.is_valid()) {
		if (!task->parent_task) {
			if (!task->changed_connections.is_empty()) {
				const LocalVector<LoadTask::ChangedConnection> connections = task->changed_connections;
				load_unlock();
				if (Thread::is_main_thread() || !MessageQueue::get_main_singleton()) {
					for (const LoadTask::ChangedConnection &c : connections) {
						if (c.callable.is_valid()) {
							c.source->connect_changed(c.callable, c.flags);
						}
					}
				} else {
					CallQueue *main_queue = MessageQueue::get_main_singleton();
					for (const LoadTask::ChangedConnection &c : connections) {
						if (c.callable.is_valid()) {
							const Variant args_v[2] = { c.callable, c.flags };
							const Variant *args[2] = { &args_v[0], &args_v[1] };
							main_queue->push_callablep(make_method_callable(c.source, &Resource::connect_changed), args, 2);
						}
					}
					if (!main_thread_blocked) {
						Semaphore done;
						const Variant arg = int64_t(reinterpret_cast<intptr_t>(&done));
						const Variant *args[1] = { &arg };
						main_queue->push_callablep(make_static_method_callable(&post_semaphore), args, 1);
						done.wait();
					}
				}
				load_lock();
			}
		} else if (!task->connections_handed_over) {
			for (const LoadTask::ChangedConnection &c : task->changed_connections) {
				task->parent_task->changed_connections.push_back(c);
			}
			task->connections_handed_over = true;
		}
	}
	return resource;
}

Ref<Resource> ResourceLoader::_load_finish(const Ref<LoadToken> &p_token, Error *r_error) {
	ERR_FAIL_COND_V(p_token.is_null(), Ref<Resource>());
	load_lock();
	Ref<Resource> res = _load_complete_inner(*p_token.ptr(), r_error);
	load_unlock();
	return res;
}

void ResourceLoader::clear_load_tasks() {
	load_lock();
	clearing = true;
	while (true) {
		for (WorkerThreadPool::TaskID id : yielded_tasks) {
			WorkerThreadPool::get_singleton()->notify_yield_over(id);
		}
		if (load_tasks.is_empty()) {
			break;
		}
		bool running = false;
		for (KeyValue<String, LoadTask *> &entry : load_tasks) {
			LoadTask *task = entry.value;
			if (task->status == THREAD_LOAD_IN_PROGRESS) {
				if (task->cond_var && task->need_wait) {
					task->cond_var->notify_all();
				}
				task->need_wait = false;
				running = true;
			}
		}
		if (!running) {
			break;
		}
		load_unlock();
		flush_thread_queue();
		task_sleep_usec(1000);
		load_lock();
	}
	LocalVector<LoadToken *> dropped;
	for (KeyValue<String, UserRequest> &entry : user_tokens) {
		dropped.push_back(entry.value.token);
	}
	user_tokens.clear();
	// A task may still be looked at by a run that has not noticed the end:
	// its token keeps it from now on and frees it with itself.
	for (KeyValue<String, LoadTask *> &entry : load_tasks) {
		LoadToken *token = entry.value->load_token;
		if (token->task_if_unregistered) {
			memdelete(entry.value);
		} else {
			token->task_if_unregistered = entry.value;
		}
	}
	load_tasks.clear();
	waiting_paths.clear();
	clearing = false;
	load_unlock();
	for (LoadToken *token : dropped) {
		drop_reference(token);
	}
}

bool ResourceLoader::is_clearing_load_tasks() {
	load_lock();
	const bool result = clearing;
	load_unlock();
	return result;
}

/* Threaded requests */

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	Ref<LoadToken> token = _load_start(p_path, p_type_hint, p_use_sub_threads ? LOAD_START_DISTRIBUTED : LOAD_START_ONE_TASK, p_cache_mode, true);
	return token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_task_progress(const String &p_local_path) {
	LoadTask **found = load_tasks.getptr(p_local_path);
	if (!found) {
		return 1.0f;
	}
	LoadTask &task = **found;
	if (task.in_progress_check) {
		return task.max_reported_progress;
	}
	task.in_progress_check = true;
	float value = task.progress;
	if (!task.sub_tasks.is_empty()) {
		float sum = 0.0f;
		for (const String &sub : task.sub_tasks) {
			sum += _task_progress(sub);
		}
		value = value * 0.5f + (sum / float(task.sub_tasks.size())) * 0.5f;
	}
	task.in_progress_check = false;
	if (value > task.max_reported_progress) {
		task.max_reported_progress = value;
	}
	return task.max_reported_progress;
}

bool ResourceLoader::_pump_for_progress() {
	// A renderer on the main thread may hold work a load waits for; without
	// one installed there is nothing to pump.
	return sync_hook ? sync_hook() : false;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	load_lock();
	UserRequest *found = user_tokens.getptr(p_path);
	if (!found) {
		if (task_verbose()) {
			print_line("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		}
		load_unlock();
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	const String local_path = resolve_local_path(p_path);
	LoadTask *task = task_of(*found->token);
	if (!task) {
		load_unlock();
		report_error_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!thread_load_tasks.has(local_path)\" is true. Returning: THREAD_LOAD_INVALID_RESOURCE", "Bug in ResourceLoader logic, please report.");
		return THREAD_LOAD_INVALID_RESOURCE;
	}
	const ThreadLoadStatus status = task->status;
	if (r_progress) {
		*r_progress = _task_progress(local_path);
	}
	bool pump = false;
	if (Thread::is_main_thread() && status == THREAD_LOAD_IN_PROGRESS) {
		// The process frame counter arrives with the engine singleton;
		// until then every poll counts as the same frame.
		const uint64_t frame = 0;
		if (task->last_progress_check_main_thread_frame == frame) {
			pump = true;
		} else {
			task->last_progress_check_main_thread_frame = frame;
		}
	}
	load_unlock();
	if (pump) {
		_pump_for_progress();
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	load_lock();
	UserRequest *found = user_tokens.getptr(p_path);
	if (!found) {
		if (task_verbose()) {
			print_line("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
		}
		if (r_error) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		load_unlock();
		return Ref<Resource>();
	}
	LoadToken *token = found->token;
	take_reference(token); // Held while the lock is let go below.
	if (Thread::is_main_thread() && !token->local_path.is_empty()) {
		LoadTask *task = task_of(*token);
		if (!task) {
			if (r_error) {
				*r_error = ERR_BUG;
			}
			load_unlock();
			drop_reference(token);
			ERR_PRINT("Bug in ResourceLoader logic, please report.");
			return Ref<Resource>();
		}
		while (task->status == THREAD_LOAD_IN_PROGRESS) {
			load_unlock();
			const bool pumped = _pump_for_progress();
			task_sleep_usec(1000);
			flush_thread_queue();
			load_lock();
			if (!pumped) {
				break;
			}
		}
	}
	Ref<Resource> res = _load_complete_inner(*token, r_error);
	// The entry may have changed while the lock was let go.
	bool drop = false;
	found = user_tokens.getptr(p_path);
	if (found && found->token == token && --found->count == 0) {
		user_tokens.erase(p_path);
		drop = true;
	}
	load_unlock();
	if (drop) {
		drop_reference(token);
	}
	drop_reference(token);
	return res;
}

void ResourceLoader::set_main_thread_blocked(bool p_blocked) {
	main_thread_blocked = p_blocked;
}

/* Change signals recorded while loading */

void ResourceLoader::defer_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	load_lock();
	if (current_task) {
		bool known = false;
		for (const LoadTask::ChangedConnection &c : current_task->changed_connections) {
			if (c.source == p_source && c.callable == p_callable) {
				known = true;
				break;
			}
		}
		if (!known) {
			current_task->changed_connections.push_back({ p_source, p_callable, p_flags });
			current_task->connection_sources.push_back(Ref<Resource>(p_source));
		}
	}
	load_unlock();
}

void ResourceLoader::defer_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	Ref<Resource> released;
	load_lock();
	if (current_task) {
		LocalVector<LoadTask::ChangedConnection> &connections = current_task->changed_connections;
		for (uint32_t i = 0; i < connections.size(); i++) {
			if (connections[i].source == p_source && connections[i].callable == p_callable) {
				LocalVector<Ref<Resource>> &sources = current_task->connection_sources;
				for (uint32_t j = 0; j < sources.size(); j++) {
					if (sources[j] == p_source) {
						released = sources[j];
						sources.remove_at(j);
						break;
					}
				}
				connections.remove_at_unordered(i);
				break;
			}
		}
	}
	load_unlock();
}

void ResourceLoader::defer_changed_emit(Resource *p_source) {
	load_lock();
	if (current_task) {
		const LocalVector<LoadTask::ChangedConnection> connections = current_task->changed_connections;
		for (const LoadTask::ChangedConnection &c : connections) {
			if (c.source == p_source) {
				Callable::CallError ce;
				Variant ret;
				c.callable.callp(nullptr, 0, ret, ce);
			}
		}
	}
	load_unlock();
}
