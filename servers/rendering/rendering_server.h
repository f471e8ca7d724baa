#pragma once

// The rendering server as the rest of the engine sees it: the one instance,
// reached through get_singleton, and the operations its callers rely on.
// Renderers derive from it; until one is installed get_singleton is null.
// Only the operations that the debugger's messages use are declared so far.

#include "core/io/image.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

namespace RenderingServerTypes {

// One texture of the usage listing.
struct TextureInfo {
	RID texture;
	uint32_t width = 0;
	uint32_t height = 0;
	// 0 for a 2-D texture.
	uint32_t depth = 0;
	Image::Format format = Image::FORMAT_L8;
	int64_t bytes = 0;
	String path;
	// 0 2-D, 1 layered, 2 3-D.
	int type = 0;
};

// One mesh of the usage listing; the sizes are bytes.
struct MeshInfo {
	RID mesh;
	String path;
	uint32_t vertex_buffer_size = 0;
	uint32_t attribute_buffer_size = 0;
	uint32_t skin_buffer_size = 0;
	uint32_t index_buffer_size = 0;
	uint32_t blend_shape_buffer_size = 0;
	uint32_t lod_index_buffers_size = 0;
	uint64_t vertex_count = 0;
};

} // namespace RenderingServerTypes

class RenderingServer {
	static RenderingServer *singleton;

public:
	// The times of one profiled area of a frame, in milliseconds.
	struct ProfileArea {
		String name;
		double gpu_msec = 0.0;
		double cpu_msec = 0.0;
	};

	static RenderingServer *get_singleton() { return singleton; }

	// Waits until everything queued was processed.
	virtual void sync() = 0;
	// Whether anything changed since the last draw.
	virtual bool has_changed() const = 0;
	virtual void draw(bool p_swap_buffers = true, double p_frame_step = 0.0) = 0;
	virtual String get_video_adapter_name() const = 0;

	virtual void set_frame_profiling(bool p_enable) = 0;
	// The areas of the last profiled frame; empty when none.
	virtual Vector<ProfileArea> get_frame_profile_areas() = 0;
	virtual uint64_t get_frame_profile_number() = 0;

	virtual void texture_debug_usage(List<RenderingServerTypes::TextureInfo> *r_info) = 0;
	virtual void mesh_debug_usage(List<RenderingServerTypes::MeshInfo> *r_info) = 0;

	RenderingServer() { singleton = this; }
	virtual ~RenderingServer() {
		if (singleton == this) {
			singleton = nullptr;
		}
	}
};
