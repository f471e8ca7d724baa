// The global constant table: its size and order, the enumeration each
// constant belongs to, the lookups by name and by enumeration, and their
// refusals.

#include "core/core_constants.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace core_constants_test {

struct ConstantTable {
	ObjectEnvironment objects;
	ConstantTable() { CoreConstants::register_global_constants(); }
	~ConstantTable() { CoreConstants::unregister_global_constants(); }
};

int index_of(const char *p_name) {
	return CoreConstants::get_global_constant_index(StringName(p_name));
}

} // namespace core_constants_test

namespace cct = core_constants_test;

TEST(CoreConstants, TableHoldsEveryConstantInItsGroupAndOrder) {
	cct::ConstantTable table;
	ASSERT_EQ(CoreConstants::get_global_constant_count(), 528);

	// Each group: where it starts, its enumeration, its first constant.
	struct Group {
		int first;
		const char *enumeration;
		const char *name;
		int64_t value;
	};
	const Group groups[] = {
		{ 0, "Side", "SIDE_LEFT", 0 },
		{ 4, "Corner", "CORNER_TOP_LEFT", 0 },
		{ 8, "Orientation", "VERTICAL", 1 },
		{ 10, "ClockDirection", "CLOCKWISE", 0 },
		{ 12, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_LEFT", 0 },
		{ 16, "VerticalAlignment", "VERTICAL_ALIGNMENT_TOP", 0 },
		{ 20, "InlineAlignment", "INLINE_ALIGNMENT_TOP_TO", 0 },
		{ 33, "EulerOrder", "EULER_ORDER_XYZ", 0 },
		{ 39, "Key", "KEY_NONE", 0 },
		{ 232, "KeyModifierMask", "KEY_CODE_MASK", 0x7FFFFF },
		{ 241, "KeyLocation", "KEY_LOCATION_UNSPECIFIED", 0 },
		{ 244, "MouseButton", "MOUSE_BUTTON_NONE", 0 },
		{ 254, "MouseButtonMask", "MOUSE_BUTTON_MASK_LEFT", 1 },
		{ 259, "JoyButton", "JOY_BUTTON_INVALID", -1 },
		{ 288, "JoyAxis", "JOY_AXIS_INVALID", -1 },
		{ 297, "MIDIMessage", "MIDI_MESSAGE_NONE", 0 },
		{ 316, "Error", "OK", 0 },
		{ 365, "PropertyHint", "PROPERTY_HINT_NONE", 0 },
		{ 410, "PropertyUsageFlags", "PROPERTY_USAGE_NONE", 0 },
		{ 442, "MethodFlags", "METHOD_FLAG_NORMAL", 1 },
		{ 451, "", "UINT8_MAX", 255 },
		{ 462, "Variant.Type", "TYPE_NIL", 0 },
		{ 502, "Variant.Operator", "OP_EQUAL", 0 },
		{ 528, nullptr, nullptr, 0 },
	};
	for (size_t g = 0; g + 1 < std::size(groups); g++) {
		const Group &group = groups[g];
		SCOPED_TRACE(group.name);
		EXPECT_STREQ(CoreConstants::get_global_constant_name(group.first), group.name);
		EXPECT_EQ(CoreConstants::get_global_constant_value(group.first), group.value);
		// Every member of the group, and no other constant, carries its
		// enumeration.
		for (int i = group.first; i < groups[g + 1].first; i++) {
			EXPECT_EQ(CoreConstants::get_global_constant_enum(i), StringName(group.enumeration)) << CoreConstants::get_global_constant_name(i);
		}
		EXPECT_EQ(CoreConstants::is_global_enum(group.enumeration), *group.enumeration != '\0');
	}
	EXPECT_STREQ(CoreConstants::get_global_constant_name(527), "OP_MAX");
	EXPECT_EQ(CoreConstants::get_global_constant_value(527), 25);

	// Names are unique and each maps back to its own index.
	std::set<std::string> names;
	for (int i = 0; i < 528; i++) {
		const char *name = CoreConstants::get_global_constant_name(i);
		EXPECT_TRUE(names.insert(name).second) << name;
		EXPECT_EQ(cct::index_of(name), i) << name;
		EXPECT_TRUE(CoreConstants::is_global_constant(StringName(name)));
	}
}

TEST(CoreConstants, ValuesFollowTheirRules) {
	cct::ConstantTable table;
	struct Case {
		const char *name;
		int64_t value;
	};
	const Case cases[] = {
		{ "HORIZONTAL", 0 },
		{ "INLINE_ALIGNMENT_TOP", 0 },
		{ "INLINE_ALIGNMENT_TO_TOP", 0 },
		{ "INLINE_ALIGNMENT_CENTER", 5 },
		{ "INLINE_ALIGNMENT_BOTTOM", 14 },
		{ "INLINE_ALIGNMENT_BASELINE_TO", 3 },
		{ "KEY_SPECIAL", 0x400000 },
		{ "KEY_F35", 0x40003E },
		{ "KEY_KP_MULTIPLY", 0x400081 },
		{ "KEY_KP_9", 0x40008F },
		{ "KEY_HELP", 0x400045 },
		{ "KEY_VOLUMEUP", 0x40004E },
		{ "KEY_JIS_KANA", 0x400073 },
		{ "KEY_UNKNOWN", 0x7FFFFF },
		{ "KEY_A", 'A' },
		{ "KEY_QUOTELEFT", 0x60 },
		{ "KEY_SECTION", 0xA7 },
		{ "KEY_MASK_GROUP_SWITCH", 0x40000000 },
		{ "MOUSE_BUTTON_XBUTTON2", 9 },
		{ "MOUSE_BUTTON_MASK_MB_XBUTTON2", 256 },
		{ "JOY_BUTTON_MISC6", 25 },
		{ "JOY_BUTTON_MAX", 128 },
		{ "JOY_AXIS_MAX", 10 },
		{ "MIDI_MESSAGE_PITCH_BEND", 0xE },
		{ "MIDI_MESSAGE_SYSTEM_RESET", 0xFF },
		{ "ERR_PRINTER_ON_FIRE", 48 },
		{ "PROPERTY_HINT_LAYERS_AVOIDANCE", 37 },
		{ "PROPERTY_HINT_DICTIONARY_TYPE", 38 },
		{ "PROPERTY_HINT_GROUP_ENABLE", 42 },
		{ "PROPERTY_HINT_MAX", 45 },
		{ "PROPERTY_USAGE_SECRET", 1 << 29 },
		{ "PROPERTY_USAGE_DEFAULT", 6 },
		{ "PROPERTY_USAGE_NO_EDITOR", 2 },
		{ "METHOD_FLAG_VIRTUAL_REQUIRED", 128 },
		{ "METHOD_FLAGS_DEFAULT", 1 },
		{ "UINT32_MAX", 4294967295LL },
		{ "INT8_MIN", -128 },
		{ "INT32_MIN", -2147483648LL },
		{ "INT64_MIN", INT64_MIN },
		{ "INT64_MAX", INT64_MAX },
		{ "TYPE_PACKED_VECTOR4_ARRAY", 38 },
		{ "TYPE_MAX", 39 },
		{ "OP_IN", 24 },
	};
	for (const Case &c : cases) {
		const int index = cct::index_of(c.name);
		ASSERT_GE(index, 0) << c.name;
		EXPECT_EQ(CoreConstants::get_global_constant_value(index), c.value) << c.name;
	}
	// Twins: the same value under two names.
	EXPECT_EQ(CoreConstants::get_global_constant_value(cct::index_of("KEY_UNKNOWN")), CoreConstants::get_global_constant_value(cct::index_of("KEY_CODE_MASK")));
	EXPECT_EQ(CoreConstants::get_global_constant_value(cct::index_of("PROPERTY_USAGE_NO_EDITOR")), CoreConstants::get_global_constant_value(cct::index_of("PROPERTY_USAGE_STORAGE")));
	// The usage flags are single bits climbing from bit 1, in order.
	for (int i = cct::index_of("PROPERTY_USAGE_STORAGE"), bit = 1; i <= cct::index_of("PROPERTY_USAGE_SECRET"); i++, bit++) {
		EXPECT_EQ(CoreConstants::get_global_constant_value(i), int64_t(1) << bit) << CoreConstants::get_global_constant_name(i);
	}
	// Runs of keys climb by one.
	const char *runs[][2] = { { "KEY_ESCAPE", "KEY_F35" }, { "KEY_KP_MULTIPLY", "KEY_KP_9" }, { "KEY_BACK", "KEY_VOLUMEUP" }, { "KEY_MEDIAPLAY", "KEY_JIS_KANA" }, { "KEY_SPACE", "KEY_QUOTELEFT" }, { "KEY_BRACELEFT", "KEY_ASCIITILDE" } };
	for (const auto &run : runs) {
		const int first = cct::index_of(run[0]);
		for (int i = first; i <= cct::index_of(run[1]); i++) {
			EXPECT_EQ(CoreConstants::get_global_constant_value(i) - CoreConstants::get_global_constant_value(first), i - first) << CoreConstants::get_global_constant_name(i);
		}
	}
}

TEST(CoreConstants, EnumerationsByNameAndRefusals) {
	cct::ConstantTable table;
	EXPECT_TRUE(CoreConstants::is_global_enum("Variant.Type"));
	EXPECT_FALSE(CoreConstants::is_global_enum("Variant::Type"));
	EXPECT_FALSE(CoreConstants::is_global_enum(StringName()));
	EXPECT_FALSE(CoreConstants::is_global_constant("Side"));

	HashMap<StringName, int64_t> types;
	CoreConstants::get_enum_values("Variant.Type", &types);
	EXPECT_EQ(types.size(), 40u);
	EXPECT_EQ(types["TYPE_MAX"], 39);
	EXPECT_EQ(types["TYPE_STRING"], 4);

	// Other keys stay; equal names are overwritten. Orientation lists
	// VERTICAL first.
	HashMap<StringName, int64_t> mixed;
	mixed["kept"] = 7;
	mixed["HORIZONTAL"] = 99;
	CoreConstants::get_enum_values("Orientation", &mixed);
	EXPECT_EQ(mixed.size(), 3u);
	EXPECT_EQ(mixed["kept"], 7);
	EXPECT_EQ(mixed["HORIZONTAL"], 0);
	HashMap<StringName, int64_t> orientation;
	CoreConstants::get_enum_values("Orientation", &orientation);
	EXPECT_EQ(orientation.begin()->key, StringName("VERTICAL"));

	ErrorCapture capture;
	EXPECT_EQ(cct::index_of("NOT_A_CONSTANT"), -1);
	expect_report(capture, 0, "get_global_constant_index", "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1", "Trying to get index of non-existing constant.");
	CoreConstants::get_enum_values("Variant.Type", nullptr);
	expect_report(capture, 1, "get_enum_values", "Parameter \"p_values\" is null.", "Trying to get enum values with null map.");
	HashMap<StringName, int64_t> untouched;
	untouched["x"] = 1;
	CoreConstants::get_enum_values("Variant::Type", &untouched);
	expect_report(capture, 2, "get_enum_values", "Condition \"!_global_enums.has(p_enum)\" is true.", "Trying to get values of non-existing enum.");
	EXPECT_EQ(untouched.size(), 1u);

	// Emptied, nothing is known.
	CoreConstants::unregister_global_constants();
	EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
	EXPECT_FALSE(CoreConstants::is_global_constant("OK"));
	EXPECT_FALSE(CoreConstants::is_global_enum("Side"));
	CoreConstants::register_global_constants();
	EXPECT_EQ(cct::index_of("TYPE_NIL"), 462);
}
