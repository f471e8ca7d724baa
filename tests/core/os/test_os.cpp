#include "core/os/os.h"

#include "core/base/os_hooks.h"
#include "core/base/verbose.h"
#include "core/math/rect2.h"
#include "core/os/midi_driver.h"
#include "core/os/os_test_support.h"
#include "core/string/string_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_os {

class OSTest : public testing::Test {
protected:
	TestOS *os = nullptr;

	void SetUp() override { os = memnew(TestOS); }
	void TearDown() override {
		memdelete(os);
		OS::set_frame_pacing_source(OS::FramePacingSource());
	}
};

TEST(OSLifetime, TheInstanceIsTheSingletonWhileItLives) {
	EXPECT_EQ(OS::get_singleton(), nullptr);
	{
		TestOS os;
		EXPECT_EQ(OS::get_singleton(), &os);
	}
	EXPECT_EQ(OS::get_singleton(), nullptr);
}

// The code below the interface reaches it through the hooks the object
// installs: its clocks, its entropy and its verbose switch while it lives,
// nothing once it is gone.
TEST(OSLifetime, InstallsTheHooksOfTheCodeBelowWhileItLives) {
	EXPECT_EQ(get_os_hooks(), nullptr);
	EXPECT_FALSE(verbose_printing_enabled());
	{
		TestOS os;
		const OSHooks *hooks = get_os_hooks();
		ASSERT_NE(hooks, nullptr);
		os.now = 123456;
		EXPECT_EQ(hooks->get_ticks_usec(), 123456u);
		EXPECT_TRUE(near(hooks->get_unix_time(), os.get_unix_time(), 1.0));
		os.set_verbose(true);
		EXPECT_TRUE(verbose_printing_enabled());
		uint8_t bytes[16] = {};
		EXPECT_EQ(hooks->get_entropy(bytes, int(sizeof(bytes))), OK);
	}
	EXPECT_EQ(get_os_hooks(), nullptr);
	EXPECT_FALSE(verbose_printing_enabled());
}

TEST_F(OSTest, NameAndIdentifier) {
	EXPECT_EQ(os->get_name(), "Linux");
	EXPECT_EQ(os->get_identifier(), "linux");
	EXPECT_EQ(os->get_distribution_name(), "Linux");
}

TEST_F(OSTest, FeatureTags) {
	const char *present[] = { "linux", "linuxbsd", "pc", "x86_64", "x86", "64", "threads", "template", "template_release", "release", "single" };
	for (const char *feature : present) {
		EXPECT_TRUE(os->has_feature(feature)) << feature;
	}
	const char *absent[] = { "nothreads", "movie", "Linux", "windows", "32", "arm64", "editor", "debug", "" };
	for (const char *feature : absent) {
		EXPECT_FALSE(os->has_feature(feature)) << feature;
	}
}

TEST_F(OSTest, MovieFeatureFollowsTheWritingMovieFlag) {
	os->set_writing_movie(true);
	EXPECT_TRUE(os->has_feature("movie"));
}

bool server_features(const String &p_feature) {
	return p_feature == "vulkan" || p_feature == "nothreads";
}

TEST_F(OSTest, ServerFeatureCallbackAddsTags) {
	EXPECT_FALSE(os->has_feature("vulkan"));
	os->set_has_server_feature_callback(&server_features);
	EXPECT_TRUE(os->has_feature("vulkan"));
	// The fixed answers come first.
	EXPECT_FALSE(os->has_feature("nothreads"));
	EXPECT_FALSE(os->has_feature("opengl3"));
}

TEST_F(OSTest, LocaleLanguage) {
	const struct {
		const char *locale;
		const char *language;
	} cases[] = {
		{ "en_US", "en" },
		{ "en", "en" },
		{ "fil_PH", "fil" },
		{ "zh_Hans_CN", "zh" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		os->locale = c.locale;
		EXPECT_EQ(os->get_locale_language(), c.language) << c.locale;
	}
}

TEST(OSSafeDirName, Table) {
	const struct {
		const char *name;
		bool allow_paths;
		const char *expected;
	} cases[] = {
		{ "My Game", false, "My Game" },
		{ " .. ", false, "twodots" },
		{ ".", false, "dot" },
		{ "  spaced\t", false, "spaced" },
		{ "a:b*c?d\"e<f>g|h", false, "a-b-c-d-e-f-g-h" },
		{ "a/b\\c", false, "a-b-c" },
		{ "name...", false, "name" },
		{ "...", false, "" },
		{ "a..b", false, "a..b" },
		{ "a\\b", true, "a/b" },
		{ "a//b", true, "a/b" },
		// One pass over the doubled slashes.
		{ "a////b", true, "a//b" },
		{ "../up/..", true, "-/up/-" },
		{ " dir/sub. ", true, "dir/sub" },
		{ "a:b", true, "a-b" },
		{ "", false, "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(OS::make_safe_dir_name(String::from_utf8(c.name), c.allow_paths), String::from_utf8(c.expected)) << '"' << c.name << "\" paths " << c.allow_paths;
	}
}

namespace frame_pacing {

uint32_t frame_delay_msec = 0;
int32_t max_fps = 0;

uint32_t get_frame_delay() {
	return frame_delay_msec;
}
int32_t get_max_fps() {
	return max_fps;
}

} // namespace frame_pacing

class FramePacingTest : public OSTest {
protected:
	void SetUp() override {
		OSTest::SetUp();
		frame_pacing::frame_delay_msec = 0;
		frame_pacing::max_fps = 0;
		OS::FramePacingSource source;
		source.get_frame_delay = &frame_pacing::get_frame_delay;
		source.get_max_fps = &frame_pacing::get_max_fps;
		OS::set_frame_pacing_source(source);
	}

	// Runs one frame that works for p_work microseconds, then paces it, and
	// returns what the pacing slept (0 when it did not).
	uint64_t frame(uint64_t p_work, bool p_can_draw = true) {
		os->now += p_work;
		os->sleeps.clear();
		os->add_frame_delay(p_can_draw);
		uint64_t slept = 0;
		for (uint32_t s : os->sleeps) {
			slept += s;
		}
		return slept;
	}
};

TEST_F(FramePacingTest, NothingToWaitForLeavesEverythingAlone) {
	EXPECT_EQ(frame(5000), 0u);
	EXPECT_TRUE(os->sleeps.empty());
	EXPECT_EQ(os->get_target_ticks(), 0u);
	EXPECT_EQ(os->get_frame_delay(true), 0u);
}

TEST_F(FramePacingTest, FrameRateCapSpacesFrameStartsOneBudgetApart) {
	frame_pacing::max_fps = 60;
	const uint64_t budget = 1000000 / 60;
	EXPECT_EQ(os->get_frame_delay(true), budget);

	// The first frame pulls the target from 0 to one budget behind the clock.
	EXPECT_EQ(frame(5000), 0u);
	EXPECT_EQ(os->get_target_ticks(), os->now - budget);
	// The lag absorbs the next frame's work; the one after waits out what is
	// left of two budgets' worth of schedule.
	EXPECT_EQ(frame(5000), 0u);
	EXPECT_EQ(frame(5000), budget - 10000);
	// From then on every frame waits out what is left of its budget, and
	// frames start one budget apart.
	uint64_t start = os->now;
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(frame(5000), budget - 5000);
		EXPECT_EQ(os->now - start, budget);
		start = os->now;
	}
}

TEST_F(FramePacingTest, LateFrameCatchesUpInsteadOfStalling) {
	frame_pacing::max_fps = 60;
	const uint64_t budget = 1000000 / 60;
	frame(0);
	frame(0);
	ASSERT_EQ(frame(0), budget);

	// A frame three budgets long: no wait, and the target lags the clock by
	// exactly one budget, not by the two budgets the frame overran.
	EXPECT_EQ(frame(3 * budget), 0u);
	EXPECT_EQ(os->get_target_ticks(), os->now - budget);
	// The lag absorbs the next frame; after that the rhythm is back.
	EXPECT_EQ(frame(5000), 0u);
	EXPECT_EQ(frame(5000), budget - 10000);
	EXPECT_EQ(frame(5000), budget - 5000);
}

TEST_F(FramePacingTest, LowProcessorModeAndHiddenWindowSleep) {
	// Without a cap, the low processor usage sleep alone sets the wait.
	frame(0, false);
	frame(0, false);
	EXPECT_EQ(frame(0, false), 10000u);
	EXPECT_EQ(os->get_frame_delay(false), 10000u);
	EXPECT_EQ(os->get_frame_delay(true), 0u);

	os->set_low_processor_usage_mode(true);
	os->set_low_processor_usage_mode_sleep_usec(20000);
	EXPECT_EQ(os->get_frame_delay(true), 20000u);
	// With a cap the larger of the two wins.
	frame_pacing::max_fps = 60;
	EXPECT_EQ(os->get_frame_delay(true), 20000u);
	frame_pacing::max_fps = 30;
	EXPECT_EQ(os->get_frame_delay(true), 33333u);
}

TEST_F(FramePacingTest, NegativeLowProcessorSleepDoesNotWait) {
	os->set_low_processor_usage_mode(true);
	os->set_low_processor_usage_mode_sleep_usec(-1);
	EXPECT_EQ(os->get_frame_delay(true), 0u);
	EXPECT_EQ(frame(0), 0u);
	EXPECT_EQ(os->get_target_ticks(), 0u);
}

TEST_F(FramePacingTest, EngineFrameDelayIsSleptFirstEveryFrame) {
	frame_pacing::frame_delay_msec = 3;
	EXPECT_EQ(os->get_frame_delay(true), 3000u);
	frame(0);
	EXPECT_EQ(os->sleeps, std::vector<uint32_t>({ 3000 }));

	frame_pacing::max_fps = 100;
	EXPECT_EQ(os->get_frame_delay(true), 13000u);
	frame(0);
	frame(0);
	frame(0);
	frame(0);
	// The extra delay comes first and counts towards the frame's budget.
	EXPECT_EQ(os->sleeps, std::vector<uint32_t>({ 3000, 7000 }));
}

TEST_F(OSTest, PrintingSwitches) {
	os->record_output();
	os->print("%s\n", "line");
	os->print_rich("%s\n", "rich");
	os->printerr("%s\n", "error");
	os->print_error("f", "file", 3, "Something", "", false, REPORT_ERROR);

	os->set_stdout_enabled(false);
	os->print("hidden\n");
	os->print_rich("hidden\n");
	os->printerr("still\n");
	os->set_stdout_enabled(true);
	os->set_stderr_enabled(false);
	os->printerr("hidden\n");
	os->print_error("f", "file", 3, "Hidden", "");
	os->print("last\n");

	const std::vector<LoggedPiece> expected = {
		{ "line\n", false },
		{ "rich\n", false },
		{ "error\n", true },
		{ "ERROR: Something\n", true },
		{ "   at: f (file:3)\n", true },
		{ "still\n", true },
		{ "last\n", false },
	};
	EXPECT_EQ(os->output, expected);
}

// Notes its deletion in a flag.
class WatchedLogger : public StdLogger {
public:
	bool *deleted;
	explicit WatchedLogger(bool *p_deleted) :
			deleted(p_deleted) {}
	~WatchedLogger() override { *deleted = true; }
};

TEST_F(OSTest, LoggersAddedAndReplaced) {
	bool deleted = false;
	os->add_logger(memnew(WatchedLogger(&deleted)));
	os->record_output();
	// Replacing the chain deletes the old one with its loggers.
	EXPECT_TRUE(deleted);

	std::vector<LoggedPiece> second;
	os->add_logger(memnew(RecordingLogger(&second)));
	os->print("both\n");
	EXPECT_EQ(os->output, std::vector<LoggedPiece>({ { "both\n", false } }));
	EXPECT_EQ(second, std::vector<LoggedPiece>({ { "both\n", false } }));
}

TEST(OSLogger, DefaultChainWritesTheStandardStreams) {
	TestOS os;
	begin_stdout_capture();
	begin_stderr_capture();
	os.print("out %d\n", 1);
	os.printerr("err %d\n", 2);
	os.print_error("f", "file", 9, "Something", "", false, REPORT_WARNING);
	EXPECT_EQ(end_stdout_capture(), "out 1\n");
	EXPECT_EQ(end_stderr_capture(), "err 2\nWARNING: Something\n   at: f (file:9)\n");
}

TEST_F(OSTest, CommandLineIsStoredAndCopied) {
	List<String> args;
	args.push_back("--verbose");
	List<String> user_args;
	user_args.push_back("level2");
	os->set_cmdline("/opt/caf\xc3\xa9/game", args, user_args);
	args.push_back("--changed");

	EXPECT_EQ(os->get_executable_path(), String(U"/opt/caf\u00e9/game"));
	List<String> stored = os->get_cmdline_args();
	ASSERT_EQ(stored.size(), 1);
	EXPECT_EQ(stored.front()->get(), "--verbose");
	ASSERT_EQ(os->get_cmdline_user_args().size(), 1);
	EXPECT_EQ(os->get_cmdline_user_args().front()->get(), "level2");
	EXPECT_TRUE(os->get_cmdline_platform_args().is_empty());

	os->set_restart_on_exit(true, args);
	EXPECT_TRUE(os->is_restart_on_exit_set());
	EXPECT_EQ(os->get_restart_on_exit_arguments().size(), 2);
}

TEST_F(OSTest, PlatformStrings) {
	EXPECT_EQ(os->get_platform_string(0), "Open in File Manager");
	EXPECT_EQ(os->get_platform_string(1), "Show in File Manager");
	ErrorCapture capture;
	begin_stderr_capture();
	EXPECT_EQ(os->get_platform_string(7), "");
	end_stderr_capture();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Method/function failed. Returning: \"\"");
	EXPECT_EQ(capture.last_message(), "Couldn't find a string for platform string: 7.");
	EXPECT_EQ(capture.reports()[0].function, "get_platform_string");
}

TEST_F(OSTest, BootImageCoversTheShorterSideCentred) {
	const struct {
		Vector2 window;
		Vector2 image;
		Rect2 expected;
	} cases[] = {
		{ Vector2(1920, 1080), Vector2(100, 50), Rect2(-120, 0, 2160, 1080) },
		{ Vector2(1080, 1920), Vector2(100, 50), Rect2(0, 690, 1080, 540) },
		{ Vector2(800, 800), Vector2(50, 100), Rect2(0, -400, 800, 1600) },
		{ Vector2(1000, 500), Vector2(400, 200), Rect2(0, 0, 1000, 500) },
	};
	for (const auto &c : cases) {
		const Rect2 rect = os->get_boot_image_rect(c.window, c.image);
		EXPECT_FLOAT_EQ(rect.position.x, c.expected.position.x);
		EXPECT_FLOAT_EQ(rect.position.y, c.expected.position.y);
		EXPECT_FLOAT_EQ(rect.size.x, c.expected.size.x);
		EXPECT_FLOAT_EQ(rect.size.y, c.expected.size.y);
	}
}

// A MIDI driver that pretends to open two devices.
class FakeMIDIDriver : public MIDIDriver {
public:
	int opened = 0;
	int closed = 0;

	Error open() override {
		opened++;
		connected_input_names.push_back("Keys");
		connected_input_names.push_back(String(U"Pads \u00e9"));
		return OK;
	}
	void close() override {
		closed++;
		connected_input_names.resize(0);
	}
};

TEST_F(OSTest, MIDIInputsGoThroughTheDriver) {
	FakeMIDIDriver driver;
	EXPECT_TRUE(os->get_connected_midi_inputs().is_empty());
	os->open_midi_inputs();
	EXPECT_EQ(driver.opened, 1);
	const Vector<String> inputs = os->get_connected_midi_inputs();
	ASSERT_EQ(inputs.size(), 2);
	EXPECT_EQ(inputs[0], "Keys");
	os->close_midi_inputs();
	EXPECT_EQ(driver.closed, 1);
	EXPECT_TRUE(os->get_connected_midi_inputs().is_empty());
}

TEST_F(OSTest, MIDIInputsWithoutADriverAreReported) {
	ASSERT_EQ(MIDIDriver::get_singleton(), nullptr);
	ErrorCapture capture;
	begin_stderr_capture();
	EXPECT_TRUE(os->get_connected_midi_inputs().is_empty());
	os->open_midi_inputs();
	os->close_midi_inputs();
	end_stderr_capture();
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports()[0].error, "Method/function failed. Returning: list");
	EXPECT_EQ(capture.reports()[0].message, "MIDI input isn't supported on Linux.");
	EXPECT_EQ(capture.reports()[1].function, "open_midi_inputs");
	EXPECT_EQ(capture.reports()[1].error, "MIDI input isn't supported on Linux.");
	EXPECT_EQ(capture.reports()[1].message, "");
	EXPECT_EQ(capture.reports()[2].error, "MIDI input isn't supported on Linux.");
}

TEST_F(OSTest, AlertWritesTitleAndTextToStandardError) {
	begin_stderr_capture();
	os->alert(String(U"Caf\u00e9 closed"), "Notice");
	EXPECT_EQ(end_stderr_capture(), "Notice: Caf\xc3\xa9 closed\n");
}

TEST_F(OSTest, ProcessorCountIsKnownAndStable) {
	const int count = os->get_processor_count();
	EXPECT_GE(count, 1);
	EXPECT_EQ(os->get_processor_count(), count);
	EXPECT_EQ(os->get_default_thread_pool_size(), count);
}

} // namespace test_os
