#pragma once

// Key codes and their names.
//
// A key code is 32 bits: the key itself in bits 0-22 (a printable key is its
// Unicode code point; keys without a character count up from `KEY_SPECIAL`)
// and the modifiers held with it in bits 24-30. The text form of a key
// combination joins the modifier names and the key name with "+", for
// example "Ctrl+Shift+A".

#include "core/string/ustring.h"

enum Key : uint32_t {
	KEY_NONE = 0,
	// Keys without a character count up from here.
	KEY_SPECIAL = 0x400000,
	KEY_ESCAPE = 0x400001,
	KEY_TAB = 0x400002,
	KEY_BACKTAB = 0x400003,
	KEY_BACKSPACE = 0x400004,
	KEY_ENTER = 0x400005,
	KEY_KP_ENTER = 0x400006,
	KEY_INSERT = 0x400007,
	KEY_DELETE = 0x400008,
	KEY_PAUSE = 0x400009,
	KEY_PRINT = 0x40000A,
	KEY_SYSREQ = 0x40000B,
	KEY_CLEAR = 0x40000C,
	KEY_HOME = 0x40000D,
	KEY_END = 0x40000E,
	KEY_LEFT = 0x40000F,
	KEY_UP = 0x400010,
	KEY_RIGHT = 0x400011,
	KEY_DOWN = 0x400012,
	KEY_PAGEUP = 0x400013,
	KEY_PAGEDOWN = 0x400014,
	KEY_SHIFT = 0x400015,
	KEY_CTRL = 0x400016,
	KEY_META = 0x400017,
	KEY_ALT = 0x400018,
	KEY_CAPSLOCK = 0x400019,
	KEY_NUMLOCK = 0x40001A,
	KEY_SCROLLLOCK = 0x40001B,
	KEY_F1 = 0x40001C,
	KEY_F2 = 0x40001D,
	KEY_F3 = 0x40001E,
	KEY_F4 = 0x40001F,
	KEY_F5 = 0x400020,
	KEY_F6 = 0x400021,
	KEY_F7 = 0x400022,
	KEY_F8 = 0x400023,
	KEY_F9 = 0x400024,
	KEY_F10 = 0x400025,
	KEY_F11 = 0x400026,
	KEY_F12 = 0x400027,
	KEY_F13 = 0x400028,
	KEY_F14 = 0x400029,
	KEY_F15 = 0x40002A,
	KEY_F16 = 0x40002B,
	KEY_F17 = 0x40002C,
	KEY_F18 = 0x40002D,
	KEY_F19 = 0x40002E,
	KEY_F20 = 0x40002F,
	KEY_F21 = 0x400030,
	KEY_F22 = 0x400031,
	KEY_F23 = 0x400032,
	KEY_F24 = 0x400033,
	KEY_F25 = 0x400034,
	KEY_F26 = 0x400035,
	KEY_F27 = 0x400036,
	KEY_F28 = 0x400037,
	KEY_F29 = 0x400038,
	KEY_F30 = 0x400039,
	KEY_F31 = 0x40003A,
	KEY_F32 = 0x40003B,
	KEY_F33 = 0x40003C,
	KEY_F34 = 0x40003D,
	KEY_F35 = 0x40003E,
	KEY_MENU = 0x400042,
	KEY_HYPER = 0x400043,
	KEY_HELP = 0x400045,
	KEY_BACK = 0x400048,
	KEY_FORWARD = 0x400049,
	KEY_STOP = 0x40004A,
	KEY_REFRESH = 0x40004B,
	KEY_VOLUMEDOWN = 0x40004C,
	KEY_VOLUMEMUTE = 0x40004D,
	KEY_VOLUMEUP = 0x40004E,
	KEY_MEDIAPLAY = 0x400054,
	KEY_MEDIASTOP = 0x400055,
	KEY_MEDIAPREVIOUS = 0x400056,
	KEY_MEDIANEXT = 0x400057,
	KEY_MEDIARECORD = 0x400058,
	KEY_HOMEPAGE = 0x400059,
	KEY_FAVORITES = 0x40005A,
	KEY_SEARCH = 0x40005B,
	KEY_STANDBY = 0x40005C,
	KEY_OPENURL = 0x40005D,
	KEY_LAUNCHMAIL = 0x40005E,
	KEY_LAUNCHMEDIA = 0x40005F,
	KEY_LAUNCH0 = 0x400060,
	KEY_LAUNCH1 = 0x400061,
	KEY_LAUNCH2 = 0x400062,
	KEY_LAUNCH3 = 0x400063,
	KEY_LAUNCH4 = 0x400064,
	KEY_LAUNCH5 = 0x400065,
	KEY_LAUNCH6 = 0x400066,
	KEY_LAUNCH7 = 0x400067,
	KEY_LAUNCH8 = 0x400068,
	KEY_LAUNCH9 = 0x400069,
	KEY_LAUNCHA = 0x40006A,
	KEY_LAUNCHB = 0x40006B,
	KEY_LAUNCHC = 0x40006C,
	KEY_LAUNCHD = 0x40006D,
	KEY_LAUNCHE = 0x40006E,
	KEY_LAUNCHF = 0x40006F,
	KEY_GLOBE = 0x400070,
	KEY_KEYBOARD = 0x400071,
	KEY_JIS_EISU = 0x400072,
	KEY_JIS_KANA = 0x400073,
	KEY_KP_MULTIPLY = 0x400081,
	KEY_KP_DIVIDE = 0x400082,
	KEY_KP_SUBTRACT = 0x400083,
	KEY_KP_PERIOD = 0x400084,
	KEY_KP_ADD = 0x400085,
	KEY_KP_0 = 0x400086,
	KEY_KP_1 = 0x400087,
	KEY_KP_2 = 0x400088,
	KEY_KP_3 = 0x400089,
	KEY_KP_4 = 0x40008A,
	KEY_KP_5 = 0x40008B,
	KEY_KP_6 = 0x40008C,
	KEY_KP_7 = 0x40008D,
	KEY_KP_8 = 0x40008E,
	KEY_KP_9 = 0x40008F,
	KEY_SPACE = 0x20,
	KEY_EXCLAM = 0x21,
	KEY_QUOTEDBL = 0x22,
	KEY_NUMBERSIGN = 0x23,
	KEY_DOLLAR = 0x24,
	KEY_PERCENT = 0x25,
	KEY_AMPERSAND = 0x26,
	KEY_APOSTROPHE = 0x27,
	KEY_PARENLEFT = 0x28,
	KEY_PARENRIGHT = 0x29,
	KEY_ASTERISK = 0x2A,
	KEY_PLUS = 0x2B,
	KEY_COMMA = 0x2C,
	KEY_MINUS = 0x2D,
	KEY_PERIOD = 0x2E,
	KEY_SLASH = 0x2F,
	KEY_0 = 0x30,
	KEY_1 = 0x31,
	KEY_2 = 0x32,
	KEY_3 = 0x33,
	KEY_4 = 0x34,
	KEY_5 = 0x35,
	KEY_6 = 0x36,
	KEY_7 = 0x37,
	KEY_8 = 0x38,
	KEY_9 = 0x39,
	KEY_COLON = 0x3A,
	KEY_SEMICOLON = 0x3B,
	KEY_LESS = 0x3C,
	KEY_EQUAL = 0x3D,
	KEY_GREATER = 0x3E,
	KEY_QUESTION = 0x3F,
	KEY_AT = 0x40,
	KEY_A = 0x41,
	KEY_B = 0x42,
	KEY_C = 0x43,
	KEY_D = 0x44,
	KEY_E = 0x45,
	KEY_F = 0x46,
	KEY_G = 0x47,
	KEY_H = 0x48,
	KEY_I = 0x49,
	KEY_J = 0x4A,
	KEY_K = 0x4B,
	KEY_L = 0x4C,
	KEY_M = 0x4D,
	KEY_N = 0x4E,
	KEY_O = 0x4F,
	KEY_P = 0x50,
	KEY_Q = 0x51,
	KEY_R = 0x52,
	KEY_S = 0x53,
	KEY_T = 0x54,
	KEY_U = 0x55,
	KEY_V = 0x56,
	KEY_W = 0x57,
	KEY_X = 0x58,
	KEY_Y = 0x59,
	KEY_Z = 0x5A,
	KEY_BRACKETLEFT = 0x5B,
	KEY_BACKSLASH = 0x5C,
	KEY_BRACKETRIGHT = 0x5D,
	KEY_ASCIICIRCUM = 0x5E,
	KEY_UNDERSCORE = 0x5F,
	KEY_QUOTELEFT = 0x60,
	KEY_BRACELEFT = 0x7B,
	KEY_BAR = 0x7C,
	KEY_BRACERIGHT = 0x7D,
	KEY_ASCIITILDE = 0x7E,
	KEY_YEN = 0xA5,
	KEY_SECTION = 0xA7,
	KEY_UNKNOWN = 0x7FFFFF,
	// The bits of a key code that name the key.
	KEY_CODE_MASK = 0x7FFFFF,
};

enum KeyModifierMask : uint32_t {
	KEY_MODIFIER_MASK = 0x7F000000,
	// The platform's command key where it has one, control elsewhere.
	KEY_MASK_CMD_OR_CTRL = 0x1000000,
	KEY_MASK_SHIFT = 0x2000000,
	KEY_MASK_ALT = 0x4000000,
	KEY_MASK_META = 0x8000000,
	KEY_MASK_CTRL = 0x10000000,
	KEY_MASK_KPAD = 0x20000000,
	KEY_MASK_GROUP_SWITCH = 0x40000000,
};

// Combining keys and modifiers keeps the `Key` type.
constexpr Key operator|(Key p_a, KeyModifierMask p_b) {
	return Key(uint32_t(p_a) | uint32_t(p_b));
}
constexpr Key operator|(KeyModifierMask p_a, Key p_b) {
	return Key(uint32_t(p_a) | uint32_t(p_b));
}
constexpr Key operator|(KeyModifierMask p_a, KeyModifierMask p_b) {
	return Key(uint32_t(p_a) | uint32_t(p_b));
}
constexpr Key operator&(Key p_a, KeyModifierMask p_b) {
	return Key(uint32_t(p_a) & uint32_t(p_b));
}
constexpr Key operator&(Key p_a, Key p_b) {
	return Key(uint32_t(p_a) & uint32_t(p_b));
}
inline Key &operator|=(Key &p_a, KeyModifierMask p_b) {
	return p_a = p_a | p_b;
}
inline Key &operator|=(Key &p_a, Key p_b) {
	return p_a = Key(uint32_t(p_a) | uint32_t(p_b));
}

// The text of a key code with its modifiers: the modifier names (control,
// alt, shift, then meta) and the key's name joined with "+". A key without a
// name is written as its character; a code of 0 gives the empty string.
String get_keycode_string(Key p_code);
// Parses the text form, ignoring case: the last "+" piece names the key (0
// when no name matches) and the earlier pieces add modifiers.
Key find_keycode_from_string(const String &p_code);
// False for the keys without a character (Escape to F35, Menu to JIS Kana),
// true for everything else.
bool is_keycode_unicode(char32_t p_keycode);

// The name of the first key with exactly this code, or "".
const char *find_key_name(Key p_keycode);
// The name table: get_key_name_count() records; the index is not checked.
int get_key_name_count();
Key get_key_code_by_index(int p_index);
const char *get_key_name_by_index(int p_index);

// Filters for incoming characters.
// 0 for control characters (below 32, and 127), else the character.
char32_t filter_control_char(char32_t p_char);
// The upper-case character for 32 to 126, else p_fallback.
Key keycode_from_char(char32_t p_char, Key p_fallback);
// p_fallback for control characters (below 32, and 127), else the
// upper-case character.
Key key_label_from_char(char32_t p_char, Key p_fallback);
