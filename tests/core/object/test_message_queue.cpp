#include "core/object/message_queue.h"

#include "core/object/callable_mp.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_test_support.h"
#include "core/variant/callable_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct CallQueueTestAccess {
	static uint32_t max_pages(const CallQueue &p_queue) { return p_queue.max_pages; }
	static uint32_t pages_used(const CallQueue &p_queue) { return p_queue.pages_used; }
	static uint32_t page_bytes(const CallQueue &p_queue, uint32_t p_page) { return p_queue.page_bytes[p_page]; }
	static uint32_t pages(const CallQueue &p_queue) { return p_queue.pages.size(); }
};

namespace message_queue_test {

// Records the calls, sets and notifications that reach it.
class Recorder : public Object {
	QNCLASS(Recorder, Object);

public:
	std::vector<std::string> log;
	int value = 0;

	void add(int p_amount) { log.push_back("add " + std::to_string(p_amount)); }
	void set_value(int p_value) {
		value = p_value;
		log.push_back("set " + std::to_string(p_value));
	}
	int get_value() const { return value; }

protected:
	void _notification(int p_what) {
		if (p_what >= 100) {
			log.push_back("notification " + std::to_string(p_what));
		}
	}
	static void _bind_methods() {
		ClassDB::bind_method("add", &Recorder::add);
		ClassDB::bind_method("set_value", &Recorder::set_value);
		ClassDB::bind_method("get_value", &Recorder::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
	}
};

std::vector<std::string> *static_log = nullptr;

void record_static(int p_value) {
	static_log->push_back("static " + std::to_string(p_value));
}

struct MessageQueueTest : public ::testing::Test {
	ObjectEnvironment environment;
};

// Pushes a call of a counting callable with p_count arguments.
Error push_call(CallQueue &p_queue, const Callable &p_callable, int p_count) {
	std::vector<Variant> args(p_count, Variant(7));
	std::vector<const Variant *> pointers;
	for (const Variant &arg : args) {
		pointers.push_back(&arg);
	}
	return p_queue.push_callablep(p_callable, pointers.data(), p_count);
}

TEST_F(MessageQueueTest, CallsSetsAndNotificationsRunInPushOrder) {
	CallQueue queue;
	Recorder *recorder = memnew(Recorder);
	EXPECT_FALSE(queue.has_messages());

	const Variant three = 3;
	const Variant *args[] = { &three };
	EXPECT_EQ(queue.push_callp(recorder, "add", args, 1), OK);
	EXPECT_EQ(queue.push_notification(recorder, 100), OK);
	EXPECT_EQ(queue.push_set(recorder, "value", 9), OK);
	EXPECT_EQ(queue.push_notification(recorder->get_instance_id(), 32767), OK);
	EXPECT_TRUE(queue.has_messages());
	EXPECT_TRUE(recorder->log.empty());

	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(recorder->log, std::vector<std::string>({ "add 3", "notification 100", "set 9", "notification 32767" }));
	EXPECT_EQ(recorder->value, 9);
	EXPECT_FALSE(queue.has_messages());
	memdelete(recorder);
}

TEST_F(MessageQueueTest, MessageSizesAndPages) {
	CallQueue queue;
	TestCallable *custom = nullptr;
	const Callable callable = make_test_callable(nullptr, &custom);

	// 24 + 24 * 169 = 4080 bytes fit a page; 170 arguments would need 4104.
	EXPECT_EQ(push_call(queue, callable, 169), OK);
	EXPECT_EQ(CallQueueTestAccess::page_bytes(queue, 0), 4080u);
	{
		ErrorCapture capture;
		EXPECT_EQ(push_call(queue, callable, 170), ERR_INVALID_PARAMETER);
		expect_report(capture, 0, "push_callablep", "Condition \"room_needed > uint32_t(PAGE_SIZE_BYTES)\" is true. Returning: ERR_INVALID_PARAMETER",
				"Message is too large to fit on a page (4096 bytes), consider passing less arguments.");
	}

	// A message never spans two pages: the 16 bytes left stay unused.
	EXPECT_EQ(push_call(queue, callable, 0), OK);
	EXPECT_EQ(CallQueueTestAccess::pages_used(queue), 2u);
	EXPECT_EQ(CallQueueTestAccess::page_bytes(queue, 0), 4080u);
	EXPECT_EQ(CallQueueTestAccess::page_bytes(queue, 1), 24u);
	Recorder *gone = memnew(Recorder);
	EXPECT_EQ(queue.push_notification(gone, 5), OK);
	EXPECT_EQ(CallQueueTestAccess::page_bytes(queue, 1), 48u);
	memdelete(gone);

	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(custom->calls, 2);
	EXPECT_EQ(custom->received[0].size(), 169u);
	EXPECT_EQ(custom->received[0][168], Variant(7));
	EXPECT_EQ(custom->received[1].size(), 0u);

	// Flushed pages stay for reuse and still count.
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(CallQueueTestAccess::pages_used(queue), 1u);
	EXPECT_EQ(queue.get_max_buffer_bytes(), 2 * 4096);
	EXPECT_EQ(push_call(queue, callable, 169), OK);
	EXPECT_EQ(push_call(queue, callable, 1), OK);
	EXPECT_EQ(CallQueueTestAccess::pages(queue), 2u);
	queue.clear();
	EXPECT_FALSE(queue.has_messages());
	EXPECT_EQ(custom->calls, 2);
}

TEST_F(MessageQueueTest, NotificationCodesOutsideTheFieldAreRefused) {
	CallQueue queue;
	Recorder *recorder = memnew(Recorder);
	ErrorCapture capture;
	EXPECT_EQ(queue.push_notification(recorder, -1), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "push_notification", "Condition \"p_notification < 0\" is true. Returning: ERR_INVALID_PARAMETER", "");
	// 32768 does not fit the message's 16-bit field: it would arrive as
	// another code.
	EXPECT_EQ(queue.push_notification(recorder, 32768), ERR_INVALID_PARAMETER);
	expect_report(capture, 1, "push_notification", "Condition \"p_notification > MAX_NOTIFICATION_CODE\" is true. Returning: ERR_INVALID_PARAMETER",
			"Notification 32768 cannot be queued: queued notification codes go up to 32767.");
	EXPECT_FALSE(queue.has_messages());
	memdelete(recorder);
}

TEST_F(MessageQueueTest, OutOfPagesReportsWithStatistics) {
	CallQueue queue(nullptr, 1, "Try a bigger queue.");
	Recorder *recorder = memnew(Recorder);
	Recorder *gone = memnew(Recorder);
	TestCallable *custom = nullptr;
	const Callable callable = make_test_callable(nullptr, &custom);

	// 3984 + 48 + 24 + 24 bytes: 16 bytes stay free, too few for anything.
	EXPECT_EQ(push_call(queue, callable, 165), OK);
	EXPECT_EQ(queue.push_set(recorder, "value", 1), OK);
	EXPECT_EQ(queue.push_notification(recorder, 100), OK);
	EXPECT_EQ(queue.push_notification(gone, 101), OK);
	memdelete(gone);

	begin_stdout_capture();
	begin_stderr_capture();
	const Error err = push_call(queue, callable, 0);
	const std::string err_text = end_stderr_capture();
	const std::string out_text = end_stdout_capture();
	EXPECT_EQ(err, ERR_OUT_OF_MEMORY);
	EXPECT_NE(err_text.find("Failed method: TestCallable. Message queue out of memory. Try a bigger queue."), std::string::npos) << err_text;
	EXPECT_EQ(out_text,
			"Object was deleted while awaiting a callback.\n"
			"TOTAL PAGES: 1 (4096 bytes).\n"
			"NULL count: 1.\n"
			"SET value: 1.\n"
			"CALL TestCallable: 1.\n"
			"NOTIFY 100: 1.\n");

	begin_stdout_capture();
	begin_stderr_capture();
	EXPECT_EQ(queue.push_set(recorder, "value", 2), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(queue.push_notification(recorder, 102), ERR_OUT_OF_MEMORY);
	const std::string set_text = end_stderr_capture();
	end_stdout_capture();
	const std::string id = std::to_string(int64_t(uint64_t(recorder->get_instance_id())));
	EXPECT_NE(set_text.find("Failed set: Recorder: value target ID: " + id + ". Message queue out of memory. Try a bigger queue."), std::string::npos) << set_text;
	EXPECT_NE(set_text.find("Failed notification: 102 target ID: " + id + ". Message queue out of memory. Try a bigger queue."), std::string::npos) << set_text;

	// What was queued before still runs.
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(custom->calls, 1);
	EXPECT_EQ(recorder->log, std::vector<std::string>({ "set 1", "notification 100" }));
	memdelete(recorder);
}

TEST_F(MessageQueueTest, FreedTargetsAreSkippedAndTargetlessCallablesRun) {
	CallQueue queue;
	Recorder *recorder = memnew(Recorder);
	std::vector<std::string> log;
	static_log = &log;

	const Variant one = 1;
	const Variant *args[] = { &one };
	queue.push_callp(recorder, "add", args, 1, true);
	queue.push_set(recorder, "value", 5);
	queue.push_notification(recorder, 100);
	queue.push_callablep(make_static_method_callable(&record_static), args, 1);
	// A name without an object is no valid callable: it is skipped.
	queue.push_callablep(Callable(ObjectID(), "add"), args, 1, true);
	memdelete(recorder);

	EXPECT_EQ(queue.flush(), OK); // No report: the recorder's messages just go.
	EXPECT_EQ(log, std::vector<std::string>({ "static 1" }));
	static_log = nullptr;
}

TEST_F(MessageQueueTest, FailedCallsReportWhenAsked) {
	CallQueue queue;
	Recorder *recorder = memnew(Recorder);
	queue.push_callp(recorder, "missing", nullptr, 0, true);
	queue.push_callp(recorder, "missing", nullptr, 0, false);
	ErrorCapture capture;
	EXPECT_EQ(queue.flush(), OK);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "_call_function", "Error calling deferred method: 'Recorder::missing': Method not found.", "");
	memdelete(recorder);
}

TEST_F(MessageQueueTest, MessagesPushedDuringAFlushRunInIt) {
	CallQueue queue;
	std::vector<std::string> order;
	Error nested = OK;
	Callable second = make_test_callable([&](const std::vector<Variant> &) {
		order.push_back("second");
		return Variant();
	});
	Callable third = make_test_callable([&](const std::vector<Variant> &) {
		order.push_back("third");
		return Variant();
	});
	Callable first = make_test_callable([&](const std::vector<Variant> &) {
		order.push_back("first");
		queue.push_callablep(third, nullptr, 0);
		nested = queue.flush();
		return Variant();
	});
	queue.push_callablep(first, nullptr, 0);
	queue.push_callablep(second, nullptr, 0);

	EXPECT_FALSE(queue.is_flushing());
	EXPECT_EQ(queue.flush(), OK);
	EXPECT_EQ(nested, ERR_BUSY);
	EXPECT_EQ(order, std::vector<std::string>({ "first", "second", "third" }));
	EXPECT_FALSE(queue.has_messages());
}

TEST_F(MessageQueueTest, AThreadsOwnQueueTakesItsDeferredWork) {
	MessageQueue main_queue;
	EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);
	EXPECT_EQ(MessageQueue::get_singleton(), &main_queue);
	// The default of "memory/limits/message_queue/max_size_mb", 32: 32 MiB
	// of pages.
	EXPECT_EQ(CallQueueTestAccess::max_pages(main_queue), 8192u);

	{
		ErrorCapture capture;
		MessageQueue second;
		expect_report(capture, 0, "MessageQueue", "Condition \"main_singleton != nullptr\" is true.", "A MessageQueue singleton already exists.");
		EXPECT_EQ(MessageQueue::get_main_singleton(), &main_queue);
	}

	Recorder *recorder = memnew(Recorder);
	CallQueue own;
	MessageQueue::set_thread_override(&own);
	EXPECT_EQ(MessageQueue::get_singleton(), &own);
	recorder->call_deferred("add", 4);
	recorder->set_deferred("value", 6);
	EXPECT_FALSE(main_queue.has_messages());
	EXPECT_TRUE(own.has_messages());
	EXPECT_EQ(own.flush(), OK);
	MessageQueue::set_thread_override(nullptr);
	EXPECT_EQ(recorder->log, std::vector<std::string>({ "add 4", "set 6" }));

	recorder->call_deferred("add", 5);
	EXPECT_TRUE(main_queue.has_messages());
	EXPECT_EQ(main_queue.flush(), OK);
	EXPECT_EQ(recorder->log.back(), "add 5");
	memdelete(recorder);
}

TEST_F(MessageQueueTest, DeferringWithoutAQueueIsReported) {
	ASSERT_EQ(MessageQueue::get_singleton(), nullptr);
	Recorder *recorder = memnew(Recorder);
	ErrorCapture capture;
	recorder->call_deferred("add", 1);
	recorder->set_deferred("value", 2);
	make_static_method_callable(&record_static).call_deferred(3);
	ASSERT_EQ(capture.count(), 3u);
	expect_report(capture, 0, "deferred_queue", "Parameter \"queue\" is null.", "There is no message queue to defer to.");
	EXPECT_NE(capture.reports()[2].message.find("There is no message queue to defer the call of"), std::string::npos);
	EXPECT_TRUE(recorder->log.empty());
	memdelete(recorder);
}

TEST_F(MessageQueueTest, QueuesShareAnAllocator) {
	CallQueue::Allocator allocator(16);
	{
		CallQueue a(&allocator);
		CallQueue b(&allocator);
		a.push_notification(ObjectID(uint64_t(1)), 1);
		b.push_notification(ObjectID(uint64_t(1)), 1);
		EXPECT_EQ(allocator.get_pages_allocated(), 1u); // One batch of 16 pages.
		EXPECT_EQ(allocator.get_allocs_available(), 14u);
	}
	EXPECT_EQ(allocator.get_allocs_available(), 16u); // Both gave their pages back.
}

} // namespace message_queue_test
