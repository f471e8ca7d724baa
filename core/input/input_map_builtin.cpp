// The built-in "ui_" actions: the bindings through which GUI controls react
// to keys and game controllers, their ".macos" variants, and their display
// names.

#include "core/input/input_map.h"

#include "core/os/os.h"

namespace input_map_builtin_local {

// Made from a key code with modifier bits, as a key code.
Ref<InputEvent> key(uint32_t p_code) {
	return InputEventKey::create_reference(Key(p_code));
}

// On every device.
Ref<InputEvent> button(JoyButton p_button) {
	return InputEventJoypadButton::create_reference(p_button, InputEvent::DEVICE_ID_EMULATION);
}

Ref<InputEvent> axis(JoyAxis p_axis, float p_value) {
	return InputEventJoypadMotion::create_reference(p_axis, p_value, InputEvent::DEVICE_ID_EMULATION);
}

bool platform_has_feature(const String &p_feature) {
	OS *os = OS::get_singleton();
	return os && os->has_feature(p_feature);
}

} // namespace input_map_builtin_local

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions() {
	if (!builtin_cache.is_empty()) {
		return builtin_cache;
	}
	using namespace input_map_builtin_local;
	const auto add = [this](const char *p_name, std::initializer_list<Ref<InputEvent>> p_events) {
		List<Ref<InputEvent>> &events = builtin_cache[p_name];
		for (const Ref<InputEvent> &event : p_events) {
			events.push_back(event);
		}
	};

	add("ui_accept", { key(KEY_ENTER), key(KEY_KP_ENTER), key(KEY_SPACE) });
	add("ui_select", { button(JoyButton::Y), key(KEY_SPACE) });
	add("ui_cancel", { key(KEY_ESCAPE) });
	add("ui_close_dialog", { key(KEY_ESCAPE) });
	add("ui_close_dialog.macos", { key(KEY_MASK_META | KEY_W), key(KEY_ESCAPE) });
	add("ui_focus_next", { key(KEY_TAB) });
	add("ui_focus_prev", { key(KEY_MASK_SHIFT | KEY_TAB) });
	add("ui_left", { key(KEY_LEFT), button(JoyButton::DPAD_LEFT), axis(JoyAxis::LEFT_X, -1.0f) });
	add("ui_right", { key(KEY_RIGHT), button(JoyButton::DPAD_RIGHT), axis(JoyAxis::LEFT_X, 1.0f) });
	add("ui_up", { key(KEY_UP), button(JoyButton::DPAD_UP), axis(JoyAxis::LEFT_Y, -1.0f) });
	add("ui_down", { key(KEY_DOWN), button(JoyButton::DPAD_DOWN), axis(JoyAxis::LEFT_Y, 1.0f) });
	add("ui_page_up", { key(KEY_PAGEUP) });
	add("ui_page_down", { key(KEY_PAGEDOWN) });
	add("ui_home", { key(KEY_HOME) });
	add("ui_end", { key(KEY_END) });
	add("ui_accessibility_drag_and_drop", {});
	add("ui_cut", { key(KEY_MASK_CMD_OR_CTRL | KEY_X), key(KEY_MASK_SHIFT | KEY_DELETE) });
	add("ui_copy", { key(KEY_MASK_CMD_OR_CTRL | KEY_C), key(KEY_MASK_CMD_OR_CTRL | KEY_INSERT) });
	add("ui_focus_mode", { key(KEY_MASK_CTRL | KEY_M) });
	add("ui_paste", { key(KEY_MASK_CMD_OR_CTRL | KEY_V), key(KEY_MASK_SHIFT | KEY_INSERT) });
	add("ui_undo", { key(KEY_MASK_CMD_OR_CTRL | KEY_Z) });
	add("ui_redo", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_Z), key(KEY_MASK_CMD_OR_CTRL | KEY_Y) });
	add("ui_text_completion_query", { key(KEY_MASK_CTRL | KEY_SPACE) });
	add("ui_text_completion_accept", { key(KEY_TAB), key(KEY_ENTER), key(KEY_KP_ENTER) });
	add("ui_text_completion_replace", { key(KEY_MASK_SHIFT | KEY_TAB), key(KEY_MASK_SHIFT | KEY_ENTER), key(KEY_MASK_SHIFT | KEY_KP_ENTER) });
	add("ui_text_newline", { key(KEY_ENTER), key(KEY_KP_ENTER), key(KEY_MASK_SHIFT | KEY_ENTER), key(KEY_MASK_SHIFT | KEY_KP_ENTER) });
	add("ui_text_newline_blank", { key(KEY_MASK_CMD_OR_CTRL | KEY_ENTER), key(KEY_MASK_CMD_OR_CTRL | KEY_KP_ENTER) });
	add("ui_text_newline_above", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_ENTER), key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_KP_ENTER) });
	add("ui_text_indent", { key(KEY_TAB) });
	add("ui_text_dedent", { key(KEY_MASK_SHIFT | KEY_TAB) });
	add("ui_text_backspace", { key(KEY_BACKSPACE), key(KEY_MASK_SHIFT | KEY_BACKSPACE) });
	add("ui_text_backspace_word", { key(KEY_MASK_CMD_OR_CTRL | KEY_BACKSPACE) });
	add("ui_text_backspace_word.macos", { key(KEY_MASK_ALT | KEY_BACKSPACE) });
	add("ui_text_backspace_all_to_left", {});
	add("ui_text_backspace_all_to_left.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_BACKSPACE) });
	add("ui_text_delete", { key(KEY_DELETE) });
	add("ui_text_delete_word", { key(KEY_MASK_CMD_OR_CTRL | KEY_DELETE) });
	add("ui_text_delete_word.macos", { key(KEY_MASK_ALT | KEY_DELETE) });
	add("ui_text_delete_all_to_right", {});
	add("ui_text_delete_all_to_right.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_DELETE) });
	add("ui_text_caret_left", { key(KEY_LEFT) });
	add("ui_text_caret_word_left", { key(KEY_MASK_CMD_OR_CTRL | KEY_LEFT) });
	add("ui_text_caret_word_left.macos", { key(KEY_MASK_ALT | KEY_LEFT) });
	add("ui_text_caret_right", { key(KEY_RIGHT) });
	add("ui_text_caret_word_right", { key(KEY_MASK_CMD_OR_CTRL | KEY_RIGHT) });
	add("ui_text_caret_word_right.macos", { key(KEY_MASK_ALT | KEY_RIGHT) });
	add("ui_text_caret_up", { key(KEY_UP) });
	add("ui_text_caret_down", { key(KEY_DOWN) });
	add("ui_text_caret_line_start", { key(KEY_HOME) });
	add("ui_text_caret_line_start.macos", { key(KEY_MASK_CTRL | KEY_A), key(KEY_MASK_CMD_OR_CTRL | KEY_LEFT), key(KEY_HOME) });
	add("ui_text_caret_line_end", { key(KEY_END) });
	add("ui_text_caret_line_end.macos", { key(KEY_MASK_CTRL | KEY_E), key(KEY_MASK_CMD_OR_CTRL | KEY_RIGHT), key(KEY_END) });
	add("ui_text_caret_page_up", { key(KEY_PAGEUP) });
	add("ui_text_caret_page_down", { key(KEY_PAGEDOWN) });
	add("ui_text_caret_document_start", { key(KEY_MASK_CMD_OR_CTRL | KEY_HOME) });
	add("ui_text_caret_document_start.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_UP), key(KEY_MASK_CMD_OR_CTRL | KEY_HOME) });
	add("ui_text_caret_document_end", { key(KEY_MASK_CMD_OR_CTRL | KEY_END) });
	add("ui_text_caret_document_end.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_DOWN), key(KEY_MASK_CMD_OR_CTRL | KEY_END) });
	add("ui_text_caret_add_below", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_DOWN) });
	add("ui_text_caret_add_below.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_L) });
	add("ui_text_caret_add_above", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_UP) });
	add("ui_text_caret_add_above.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_SHIFT | KEY_O) });
	add("ui_text_scroll_up", { key(KEY_MASK_CMD_OR_CTRL | KEY_UP) });
	add("ui_text_scroll_up.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_ALT | KEY_UP) });
	add("ui_text_scroll_down", { key(KEY_MASK_CMD_OR_CTRL | KEY_DOWN) });
	add("ui_text_scroll_down.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_ALT | KEY_DOWN) });
	add("ui_text_select_all", { key(KEY_MASK_CMD_OR_CTRL | KEY_A) });
	add("ui_text_select_word_under_caret", { key(KEY_MASK_ALT | KEY_G) });
	add("ui_text_select_word_under_caret.macos", { key(KEY_MASK_META | KEY_MASK_CTRL | KEY_G) });
	add("ui_text_add_selection_for_next_occurrence", { key(KEY_MASK_CMD_OR_CTRL | KEY_D) });
	add("ui_text_skip_selection_for_next_occurrence", { key(KEY_MASK_CMD_OR_CTRL | KEY_MASK_ALT | KEY_D) });
	add("ui_text_clear_carets_and_selection", { key(KEY_ESCAPE) });
	add("ui_text_toggle_insert_mode", { key(KEY_INSERT) });
	add("ui_menu", { key(KEY_MENU) });
	add("ui_text_submit", { key(KEY_ENTER), key(KEY_KP_ENTER) });
	add("ui_unicode_start", { key(KEY_MASK_SHIFT | KEY_MASK_CTRL | KEY_U) });
	add("ui_graph_duplicate", { key(KEY_MASK_CMD_OR_CTRL | KEY_D) });
	add("ui_graph_delete", { key(KEY_DELETE) });
	add("ui_graph_follow_left", { key(KEY_MASK_CMD_OR_CTRL | KEY_LEFT) });
	add("ui_graph_follow_left.macos", { key(KEY_MASK_ALT | KEY_LEFT) });
	add("ui_graph_follow_right", { key(KEY_MASK_CMD_OR_CTRL | KEY_RIGHT) });
	add("ui_graph_follow_right.macos", { key(KEY_MASK_ALT | KEY_RIGHT) });
	add("ui_filedialog_delete", { key(KEY_DELETE) });
	add("ui_filedialog_up_one_level", { key(KEY_BACKSPACE) });
	add("ui_filedialog_refresh", { key(KEY_F5) });
	add("ui_filedialog_show_hidden", { key(KEY_H) });
	add("ui_filedialog_find", { key(KEY_MASK_CMD_OR_CTRL | KEY_F) });
	add("ui_filedialog_focus_path", { key(KEY_MASK_CMD_OR_CTRL | KEY_L) });
	add("ui_filedialog_focus_path.macos", { key(KEY_MASK_CMD_OR_CTRL | KEY_G), key(KEY_MASK_CMD_OR_CTRL | KEY_L) });
	add("ui_swap_input_direction", { key(KEY_MASK_CMD_OR_CTRL | KEY_QUOTELEFT) });
	add("ui_colorpicker_delete_preset", { button(JoyButton::X), key(KEY_DELETE) });

	return builtin_cache;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions_for_platform() {
	if (!builtin_platform_cache.is_empty()) {
		return builtin_platform_cache;
	}
	const HashMap<String, List<Ref<InputEvent>>> &builtins = get_builtin_actions();

	// The features the platform has, by the base name of their variants.
	HashMap<String, String> features;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		const Vector<String> split = E.key.split(".");
		const String &name = split[0];
		const String feature = split.size() > 1 ? split[1] : String();
		if (!feature.is_empty() && input_map_builtin_local::platform_has_feature(feature)) {
			features[name] = feature;
		}
	}

	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		const Vector<String> split = E.key.split(".");
		const String &name = split[0];
		const String feature = split.size() > 1 ? split[1] : String();
		if (features.has(name) && feature.is_empty()) {
			continue; // A variant for this platform takes the place of the plain entry.
		}
		if (!feature.is_empty() && !input_map_builtin_local::platform_has_feature(feature)) {
			continue;
		}
		builtin_platform_cache[name] = E.value;
	}
	return builtin_platform_cache;
}

void InputMap::load_builtin_actions() {
	const HashMap<String, List<Ref<InputEvent>>> builtins = get_builtin_actions_for_platform();
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		add_action(E.key, DEFAULT_DEADZONE);
		for (const Ref<InputEvent> &event : E.value) {
			if (Object::cast_to<InputEventKey>(event.ptr())) {
				action_add_event(E.key, event);
			}
		}
	}
}

String InputMap::get_builtin_action_display_name(const String &p_name) const {
	static const struct {
		const char *name;
		const char *display_name;
	} display_names[] = {
		{ "ui_accept", "Accept" },
		{ "ui_select", "Select" },
		{ "ui_cancel", "Cancel" },
		{ "ui_close_dialog", "Close Dialog" },
		{ "ui_focus_next", "Focus Next" },
		{ "ui_focus_prev", "Focus Prev" },
		{ "ui_left", "Left" },
		{ "ui_right", "Right" },
		{ "ui_up", "Up" },
		{ "ui_down", "Down" },
		{ "ui_page_up", "Page Up" },
		{ "ui_page_down", "Page Down" },
		{ "ui_home", "Home" },
		{ "ui_end", "End" },
		{ "ui_accessibility_drag_and_drop", "Accessibility: Keyboard Drag and Drop" },
		{ "ui_cut", "Cut" },
		{ "ui_copy", "Copy" },
		{ "ui_focus_mode", "Toggle Tab Focus Mode" },
		{ "ui_paste", "Paste" },
		{ "ui_undo", "Undo" },
		{ "ui_redo", "Redo" },
		{ "ui_text_completion_query", "Completion Query" },
		{ "ui_text_newline", "New Line" },
		{ "ui_text_newline_blank", "New Blank Line" },
		{ "ui_text_newline_above", "New Line Above" },
		{ "ui_text_indent", "Indent" },
		{ "ui_text_dedent", "Dedent" },
		{ "ui_text_backspace", "Backspace" },
		{ "ui_text_backspace_word", "Backspace Word" },
		{ "ui_text_backspace_all_to_left", "Backspace all to Left" },
		{ "ui_text_delete", "Delete" },
		{ "ui_text_delete_word", "Delete Word" },
		{ "ui_text_delete_all_to_right", "Delete all to Right" },
		{ "ui_text_caret_left", "Caret Left" },
		{ "ui_text_caret_word_left", "Caret Word Left" },
		{ "ui_text_caret_right", "Caret Right" },
		{ "ui_text_caret_word_right", "Caret Word Right" },
		{ "ui_text_caret_up", "Caret Up" },
		{ "ui_text_caret_down", "Caret Down" },
		{ "ui_text_caret_line_start", "Caret Line Start" },
		{ "ui_text_caret_line_end", "Caret Line End" },
		{ "ui_text_caret_page_up", "Caret Page Up" },
		{ "ui_text_caret_page_down", "Caret Page Down" },
		{ "ui_text_caret_document_start", "Caret Document Start" },
		{ "ui_text_caret_document_end", "Caret Document End" },
		{ "ui_text_caret_add_below", "Caret Add Below" },
		{ "ui_text_caret_add_above", "Caret Add Above" },
		{ "ui_text_scroll_up", "Scroll Up" },
		{ "ui_text_scroll_down", "Scroll Down" },
		{ "ui_text_select_all", "Select All" },
		{ "ui_text_select_word_under_caret", "Select Word Under Caret" },
		{ "ui_text_add_selection_for_next_occurrence", "Add Selection for Next Occurrence" },
		{ "ui_text_skip_selection_for_next_occurrence", "Skip Selection for Next Occurrence" },
		{ "ui_text_clear_carets_and_selection", "Clear Carets and Selection" },
		{ "ui_text_toggle_insert_mode", "Toggle Insert Mode" },
		{ "ui_text_submit", "Submit Text" },
		{ "ui_unicode_start", "Start Unicode Character Input" },
		{ "ui_graph_duplicate", "Duplicate Nodes" },
		{ "ui_graph_delete", "Delete Nodes" },
		{ "ui_graph_follow_left", "Follow Input Port Connection" },
		{ "ui_graph_follow_right", "Follow Output Port Connection" },
		{ "ui_filedialog_delete", "Delete" },
		{ "ui_filedialog_up_one_level", "Go Up One Level" },
		{ "ui_filedialog_refresh", "Refresh" },
		{ "ui_filedialog_show_hidden", "Show Hidden" },
		{ "ui_filedialog_find", "Find" },
		{ "ui_filedialog_focus_path", "Focus Path" },
		{ "ui_swap_input_direction", "Swap Input Direction" },
		{ "ui_colorpicker_delete_preset", "ColorPicker: Delete Preset" },
		{ "", "" },
	};
	const String key = p_name.get_slicec('.', 0);
	for (const auto &row : display_names) {
		if (key == row.name) {
			return row.display_name;
		}
	}
	return p_name;
}
