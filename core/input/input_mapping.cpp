// The controller mapping database of Input: mapping texts in the SDL game
// controller mapping format parsed into bindings, the joypads' mapping
// indexes kept valid as entries come and go, and the translation of raw
// buttons, axes and hats into standard joypad buttons and axes.

#include "core/input/input.h"

#include "core/string/print_string.h"
#include "core/variant/vformat.h"

namespace input_mapping_local {

// The standard names, indexed by JoyButton and JoyAxis.
const char *const button_names[(size_t)JoyButton::SDL_MAX] = {
	"a",
	"b",
	"x",
	"y",
	"back",
	"guide",
	"start",
	"leftstick",
	"rightstick",
	"leftshoulder",
	"rightshoulder",
	"dpup",
	"dpdown",
	"dpleft",
	"dpright",
	"misc1",
	"paddle1",
	"paddle2",
	"paddle3",
	"paddle4",
	"touchpad",
	"misc2",
	"misc3",
	"misc4",
	"misc5",
	"misc6",
};

const char *const axis_names[(size_t)JoyAxis::SDL_MAX] = {
	"leftx",
	"lefty",
	"rightx",
	"righty",
	"lefttrigger",
	"righttrigger",
};

JoyButton button_from_name(const String &p_name) {
	for (int i = 0; i < (int)JoyButton::SDL_MAX; i++) {
		if (p_name == button_names[i]) {
			return JoyButton(i);
		}
	}
	return JoyButton::INVALID;
}

JoyAxis axis_from_name(const String &p_name) {
	for (int i = 0; i < (int)JoyAxis::SDL_MAX; i++) {
		if (p_name == axis_names[i]) {
			return JoyAxis(i);
		}
	}
	return JoyAxis::INVALID;
}

} // namespace input_mapping_local

void Input::parse_mapping(const String &p_mapping) {
	MutexLock lock(state_lock);
	using namespace input_mapping_local;

	const Vector<String> entry = p_mapping.split(",");
	if (entry.size() < 2) {
		return;
	}
	ControllerMapping mapping;
	mapping.guid = entry[0];
	mapping.name = entry[1];

	for (int idx = 2; idx < entry.size(); idx++) {
		if (entry[idx].is_empty()) {
			continue;
		}
		String output = entry[idx].get_slicec(':', 0).remove_char(' ');
		String input = entry[idx].get_slicec(':', 1).remove_char(' ');
		if (output.is_empty() || input.length() < 2) {
			continue;
		}
		if (output == "platform" || output == "hint") {
			continue;
		}

		JoyAxisRange output_range = FULL_AXIS;
		if (output[0] == '+' || output[0] == '-') {
			ERR_CONTINUE_MSG(output.length() < 2, vformat("Invalid output entry \"%s\" in mapping:\n%s", entry[idx], p_mapping));
			output_range = output[0] == '+' ? POSITIVE_HALF_AXIS : NEGATIVE_HALF_AXIS;
			output = output.substr(1);
		}

		JoyAxisRange input_range = FULL_AXIS;
		if (input[0] == '+') {
			input_range = POSITIVE_HALF_AXIS;
			input = input.substr(1);
		} else if (input[0] == '-') {
			input_range = NEGATIVE_HALF_AXIS;
			input = input.substr(1);
		}
		bool invert_axis = false;
		if (input[input.length() - 1] == '~') {
			invert_axis = true;
			input = input.left(input.length() - 1);
		}

		const JoyButton output_button = button_from_name(output);
		const JoyAxis output_axis = axis_from_name(output);
		if (output_button == JoyButton::INVALID && output_axis == JoyAxis::INVALID) {
			print_verbose(vformat("Unrecognized output string \"%s\" in mapping:\n%s", output, p_mapping));
			continue;
		}
		ERR_CONTINUE_MSG(output_button != JoyButton::INVALID && output_axis != JoyAxis::INVALID, vformat("Output string \"%s\" matched both button and axis in mapping:\n%s", output, p_mapping));

		MappingBinding binding;
		if (output_button != JoyButton::INVALID) {
			binding.output_type = TYPE_BUTTON;
			binding.output.button = output_button;
		} else {
			binding.output_type = TYPE_AXIS;
			binding.output.axis.axis = output_axis;
			binding.output.axis.range = output_range;
		}

		switch (input[0]) {
			case 'b':
				binding.input_type = TYPE_BUTTON;
				binding.input.button = JoyButton(input.substr(1).to_int());
				break;
			case 'a':
				binding.input_type = TYPE_AXIS;
				binding.input.axis.axis = JoyAxis(input.substr(1).to_int());
				binding.input.axis.range = input_range;
				binding.input.axis.invert = invert_axis;
				break;
			case 'h':
				ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.', vformat("Invalid had input \"%s\" in mapping:\n%s", input, p_mapping));
				binding.input_type = TYPE_HAT;
				binding.input.hat.hat = int(input.substr(1, 1).to_int());
				binding.input.hat.hat_mask = int(input.substr(3).to_int());
				break;
			default:
				ERR_CONTINUE_MSG(true, vformat("Unrecognized input string \"%s\" in mapping:\n%s", input, p_mapping));
		}
		mapping.bindings.push_back(binding);
	}
	mapping_db.push_back(mapping);
}

void Input::add_joy_mapping(const String &p_mapping, bool p_update_existing) {
	parse_mapping(p_mapping);
	if (!p_update_existing) {
		return;
	}
	const String guid = p_mapping.get_slicec(',', 0);
	for (KeyValue<int, JoypadRecord> &E : joy_names) {
		if (String(E.value.guid) == guid) {
			set_joypad_mapping(E.value, mapping_db.size() - 1);
		}
	}
}

void Input::remove_joy_mapping(const String &p_guid) {
	// The removed indexes, highest first.
	LocalVector<int> removed;
	int removed_below_fallback = 0;
	for (int i = mapping_db.size() - 1; i >= 0; i--) {
		if (mapping_db[i].guid != p_guid) {
			continue;
		}
		mapping_db.remove_at(i);
		removed.push_back(i);
		if (i < fallback_mapping) {
			removed_below_fallback++;
		} else if (i == fallback_mapping) {
			fallback_mapping = -1;
			WARN_PRINT_ONCE(vformat("Removed fallback joypad input mapping \"%s\". This could lead to joypads not working as intended.", p_guid));
		}
	}
	if (removed.is_empty()) {
		return;
	}
	if (fallback_mapping > 0) {
		fallback_mapping -= removed_below_fallback;
	}

	for (KeyValue<int, JoypadRecord> &E : joy_names) {
		const int mapping = E.value.mapping;
		int shift = 0;
		bool gone = false;
		for (int index : removed) {
			if (index == mapping) {
				gone = true;
				break;
			}
			if (index < mapping) {
				shift++;
			}
		}
		set_joypad_mapping(E.value, gone ? fallback_mapping : mapping - shift);
	}
}

void Input::set_fallback_mapping(const String &p_guid) {
	for (int i = 0; i < mapping_db.size(); i++) {
		if (mapping_db[i].guid == p_guid) {
			fallback_mapping = i;
			return;
		}
	}
}

void Input::set_joypad_mapping(JoypadRecord &r_joypad, int p_index) {
	if (p_index != fallback_mapping && p_index >= 0 && p_index < mapping_db.size() && r_joypad.guid != StringName("__XINPUT_DEVICE__")) {
		// The joypad shows the database's name for its type.
		r_joypad.name = mapping_db[p_index].name;
	}
	r_joypad.mapping = p_index;
}

/* Translation */

Input::JoyEvent Input::_get_mapped_button_event(const ControllerMapping &p_mapping, JoyButton p_button) {
	JoyEvent event;
	for (const MappingBinding &binding : p_mapping.bindings) {
		if (binding.input_type != TYPE_BUTTON || binding.input.button != p_button) {
			continue;
		}
		event.type = binding.output_type;
		switch (binding.output_type) {
			case TYPE_BUTTON:
				event.index = (int)binding.output.button;
				return event;
			case TYPE_AXIS:
				event.index = (int)binding.output.axis.axis;
				event.value = binding.output.axis.range == NEGATIVE_HALF_AXIS ? -1.0f : 1.0f;
				return event;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				event = JoyEvent();
		}
	}
	return event;
}

Input::JoyEvent Input::_get_mapped_axis_event(const ControllerMapping &p_mapping, JoyAxis p_axis, float p_value, JoyAxisRange &r_range) {
	JoyEvent event;
	for (const MappingBinding &binding : p_mapping.bindings) {
		if (binding.input_type != TYPE_AXIS || binding.input.axis.axis != p_axis) {
			continue;
		}
		float value = p_value;
		if (binding.input.axis.invert) {
			value = -value;
		}
		const JoyAxisRange input_range = binding.input.axis.range;
		if (!(input_range == FULL_AXIS || (input_range == POSITIVE_HALF_AXIS && value >= 0.0f) || (input_range == NEGATIVE_HALF_AXIS && value < 0.0f))) {
			continue;
		}
		// The value shifted into [0, 1].
		float shifted;
		if (input_range == FULL_AXIS) {
			shifted = (value + 1.0f) / 2.0f;
		} else if (input_range == POSITIVE_HALF_AXIS) {
			shifted = value;
		} else {
			shifted = value + 1.0f;
		}

		event.type = binding.output_type;
		switch (binding.output_type) {
			case TYPE_BUTTON:
				event.index = (int)binding.output.button;
				if (input_range == FULL_AXIS) {
					event.value = shifted * 2.0f - 1.0f;
				} else if (input_range == POSITIVE_HALF_AXIS) {
					event.value = shifted;
				} else {
					event.value = 1.0f - shifted;
				}
				return event;
			case TYPE_AXIS: {
				event.index = (int)binding.output.axis.axis;
				const JoyAxisRange output_range = binding.output.axis.range;
				r_range = output_range;
				if (input_range == output_range) {
					event.value = value;
				} else if (output_range == FULL_AXIS) {
					event.value = shifted * 2.0f - 1.0f;
				} else if (output_range == POSITIVE_HALF_AXIS) {
					event.value = shifted;
				} else {
					event.value = shifted - 1.0f;
				}
				return event;
			}
			default:
				ERR_PRINT_ONCE("Joypad axis mapping error.");
				event = JoyEvent();
		}
	}
	return event;
}

void Input::_get_mapped_hat_events(const ControllerMapping &p_mapping, int p_hat, JoyEvent r_events[HAT_MAX]) {
	for (const MappingBinding &binding : p_mapping.bindings) {
		if (binding.input_type != TYPE_HAT || binding.input.hat.hat != p_hat) {
			continue;
		}
		int direction;
		switch (binding.input.hat.hat_mask) {
			case HAT_MASK_UP:
				direction = HAT_UP;
				break;
			case HAT_MASK_RIGHT:
				direction = HAT_RIGHT;
				break;
			case HAT_MASK_DOWN:
				direction = HAT_DOWN;
				break;
			case HAT_MASK_LEFT:
				direction = HAT_LEFT;
				break;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				continue;
		}

		r_events[direction].type = binding.output_type;
		switch (binding.output_type) {
			case TYPE_BUTTON:
				r_events[direction].index = (int)binding.output.button;
				break;
			case TYPE_AXIS:
				r_events[direction].index = (int)binding.output.axis.axis;
				r_events[direction].value = binding.output.axis.range == NEGATIVE_HALF_AXIS ? -1.0f : 1.0f;
				break;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				r_events[direction] = JoyEvent();
		}
	}
}
