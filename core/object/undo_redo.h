#pragma once

// UndoRedo: a linear history of named actions. An action is built between
// create_action and commit_action from do- and undo-operations (method calls,
// property sets and object references); committing performs it, undo and
// redo step through the history. Actions committed in quick succession under
// one name can merge into one. Objects named by reference operations belong
// to the history while they are not part of the live state: an object only
// an undone action's do-operations reference, or only a forgotten action's
// undo-operations reference, is freed when the history drops that action.

#include "core/object/ref_counted.h"

class UndoRedo : public Object {
	QNCLASS(UndoRedo, Object);

public:
	enum MergeMode {
		MERGE_DISABLE,
		// A merged action keeps the first commit's undo-operations and the
		// last commit's do-operations.
		MERGE_ENDS,
		// A merged action keeps every operation of every commit.
		MERGE_ALL,
	};

	typedef void (*CommitNotifyCallback)(void *p_ud, const String &p_name);
	typedef void (*MethodNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_name, const Variant **p_args, int p_argcount);
	typedef void (*PropertyNotifyCallback)(void *p_ud, Object *p_base, const StringName &p_property, const Variant &p_value);

private:
	struct Operation {
		enum Type {
			TYPE_METHOD,
			TYPE_PROPERTY,
			TYPE_REFERENCE,
		};

		Type type = TYPE_METHOD;
		bool force_keep_in_merge_ends = false;
		// Keeps a reference-counted target alive.
		Ref<RefCounted> ref;
		ObjectID object;
		StringName name;
		Callable callable;
		Variant value;

		// Frees what a reference operation owns.
		void delete_reference();
	};

	struct Action {
		String name;
		List<Operation> do_ops;
		List<Operation> undo_ops;
		uint64_t last_tick = 0;
		bool backward_undo_ops = false;
	};

	Vector<Action> actions;
	int current_action = -1;
	bool force_keep_in_merge_ends = false;
	int action_level = 0;
	int max_steps = 0;
	MergeMode merge_mode = MERGE_DISABLE;
	bool merging = false;
	uint64_t version = 1;
	int merge_total = 0;

	CommitNotifyCallback callback = nullptr;
	void *callback_ud = nullptr;
	void *method_callback_ud = nullptr;
	void *prop_callback_ud = nullptr;
	MethodNotifyCallback method_callback = nullptr;
	PropertyNotifyCallback property_callback = nullptr;

	int committing = 0;

	static uint64_t _get_ticks();
	void _pop_history_tail();
	void _discard_redo();
	bool _redo(bool p_execute);
	void _process_operation_list(List<Operation>::Element *E, bool p_execute);
	// Appends an undo-operation unless a merge keeps only the ends.
	void _add_undo(Operation &p_op);
	static void _reference_object(Operation &r_op, Object *p_object);
	// A method operation of a callable whose object (when it names one) is
	// p_object.
	static Operation _method_operation(const Callable &p_callable, Object *p_object);

protected:
	static void _bind_methods();

public:
	void create_action(const String &p_name = "", MergeMode p_mode = MERGE_DISABLE, bool p_backward_undo_ops = false);

	void add_do_method(const Callable &p_callable);
	void add_undo_method(const Callable &p_callable);
	void add_do_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_undo_property(Object *p_object, const StringName &p_property, const Variant &p_value);
	void add_do_reference(Object *p_object);
	void add_undo_reference(Object *p_object);

	// Operations added between these survive a MERGE_ENDS merge.
	void start_force_keep_in_merge_ends();
	void end_force_keep_in_merge_ends();

	bool is_committing_action() const;
	// Performs the action unless p_execute is false, which only records it.
	void commit_action(bool p_execute = true);

	bool redo();
	bool undo();
	String get_current_action_name() const;

	int get_history_count();
	int get_current_action();
	String get_action_name(int p_id);
	void clear_history(bool p_increase_version = true);

	bool has_undo() const;
	bool has_redo() const;

	// Changes with every do, undo and history clear.
	uint64_t get_version() const;

	void set_max_steps(int p_max_steps);
	int get_max_steps() const;

	int get_action_level() const { return action_level; }
	bool is_merging() const { return merging; }

	void set_commit_notify_callback(CommitNotifyCallback p_callback, void *p_ud);
	void set_method_notify_callback(MethodNotifyCallback p_method_callback, void *p_ud);
	void set_property_notify_callback(PropertyNotifyCallback p_property_callback, void *p_ud);

	UndoRedo() {}
	~UndoRedo() override;
};
