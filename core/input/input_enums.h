#pragma once

// The global enumerations of input: mouse buttons and their mask bits,
// joypad buttons and axes and the side of a twin key, and the binding
// descriptions of these and of the key enumerations (so bound methods and
// properties can take them).

#include "core/object/type_info.h"
#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"

enum class KeyLocation : int32_t {
	UNSPECIFIED = 0,
	LEFT = 1,
	RIGHT = 2,
};

enum class MouseButton : int32_t {
	NONE = 0,
	LEFT = 1,
	RIGHT = 2,
	MIDDLE = 3,
	WHEEL_UP = 4,
	WHEEL_DOWN = 5,
	WHEEL_LEFT = 6,
	WHEEL_RIGHT = 7,
	MB_XBUTTON1 = 8,
	MB_XBUTTON2 = 9,
};

enum class MouseButtonMask : int64_t {
	NONE = 0,
	LEFT = 1,
	RIGHT = 2,
	MIDDLE = 4,
	MB_XBUTTON1 = 128,
	MB_XBUTTON2 = 256,
};

enum class JoyButton : int32_t {
	INVALID = -1,
	A = 0,
	B = 1,
	X = 2,
	Y = 3,
	BACK = 4,
	GUIDE = 5,
	START = 6,
	LEFT_STICK = 7,
	RIGHT_STICK = 8,
	LEFT_SHOULDER = 9,
	RIGHT_SHOULDER = 10,
	DPAD_UP = 11,
	DPAD_DOWN = 12,
	DPAD_LEFT = 13,
	DPAD_RIGHT = 14,
	MISC1 = 15,
	PADDLE1 = 16,
	PADDLE2 = 17,
	PADDLE3 = 18,
	PADDLE4 = 19,
	TOUCHPAD = 20,
	MISC2 = 21,
	MISC3 = 22,
	MISC4 = 23,
	MISC5 = 24,
	MISC6 = 25,
	SDL_MAX = 26,
	MAX = 128,
};

enum class JoyAxis : int32_t {
	INVALID = -1,
	LEFT_X = 0,
	LEFT_Y = 1,
	RIGHT_X = 2,
	RIGHT_Y = 3,
	TRIGGER_LEFT = 4,
	TRIGGER_RIGHT = 5,
	SDL_MAX = 6,
	MAX = 10,
};

QUARN_VARIANT_ENUM(Key)
QUARN_VARIANT_ENUM(KeyModifierMask)
QUARN_VARIANT_ENUM(KeyLocation)
QUARN_VARIANT_ENUM(MouseButton)
QUARN_VARIANT_ENUM(MouseButtonMask)
QUARN_VARIANT_ENUM(JoyButton)
QUARN_VARIANT_ENUM(JoyAxis)
QUARN_VARIANT_ENUM(MIDIMessage)

// The mask bit of a mouse button: bit n - 1 for button n. Button 0 (none) has
// no bit.
inline MouseButtonMask mouse_button_to_mask(MouseButton button) {
	ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
	const int32_t index = int32_t(button);
	return index >= 1 && index <= 64 ? MouseButtonMask(int64_t(uint64_t(1) << (index - 1))) : MouseButtonMask::NONE;
}
