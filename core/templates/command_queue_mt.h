#pragma once

// CommandQueueMT carries member-function calls from the threads that issue
// them to one thread that runs them, in order.
//
// A call is recorded as a small command object (target instance, member
// function, copies of the arguments) appended to a growable byte buffer; the
// executing thread drains the buffer with `flush_all`. Callers can fire and
// forget (`push`), wait until their command has run (`push_and_wait`), or
// wait for its return value (`push_and_return`).
//
// Commands live in the buffer back to back, each behind an 8-byte size, and
// are moved byte-wise when the buffer grows and when they are run, so the
// argument types must be relocatable, as for LocalVector's elements (engine
// strings, arrays and references are).
//
// Waiting callers take a ticket and sleep on a condition variable until as
// many waiting commands have run as had been issued up to their own.

#include "core/base/mutex.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandQueueMT {
	friend struct CommandQueueMTTestAccess;

	// The executing thread runs every command from a copy of this size.
	static constexpr size_t MAX_COMMAND_SIZE = 1024;
	static constexpr size_t RECORD_ALIGNMENT = 8;

	struct CommandBase {
		bool sync = false;

		virtual void call() = 0;
		virtual ~CommandBase() = default;
	};

	template <typename T, typename M, bool NeedsSync, typename... Args>
	struct Command : public CommandBase {
		T *instance;
		M method;
		std::tuple<std::decay_t<Args>...> args;

		template <typename... FwdArgs>
		Command(T *p_instance, M p_method, FwdArgs &&...p_args) :
				instance(p_instance), method(p_method), args(std::forward<FwdArgs>(p_args)...) {
			sync = NeedsSync;
		}

		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			(instance->*method)(std::get<I>(args)...);
		}

		void call() override { _call(std::index_sequence_for<Args...> {}); }
	};

	template <typename T, typename M, typename R, typename... Args>
	struct CommandRet : public CommandBase {
		T *instance;
		M method;
		R *ret;
		std::tuple<std::decay_t<Args>...> args;

		template <typename... FwdArgs>
		CommandRet(T *p_instance, M p_method, R *r_ret, FwdArgs &&...p_args) :
				instance(p_instance), method(p_method), ret(r_ret), args(std::forward<FwdArgs>(p_args)...) {
			sync = true;
		}

		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			*ret = (instance->*method)(std::get<I>(args)...);
		}

		void call() override { _call(std::index_sequence_for<Args...> {}); }
	};

	// Guards everything below.
	BinaryMutex mutex;
	LocalVector<uint8_t, uint64_t> buffer;
	std::condition_variable_any sync_cond;
	// Tickets of the waiting commands: how many have run, how many were
	// issued, and how many callers wait right now.
	uint32_t done_count = 0;
	uint32_t issued_count = 0;
	uint32_t waiter_count = 0;
	// The worker-pool task that drains this queue; -1 when there is none.
	int64_t pump_task = -1;
	// Where the running flush reads next; 0 when no flush runs.
	uint64_t read_offset = 0;
	// Set by the first push after a flush, cleared when the next flush ends.
	std::atomic<bool> pending_flag { false };

	// Set while this thread flushes any queue.
	static inline thread_local bool flushing = false;

	void _no_op() {}

	// Appends a command; mutex must be held.
	template <typename CommandT, typename... CtorArgs>
	void _record(CtorArgs &&...p_args) {
		static_assert(sizeof(CommandT) <= MAX_COMMAND_SIZE, "A queued command must fit in 1024 bytes.");
		static_assert(alignof(CommandT) <= RECORD_ALIGNMENT, "A queued command must not need more than 8-byte alignment.");
		constexpr uint64_t size = (sizeof(CommandT) + RECORD_ALIGNMENT - 1) & ~uint64_t(RECORD_ALIGNMENT - 1);

		const uint64_t old = buffer.size();
		buffer.resize_uninitialized(old + 8 + size);
		memcpy(buffer.ptr() + old, &size, 8);
		memnew_placement(buffer.ptr() + old + 8, CommandT(std::forward<CtorArgs>(p_args)...));

		pending_flag.store(true, std::memory_order_release);
		if (pump_task != -1) {
			// Here the worker pool will be told to wake the pump task from its
			// yield, once the pool exists.
		}
	}

	// Takes a ticket for the waiting command just recorded and sleeps until it
	// has run; mutex must be held, and is held again on return.
	void _wait_for_ticket() {
		waiter_count++;
		const uint32_t ticket = ++issued_count;
		while (done_count < ticket) {
			sync_cond.wait(mutex);
		}
		waiter_count--;
		_reset_tickets_if_idle();
	}

	void _reset_tickets_if_idle() {
		if (issued_count == done_count && waiter_count == 0) {
			issued_count = 0;
			done_count = 0;
		}
	}

public:
	// Records a call and returns at once.
	template <typename T, typename M, typename... Args>
	void push(T *p_instance, M p_method, Args &&...p_args) {
		MutexLock<BinaryMutex> lock(mutex);
		_record<Command<T, M, false, Args...>>(p_instance, p_method, std::forward<Args>(p_args)...);
	}

	// Records a call and returns once it has run. The calling thread must not
	// be the only one that drains this queue.
	template <typename T, typename M, typename... Args>
	void push_and_wait(T *p_instance, M p_method, Args &&...p_args) {
		MutexLock<BinaryMutex> lock(mutex);
		_record<Command<T, M, true, Args...>>(p_instance, p_method, std::forward<Args>(p_args)...);
		_wait_for_ticket();
	}

	// Records a call and returns once it has run and its result has been
	// stored through r_ret.
	template <typename T, typename M, typename R, typename... Args>
	void push_and_return(T *p_instance, M p_method, R *r_ret, Args &&...p_args) {
		MutexLock<BinaryMutex> lock(mutex);
		_record<CommandRet<T, M, R, Args...>>(p_instance, p_method, r_ret, std::forward<Args>(p_args)...);
		_wait_for_ticket();
	}

	// Runs every recorded command, including those recorded while it runs.
	// Called from inside a command that a flush runs, it does nothing; while
	// another thread flushes, it waits until that flush has run everything
	// recorded so far.
	void flush_all() {
		if (flushing) {
			return;
		}
		flushing = true;
		mutex.lock();

		if (read_offset != 0) {
			// Another thread is flushing: a no-op queued behind what it runs
			// marks the point to wait for. The lock is kept from the test to
			// the wait, so that flush cannot end in between and leave the
			// no-op to nobody.
			_record<Command<CommandQueueMT, void (CommandQueueMT::*)(), true>>(this, &CommandQueueMT::_no_op);
			_wait_for_ticket();
			mutex.unlock();
			flushing = false;
			return;
		}

		alignas(std::max_align_t) uint8_t local[MAX_COMMAND_SIZE];
		while (read_offset < buffer.size()) {
			uint64_t size;
			memcpy(&size, buffer.ptr() + read_offset, 8);
			read_offset += 8;
			// Other threads may push, and so move the buffer, while the lock
			// is released: the command runs from a copy.
			memcpy(local, buffer.ptr() + read_offset, size);
			CommandBase *command = reinterpret_cast<CommandBase *>(local);

			mutex.unlock();
			command->call();
			const bool sync = command->sync;
			// Released outside the lock: dropping the last reference to an
			// argument may itself push onto this queue.
			command->~CommandBase();
			mutex.lock();

			if (sync) {
				done_count++;
				mutex.unlock();
				sync_cond.notify_all();
				mutex.lock();
			}
			read_offset += size;
		}

		buffer.clear(); // The storage stays for reuse.
		pending_flag.store(false, std::memory_order_release);
		read_offset = 0;
		_reset_tickets_if_idle();
		flushing = false;
		mutex.unlock();
	}

	void flush_if_pending() {
		if (pending_flag.load(std::memory_order_acquire)) {
			flush_all();
		}
	}

	// Returns once everything recorded before the call has run.
	void wait_for_flush() {
		push_and_wait(this, &CommandQueueMT::_no_op);
	}

	void set_pump_task(int64_t p_task) {
		MutexLock<BinaryMutex> lock(mutex);
		pump_task = p_task;
	}

	CommandQueueMT() = default;

	// Commands never run are released without being called.
	~CommandQueueMT() {
		uint64_t offset = 0;
		while (offset < buffer.size()) {
			uint64_t size;
			memcpy(&size, buffer.ptr() + offset, 8);
			offset += 8;
			reinterpret_cast<CommandBase *>(buffer.ptr() + offset)->~CommandBase();
			offset += size;
		}
	}

	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;
};
