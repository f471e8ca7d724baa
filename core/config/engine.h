#pragma once

// Engine: the process-wide holder of the run-time state that belongs to no
// settings file. The frame and physics counters the main loop advances, the
// physics tick rate and step cap with their values scaled by the speed
// multiplier, the frame-rate cap, the time scale, the start-up switches the
// GPU drivers read, the header-printing switch, the movie output path, the
// registry of named singletons that scripts and extensions see as globals,
// and the build information (version, authors, credited components and their
// licences).
//
// Start-up constructs the one instance and fills it; the main loop writes the
// per-frame fields directly. The frame counters are atomics so that other
// threads (the rendering device, the renderers) may read them while the main
// loop advances them.

#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <atomic>

class Array;
class Dictionary;

class Engine {
public:
	struct Singleton {
		StringName name;
		Object *ptr = nullptr;
		// Optional; the registry itself never reads it.
		StringName class_name;
		// Added by a script through "register_singleton".
		bool user_created = false;
		// Exists for editor tooling only; the debugger skips it.
		bool editor_only = false;

		Singleton(const StringName &p_name = StringName(), Object *p_ptr = nullptr, const StringName &p_class_name = StringName());
	};

	// What `set_max_fps` passes the frame-rate cap on to, once a rendering
	// device exists; null before that.
	typedef void (*MaxFpsHook)(int p_max_fps);

private:
	friend class Main;
	friend struct EngineTestAccess;

	std::atomic<uint64_t> frames_drawn { 0 };
	uint32_t frame_delay = 0;
	std::atomic<uint64_t> frame_ticks { 0 };
	double process_step = 0;

	int32_t physics_ticks_per_second = 60;
	int32_t scaled_physics_ticks_per_second = 60;
	double physics_jitter_fix = 0.5;
	double fps = 1.0;
	int32_t max_fps = 0;
	int32_t audio_output_latency = 0;
	double effective_time_scale = 1.0;
	double time_scale = 1.0;
	double speed_multiplier = 1.0;
	std::atomic<uint64_t> physics_frames { 0 };
	int32_t max_physics_steps_per_frame = 8;
	int32_t scaled_max_physics_steps_per_frame = 8;
	double physics_interpolation_fraction = 0.0;
	bool abort_on_gpu_errors = false;
	bool use_validation_layers = false;
	bool generate_spirv_debug_info = false;
	bool extra_gpu_memory_tracking = false;
	int32_t gpu_index = -1;
	std::atomic<uint64_t> process_frames { 0 };
	std::atomic<bool> in_physics { false };

	List<Singleton> singletons;
	HashMap<StringName, Object *> singleton_ptrs;

	bool embedded_in_editor = false;
	bool print_header = true;
	String write_movie_path;
	String shader_cache_path;

	int32_t server_syncs = 0;
	bool frame_server_synced = false;
	bool time_scale_frozen = false;

	static Engine *singleton;
	static MaxFpsHook max_fps_hook;

	void _update_time_scale();

public:
	static Engine *get_singleton();

	// Physics, timing and frames.
	virtual void set_physics_ticks_per_second(int p_ips);
	virtual int get_physics_ticks_per_second() const;
	virtual int get_scaled_physics_ticks_per_second() const;
	virtual void set_max_physics_steps_per_frame(int p_max_physics_steps);
	virtual int get_max_physics_steps_per_frame() const;
	virtual int get_scaled_max_physics_steps_per_frame() const;
	virtual void set_max_fps(int p_fps);
	virtual int get_max_fps() const;
	virtual void set_audio_output_latency(int p_msec);
	virtual int get_audio_output_latency() const;
	virtual double get_frames_per_second() const { return fps; }

	void set_physics_jitter_fix(double p_threshold);
	double get_physics_jitter_fix() const;
	double get_physics_interpolation_fraction() const { return physics_interpolation_fraction; }

	void set_frame_delay(uint32_t p_msec);
	uint32_t get_frame_delay() const;

	void set_time_scale(double p_scale);
	// 0 while the time scale is frozen.
	double get_time_scale() const;
	void set_speed_multiplier(double p_multiplier);
	double get_effective_time_scale() const;
	double get_effective_time_scale_unfrozen() const;
	void set_time_scale_frozen(bool p_frozen);

	uint64_t get_frames_drawn() const;
	uint64_t get_physics_frames() const { return physics_frames.load(std::memory_order_relaxed); }
	uint64_t get_process_frames() const { return process_frames.load(std::memory_order_relaxed); }
	uint64_t get_frame_ticks() const { return frame_ticks.load(std::memory_order_relaxed); }
	double get_process_step() const { return process_step; }
	bool is_in_physics_frame() const { return in_physics.load(std::memory_order_relaxed); }

	void count_frame_drawn();
	// Whether the rendering server had to synchronise for more than five
	// frames in a row.
	bool mark_frame_server_synced();

	// Start-up switches.
	bool is_abort_on_gpu_errors_enabled() const;
	bool is_validation_layers_enabled() const;
	bool is_generate_spirv_debug_info_enabled() const;
	bool is_extra_gpu_memory_tracking_enabled() const;
	int32_t get_gpu_index() const;
	void set_embedded_in_editor(bool p_enabled);
	bool is_embedded_in_editor() const;
	void set_write_movie_path(const String &p_path);
	String get_write_movie_path() const;
	void set_shader_cache_path(const String &p_path);
	String get_shader_cache_path() const;

	// Printing. The header lines print only while the header switch is on;
	// the two flags belong to the printing service.
	void print_header_line(const String &p_string) const;
	void print_header_line_rich(const String &p_string) const;
	void set_print_to_stdout(bool p_enabled);
	bool is_printing_to_stdout() const;
	void set_print_error_messages(bool p_enabled);
	bool is_printing_error_messages() const;

	// The singleton registry.
	void add_singleton(const Singleton &p_singleton);
	bool has_singleton(const StringName &p_name) const;
	Object *get_singleton_object(const StringName &p_name) const;
	bool is_singleton_user_created(const StringName &p_name) const;
	bool is_singleton_editor_only(const StringName &p_name) const;
	void remove_singleton(const StringName &p_name);
	void list_singletons(List<Singleton> *p_singletons);

	// Build information; each call builds a new value.
	Dictionary get_version_info() const;
	Dictionary get_author_info() const;
	Dictionary get_donor_info() const;
	Array get_copyright_info() const;
	Dictionary get_license_info() const;
	String get_license_text() const;
	String get_architecture_name() const;

	// The version dictionary of any version numbers; "string" is built from
	// the entries themselves.
	static Dictionary make_version_info(int p_major, int p_minor, int p_patch, const String &p_status, const String &p_build, const String &p_hash, int64_t p_timestamp);

	// Installed by the rendering device when it starts; nullptr removes it.
	static void set_max_fps_hook(MaxFpsHook p_hook);

	Engine();
	virtual ~Engine();
};
