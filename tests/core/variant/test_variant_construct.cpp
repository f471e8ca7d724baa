#include "core/object/object_test_support.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"
#include "core/variant/variant_construct.h"
#include "core/variant/variant_payload_access.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace test_variant_construct {

typedef VariantPayloadAccess VPA;

struct ListedConstructor {
	Variant::Type type;
	std::vector<std::pair<std::string, Variant::Type>> arguments;
};

#define QUARN_CONSTRUCTOR_0(m_type, m_kind) { Variant::m_type, {} },
#define QUARN_CONSTRUCTOR_1(m_type, m_kind, m_n0, m_t0) { Variant::m_type, { { m_n0, Variant::m_t0 } } },
#define QUARN_CONSTRUCTOR_2(m_type, m_kind, m_n0, m_t0, m_n1, m_t1) { Variant::m_type, { { m_n0, Variant::m_t0 }, { m_n1, Variant::m_t1 } } },
#define QUARN_CONSTRUCTOR_3(m_type, m_kind, m_n0, m_t0, m_n1, m_t1, m_n2, m_t2) { Variant::m_type, { { m_n0, Variant::m_t0 }, { m_n1, Variant::m_t1 }, { m_n2, Variant::m_t2 } } },
#define QUARN_CONSTRUCTOR_4(m_type, m_kind, m_n0, m_t0, m_n1, m_t1, m_n2, m_t2, m_n3, m_t3) { Variant::m_type, { { m_n0, Variant::m_t0 }, { m_n1, Variant::m_t1 }, { m_n2, Variant::m_t2 }, { m_n3, Variant::m_t3 } } },
#define QUARN_CONSTRUCTOR_7(m_type, m_kind, m_n0, m_t0, m_n1, m_t1, m_n2, m_t2, m_n3, m_t3, m_n4, m_t4, m_n5, m_t5, m_n6, m_t6) \
	{ Variant::m_type, { { m_n0, Variant::m_t0 }, { m_n1, Variant::m_t1 }, { m_n2, Variant::m_t2 }, { m_n3, Variant::m_t3 }, { m_n4, Variant::m_t4 }, { m_n5, Variant::m_t5 }, { m_n6, Variant::m_t6 } } },

const std::vector<ListedConstructor> listed_constructors = {
#include "core/variant/variant_construct.inc"
};

#undef QUARN_CONSTRUCTOR_0
#undef QUARN_CONSTRUCTOR_1
#undef QUARN_CONSTRUCTOR_2
#undef QUARN_CONSTRUCTOR_3
#undef QUARN_CONSTRUCTOR_4
#undef QUARN_CONSTRUCTOR_7

// Variant::construct with the given arguments into r_base; the error record.
Callable::CallError construct(Variant::Type p_type, Variant &r_base, std::initializer_list<Variant> p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	Variant::construct(p_type, r_base, pointers.data(), int(pointers.size()), error);
	return error;
}

Variant make(Variant::Type p_type, std::initializer_list<Variant> p_args) {
	Variant result;
	const Callable::CallError error = construct(p_type, result, p_args);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return result;
}

void expect_refused(const Callable::CallError &p_error, int p_argument, Variant::Type p_expected) {
	EXPECT_EQ(p_error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
	EXPECT_EQ(p_error.argument, p_argument);
	EXPECT_EQ(p_error.expected, p_expected);
}

// The validated form of constructor p_index of p_type.
Variant make_validated(Variant::Type p_type, int p_index, std::initializer_list<Variant> p_args) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant result = "previous";
	Variant::get_validated_constructor(p_type, p_index)(&result, pointers.data());
	return result;
}

TEST(VariantConstruct, ListsFollowTheTable) {
	ObjectEnvironment environment;
	EXPECT_EQ(listed_constructors.size(), 159u);
	std::map<int, int> counts;
	for (const ListedConstructor &listed : listed_constructors) {
		const int index = counts[listed.type]++;
		SCOPED_TRACE(testing::Message() << Variant::get_type_name(listed.type).utf8().get_data() << " #" << index);
		ASSERT_EQ(Variant::get_constructor_argument_count(listed.type, index), int(listed.arguments.size()));
		for (int i = 0; i < int(listed.arguments.size()); i++) {
			EXPECT_EQ(Variant::get_constructor_argument_name(listed.type, index, i), listed.arguments[i].first.c_str());
			EXPECT_EQ(Variant::get_constructor_argument_type(listed.type, index, i), listed.arguments[i].second);
		}
		EXPECT_NE(Variant::get_validated_constructor(listed.type, index), nullptr);
		EXPECT_NE(Variant::get_ptr_constructor(listed.type, index), nullptr);
	}
	int total = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		EXPECT_EQ(Variant::get_constructor_count(Variant::Type(type)), counts[type]);
		EXPECT_EQ(Variant::get_constructor_argument_count(Variant::Type(type), 0), 0);
		total += Variant::get_constructor_count(Variant::Type(type));
	}
	EXPECT_EQ(total, 159);
	EXPECT_EQ(Variant::get_constructor_count(Variant::NIL), 2);
	EXPECT_EQ(Variant::get_constructor_count(Variant::ARRAY), 13);
	EXPECT_EQ(Variant::get_constructor_count(Variant::PLANE), 7);
	EXPECT_EQ(Variant::get_constructor_count(Variant::COLOR), 7);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::DICTIONARY, 2, 3), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::DICTIONARY, 2, 3), "key_script");
}

TEST(VariantConstruct, QueriesRefuseBadIndices) {
	ErrorCapture capture;
	Variant base = 5;
	Callable::CallError error;
	error.argument = 9;
	Variant::construct(Variant::VARIANT_MAX, base, nullptr, 0, error);
	EXPECT_TRUE(base == Variant(5));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(error.argument, 9);
	EXPECT_EQ(Variant::get_constructor_count(Variant::Type(-1)), -1);
	EXPECT_EQ(Variant::get_validated_constructor(Variant::INT, 5), nullptr);
	EXPECT_EQ(Variant::get_ptr_constructor(Variant::INT, -1), nullptr);
	EXPECT_EQ(Variant::get_constructor_argument_count(Variant::VARIANT_MAX, 0), -1);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 9, 0), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::INT, 9, 0), "");
	ASSERT_EQ(capture.count(), 7u);
	expect_report(capture, 0, "construct", "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	expect_report(capture, 1, "get_constructor_count", "Index p_type = -1 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	expect_report(capture, 2, "get_validated_constructor", "Index p_constructor = 5 is out of bounds ((int)construct_data[p_type].size() = 5).", "");
	expect_report(capture, 3, "get_ptr_constructor", "Index p_constructor = -1 is out of bounds ((int)construct_data[p_type].size() = 5).", "");
	expect_report(capture, 4, "get_constructor_argument_count", "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "");
	expect_report(capture, 5, "get_constructor_argument_type", "Index p_constructor = 9 is out of bounds ((int)construct_data[p_type].size() = 5).", "");
	expect_report(capture, 6, "get_constructor_argument_name", "Index p_constructor = 9 is out of bounds ((int)construct_data[p_type].size() = 5).", "");
}

TEST(VariantConstruct, ChoosingAConstructor) {
	ObjectEnvironment environment;
	// No arguments: the default value, whatever r_base held.
	Variant base = "text";
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
	Variant::construct(Variant::INT, base, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(base == Variant(0));

	// No String constructor admits an INT.
	base = 7.5;
	error = construct(Variant::STRING, base, { Variant(3) });
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_TRUE(base == Variant(7.5));

	// The strict rule admits an INT where FLOAT is declared.
	EXPECT_TRUE(make(Variant::VECTOR2, { Variant(1), Variant(2.5) }) == Variant(Vector2(1, 2.5)));
	EXPECT_TRUE(make(Variant::INT, { Variant("42") }) == Variant(42));
	EXPECT_TRUE(make(Variant::INT, { Variant("12.7") }) == Variant(12));
	EXPECT_TRUE(make(Variant::INT, { Variant(StringName("-3")) }) == Variant(-3));
	EXPECT_TRUE(make(Variant::INT, { Variant(-2.9) }) == Variant(-2));
	EXPECT_TRUE(make(Variant::FLOAT, { Variant(true) }) == Variant(1.0));
	EXPECT_TRUE(make(Variant::FLOAT, { Variant("2.5") }) == Variant(2.5));
	EXPECT_TRUE(make(Variant::BOOL, { Variant(0.5) }) == Variant(true));
	EXPECT_TRUE(make(Variant::STRING, { Variant(NodePath("a/b:c")) }) == Variant("a/b:c"));

	// A NodePath reaches the parse constructor, which refuses it.
	base = 1;
	expect_refused(construct(Variant::INT, base, { Variant(NodePath("a")) }), 0, Variant::STRING);
	EXPECT_TRUE(base == Variant(1));

	EXPECT_TRUE(make(Variant::VECTOR2I, { Variant(Vector2(1.9, -1.9)) }) == Variant(Vector2i(1, -1)));
	EXPECT_TRUE(make(Variant::VECTOR2I, { Variant(int64_t(4294967297)), Variant(2) }) == Variant(Vector2i(1, 2)));
	EXPECT_TRUE(make(Variant::RECT2, { Variant(Rect2i(1, 2, -3, 4)) }) == Variant(Rect2(1, 2, -3, 4)));
	EXPECT_TRUE(make(Variant::TRANSFORM2D, { Variant(0.0), Variant(Vector2(1, 1)), Variant(0.0), Variant(Vector2(5, 6)) }) == Variant(Transform2D(1, 0, 0, 1, 5, 6)));
	EXPECT_TRUE(make(Variant::BASIS, { Variant(Vector3(1, 2, 3)), Variant(Vector3(4, 5, 6)), Variant(Vector3(7, 8, 9)) }) == Variant(Basis(1, 4, 7, 2, 5, 8, 3, 6, 9)));
	EXPECT_TRUE(make(Variant::PROJECTION, { Variant(Transform3D(Basis(), Vector3(1, 2, 3))) }) == Variant(Projection(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(1, 2, 3, 1))));
	// A Basis reaches the Projection constructor from a Transform3D.
	EXPECT_TRUE(make(Variant::PROJECTION, { Variant(Basis()) }) == Variant(Projection()));
	EXPECT_TRUE(make(Variant::QUATERNION, { Variant(Basis()) }) == Variant(Quaternion()));
	EXPECT_TRUE(make(Variant::RID, { Variant(RID::from_uint64(8)) }) == Variant(RID::from_uint64(8)));
}

TEST(VariantConstruct, GeometryAndColours) {
	ObjectEnvironment environment;
	const Variant collinear = make(Variant::PLANE, { Variant(Vector3(1, 0, 0)), Variant(Vector3(2, 0, 0)), Variant(Vector3(3, 0, 0)) });
	EXPECT_TRUE(collinear == Variant(Plane(0, 0, 0, 0)));
	const Variant flat = make(Variant::PLANE, { Variant(Vector3(0, 0, 0)), Variant(Vector3(1, 0, 0)), Variant(Vector3(0, 1, 0)) });
	EXPECT_TRUE(flat == Variant(Plane(0, 0, -1, 0)));
	// A normal and a point: the normal as passed, d along it.
	EXPECT_TRUE(make(Variant::PLANE, { Variant(Vector3(0, 2, 0)), Variant(Vector3(5, 3, 1)) }) == Variant(Plane(0, 2, 0, 6)));
	EXPECT_TRUE(make(Variant::PLANE, { Variant(Vector3(0, 1, 0)), Variant(4) }) == Variant(Plane(0, 1, 0, 4)));

	EXPECT_TRUE(make(Variant::QUATERNION, { Variant(Vector3()), Variant(1.0) }) == Variant(Quaternion(0, 0, 0, 0)));
	const Quaternion arc = Quaternion(make(Variant::QUATERNION, { Variant(Vector3(1, 0, 0)), Variant(Vector3(0, 1, 0)) }));
	EXPECT_TRUE(arc.xform(Vector3(1, 0, 0)).is_equal_approx(Vector3(0, 1, 0)));

	EXPECT_TRUE(make(Variant::COLOR, { Variant("#ff0000") }) == Variant(Color(1, 0, 0, 1)));
	Variant base;
	Callable::CallError error = construct(Variant::COLOR, base, { Variant(StringName("#ff0000")), Variant(0.5) });
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(base == Variant(Color(1, 0, 0, 0.5)));
	EXPECT_TRUE(make(Variant::COLOR, { Variant(Color(0, 1, 0)), Variant(0.25) }) == Variant(Color(0, 1, 0, 0.25)));
	EXPECT_TRUE(make(Variant::COLOR, { Variant(0.5), Variant(0.5), Variant(0.5) }) == Variant(Color(0.5, 0.5, 0.5, 1)));
	{
		ErrorCapture capture;
		EXPECT_TRUE(make(Variant::COLOR, { Variant(StringName("no such colour")) }) == Variant(Color(0, 0, 0, 1)));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Invalid color name: no such colour.");
	}
}

TEST(VariantConstruct, NilAndObjects) {
	ObjectEnvironment environment;
	Variant base = 3;
	expect_refused(construct(Variant::NIL, base, { Variant(5) }), 0, Variant::NIL);
	EXPECT_TRUE(base == Variant(3));
	Callable::CallError error = construct(Variant::NIL, base, { Variant() });
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(base.get_type(), Variant::NIL);

	// Anything but NIL and OBJECT reaches the object-from-nil constructor,
	// which refuses it and still leaves a null object.
	for (const Variant &argument : { Variant(5), Variant(Vector2(1, 2)) }) {
		base = "old";
		expect_refused(construct(Variant::OBJECT, base, { argument }), 0, Variant::NIL);
		EXPECT_EQ(base.get_type(), Variant::OBJECT);
		EXPECT_TRUE(base.is_null());
	}
	base = 1;
	error = construct(Variant::OBJECT, base, { Variant() });
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(base.get_type(), Variant::OBJECT);

	// The same object, with a reference taken on a counted one.
	Ref<RefCounted> counted;
	counted.instantiate();
	const Variant holder = counted.ptr();
	const int before = counted->get_reference_count();
	base = make(Variant::OBJECT, { holder });
	EXPECT_EQ(base.get_validated_object(), counted.ptr());
	EXPECT_EQ(counted->get_reference_count(), before + 1);
	base = Variant();
	EXPECT_EQ(counted->get_reference_count(), before);

	// The pointer forms: a null argument pointer is a null object.
	Object *raw = reinterpret_cast<Object *>(uintptr_t(1));
	Variant::get_ptr_constructor(Variant::OBJECT, 1)(&raw, std::vector<const void *>({ nullptr }).data());
	EXPECT_EQ(raw, nullptr);

	// NIL has no pointer form.
	ErrorCapture capture;
	Variant::get_ptr_constructor(Variant::NIL, 0)(&base, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "ptr_construct", "Method/function failed.", "Cannot ptrcall nil constructor");
}

TEST(VariantConstruct, CallablesAndSignals) {
	ObjectEnvironment environment;
	const Variant callable = make(Variant::CALLABLE, { Variant(), Variant("m") });
	EXPECT_EQ(VPA::get_callable(&callable)->get_object_id(), ObjectID());
	EXPECT_EQ(VPA::get_callable(&callable)->get_method(), StringName("m"));

	Object *object = memnew(Object);
	Variant base;
	Callable::CallError error;
	error.argument = 4;
	{
		ErrorCapture capture;
		const Variant argument_object = object;
		const Variant empty_name = "";
		const Variant *args[] = { &argument_object, &empty_name };
		Variant::construct(Variant::CALLABLE, base, args, 2, error);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Method argument to Callable constructor must be a non-empty string.");
	}
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(error.argument, 4);
	EXPECT_TRUE(VPA::get_callable(&base)->is_null());

	const Variant signal = make(Variant::SIGNAL, { Variant(object), Variant(StringName("changed")) });
	EXPECT_EQ(VPA::get_signal(&signal)->get_object_id(), object->get_instance_id());
	EXPECT_EQ(VPA::get_signal(&signal)->get_name(), StringName("changed"));

	// The strict rule admits only NIL or OBJECT first and a name or text
	// second.
	EXPECT_EQ(construct(Variant::SIGNAL, base, { Variant(1), Variant("x") }).error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
	EXPECT_EQ(construct(Variant::CALLABLE, base, { Variant(object), Variant(NodePath("x")) }).error, Callable::CallError::CALL_ERROR_INVALID_METHOD);

	// The pointer form reports a null object.
	{
		ErrorCapture capture;
		alignas(Callable) unsigned char storage[sizeof(Callable)];
		const Object *null_object = nullptr;
		const StringName name = "m";
		const void *args[] = { &null_object, &name };
		Variant::get_ptr_constructor(Variant::CALLABLE, 2)(storage, args);
		Callable *made = reinterpret_cast<Callable *>(storage);
		EXPECT_TRUE(made->is_null());
		made->~Callable();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Object argument to Callable constructor must be non-null.");
	}
	memdelete(object);
}

TEST(VariantConstruct, ContainersAndPackedArrays) {
	// The same array and dictionary, shared.
	Array shared = { 1 };
	Variant made = make(Variant::ARRAY, { Variant(shared) });
	VPA::get_array(&made)->push_back(2);
	EXPECT_EQ(shared.size(), 2);

	Dictionary dictionary;
	dictionary[Variant(1)] = 1;
	Variant base = dictionary;
	make(Variant::DICTIONARY, {});
	Callable::CallError error;
	Variant::construct(Variant::DICTIONARY, base, nullptr, 0, error);
	EXPECT_EQ(VPA::get_dictionary(&base)->size(), 0);
	EXPECT_EQ(dictionary.size(), 1);

	// A packed array from another packed type is refused by the array
	// constructor it reaches.
	base = 1;
	expect_refused(construct(Variant::PACKED_BYTE_ARRAY, base, { Variant(PackedInt32Array({ 1 })) }), 0, Variant::ARRAY);
	EXPECT_TRUE(base == Variant(1));
	EXPECT_TRUE(make_validated(Variant::PACKED_BYTE_ARRAY, 2, { Variant(Array({ 300, "7", 1.5 })) }) == Variant(PackedByteArray({ 44, 7, 1 })));
	EXPECT_TRUE(make(Variant::PACKED_STRING_ARRAY, { Variant(Array({ 1, "a" })) }) == Variant(PackedStringArray({ "1", "a" })));
	EXPECT_TRUE(make(Variant::PACKED_COLOR_ARRAY, { Variant(Array({ Color(1, 0, 0), "#00ff00", 0x0000ffff, Vector2() })) }) == Variant(PackedColorArray({ Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(0, 0, 0, 1) })));

	// A packed array from its own type shares the elements copy-on-write, in
	// a holder of its own.
	const Variant source = PackedInt64Array({ 1, 2 });
	Variant copy = make(Variant::PACKED_INT64_ARRAY, { source });
	EXPECT_FALSE(copy.identity_compare(source));
	EXPECT_EQ(VPA::get_int64_array(&copy)->ptr(), VPA::get_int64_array(&source)->ptr());
	VPA::get_int64_array(&copy)->set(0, 9);
	EXPECT_TRUE(source == Variant(PackedInt64Array({ 1, 2 })));

	// An array from a packed array: through construct's "from" record, and
	// the same elements through the constructor of its own packed type.
	const Variant points = PackedVector2Array({ Vector2(1, 2), Vector2(3, 4) });
	const Variant expected = Array({ Vector2(1, 2), Vector2(3, 4) });
	EXPECT_TRUE(make(Variant::ARRAY, { points }) == expected);
	EXPECT_TRUE(make_validated(Variant::ARRAY, 9, { points }) == expected);
}

TEST(VariantConstruct, TypedContainers) {
	ObjectEnvironment environment;
	const Variant int_type = int64_t(Variant::INT);

	// Each element converted to the element type.
	Variant made = make(Variant::ARRAY, { Variant(Array({ 2.5 })), int_type, Variant(StringName()), Variant() });
	EXPECT_TRUE(VPA::get_array(&made)->is_typed());
	EXPECT_EQ(VPA::get_array(&made)->get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_TRUE(made == Variant(Array({ 2 })));
	EXPECT_TRUE(make_validated(Variant::ARRAY, 2, { Variant(Array({ 1.5 })), int_type, Variant(StringName()), Variant() }) == Variant(Array({ 1 })));
	{
		// An element that cannot be converted leaves the typed array empty.
		ErrorCapture capture;
		made = make(Variant::ARRAY, { Variant(Array({ 2.5, "x" })), int_type, Variant(""), Variant() });
		EXPECT_EQ(VPA::get_array(&made)->size(), 0);
		EXPECT_EQ(VPA::get_array(&made)->get_typed_builtin(), uint32_t(Variant::INT));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Unable to convert array index 1 from \"String\" to \"int\".");
	}
	{
		// A refused typing leaves an untyped copy of the elements.
		ErrorCapture capture;
		made = make(Variant::ARRAY, { Variant(Array({ 1, "a" })), int_type, Variant(StringName("Node")), Variant() });
		EXPECT_FALSE(VPA::get_array(&made)->is_typed());
		EXPECT_TRUE(made == Variant(Array({ 1, "a" })));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].message, "Class names can only be set for type OBJECT");
	}
	// The strict rule admits a FLOAT type and a packed base; the typed-array
	// constructor refuses them.
	Variant base = 1;
	expect_refused(construct(Variant::ARRAY, base, { Variant(Array()), Variant(2.0), Variant(""), Variant() }), 1, Variant::INT);
	expect_refused(construct(Variant::ARRAY, base, { Variant(PackedByteArray()), int_type, Variant(""), Variant() }), 0, Variant::ARRAY);
	EXPECT_TRUE(base == Variant(1));

	// A typed dictionary; its class names must be names, not Strings.
	Dictionary source;
	source[Variant(1)] = 2.5;
	made = make(Variant::DICTIONARY, { Variant(source), int_type, Variant(StringName()), Variant(), int_type, Variant(StringName()), Variant() });
	const Dictionary &typed = *VPA::get_dictionary(&made);
	EXPECT_EQ(typed.get_typed_key_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(typed.get_typed_value_builtin(), uint32_t(Variant::INT));
	EXPECT_TRUE(typed.get(Variant(1), Variant()) == Variant(2));
	expect_refused(construct(Variant::DICTIONARY, base, { Variant(source), int_type, Variant(""), Variant(), int_type, Variant(StringName()), Variant() }), 2, Variant::STRING_NAME);
	expect_refused(construct(Variant::DICTIONARY, base, { Variant(source), int_type, Variant(StringName()), Variant(), Variant(true), Variant(StringName()), Variant() }), 4, Variant::INT);
	EXPECT_TRUE(base == Variant(1));
}

TEST(VariantConstruct, PointerFormsAndDestructors) {
	// A Vector3 from three doubles, in place.
	Vector3 vector(9, 9, 9);
	const double x = 1.5, y = -2, z = 3;
	const void *args[] = { &x, &y, &z };
	Variant::get_ptr_constructor(Variant::VECTOR3, 3)(&vector, args);
	EXPECT_EQ(vector, Vector3(1.5, -2, 3));

	// A packed array from an Array, in place, then ended by its destructor.
	alignas(PackedFloat32Array) unsigned char storage[sizeof(PackedFloat32Array)];
	const Array array = { 1, 2.5, "3" };
	const void *array_args[] = { &array };
	Variant::get_ptr_constructor(Variant::PACKED_FLOAT32_ARRAY, 2)(storage, array_args);
	EXPECT_EQ(*reinterpret_cast<PackedFloat32Array *>(storage), PackedFloat32Array({ 1, 2.5, 3 }));
	Variant::get_ptr_destructor(Variant::PACKED_FLOAT32_ARRAY)(storage);

	// Destructors exist for the seventeen types that own something.
	const std::set<int> owning = { Variant::STRING, Variant::STRING_NAME, Variant::NODE_PATH, Variant::CALLABLE, Variant::SIGNAL, Variant::DICTIONARY, Variant::ARRAY,
		Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY, Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY,
		Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY };
	EXPECT_EQ(owning.size(), 17u);
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		EXPECT_EQ(Variant::has_destructor(Variant::Type(type)), owning.count(type) == 1) << Variant::get_type_name(Variant::Type(type)).utf8().get_data();
		EXPECT_EQ(Variant::get_ptr_destructor(Variant::Type(type)) != nullptr, owning.count(type) == 1);
	}
	EXPECT_EQ(Variant::get_ptr_destructor(Variant::INT), nullptr);
	ErrorCapture capture;
	EXPECT_FALSE(Variant::has_destructor(Variant::VARIANT_MAX));
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "has_destructor", "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).", "");
}

TEST(VariantConstruct, ConstructorList) {
	ObjectEnvironment environment;
	List<MethodInfo> list;
	Variant::get_constructor_list(Variant::COLOR, &list);
	ASSERT_EQ(list.size(), 7);
	int index = 0;
	for (const MethodInfo &method : list) {
		EXPECT_EQ(method.name, "Color");
		EXPECT_EQ(method.return_value.type, Variant::COLOR);
		EXPECT_EQ(method.return_value.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(method.flags, uint32_t(METHOD_FLAG_NORMAL));
		if (index == 5) {
			ASSERT_EQ(method.arguments.size(), 1);
			EXPECT_EQ(method.arguments[0].name, "code");
			EXPECT_EQ(method.arguments[0].type, Variant::STRING);
		}
		index++;
	}
}

TEST(VariantConstruct, ArgumentNamesMustMatch) {
	const int before = Variant::get_constructor_count(Variant::VECTOR2);
	ErrorCapture capture;
	add_constructor<ConvertConstructor<Variant::VECTOR2, Variant::FLOAT, Variant::FLOAT>>(Vector<String>({ "x" }));
	EXPECT_EQ(Variant::get_constructor_count(Variant::VECTOR2), before);
	ASSERT_EQ(capture.count(), 1u);
	expect_report(capture, 0, "add_constructor", "Condition \"arg_names.size() != T::get_argument_count()\" is true.", "Argument names size mismatch for 'Vector2'.");
}

TEST(VariantConstruct, PayloadAccess) {
	ObjectEnvironment environment;
	Object *object = memnew(Object);
	Variant holder = object;
	void *raw = VPA::get_payload_getter(Variant::OBJECT)(&holder);
	EXPECT_EQ(*static_cast<Object **>(raw), object);
	EXPECT_EQ(VPA::get_payload_getter(Variant::NIL), nullptr);
	EXPECT_EQ(VPA::get_payload_getter(Variant::VARIANT_MAX), nullptr);
	holder = Variant();
	memdelete(object);

	// The pooled block itself: writes through it change the value.
	Variant transform = Transform2D();
	static_cast<Transform2D *>(VPA::get_payload_getter(Variant::TRANSFORM2D)(&transform))->columns[2] = Vector2(4, 5);
	EXPECT_TRUE(transform == Variant(Transform2D(1, 0, 0, 1, 4, 5)));

	// Preparing a result: another type is replaced, the same type kept.
	Variant result = "released";
	VPA::prepare_result<Variant::INT>(&result);
	EXPECT_TRUE(result == Variant(0));
	result = 42;
	VPA::prepare_result<Variant::INT>(&result);
	EXPECT_TRUE(result == Variant(42));
	// A packed result never keeps a shared holder.
	const Variant other = PackedInt32Array({ 1, 2 });
	result = other;
	VPA::prepare_result<Variant::PACKED_INT32_ARRAY>(&result);
	EXPECT_TRUE(result == Variant(PackedInt32Array()));
	EXPECT_TRUE(other == Variant(PackedInt32Array({ 1, 2 })));
}

} // namespace test_variant_construct
