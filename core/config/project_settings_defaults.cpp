// The core built-in settings that the process-wide store declares when it is
// made, in declaration order (the order of the property list and of saved
// files).

#include "core/config/project_settings.h"

#include "core/config/settings_front.h"
#include "core/io/compression.h"
#include "core/math/vector2i.h"
#include "core/variant/dictionary.h"

namespace project_settings_defaults_local {

enum Flags : uint32_t {
	NONE = 0,
	BASIC = 1,
	RESTART = 2,
	INTERNAL = 4,
};

struct Row {
	const char *name;
	Variant value;
	uint32_t flags;
	// NIL: declared without property information.
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
};

void declare(const Row &p_row) {
	const bool basic = p_row.flags & BASIC;
	const bool restart = p_row.flags & RESTART;
	const bool internal = p_row.flags & INTERNAL;
	if (p_row.type == Variant::NIL) {
		define_project_setting(String(p_row.name), p_row.value, restart, false, basic, internal);
	} else {
		define_project_setting(PropertyInfo(p_row.type, p_row.name, p_row.hint, p_row.hint_string), p_row.value, restart, false, basic, internal);
	}
}

// A plain row: no property information.
Row plain(const char *p_name, const Variant &p_value, uint32_t p_flags = NONE) {
	return Row { p_name, p_value, p_flags, Variant::NIL, PROPERTY_HINT_NONE, "" };
}

// A row with property information.
Row hinted(Variant::Type p_type, const char *p_name, const Variant &p_value, PropertyHint p_hint, const char *p_hint_string, uint32_t p_flags = NONE) {
	return Row { p_name, p_value, p_flags, p_type, p_hint, p_hint_string };
}

const char *const ENUM_PLAYBACK = "Stream,Sample";

} // namespace project_settings_defaults_local

void ProjectSettings::_declare_builtin_settings() {
	using namespace project_settings_defaults_local;

	const Row first[] = {
		plain("application/config/name", String(), BASIC),
		hinted(Variant::DICTIONARY, "application/config/name_localized", Dictionary(), PROPERTY_HINT_LOCALIZABLE_STRING, ""),
		hinted(Variant::STRING, "application/config/description", String(), PROPERTY_HINT_MULTILINE_TEXT, "", BASIC),
		plain("application/config/version", String(), BASIC),
		// Declared as text, stored as a list of tags.
		hinted(Variant::STRING, "application/config/tags", PackedStringArray(), PROPERTY_HINT_NONE, "", INTERNAL),
		hinted(Variant::STRING, "application/run/main_scene", String(), PROPERTY_HINT_FILE, "*.tscn,*.scn,*.res", BASIC),
		plain("application/run/disable_stdout", false),
		plain("application/run/disable_stderr", false),
		plain("application/run/print_header", true),
		plain("application/run/enable_alt_space_menu", false),
		plain("application/config/use_hidden_project_data_directory", true, RESTART),
		plain("application/config/use_custom_user_dir", false),
		plain("application/config/custom_user_dir_name", String()),
		plain("application/config/project_settings_override", String()),
		plain("application/config/disable_project_settings_override", false),
		plain("application/run/main_loop_type", String("SceneTree")),
		plain("application/config/auto_accept_quit", true),
		plain("application/config/quit_on_go_back", true),
		hinted(Variant::INT, "accessibility/general/accessibility_support", 0, PROPERTY_HINT_ENUM, "Auto (When Screen Reader is Running),Always Active,Disabled", BASIC),
		hinted(Variant::INT, "accessibility/general/updates_per_second", 60, PROPERTY_HINT_RANGE, "1,100,1", BASIC),
		hinted(Variant::STRING, "accessibility/general/accessibility_driver", String("accesskit"), PROPERTY_HINT_ENUM, "accesskit,dummy"),
		hinted(Variant::INT, "display/window/size/viewport_width", 1152, PROPERTY_HINT_RANGE, "1,7680,1,or_greater", BASIC),
		hinted(Variant::INT, "display/window/size/viewport_height", 648, PROPERTY_HINT_RANGE, "1,4320,1,or_greater", BASIC),
		hinted(Variant::INT, "display/window/size/mode", 0, PROPERTY_HINT_ENUM, "Windowed,Minimized,Maximized,Fullscreen,Exclusive Fullscreen", BASIC),
		hinted(Variant::INT, "display/window/size/initial_position_type", 1, PROPERTY_HINT_ENUM, "Absolute:0,Center of Primary Screen:1,Center of Other Screen:3,Center of Screen With Mouse Pointer:4,Center of Screen With Keyboard Focus:5", BASIC),
		plain("display/window/size/initial_position", Vector2i(), BASIC),
		hinted(Variant::INT, "display/window/size/initial_screen", 0, PROPERTY_HINT_RANGE, "0,64,1,or_greater", BASIC),
		plain("display/window/size/resizable", true, BASIC),
		plain("display/window/size/borderless", false, BASIC),
		plain("display/window/size/always_on_top", false),
		plain("display/window/size/transparent", false),
		plain("display/window/size/extend_to_title", false),
		plain("display/window/size/no_focus", false),
		plain("display/window/size/sharp_corners", false),
		plain("display/window/size/minimize_disabled", false),
		plain("display/window/size/maximize_disabled", false),
		hinted(Variant::INT, "display/window/size/window_width_override", 0, PROPERTY_HINT_RANGE, "0,7680,1,or_greater"),
		hinted(Variant::INT, "display/window/size/window_height_override", 0, PROPERTY_HINT_RANGE, "0,4320,1,or_greater"),
		plain("display/window/hdr/request_hdr_output", false, BASIC),
		plain("display/window/energy_saving/keep_screen_on", true),
		plain("animation/warnings/check_invalid_skeleton_modifier_node_paths", true),
		plain("animation/warnings/check_invalid_track_paths", true),
		plain("animation/warnings/check_angle_interpolation_type_conflicting", true),
		plain("animation/compatibility/default_parent_skeleton_in_mesh_instance_3d", false, RESTART),
		hinted(Variant::STRING, "audio/buses/default_bus_layout", String("res://default_bus_layout.tres"), PROPERTY_HINT_FILE, "*.tres", BASIC),
		hinted(Variant::INT, "audio/general/default_playback_type", 0, PROPERTY_HINT_ENUM, ENUM_PLAYBACK),
		hinted(Variant::INT, "audio/general/default_playback_type.web", 1, PROPERTY_HINT_ENUM, ENUM_PLAYBACK),
		plain("audio/general/text_to_speech", false, RESTART),
		hinted(Variant::FLOAT, "audio/general/2d_panning_strength", 0.5f, PROPERTY_HINT_RANGE, "0,2,0.01", RESTART),
		hinted(Variant::FLOAT, "audio/general/3d_panning_strength", 0.5f, PROPERTY_HINT_RANGE, "0,2,0.01", RESTART),
		hinted(Variant::INT, "audio/general/ios/session_category", 0, PROPERTY_HINT_ENUM, "Ambient,Multi Route,Play and Record,Playback,Record,Solo Ambient"),
		plain("audio/general/ios/mix_with_others", false),
	};
	for (const Row &row : first) {
		declare(row);
	}

	define_builtin_input_actions();

	custom_property_info["display/window/handheld/orientation"] = PropertyInfo(Variant::INT, "display/window/handheld/orientation", PROPERTY_HINT_ENUM, "Landscape,Portrait,Reverse Landscape,Reverse Portrait,Sensor Landscape,Sensor Portrait,Sensor");
	declare(plain("display/window/subwindows/embed_subwindows", true));
	custom_property_info["display/window/vsync/vsync_mode"] = PropertyInfo(Variant::INT, "display/window/vsync/vsync_mode", PROPERTY_HINT_ENUM, "Disabled,Enabled,Adaptive,Mailbox");
	declare(plain("display/window/frame_pacing/android/enable_frame_pacing", true));
	declare(hinted(Variant::INT, "display/window/frame_pacing/android/swappy_mode", 2, PROPERTY_HINT_ENUM, "pipeline_forced_on,auto_fps_pipeline_forced_on,auto_fps_auto_pipeline"));
	custom_property_info["rendering/driver/threads/thread_model"] = PropertyInfo(Variant::INT, "rendering/driver/threads/thread_model", PROPERTY_HINT_ENUM, "Unsafe (deprecated),Safe,Separate");

	const Row second[] = {
		hinted(Variant::STRING, "display/window/stretch/mode", String("disabled"), PROPERTY_HINT_ENUM, "disabled,canvas_items,viewport", BASIC),
		hinted(Variant::STRING, "display/window/stretch/aspect", String("keep"), PROPERTY_HINT_ENUM, "ignore,keep,keep_width,keep_height,expand", BASIC),
		hinted(Variant::FLOAT, "display/window/stretch/scale", 1.0, PROPERTY_HINT_RANGE, "0.5,8.0,0.01", BASIC),
		hinted(Variant::STRING, "display/window/stretch/scale_mode", String("fractional"), PROPERTY_HINT_ENUM, "fractional,integer", BASIC),
		hinted(Variant::INT, "debug/settings/profiler/max_functions", 16384, PROPERTY_HINT_RANGE, "128,65535,1"),
		hinted(Variant::INT, "debug/settings/profiler/max_timestamp_query_elements", 256, PROPERTY_HINT_RANGE, "256,65535,1", RESTART),
		plain("compression/formats/zstd/long_distance_matching", Compression::zstd_long_distance_matching),
		hinted(Variant::INT, "compression/formats/zstd/compression_level", Compression::zstd_compression_level, PROPERTY_HINT_RANGE, "1,22,1"),
		hinted(Variant::INT, "compression/formats/zstd/window_log_size", Compression::zstd_window_log_size, PROPERTY_HINT_RANGE, "10,30,1"),
		hinted(Variant::INT, "compression/formats/zlib/compression_level", Compression::zlib_compression_level, PROPERTY_HINT_RANGE, "-1,9,1"),
		hinted(Variant::INT, "compression/formats/gzip/compression_level", Compression::gzip_compression_level, PROPERTY_HINT_RANGE, "-1,9,1"),
		plain("debug/settings/crash_handler/message", String("Please include this when reporting the bug to the project developer.")),
		plain("debug/settings/crash_handler/message.editor", String("Please include this when reporting the bug on: https://quarn.dev/issues")),
		hinted(Variant::INT, "rendering/occlusion_culling/bvh_build_quality", 2, PROPERTY_HINT_ENUM, "Low,Medium,High", RESTART),
		plain("rendering/occlusion_culling/jitter_projection", true, RESTART),
		plain("internationalization/rendering/force_right_to_left_layout_direction", false, RESTART),
		hinted(Variant::INT, "internationalization/rendering/root_node_layout_direction", 0, PROPERTY_HINT_ENUM, "Based on Application Locale,Left-to-Right,Right-to-Left,Based on System Locale", BASIC),
		plain("internationalization/rendering/root_node_auto_translate", true, BASIC),
		hinted(Variant::INT, "gui/timers/incremental_search_max_interval_msec", 2000, PROPERTY_HINT_RANGE, "0,10000,1,or_greater"),
		hinted(Variant::FLOAT, "gui/timers/tooltip_delay_sec", 0.5, PROPERTY_HINT_RANGE, "0,5,0.01,or_greater"),
		plain("gui/common/drag_threshold", 10),
		plain("gui/common/snap_controls_to_pixels", true, BASIC),
		hinted(Variant::INT, "gui/common/show_focus_state_on_pointer_event", 1, PROPERTY_HINT_ENUM, "Never,Text Input Controls,Always"),
		plain("gui/fonts/dynamic_fonts/use_oversampling", true, BASIC),
		hinted(Variant::INT, "rendering/rendering_device/vsync/frame_queue_size", 2, PROPERTY_HINT_RANGE, "2,3,1", RESTART),
		hinted(Variant::INT, "rendering/rendering_device/vsync/swapchain_image_count", 3, PROPERTY_HINT_RANGE, "2,4,1", RESTART),
		hinted(Variant::INT, "rendering/rendering_device/staging_buffer/block_size_kb", 256, PROPERTY_HINT_RANGE, "4,2048,1,or_greater"),
		hinted(Variant::INT, "rendering/rendering_device/staging_buffer/max_size_mb", 128, PROPERTY_HINT_RANGE, "1,1024,1,or_greater"),
		hinted(Variant::INT, "rendering/rendering_device/staging_buffer/texture_upload_region_size_px", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater"),
		hinted(Variant::INT, "rendering/rendering_device/staging_buffer/texture_download_region_size_px", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater"),
		plain("rendering/rendering_device/pipeline_cache/enable", true, RESTART),
		hinted(Variant::FLOAT, "rendering/rendering_device/pipeline_cache/save_chunk_size_mb", 3.0, PROPERTY_HINT_RANGE, "0.000001,64.0,0.001,or_greater"),
		hinted(Variant::INT, "rendering/rendering_device/vulkan/max_descriptors_per_pool", 64, PROPERTY_HINT_RANGE, "1,256,1,or_greater"),
		plain("rendering/rendering_device/d3d12/max_resource_descriptors", 65536, RESTART),
	};
	for (const Row &row : second) {
		declare(row);
	}
	custom_property_info["rendering/rendering_device/d3d12/max_resource_descriptors"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_resource_descriptors", PROPERTY_HINT_RANGE, "512,1000000");
	declare(plain("rendering/rendering_device/d3d12/max_sampler_descriptors", 1024, RESTART));
	custom_property_info["rendering/rendering_device/d3d12/max_sampler_descriptors"] = PropertyInfo(Variant::INT, "rendering/rendering_device/d3d12/max_sampler_descriptors", PROPERTY_HINT_RANGE, "256,2048");

	const Row third[] = {
		hinted(Variant::INT, "rendering/rendering_device/d3d12/agility_sdk_version", 618, PROPERTY_HINT_RANGE, "0,10000,1,or_greater,hide_control", RESTART),
		hinted(Variant::INT, "rendering/textures/canvas_textures/default_texture_filter", 1, PROPERTY_HINT_ENUM, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", BASIC),
		hinted(Variant::INT, "rendering/textures/canvas_textures/default_texture_repeat", 0, PROPERTY_HINT_ENUM, "Disable,Enable,Mirror", BASIC),
		plain("collada/use_ambient", false),
		plain("input_devices/pointing/android/enable_long_press_as_right_click", false, BASIC),
		plain("input_devices/pointing/android/enable_pan_and_scale_gestures", false, BASIC),
		hinted(Variant::INT, "input_devices/pointing/android/rotary_input_scroll_axis", 1, PROPERTY_HINT_ENUM, "Horizontal,Vertical", BASIC),
		plain("input_devices/pointing/android/override_volume_buttons", false),
		plain("input_devices/pointing/android/disable_scroll_deadzone", false, BASIC),
		plain("application/config/features", PackedStringArray(), INTERNAL),
		plain("internationalization/locale/translation_remaps", PackedStringArray(), INTERNAL),
		plain("internationalization/locale/translations", PackedStringArray(), INTERNAL),
		plain("internationalization/locale/translations_pot_files", PackedStringArray(), INTERNAL),
		plain("internationalization/locale/translation_add_builtin_strings_to_pot", false, INTERNAL),
	};
	for (const Row &row : third) {
		declare(row);
	}

	add_hidden_prefix("input/");
}
