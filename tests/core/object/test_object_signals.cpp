#include "core/object/object.h"

#include "core/object/callable_mp.h"
#include "core/object/class_db_bind.h"
#include "core/object/message_queue.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "core/variant/callable_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace object_signals_test {

class Emitter : public Object {
	QNCLASS(Emitter, Object);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("fired"));
		ClassDB::add_signal(get_class_static(), MethodInfo("moved"));
	}
};

class Receiver : public Object {
	QNCLASS(Receiver, Object);

public:
	std::vector<std::string> log;
	// Set: the receiver frees this object from its handler.
	Object *to_free = nullptr;

	void on_fired() { log.push_back("fired"); }
	void on_value(const Variant &p_value) { log.push_back("value " + std::string(p_value.stringify().utf8().get_data())); }
	void on_free() {
		log.push_back("free");
		memdelete(to_free);
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method("on_fired", &Receiver::on_fired);
		ClassDB::bind_method("on_value", &Receiver::on_value);
	}
};

class SharedEmitter : public RefCounted {
	QNCLASS(SharedEmitter, RefCounted);

protected:
	static void _bind_methods() {
		ClassDB::add_signal(get_class_static(), MethodInfo("fired"));
	}
};

struct ObjectSignalsTest : public ::testing::Test {
	ObjectEnvironment environment;
};

// A callable that appends its arguments' texts and p_tag to a log.
Callable logging_callable(std::vector<std::string> &r_log, const std::string &p_tag, TestCallable **r_custom = nullptr, int p_order = 0) {
	return make_test_callable([&r_log, p_tag](const std::vector<Variant> &p_args) {
		std::string entry = p_tag;
		for (const Variant &arg : p_args) {
			entry += " " + std::string(arg.stringify().utf8().get_data());
		}
		r_log.push_back(entry);
		return Variant();
	},
			r_custom, p_order);
}

TEST_F(ObjectSignalsTest, ConnectingReportsItsRefusals) {
	Emitter *emitter = memnew(Emitter);
	Receiver *receiver = memnew(Receiver);
	const Callable on_fired(receiver, "on_fired");

	ErrorCapture capture;
	EXPECT_EQ(emitter->connect("fired", Callable()), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "connect", "Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "Cannot connect to 'fired': the provided callable is null.");

	EXPECT_EQ(emitter->connect("exploded", on_fired), ERR_INVALID_PARAMETER);
	expect_report(capture, 1, "connect", "Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER",
			"In Object of type 'Emitter': Attempt to connect nonexistent signal 'exploded' to callable 'Receiver::on_fired'.");

	EXPECT_EQ(emitter->connect("fired", on_fired), OK);
	EXPECT_EQ(emitter->connect("fired", on_fired), ERR_INVALID_PARAMETER);
	expect_report(capture, 2, "connect", "Method/function failed. Returning: ERR_INVALID_PARAMETER",
			"Signal 'fired' is already connected to given callable 'Receiver::on_fired' in that object.");

	Receiver *gone = memnew(Receiver);
	const Callable on_gone(gone, "on_fired");
	memdelete(gone);
	EXPECT_EQ(emitter->connect("fired", on_gone), ERR_INVALID_PARAMETER);
	expect_report(capture, 3, "connect", "Parameter \"target_object\" is null.", "Cannot connect to 'fired' to callable 'null::on_fired': the callable object is null.");

	// The target's methods are not checked when connecting.
	EXPECT_EQ(emitter->connect("moved", Callable(receiver, "missing")), OK);
	EXPECT_EQ(capture.count(), 4u);

	EXPECT_FALSE(emitter->_disconnect("fired", Callable(receiver, "on_value")));
	expect_report(capture, 4, "_disconnect", "Condition \"!s->slot_map.has(*p_callable.get_base_comparator())\" is true. Returning: false",
			"Attempt to disconnect a nonexistent connection from '" + std::string(emitter->to_string().utf8().get_data()) + "'. Signal: 'fired', callable: 'Receiver::on_value'.");
	EXPECT_FALSE(emitter->_disconnect("exploded", on_fired));
	expect_report(capture, 5, "_disconnect", "Parameter \"s\" is null.", "Disconnecting nonexistent signal 'exploded' in '" + std::string(emitter->to_string().utf8().get_data()) + "'.");
	EXPECT_FALSE(emitter->is_connected("exploded", on_fired));
	expect_report(capture, 6, "is_connected", "Condition \"!_has_class_or_script_signal(p_signal)\" is true. Returning: false", "Nonexistent signal: 'exploded'.");
	memdelete(emitter);
	memdelete(receiver);
}

TEST_F(ObjectSignalsTest, EmissionCallsConnectionsInOrder) {
	Emitter *emitter = memnew(Emitter);
	std::vector<std::string> log;
	// Six connections: more than fit without allocating.
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(emitter->connect("fired", logging_callable(log, "c" + std::to_string(i), nullptr, i)), OK);
	}
	EXPECT_EQ(emitter->emit_signal("fired", 1), OK);
	EXPECT_EQ(log, std::vector<std::string>({ "c0 1", "c1 1", "c2 1", "c3 1", "c4 1", "c5 1" }));

	// Nothing connected: no entry, nothing reported.
	EXPECT_EQ(emitter->emit_signal("moved"), ERR_UNAVAILABLE);
	EXPECT_FALSE(emitter->has_connections("moved"));

	log.clear();
	emitter->set_block_signals(true);
	EXPECT_TRUE(emitter->is_blocking_signals());
	EXPECT_EQ(emitter->emit_signal("fired", 1), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(log.empty());
	memdelete(emitter);
}

TEST_F(ObjectSignalsTest, EmissionToFiveConnectionsAllocatesNothing) {
	Emitter *emitter = memnew(Emitter);
	Receiver *receivers[6];
	for (int i = 0; i < 6; i++) {
		receivers[i] = memnew(Receiver);
		receivers[i]->log.reserve(4);
		const Callable callable = make_method_callable(receivers[i], &Receiver::on_fired);
		if (i < 5) {
			emitter->connect("fired", callable);
		}
		emitter->connect("moved", callable);
	}
	{
		FailAllocation fail(1);
		EXPECT_EQ(emitter->emit_signal("fired"), OK);
		EXPECT_FALSE(fail.happened());
	}
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(receivers[i]->log.size(), 1u);
	}

	// Six connections need room for their copies; without it the emission
	// calls nothing.
	ErrorCapture capture;
	{
		FailAllocation fail(1);
		EXPECT_EQ(emitter->emit_signal("moved"), ERR_OUT_OF_MEMORY);
		EXPECT_TRUE(fail.happened());
	}
	EXPECT_TRUE(receivers[5]->log.empty());
	EXPECT_FALSE(capture.empty());
	EXPECT_EQ(emitter->emit_signal("moved"), OK);
	EXPECT_EQ(receivers[5]->log.size(), 1u);
	memdelete(emitter);
	for (Receiver *receiver : receivers) {
		memdelete(receiver);
	}
}

TEST_F(ObjectSignalsTest, ConnectionFlags) {
	Emitter *emitter = memnew(Emitter);
	std::vector<std::string> log;

	// One shot: removed before the call, so it may connect again.
	const Callable once = logging_callable(log, "once", nullptr, 1);
	EXPECT_EQ(emitter->connect("fired", once, Object::CONNECT_ONE_SHOT), OK);
	emitter->emit_signal("fired");
	emitter->emit_signal("fired");
	EXPECT_EQ(log, std::vector<std::string>({ "once" }));
	EXPECT_FALSE(emitter->is_connected("fired", once));
	EXPECT_EQ(emitter->connect("fired", once, Object::CONNECT_ONE_SHOT), OK);
	emitter->disconnect("fired", once);

	// Reference-counted: two connects need two disconnects.
	const Callable counted = logging_callable(log, "counted", nullptr, 2);
	EXPECT_EQ(emitter->connect("fired", counted, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_EQ(emitter->connect("fired", counted, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_FALSE(emitter->_disconnect("fired", counted));
	EXPECT_TRUE(emitter->is_connected("fired", counted));
	EXPECT_TRUE(emitter->_disconnect("fired", counted));
	EXPECT_FALSE(emitter->is_connected("fired", counted));
	// The class signal's entry went with its last connection.
	EXPECT_FALSE(emitter->has_connections("fired"));
	EXPECT_FALSE(emitter->has_user_signal("fired"));

	// The emitter goes after the arguments the callable keeps: with two
	// unbound, it comes second of four.
	log.clear();
	const Callable appended = logging_callable(log, "appended", nullptr, 3).unbind(2);
	EXPECT_EQ(emitter->connect("moved", appended, Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	TestCallable *inner = nullptr;
	const Callable plain = make_test_callable(nullptr, &inner, 4);
	EXPECT_EQ(emitter->connect("moved", plain, Object::CONNECT_APPEND_SOURCE_OBJECT), OK);
	emitter->emit_signal("moved", 1, 2, 3);
	EXPECT_EQ(log, std::vector<std::string>({ "appended 1 " + std::string(emitter->to_string().utf8().get_data()) }));
	ASSERT_EQ(inner->received.size(), 1u);
	ASSERT_EQ(inner->received[0].size(), 4u);
	EXPECT_EQ(inner->received[0][3], Variant(emitter));
	EXPECT_EQ(emitter->get_connection_flags("moved", plain), uint32_t(Object::CONNECT_APPEND_SOURCE_OBJECT));
	EXPECT_EQ(emitter->get_connection_flags("moved", once), 0u);

	// Persistent connections are counted, not treated differently.
	EXPECT_EQ(emitter->connect("fired", once, Object::CONNECT_PERSIST), OK);
	EXPECT_EQ(emitter->count_persistent_connections(), 1);
	memdelete(emitter);
}

TEST_F(ObjectSignalsTest, DeferredConnectionsRunAtTheFlush) {
	MessageQueue queue;
	Emitter *emitter = memnew(Emitter);
	Receiver *receiver = memnew(Receiver);
	emitter->connect("fired", Callable(receiver, "on_value"), Object::CONNECT_DEFERRED);
	EXPECT_EQ(emitter->emit_signal("fired", 5), OK);
	EXPECT_TRUE(receiver->log.empty());
	queue.flush();
	EXPECT_EQ(receiver->log, std::vector<std::string>({ "value 5" }));
	memdelete(emitter);
	memdelete(receiver);
}

TEST_F(ObjectSignalsTest, FailedCallsAreReportedAndTheOthersStillRun) {
	Emitter *emitter = memnew(Emitter);
	Receiver *receiver = memnew(Receiver);
	TestCallable *failing = nullptr;
	emitter->connect("moved", make_test_callable(nullptr, &failing, 1));
	failing->failure = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	emitter->connect("moved", Callable(receiver, "on_fired"));
	// A method the target does not have makes no valid callable: skipped.
	emitter->connect("moved", Callable(receiver, "missing"));

	ErrorCapture capture;
	EXPECT_EQ(emitter->emit_signal("moved", 1), ERR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "emit_signalp", "Error calling from signal 'moved' to callable: 'test_function': Method expected 0 argument(s), but called with 1.", "");
	EXPECT_EQ(receiver->log, std::vector<std::string>({ "fired" }));
	memdelete(emitter);
	memdelete(receiver);
}

TEST_F(ObjectSignalsTest, DestroyingEitherSideRemovesTheConnection) {
	Emitter *emitter = memnew(Emitter);
	Receiver *receiver = memnew(Receiver);
	emitter->connect("fired", Callable(receiver, "on_fired"));
	emitter->connect("moved", Callable(receiver, "on_value"));
	List<Object::Connection> incoming;
	receiver->list_incoming_connections(&incoming);
	ASSERT_EQ(incoming.size(), 2);
	EXPECT_EQ(incoming.front()->get().signal, Signal(emitter, "fired"));

	memdelete(receiver);
	EXPECT_FALSE(emitter->has_connections("fired"));
	EXPECT_FALSE(emitter->has_connections("moved"));

	receiver = memnew(Receiver);
	emitter->connect("fired", Callable(receiver, "on_fired"));
	memdelete(emitter);
	incoming.clear();
	receiver->list_incoming_connections(&incoming);
	EXPECT_TRUE(incoming.is_empty());

	// An object connected to itself goes without a report.
	Emitter *self = memnew(Emitter);
	self->add_user_signal(MethodInfo("echo"));
	self->connect("echo", Callable(self, "get_class"));
	memdelete(self);
	memdelete(receiver);
}

TEST_F(ObjectSignalsTest, AHandlerThatFreesItsEmitterEndsTheEmission) {
	Emitter *emitter = memnew(Emitter);
	Receiver *receiver = memnew(Receiver);
	receiver->to_free = emitter;
	std::vector<std::string> log;
	emitter->connect("fired", make_method_callable(receiver, &Receiver::on_free));
	emitter->connect("fired", logging_callable(log, "after", nullptr, 1));

	ErrorCapture capture;
	EXPECT_EQ(emitter->emit_signal("fired"), OK);
	EXPECT_EQ(receiver->log, std::vector<std::string>({ "free" }));
	EXPECT_TRUE(log.empty()); // Nothing after the emitter went.
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.last_error().find("was freed or unreferenced while a signal is being emitted from it"), std::string::npos);
	memdelete(receiver);
}

TEST_F(ObjectSignalsTest, AReferenceCountedEmitterOutlivesItsEmission) {
	Ref<SharedEmitter> emitter;
	emitter.instantiate();
	std::vector<std::string> log;
	bool alive_in_handler = false;
	const ObjectID id = emitter->get_instance_id();
	emitter->connect("fired", make_test_callable([&](const std::vector<Variant> &) {
		emitter.unref(); // The last reference outside the emission.
		alive_in_handler = ObjectDB::get_instance(id) != nullptr;
		return Variant();
	}));
	emitter->connect("fired", logging_callable(log, "second", nullptr, 1));
	Ref<SharedEmitter> keep = emitter;
	SharedEmitter *raw = keep.ptr();
	keep.unref();
	EXPECT_EQ(raw->emit_signal("fired"), OK);
	EXPECT_TRUE(alive_in_handler);
	EXPECT_EQ(log, std::vector<std::string>({ "second" }));
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(ObjectSignalsTest, UserSignals) {
	Emitter *emitter = memnew(Emitter);
	ErrorCapture capture;
	emitter->add_user_signal(MethodInfo(""));
	expect_report(capture, 0, "add_user_signal", "Condition \"p_signal.name.is_empty()\" is true.", "Signal name cannot be empty.");
	emitter->add_user_signal(MethodInfo("fired"));
	expect_report(capture, 1, "add_user_signal", "Condition \"get_qntype().get_signal_map(false).has(p_signal.name)\" is true.", "User signal's name conflicts with a built-in signal of 'Emitter'.");
	emitter->add_user_signal(MethodInfo("landed"));
	emitter->add_user_signal(MethodInfo("landed"));
	expect_report(capture, 2, "add_user_signal", "Condition \"signal_map.has(p_signal.name)\" is true.", "Trying to add already existing signal 'landed'.");
	EXPECT_TRUE(emitter->has_user_signal("landed"));
	EXPECT_TRUE(emitter->has_signal("landed"));
	EXPECT_TRUE(emitter->has_signal("fired"));
	EXPECT_TRUE(emitter->has_signal("script_changed"));
	EXPECT_FALSE(emitter->has_signal("nothing"));
	emitter->remove_user_signal("landed");
	expect_report(capture, 3, "remove_user_signal", "Condition \"!s->removable\" is true.", "Signal is not removable (not added with add_user_signal).");
	emitter->remove_user_signal("nothing");
	expect_report(capture, 4, "remove_user_signal", "Parameter \"s\" is null.", "Provided signal does not exist.");

	// Added from a script: described by dictionaries, and removable with
	// its connections.
	Callable::CallError ce;
	Dictionary argument;
	argument["name"] = "height";
	argument["type"] = int(Variant::FLOAT);
	const Variant name = "jumped";
	const Variant arguments = Array({ argument });
	const Variant *args[] = { &name, &arguments };
	emitter->callp("add_user_signal", args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	Receiver *receiver = memnew(Receiver);
	EXPECT_EQ(emitter->connect("jumped", Callable(receiver, "on_value")), OK);
	List<MethodInfo> signals;
	emitter->get_signal_list(&signals);
	ASSERT_GE(signals.size(), 4);
	const MethodInfo &jumped = signals.back()->get();
	EXPECT_EQ(jumped.name, "jumped");
	ASSERT_EQ(jumped.arguments.size(), 1);
	EXPECT_EQ(jumped.arguments[0].name, "height");
	EXPECT_EQ(jumped.arguments[0].type, Variant::FLOAT);

	emitter->remove_user_signal("jumped");
	EXPECT_FALSE(emitter->has_signal("jumped"));
	List<Object::Connection> incoming;
	receiver->list_incoming_connections(&incoming);
	EXPECT_TRUE(incoming.is_empty());
	EXPECT_EQ(capture.count(), 5u);
	memdelete(receiver);
	memdelete(emitter);
}

TEST_F(ObjectSignalsTest, ScriptSignalsAndConnectionLists) {
	Emitter *emitter = memnew(Emitter);
	Ref<TestScript> script;
	script.instantiate();
	script->signals.push_back(MethodInfo("scripted"));
	emitter->set_script(script);
	std::vector<std::string> log;
	const Callable callable = logging_callable(log, "got");
	EXPECT_EQ(emitter->connect("scripted", callable), OK);
	EXPECT_TRUE(emitter->has_signal("scripted"));
	emitter->disconnect("scripted", callable);
	// A script signal keeps its entry with no connections.
	EXPECT_FALSE(emitter->has_connections("scripted"));

	List<MethodInfo> signals;
	emitter->get_signal_list(&signals);
	ASSERT_FALSE(signals.is_empty());
	EXPECT_EQ(signals.front()->get().name, "scripted");

	emitter->connect("fired", callable, Object::CONNECT_DEFERRED);
	const Array connections = emitter->callv("get_signal_connection_list", Array({ "fired" }));
	ASSERT_EQ(connections.size(), 1);
	const Dictionary connection = connections[0];
	EXPECT_EQ(connection.size(), 3);
	EXPECT_EQ(connection["signal"], Variant(Signal(emitter, "fired")));
	EXPECT_EQ(connection["callable"], Variant(callable));
	EXPECT_EQ(connection["flags"], Variant(int(Object::CONNECT_DEFERRED)));
	const Object::Connection back(connection);
	EXPECT_EQ(back.signal, Signal(emitter, "fired"));
	EXPECT_EQ(back.flags, uint32_t(Object::CONNECT_DEFERRED));
	memdelete(emitter);
}

TEST_F(ObjectSignalsTest, SignalValues) {
	Emitter *emitter = memnew(Emitter);
	Signal fired(emitter, "fired");
	std::vector<std::string> log;
	const Callable callable = logging_callable(log, "got");
	EXPECT_EQ(fired.connect(callable), OK);
	EXPECT_TRUE(fired.is_connected(callable));
	EXPECT_TRUE(fired.has_connections());
	Signal moved(emitter, "moved");
	moved.connect(logging_callable(log, "a", nullptr, 1));
	moved.connect(logging_callable(log, "b", nullptr, 2));
	const Array connections = moved.get_connections();
	ASSERT_EQ(connections.size(), 2);
	EXPECT_EQ(Dictionary(connections[1]).size(), 3);

	const Variant value = 8;
	const Variant *args[] = { &value };
	EXPECT_EQ(fired.emit(args, 1), OK);
	EXPECT_EQ(log, std::vector<std::string>({ "got 8" }));
	EXPECT_EQ(String(fired), "Emitter::[signal]fired");
	Ref<TestScript> script;
	script.instantiate();
	script->set_path("res://actors/emitter.qs");
	emitter->set_script(script);
	EXPECT_EQ(String(fired), "Emitter(emitter.qs)::[signal]fired");
	fired.disconnect(callable);
	EXPECT_FALSE(fired.is_connected(callable));

	memdelete(emitter);
	ErrorCapture capture;
	EXPECT_EQ(fired.emit(args, 1), ERR_INVALID_DATA);
	EXPECT_TRUE(capture.empty());
	EXPECT_EQ(fired.connect(callable), ERR_UNCONFIGURED);
	expect_report(capture, 0, "connect", "Parameter \"obj\" is null.", "");
	EXPECT_FALSE(fired.has_connections());
	expect_report(capture, 1, "has_connections", "Parameter \"obj\" is null.", "");
	EXPECT_TRUE(fired.get_connections().is_empty());
	EXPECT_EQ(String(fired), "null::[signal]fired");

	EXPECT_TRUE(Signal().is_null());
	EXPECT_FALSE(Signal(fired.get_object_id(), StringName()).is_null());
	EXPECT_FALSE(Signal(ObjectID(), "x").is_null());
	EXPECT_TRUE(Signal(ObjectID(uint64_t(5)), "x") < Signal(ObjectID(uint64_t(6)), "a"));
	EXPECT_EQ(Signal(ObjectID(uint64_t(5)), "x"), Signal(ObjectID(uint64_t(5)), "x"));
}

} // namespace object_signals_test
