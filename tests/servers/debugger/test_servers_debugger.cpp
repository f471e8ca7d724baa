#include "servers/debugger/servers_debugger.h"

#include "core/config/engine.h"
#include "core/debugger/debugger_test_support.h"
#include "core/io/resource.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "servers/display/display_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace servers_debugger_test {

class FakeRenderingServer : public RenderingServer {
public:
	bool changed = true;
	std::vector<double> draws;
	int syncs = 0;
	std::vector<bool> profiling;
	Vector<ProfileArea> areas;
	uint64_t profile_number = 0;
	List<RenderingServerTypes::TextureInfo> textures;
	List<RenderingServerTypes::MeshInfo> meshes;

	void sync() override { syncs++; }
	bool has_changed() const override { return changed; }
	void draw(bool p_swap_buffers, double p_frame_step) override { draws.push_back(p_frame_step); }
	String get_video_adapter_name() const override { return "Test Adapter"; }
	void set_frame_profiling(bool p_enable) override { profiling.push_back(p_enable); }
	Vector<ProfileArea> get_frame_profile_areas() override { return areas; }
	uint64_t get_frame_profile_number() override { return profile_number; }
	void texture_debug_usage(List<RenderingServerTypes::TextureInfo> *r_info) override { *r_info = textures; }
	void mesh_debug_usage(List<RenderingServerTypes::MeshInfo> *r_info) override { *r_info = meshes; }
};

class FakeDisplayServer : public DisplayServer {
public:
	std::vector<int> raised;
	void window_move_to_foreground(WindowID p_window) override { raised.push_back(p_window); }
	void force_process_and_drop_events() override {}
};

// p_count functions for each frame: "f0" to "fN", the later the more
// expensive, each with 100 microseconds of its own.
void set_functions(ProfiledLanguage *p_language, int p_count) {
	p_language->frame_records.clear();
	for (int i = 0; i < p_count; i++) {
		p_language->frame_records.push_back(ProfiledLanguage::record(("f" + std::to_string(i)).c_str(), 1, 1000 * (i + 1), 100));
	}
}

class ServersDebuggerTest : public ::testing::Test {
protected:
	ObjectEnvironment environment;
	DebuggerTestOS *os = nullptr;
	DebuggerTablesScope *tables = nullptr;
	Engine *engine = nullptr;
	FakeRenderingServer rendering;
	FakeDisplayServer display;
	ProfiledLanguage *language = nullptr;
	RecordingDebugger *back_end = nullptr;

	void SetUp() override {
		os = memnew(DebuggerTestOS);
		engine = new Engine;
		tables = new DebuggerTablesScope;
		language = memnew(ProfiledLanguage);
		ASSERT_EQ(ScriptRegistry::register_language(language), OK);
		back_end = memnew(RecordingDebugger);
		ServersDebugger::initialize();
		ASSERT_NE(ServersDebugger::get_singleton(), nullptr);
	}
	void TearDown() override {
		ServersDebugger::deinitialize();
		delete tables;
		ScriptRegistry::unregister_language(language);
		memdelete(language);
		delete engine;
		memdelete(os);
	}

	bool command(const String &p_command) {
		bool captured = false;
		EXPECT_EQ(back_end->capture_parse("servers", p_command, Array(), captured), OK);
		return captured;
	}

	const RecordingDebugger::Message *last(const std::string &p_name) const {
		for (auto it = back_end->messages.rbegin(); it != back_end->messages.rend(); ++it) {
			if (it->name == p_name) {
				return &*it;
			}
		}
		return nullptr;
	}

	ServersDebugger::ServersProfilerFrame last_frame() const {
		ServersDebugger::ServersProfilerFrame frame;
		const RecordingDebugger::Message *message = last("servers:profile_frame");
		EXPECT_NE(message, nullptr);
		if (message) {
			EXPECT_TRUE(frame.deserialize(message->data));
		}
		return frame;
	}

	void enable_servers(const Array &p_options) {
		back_end->profiler_enable("servers", true, p_options);
	}
};

Array options_of(const Variant &p_first) {
	Array options;
	options.push_back(p_first);
	return options;
}

TEST_F(ServersDebuggerTest, ExistsOnlyWhileTheDebuggerIsActive) {
	ServersDebugger::deinitialize();
	memdelete(back_end);
	back_end = nullptr;
	ServersDebugger::initialize();
	EXPECT_EQ(ServersDebugger::get_singleton(), nullptr);
	back_end = memnew(RecordingDebugger);
	ServersDebugger::initialize();
	EXPECT_TRUE(EngineDebugger::has_profiler("servers"));
	EXPECT_TRUE(EngineDebugger::has_profiler("visual"));
	EXPECT_TRUE(EngineDebugger::has_capture("servers"));
}

TEST_F(ServersDebuggerTest, FrameReportsCarryAtMostTheAskedNumberOfFunctions) {
	set_functions(language, 8);
	enable_servers(options_of(5));
	back_end->iteration(20000, 10000, 5000, 0.25);
	const ServersDebugger::ServersProfilerFrame frame = last_frame();
	ASSERT_EQ(frame.script_functions.size(), 5);
	// The most expensive first, with ids in the order they were first sent.
	EXPECT_EQ(frame.script_functions[0].sig_id, 0);
	EXPECT_DOUBLE_EQ(frame.script_functions[0].total_time, 0.008);
	EXPECT_DOUBLE_EQ(frame.script_time, 0.0005);
	EXPECT_DOUBLE_EQ(frame.frame_time, 0.02);
	EXPECT_DOUBLE_EQ(frame.physics_frame_time, 0.25);
	const std::vector<std::string> names = back_end->message_names();
	EXPECT_EQ(std::count(names.begin(), names.end(), "servers:function_signature"), 5);
	const RecordingDebugger::Message *signature = last("servers:function_signature");
	ServersDebugger::ScriptFunctionSignature read;
	ASSERT_TRUE(read.deserialize(signature->data));
	EXPECT_EQ(String(read.name), "f3");
	EXPECT_EQ(read.id, 4);

	// The same functions next frame reuse their ids.
	back_end->messages.clear();
	back_end->iteration(20000, 10000, 5000, 0.25);
	EXPECT_EQ(back_end->message_names(), (std::vector<std::string> { "servers:profile_frame" }));

	// A negative limit sends no functions and no signatures.
	back_end->profiler_enable("servers", false);
	back_end->messages.clear();
	enable_servers(options_of(-3));
	back_end->iteration(20000, 10000, 5000, 0.25);
	EXPECT_EQ(back_end->message_names(), (std::vector<std::string> { "servers:profile_frame" }));
	EXPECT_TRUE(last_frame().script_functions.is_empty());
}

TEST_F(ServersDebuggerTest, TheSecondOptionSwitchesNativeCallsOnlyWhenItIsABool) {
	Array options;
	options.push_back(16);
	options.push_back(true);
	enable_servers(options);
	back_end->profiler_enable("servers", false);
	options.set(1, 1);
	enable_servers(options);
	EXPECT_EQ(language->calls, (std::vector<std::string> { "start", "native:on", "stop", "start" }));
}

TEST_F(ServersDebuggerTest, ServerTimesArePairedAndReportedOnce) {
	enable_servers(Array());
	Array data;
	data.push_back("physics");
	data.push_back("step");
	data.push_back(0.5);
	data.push_back("sync");
	data.push_back(0.25);
	data.push_back("unpaired");
	EngineDebugger::profiler_add_frame_data("servers", data);
	{
		ErrorCapture capture;
		EngineDebugger::profiler_add_frame_data("servers", Array());
		EXPECT_EQ(capture.count(), 1u);
	}
	back_end->iteration(1, 1, 1, 1.0);
	ServersDebugger::ServersProfilerFrame frame = last_frame();
	ASSERT_EQ(frame.servers.size(), 1);
	EXPECT_EQ(String(frame.servers.front()->get().name), "physics");
	ASSERT_EQ(frame.servers.front()->get().functions.size(), 2);
	EXPECT_EQ(String(frame.servers.front()->get().functions.back()->get().name), "sync");

	// The entry stays, its functions were consumed.
	back_end->iteration(1, 1, 1, 1.0);
	frame = last_frame();
	ASSERT_EQ(frame.servers.size(), 1);
	EXPECT_TRUE(frame.servers.front()->get().functions.is_empty());

	// Switching off sends the total without servers.
	back_end->profiler_enable("servers", false);
	ServersDebugger::ServersProfilerFrame total;
	ASSERT_NE(last("servers:profile_total"), nullptr);
	ASSERT_TRUE(total.deserialize(last("servers:profile_total")->data));
	EXPECT_TRUE(total.servers.is_empty());
}

TEST_F(ServersDebuggerTest, ForegroundSkipsTheNextFrameReport) {
	enable_servers(Array());
	EXPECT_TRUE(command("foreground"));
	EXPECT_EQ(display.raised, (std::vector<int> { 0 }));
	back_end->iteration(1, 1, 1, 1.0);
	EXPECT_EQ(last("servers:profile_frame"), nullptr);
	back_end->iteration(1, 1, 1, 1.0);
	EXPECT_NE(last("servers:profile_frame"), nullptr);
	EXPECT_FALSE(command("unknown"));
}

TEST_F(ServersDebuggerTest, ForcedDrawsStepByTheTimeBetweenThem) {
	EXPECT_TRUE(command("draw"));
	os->now += 500000;
	EXPECT_TRUE(command("draw"));
	rendering.changed = false;
	EXPECT_TRUE(command("draw"));
	EXPECT_EQ(rendering.draws, (std::vector<double> { 0.0, 0.5 }));
	EXPECT_EQ(rendering.syncs, 3);
	EXPECT_EQ(back_end->message_names(), (std::vector<std::string> { "servers:drawn", "servers:drawn", "servers:drawn" }));
}

TEST_F(ServersDebuggerTest, ResourceUsageListsTexturesAndMeshesLargestFirst) {
	// Both paths name live resources, so no file is looked at.
	Ref<Resource> cached;
	cached.instantiate();
	cached->set_path("res://icon.tex");
	Ref<Resource> rock;
	rock.instantiate();
	rock->set_path("res://rock.mesh");

	auto texture = [](uint64_t p_id, const char *p_path, int64_t p_bytes, int p_type, uint32_t p_depth) {
		RenderingServerTypes::TextureInfo info;
		info.texture = RID::from_uint64(p_id);
		info.width = 64;
		info.height = 32;
		info.depth = p_depth;
		info.format = Image::FORMAT_RGBA8;
		info.bytes = p_bytes;
		info.path = p_path;
		info.type = p_type;
		return info;
	};
	rendering.textures.push_back(texture(7, "", 4096, 2, 4));
	rendering.textures.push_back(texture(3, "res://icon.tex", 8192, 0, 0));
	rendering.textures.push_back(texture(2, "", 4096, 5, 0));
	RenderingServerTypes::MeshInfo empty;
	empty.mesh = RID::from_uint64(9);
	rendering.meshes.push_back(empty);
	RenderingServerTypes::MeshInfo named;
	named.mesh = RID::from_uint64(10);
	named.path = "res://rock.mesh";
	named.vertex_count = 24;
	rendering.meshes.push_back(named);
	RenderingServerTypes::MeshInfo big;
	big.mesh = RID::from_uint64(11);
	big.vertex_buffer_size = 10000;
	big.index_buffer_size = 2000;
	big.vertex_count = 300;
	rendering.meshes.push_back(big);

	EXPECT_TRUE(command("memory"));
	const RecordingDebugger::Message *message = last("servers:memory_usage");
	ASSERT_NE(message, nullptr);
	ServersDebugger::ResourceUsage usage;
	ASSERT_TRUE(usage.deserialize(message->data));
	std::vector<std::string> rows;
	for (const ServersDebugger::ResourceUsageEntry &entry : usage.infos) {
		rows.push_back((entry.path + "|" + entry.type + "|" + entry.format + "|" + itos(entry.vram)).utf8().get_data());
	}
	EXPECT_EQ(rows, (std::vector<std::string> {
							"|Mesh|300 Vertices|12000",
							"res://icon.tex|Resource|64x32 RGBA8|8192",
							"||64x32 RGBA8|4096",
							"|Texture3D|64x32x4 RGBA8|4096",
							"res://rock.mesh|Resource|24 Vertices|0",
					}));
	// Equal sizes go by handle: the unknown type (handle 2) before the 3-D one (7).
	EXPECT_EQ(usage.infos.size(), 5);
	cached->set_path("");
	rock->set_path("");
}

TEST_F(ServersDebuggerTest, TheVisualProfilerSendsHardwareAndAreas) {
	back_end->profiler_enable("visual", true);
	EXPECT_EQ(rendering.profiling, (std::vector<bool> { true }));
	const RecordingDebugger::Message *hardware = last("visual:hardware_info");
	ASSERT_NE(hardware, nullptr);
	ASSERT_EQ(hardware->data.size(), 2);
	EXPECT_EQ(String(hardware->data[1]), "Test Adapter");

	back_end->iteration(1, 1, 1, 1.0);
	EXPECT_EQ(last("visual:profile_frame"), nullptr);
	RenderingServer::ProfileArea area;
	area.name = "Render";
	area.cpu_msec = 1.5;
	area.gpu_msec = 2.5;
	rendering.areas.push_back(area);
	rendering.profile_number = 77;
	back_end->iteration(1, 1, 1, 1.0);
	const RecordingDebugger::Message *frame_message = last("visual:profile_frame");
	ASSERT_NE(frame_message, nullptr);
	EXPECT_EQ(frame_message->data[2], Variant("Render"));
	EXPECT_EQ(frame_message->data[3], Variant(1.5));
	ServersDebugger::VisualProfilerFrame frame;
	ASSERT_TRUE(frame.deserialize(frame_message->data));
	EXPECT_EQ(frame.frame_number, 77u);
	ASSERT_EQ(frame.areas.size(), 1);
	EXPECT_DOUBLE_EQ(frame.areas[0].gpu_msec, 2.5);
}

TEST_F(ServersDebuggerTest, ShuttingDownWhileProfilingSendsTheTotal) {
	enable_servers(Array());
	ServersDebugger::deinitialize();
	EXPECT_NE(last("servers:profile_total"), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("servers"));
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));
	bool captured = true;
	ErrorCapture capture;
	EXPECT_EQ(back_end->capture_parse("servers", "memory", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
}

TEST(ServersDebuggerRecords, ReadersCheckEveryCount) {
	ObjectEnvironment environment;
	struct Case {
		std::function<bool(const Array &)> read;
		Array data;
		const char *message;
	};
	auto array = [](std::initializer_list<Variant> p_values) {
		Array arr;
		for (const Variant &value : p_values) {
			arr.push_back(value);
		}
		return arr;
	};
	ServersDebugger::ServersProfilerFrame frame;
	frame.frame_number = 3;
	ServersDebugger::ServerTimes server;
	server.name = "physics";
	frame.servers.push_back(server);
	frame.script_functions.resize(1);
	Array long_frame = frame.serialize();
	long_frame.push_back(0);

	const auto servers_frame = [](const Array &p_arr) { return ServersDebugger::ServersProfilerFrame().deserialize(p_arr); };
	const auto visual_frame = [](const Array &p_arr) { return ServersDebugger::VisualProfilerFrame().deserialize(p_arr); };
	const auto signature = [](const Array &p_arr) { return ServersDebugger::ScriptFunctionSignature().deserialize(p_arr); };
	const auto usage = [](const Array &p_arr) { return ServersDebugger::ResourceUsage().deserialize(p_arr); };
	const std::vector<Case> cases = {
		{ servers_frame, long_frame, "Malformed ServersProfilerFrame message from script debugger, message too long. Expected size: 15, actual size: 16" },
		{ servers_frame, array({ 1, 0.0, 0.0, 0.0, 0.0, 0.0 }), "Malformed ServersProfilerFrame message from script debugger, message too short. Expected size: 7, actual size: 6" },
		{ visual_frame, array({ 1, 6, "a", 1.0, 2.0 }), "Malformed VisualProfilerFrame message from script debugger, message too short. Expected size: 8, actual size: 5" },
		{ signature, array({ "f", 1, 2 }), "Malformed ScriptFunctionSignature message from script debugger, message too long. Expected size: 2, actual size: 3" },
		{ usage, array({ 8, "p", "f", "t", 1 }), "Malformed ResourceUsage message from script debugger, message too short. Expected size: 9, actual size: 5" },
		{ usage, array({ 3, "p", "f", "t" }), "" },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_FALSE(c.read(c.data)) << c.message;
		ASSERT_EQ(capture.count(), 1u) << c.message;
		if (c.message[0]) {
			EXPECT_EQ(capture.last_error(), c.message);
		}
	}
	// What the writer writes, the reader reads.
	ServersDebugger::ServersProfilerFrame read;
	EXPECT_TRUE(read.deserialize(frame.serialize()));
	EXPECT_EQ(read.frame_number, 3);
	EXPECT_EQ(read.script_functions.size(), 1);
}

} // namespace servers_debugger_test
