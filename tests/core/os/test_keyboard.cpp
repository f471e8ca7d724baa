#include "core/os/keyboard.h"

#include "core/string/string_test_support.h"
#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_keyboard {

struct NamedKey {
	uint32_t code;
	const char *name;
};

// The name table as the key list gives it, in table order.
const NamedKey named_keys[] = {
	{ 0x400001, "Escape" },
	{ 0x400002, "Tab" },
	{ 0x400003, "Backtab" },
	{ 0x400004, "Backspace" },
	{ 0x400005, "Enter" },
	{ 0x400006, "Kp Enter" },
	{ 0x400007, "Insert" },
	{ 0x400008, "Delete" },
	{ 0x400009, "Pause" },
	{ 0x40000A, "Print" },
	{ 0x40000B, "SysReq" },
	{ 0x40000C, "Clear" },
	{ 0x40000D, "Home" },
	{ 0x40000E, "End" },
	{ 0x40000F, "Left" },
	{ 0x400010, "Up" },
	{ 0x400011, "Right" },
	{ 0x400012, "Down" },
	{ 0x400013, "PageUp" },
	{ 0x400014, "PageDown" },
	{ 0x400015, "Shift" },
	{ 0x400016, "Ctrl" },
	{ 0x400017, "Windows" },
	{ 0x400016, "Ctrl" },
	{ 0x400018, "Alt" },
	{ 0x400019, "CapsLock" },
	{ 0x40001A, "NumLock" },
	{ 0x40001B, "ScrollLock" },
	{ 0x40001C, "F1" },
	{ 0x40001D, "F2" },
	{ 0x40001E, "F3" },
	{ 0x40001F, "F4" },
	{ 0x400020, "F5" },
	{ 0x400021, "F6" },
	{ 0x400022, "F7" },
	{ 0x400023, "F8" },
	{ 0x400024, "F9" },
	{ 0x400025, "F10" },
	{ 0x400026, "F11" },
	{ 0x400027, "F12" },
	{ 0x400028, "F13" },
	{ 0x400029, "F14" },
	{ 0x40002A, "F15" },
	{ 0x40002B, "F16" },
	{ 0x40002C, "F17" },
	{ 0x40002D, "F18" },
	{ 0x40002E, "F19" },
	{ 0x40002F, "F20" },
	{ 0x400030, "F21" },
	{ 0x400031, "F22" },
	{ 0x400032, "F23" },
	{ 0x400033, "F24" },
	{ 0x400034, "F25" },
	{ 0x400035, "F26" },
	{ 0x400036, "F27" },
	{ 0x400037, "F28" },
	{ 0x400038, "F29" },
	{ 0x400039, "F30" },
	{ 0x40003A, "F31" },
	{ 0x40003B, "F32" },
	{ 0x40003C, "F33" },
	{ 0x40003D, "F34" },
	{ 0x40003E, "F35" },
	{ 0x400081, "Kp Multiply" },
	{ 0x400082, "Kp Divide" },
	{ 0x400083, "Kp Subtract" },
	{ 0x400084, "Kp Period" },
	{ 0x400085, "Kp Add" },
	{ 0x400086, "Kp 0" },
	{ 0x400087, "Kp 1" },
	{ 0x400088, "Kp 2" },
	{ 0x400089, "Kp 3" },
	{ 0x40008A, "Kp 4" },
	{ 0x40008B, "Kp 5" },
	{ 0x40008C, "Kp 6" },
	{ 0x40008D, "Kp 7" },
	{ 0x40008E, "Kp 8" },
	{ 0x40008F, "Kp 9" },
	{ 0x400042, "Menu" },
	{ 0x400043, "Hyper" },
	{ 0x400045, "Help" },
	{ 0x400048, "Back" },
	{ 0x400049, "Forward" },
	{ 0x40004A, "Stop" },
	{ 0x40004B, "Refresh" },
	{ 0x40004C, "VolumeDown" },
	{ 0x40004D, "VolumeMute" },
	{ 0x40004E, "VolumeUp" },
	{ 0x400054, "MediaPlay" },
	{ 0x400055, "MediaStop" },
	{ 0x400056, "MediaPrevious" },
	{ 0x400057, "MediaNext" },
	{ 0x400058, "MediaRecord" },
	{ 0x400059, "HomePage" },
	{ 0x40005A, "Favorites" },
	{ 0x40005B, "Search" },
	{ 0x40005C, "StandBy" },
	{ 0x40005D, "OpenURL" },
	{ 0x40005E, "LaunchMail" },
	{ 0x40005F, "LaunchMedia" },
	{ 0x400060, "Launch0" },
	{ 0x400061, "Launch1" },
	{ 0x400062, "Launch2" },
	{ 0x400063, "Launch3" },
	{ 0x400064, "Launch4" },
	{ 0x400065, "Launch5" },
	{ 0x400066, "Launch6" },
	{ 0x400067, "Launch7" },
	{ 0x400068, "Launch8" },
	{ 0x400069, "Launch9" },
	{ 0x40006A, "LaunchA" },
	{ 0x40006B, "LaunchB" },
	{ 0x40006C, "LaunchC" },
	{ 0x40006D, "LaunchD" },
	{ 0x40006E, "LaunchE" },
	{ 0x40006F, "LaunchF" },
	{ 0x400070, "Globe" },
	{ 0x400071, "On-screen keyboard" },
	{ 0x400072, "JIS Eisu" },
	{ 0x400073, "JIS Kana" },
	{ 0x7FFFFF, "Unknown" },
	{ 0x20, "Space" },
	{ 0x21, "Exclam" },
	{ 0x22, "QuoteDbl" },
	{ 0x23, "NumberSign" },
	{ 0x24, "Dollar" },
	{ 0x25, "Percent" },
	{ 0x26, "Ampersand" },
	{ 0x27, "Apostrophe" },
	{ 0x28, "ParenLeft" },
	{ 0x29, "ParenRight" },
	{ 0x2A, "Asterisk" },
	{ 0x2B, "Plus" },
	{ 0x2C, "Comma" },
	{ 0x2D, "Minus" },
	{ 0x2E, "Period" },
	{ 0x2F, "Slash" },
	{ 0x30, "0" },
	{ 0x31, "1" },
	{ 0x32, "2" },
	{ 0x33, "3" },
	{ 0x34, "4" },
	{ 0x35, "5" },
	{ 0x36, "6" },
	{ 0x37, "7" },
	{ 0x38, "8" },
	{ 0x39, "9" },
	{ 0x3A, "Colon" },
	{ 0x3B, "Semicolon" },
	{ 0x3C, "Less" },
	{ 0x3D, "Equal" },
	{ 0x3E, "Greater" },
	{ 0x3F, "Question" },
	{ 0x40, "At" },
	{ 0x41, "A" },
	{ 0x42, "B" },
	{ 0x43, "C" },
	{ 0x44, "D" },
	{ 0x45, "E" },
	{ 0x46, "F" },
	{ 0x47, "G" },
	{ 0x48, "H" },
	{ 0x49, "I" },
	{ 0x4A, "J" },
	{ 0x4B, "K" },
	{ 0x4C, "L" },
	{ 0x4D, "M" },
	{ 0x4E, "N" },
	{ 0x4F, "O" },
	{ 0x50, "P" },
	{ 0x51, "Q" },
	{ 0x52, "R" },
	{ 0x53, "S" },
	{ 0x54, "T" },
	{ 0x55, "U" },
	{ 0x56, "V" },
	{ 0x57, "W" },
	{ 0x58, "X" },
	{ 0x59, "Y" },
	{ 0x5A, "Z" },
	{ 0x5B, "BracketLeft" },
	{ 0x5C, "BackSlash" },
	{ 0x5D, "BracketRight" },
	{ 0x5E, "AsciiCircum" },
	{ 0x5F, "UnderScore" },
	{ 0x60, "QuoteLeft" },
	{ 0x7B, "BraceLeft" },
	{ 0x7C, "Bar" },
	{ 0x7D, "BraceRight" },
	{ 0x7E, "AsciiTilde" },
	{ 0xA5, "Yen" },
	{ 0xA7, "Section" },
};

std::string utf8(const String &p_string) {
	return p_string.utf8().get_data();
}

} // namespace test_keyboard

TEST(Keyboard, NameTableRecordsInOrder) {
	using test_keyboard::named_keys;
	const int count = int(sizeof(named_keys) / sizeof(named_keys[0]));
	ASSERT_EQ(get_key_name_count(), 192);
	ASSERT_EQ(count, 192);
	for (int i = 0; i < count; i++) {
		SCOPED_TRACE(named_keys[i].name);
		EXPECT_EQ(uint32_t(get_key_code_by_index(i)), named_keys[i].code);
		EXPECT_STREQ(get_key_name_by_index(i), named_keys[i].name);
	}
}

TEST(Keyboard, EveryNamedKeyRoundTrips) {
	for (const test_keyboard::NamedKey &k : test_keyboard::named_keys) {
		SCOPED_TRACE(k.name);
		EXPECT_STREQ(find_key_name(Key(k.code)), k.name);
		EXPECT_EQ(test_keyboard::utf8(get_keycode_string(Key(k.code))), k.name);
		EXPECT_EQ(uint32_t(find_keycode_from_string(k.name)), k.code);
		// Any case, and with modifiers in front.
		EXPECT_EQ(uint32_t(find_keycode_from_string(String(k.name).to_lower())), k.code);
		EXPECT_EQ(uint32_t(find_keycode_from_string(String(k.name).to_upper())), k.code);
		const Key with_modifiers = Key(k.code) | KEY_MASK_CTRL | KEY_MASK_ALT | KEY_MASK_SHIFT | KEY_MASK_META;
		EXPECT_EQ(test_keyboard::utf8(get_keycode_string(with_modifiers)), std::string("Ctrl+Alt+Shift+Windows+") + k.name);
		EXPECT_EQ(find_keycode_from_string(get_keycode_string(with_modifiers)), with_modifiers);
	}
}

TEST(Keyboard, KeyNamesOfUnnamedCodes) {
	// The first of the two Ctrl records is found.
	EXPECT_STREQ(find_key_name(KEY_CTRL), "Ctrl");
	for (uint32_t code : { 0u, 0x1Fu, 0x61u, 0x7Au, 0x7Fu, 0xE9u, 0x400000u, 0x40003Fu, 0x400044u, 0x400080u, 0x400090u, 0x7FFFFEu }) {
		EXPECT_STREQ(find_key_name(Key(code)), "") << code;
	}
	// Modifier bits are part of the code here: no record has them.
	EXPECT_STREQ(find_key_name(KEY_A | KEY_MASK_SHIFT), "");
}

TEST(Keyboard, TextOfKeyCombinations) {
	struct Case {
		uint32_t code;
		const char32_t *text;
	};
	const Case cases[] = {
		{ KEY_NONE, U"" },
		{ 0x41 | KEY_MASK_SHIFT | KEY_MASK_CTRL, U"Ctrl+Shift+A" },
		{ KEY_MASK_CMD_OR_CTRL | 0x53, U"Ctrl+S" },
		{ KEY_MASK_CMD_OR_CTRL | KEY_MASK_CTRL | 0x53, U"Ctrl+Ctrl+S" },
		{ KEY_MASK_ALT, U"Alt" },
		{ KEY_MASK_SHIFT | KEY_MASK_META, U"Shift+Windows" },
		{ KEY_MASK_META | KEY_MASK_ALT | KEY_F4, U"Alt+Windows+F4" },
		// Keypad and group-switch bits are not written.
		{ KEY_MASK_KPAD | KEY_KP_5, U"Kp 5" },
		{ KEY_MASK_GROUP_SWITCH | KEY_MASK_SHIFT | KEY_1, U"Shift+1" },
		{ KEY_MASK_KPAD, U"" },
		// A character without a name stands for itself.
		{ 0xE9, U"\u00e9" },
		{ 0xE9 | KEY_MASK_SHIFT, U"Shift+\u00e9" },
		{ 0x61, U"a" },
		{ 0x4E2D | KEY_MASK_CTRL, U"Ctrl+\u4e2d" },
		{ KEY_ESCAPE | KEY_MASK_CTRL, U"Ctrl+Escape" },
		{ KEY_PLUS | KEY_MASK_CTRL, U"Ctrl+Plus" },
		{ KEY_UNKNOWN, U"Unknown" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(get_keycode_string(Key(c.code)), String(c.text)) << c.code;
	}
}

TEST(Keyboard, ParsingKeyCombinations) {
	struct Case {
		const char *text;
		uint32_t code;
	};
	const Case cases[] = {
		{ "ctrl+shift+a", 0x41 | KEY_MASK_CTRL | KEY_MASK_SHIFT },
		{ "CTRL+SHIFT+A", 0x41 | KEY_MASK_CTRL | KEY_MASK_SHIFT },
		{ "Shift+Ctrl+A", 0x41 | KEY_MASK_CTRL | KEY_MASK_SHIFT },
		{ "Alt+Windows+F5", KEY_F5 | KEY_MASK_ALT | KEY_MASK_META },
		{ "Ctrl+Ctrl+S", KEY_S | KEY_MASK_CTRL },
		{ "Kp Enter", 0x400006 },
		{ "kp enter", 0x400006 },
		{ "Ctrl+Kp 5", KEY_KP_5 | KEY_MASK_CTRL },
		{ "Escape", KEY_ESCAPE },
		{ "On-screen keyboard", KEY_KEYBOARD },
		// An unknown key name gives 0, with the modifiers still set.
		{ "Ctrl+Shift+Banana", KEY_MASK_CTRL | KEY_MASK_SHIFT },
		{ "Banana", 0 },
		// The last piece is empty.
		{ "Ctrl+", KEY_MASK_CTRL },
		{ "A+", 0 },
		{ "+", 0 },
		{ "", 0 },
		// Pieces that name no modifier are ignored.
		{ "Hyper+A", KEY_A },
		{ "Meta+Command+A", KEY_A },
		{ "Ctrl++A", KEY_A | KEY_MASK_CTRL },
		// Names must match whole, without spaces around them.
		{ " Ctrl+A", KEY_A },
		{ "Ctrl+ A", KEY_MASK_CTRL },
		// A modifier name as the key is that key.
		{ "Shift", KEY_SHIFT },
		{ "Ctrl+Alt", KEY_ALT | KEY_MASK_CTRL },
		{ "Windows", KEY_META },
		// A single character is a key only under its table name.
		{ "a", KEY_A },
		{ "\xe9", 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(uint32_t(find_keycode_from_string(c.text)), c.code) << c.text;
	}
	// The parser never sets the command-or-control bit.
	EXPECT_EQ(find_keycode_from_string(get_keycode_string(KEY_MASK_CMD_OR_CTRL | KEY_S)), KEY_MASK_CTRL | KEY_S);
}

TEST(Keyboard, KeysThatProduceText) {
	struct Case {
		uint32_t code;
		bool unicode;
	};
	const Case cases[] = {
		{ KEY_ESCAPE, false },
		{ 0x400001, false },
		{ KEY_F35, false },
		{ 0x40003E, false },
		{ KEY_SHIFT, false },
		{ 0x40003F, true },
		{ 0x400041, true },
		{ KEY_MENU, false },
		{ KEY_HYPER, false },
		{ 0x400044, true },
		{ KEY_HELP, false },
		{ 0x400046, true },
		{ 0x400047, true },
		{ KEY_BACK, false },
		{ KEY_VOLUMEUP, false },
		{ 0x40004F, true },
		{ 0x400053, true },
		{ KEY_MEDIAPLAY, false },
		{ KEY_JIS_KANA, false },
		{ 0x400074, true },
		{ KEY_KP_MULTIPLY, true },
		{ KEY_KP_5, true },
		{ KEY_A, true },
		{ 0, true },
		{ 0x400000, true },
		{ KEY_UNKNOWN, true },
		{ 0xE9, true },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(is_keycode_unicode(c.code), c.unicode) << std::hex << c.code;
	}
}

TEST(Keyboard, CharacterFilters) {
	struct Case {
		char32_t ch;
		char32_t filtered;
		uint32_t keycode; // With fallback KEY_UNKNOWN.
		uint32_t label; // With fallback KEY_UNKNOWN.
	};
	const Case cases[] = {
		{ 0, 0, KEY_UNKNOWN, KEY_UNKNOWN },
		{ 8, 0, KEY_UNKNOWN, KEY_UNKNOWN },
		{ 31, 0, KEY_UNKNOWN, KEY_UNKNOWN },
		{ 32, 32, KEY_SPACE, KEY_SPACE },
		{ U'a', U'a', KEY_A, KEY_A },
		{ U'Z', U'Z', KEY_Z, KEY_Z },
		{ U'~', U'~', KEY_ASCIITILDE, KEY_ASCIITILDE },
		{ 127, 0, KEY_UNKNOWN, KEY_UNKNOWN },
		{ 128, 128, KEY_UNKNOWN, 128 },
		// Beyond ASCII only the label takes the character, upper-cased.
		{ 0xE9, 0xE9, KEY_UNKNOWN, 0xC9 },
		{ 0x3B1, 0x3B1, KEY_UNKNOWN, 0x391 },
		{ 0x4E2D, 0x4E2D, KEY_UNKNOWN, 0x4E2D },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(uint32_t(c.ch));
		EXPECT_EQ(filter_control_char(c.ch), c.filtered);
		EXPECT_EQ(uint32_t(keycode_from_char(c.ch, KEY_UNKNOWN)), c.keycode);
		EXPECT_EQ(uint32_t(key_label_from_char(c.ch, KEY_UNKNOWN)), c.label);
	}
	EXPECT_EQ(keycode_from_char(200, KEY_F1), KEY_F1);
	EXPECT_EQ(key_label_from_char(10, KEY_ENTER), KEY_ENTER);
}
