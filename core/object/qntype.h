#pragma once

// QNType: the type record of one class, native or defined by an extension.
// It holds the class name, the parent's record, the chain of names from the
// class up to Object, and the class's integer constants, enumerations and
// signals, each twice: the class's own entries, and a full map that also
// holds everything inherited (copied from the parent once, when the record is
// initialised), so a lookup never walks the parent chain. Once a subclass has
// copied the maps, the record is sealed and refuses further members. All maps
// iterate in insertion order.

#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/vector.h"

struct MethodInfo;

class QNType {
public:
	enum class InitState : int32_t {
		UNINITIALIZED,
		MUTABLE,
		SEALED,
	};

	struct EnumInfo {
		StringName name;
		AHashMap<StringName, int64_t> constants;
		bool is_bitfield = false;
	};

private:
	const QNType *const super_type;
	InitState init_state = InitState::UNINITIALIZED;
	StringName name;
	Vector<StringName> name_chain;
	AHashMap<StringName, int64_t> constant_map;
	AHashMap<StringName, int64_t> self_constant_map;
	AHashMap<StringName, EnumInfo *> enum_map;
	AHashMap<StringName, EnumInfo *> self_enum_map;
	AHashMap<StringName, MethodInfo *> signal_map;
	AHashMap<StringName, MethodInfo *> self_signal_map;

	friend struct QNTypeTestAccess;

public:
	QNType(const QNType *p_super_type, StringName p_name);
	~QNType();
	QNType(const QNType &) = delete;
	QNType &operator=(const QNType &) = delete;

	// Copies the parent's full maps and seals the parent.
	void initialize();

	// Main thread only, while the record is mutable.
	void bind_integer_constant(const StringName &p_enum_name, const StringName &p_name, int64_t p_value, bool p_is_bitfield);
	void add_signal(MethodInfo &&p_signal);

	QUARN_FORCE_INLINE const StringName &get_name() const { return name; }
	QUARN_FORCE_INLINE const QNType *get_super_type() const { return super_type; }
	StringName get_super_type_name() const;
	// The class's own name first, Object's last.
	QUARN_FORCE_INLINE const Vector<StringName> &get_name_chain() const { return name_chain; }
	QUARN_FORCE_INLINE InitState get_init_state() const { return init_state; }

	const AHashMap<StringName, int64_t> &get_constant_map(bool p_self_only) const { return p_self_only ? self_constant_map : constant_map; }
	const AHashMap<StringName, EnumInfo *> &get_enum_map(bool p_self_only) const { return p_self_only ? self_enum_map : enum_map; }
	const AHashMap<StringName, MethodInfo *> &get_signal_map(bool p_self_only) const { return p_self_only ? self_signal_map : signal_map; }
};
