#include "core/os/midi_driver.h"

#include "tests/test_support.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace test_midi_driver {

// Installs itself as the event sink for its lifetime and keeps the events.
struct Sink {
	std::vector<MIDIDriver::Event> events;

	Sink() { MIDIDriver::set_event_sink(&Sink::receive, this); }
	~Sink() { MIDIDriver::set_event_sink(nullptr, nullptr); }
	static void receive(void *p_self, const MIDIDriver::Event &p_event) {
		static_cast<Sink *>(p_self)->events.push_back(p_event);
	}
};

// An event written compactly: message, channel, then the fields a test
// cares about (all others must be 0).
struct Expected {
	MIDIMessage message;
	int32_t channel = 0;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;
	int32_t device = 0;
};

void expect_events(const std::vector<MIDIDriver::Event> &p_got, const std::vector<Expected> &p_expected) {
	ASSERT_EQ(p_got.size(), p_expected.size());
	for (size_t i = 0; i < p_got.size(); i++) {
		SCOPED_TRACE("event " + std::to_string(i));
		const MIDIDriver::Event &g = p_got[i];
		const Expected &e = p_expected[i];
		EXPECT_EQ(int(g.message), int(e.message));
		EXPECT_EQ(g.channel, e.channel);
		EXPECT_EQ(g.pitch, e.pitch);
		EXPECT_EQ(g.velocity, e.velocity);
		EXPECT_EQ(g.instrument, e.instrument);
		EXPECT_EQ(g.pressure, e.pressure);
		EXPECT_EQ(g.controller_number, e.controller_number);
		EXPECT_EQ(g.controller_value, e.controller_value);
		EXPECT_EQ(g.device, e.device);
	}
}

Expected note_on(int32_t p_channel, int32_t p_pitch, int32_t p_velocity) {
	Expected e { MIDIMessage::NOTE_ON };
	e.channel = p_channel;
	e.pitch = p_pitch;
	e.velocity = p_velocity;
	return e;
}

Expected note_off(int32_t p_channel, int32_t p_pitch, int32_t p_velocity) {
	Expected e = note_on(p_channel, p_pitch, p_velocity);
	e.message = MIDIMessage::NOTE_OFF;
	return e;
}

Expected plain(MIDIMessage p_message) {
	return Expected { p_message };
}

class TestDriver : public MIDIDriver {
public:
	int opened = 0;
	Error open() override {
		opened++;
		connected_input_names.push_back("Keys");
		connected_input_names.push_back("Pads");
		return OK;
	}
	void close() override { connected_input_names = PackedStringArray(); }
};

} // namespace test_midi_driver

TEST(MIDIDriver, ByteHelpers) {
	using BC = MIDIDriver::ByteClass;
	struct Case {
		uint8_t byte;
		BC cls;
		MIDIMessage message;
		int32_t channel;
	};
	const Case cases[] = {
		{ 0x00, BC::DATA, MIDIMessage::NONE, 0 },
		{ 0x7F, BC::DATA, MIDIMessage::NONE, 0 },
		{ 0x80, BC::CHANNEL_VOICE, MIDIMessage::NOTE_OFF, 0 },
		{ 0x9F, BC::CHANNEL_VOICE, MIDIMessage::NOTE_ON, 15 },
		{ 0xA3, BC::CHANNEL_VOICE, MIDIMessage::AFTERTOUCH, 3 },
		{ 0xB1, BC::CHANNEL_VOICE, MIDIMessage::CONTROL_CHANGE, 1 },
		{ 0xC2, BC::CHANNEL_VOICE, MIDIMessage::PROGRAM_CHANGE, 2 },
		{ 0xD4, BC::CHANNEL_VOICE, MIDIMessage::CHANNEL_PRESSURE, 4 },
		{ 0xEF, BC::CHANNEL_VOICE, MIDIMessage::PITCH_BEND, 15 },
		{ 0xF0, BC::SYSEX_BEGIN, MIDIMessage::SYSTEM_EXCLUSIVE, 0 },
		{ 0xF1, BC::SYSTEM_COMMON, MIDIMessage::QUARTER_FRAME, 0 },
		{ 0xF6, BC::SYSTEM_COMMON, MIDIMessage::TUNE_REQUEST, 0 },
		{ 0xF7, BC::SYSEX_END, MIDIMessage(0xF7), 0 },
		{ 0xF8, BC::REAL_TIME, MIDIMessage::TIMING_CLOCK, 0 },
		{ 0xFF, BC::REAL_TIME, MIDIMessage::SYSTEM_RESET, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.byte));
		EXPECT_EQ(MIDIDriver::classify_byte(c.byte), c.cls);
		EXPECT_EQ(MIDIDriver::message_of_status(c.byte), c.message);
		EXPECT_EQ(MIDIDriver::channel_of_status(c.byte), c.channel);
	}

	// Data lengths of every status value from 0x80.
	for (int s = 0x80; s <= 0xFF; s++) {
		const MIDIMessage m = MIDIDriver::message_of_status(uint8_t(s));
		uint64_t expected = 0;
		if ((s >= 0x80 && s < 0xC0) || (s >= 0xE0 && s < 0xF0) || s == 0xF2) {
			expected = 2;
		} else if ((s >= 0xC0 && s < 0xE0) || s == 0xF1 || s == 0xF3) {
			expected = 1;
		}
		EXPECT_EQ(MIDIDriver::Parser::expected_data(m), expected) << s;
	}
	EXPECT_EQ(MIDIDriver::Parser::expected_data(MIDIMessage::NONE), 0u);
}

TEST(MIDIDriver, SendEventFields) {
	using namespace test_midi_driver;
	Sink sink;
	ErrorCapture capture;
	const uint8_t d60_100[] = { 60, 100 };
	MIDIDriver::send_event(0, 0x90, d60_100, 2);
	MIDIDriver::send_event(3, 0x9F, d60_100, 2);
	MIDIDriver::send_event(0, 0x85, d60_100, 2);
	const uint8_t bend[] = { 0x00, 0x40 };
	MIDIDriver::send_event(0, 0xE0, bend, 2);
	const uint8_t bend_max[] = { 0x7F, 0x7F };
	MIDIDriver::send_event(0, 0xE1, bend_max, 2);
	const uint8_t cc[] = { 7, 99 };
	MIDIDriver::send_event(0, 0xB2, cc, 2);
	const uint8_t touch[] = { 64, 33 };
	MIDIDriver::send_event(0, 0xA0, touch, 2);
	const uint8_t one[] = { 12 };
	MIDIDriver::send_event(1, 0xC0, one, 1);
	MIDIDriver::send_event(0, 0xD9, one, 1);
	// System messages carry no fields, whatever data comes along.
	MIDIDriver::send_event(0, 0xF2, d60_100, 2);
	MIDIDriver::send_event(0, 0xF1, one, 1);
	MIDIDriver::send_event(0, 0xFA);
	EXPECT_TRUE(capture.empty());

	Expected e_bend { MIDIMessage::PITCH_BEND };
	e_bend.pitch = 8192;
	Expected e_bend_max { MIDIMessage::PITCH_BEND, 1 };
	e_bend_max.pitch = 16383;
	Expected e_cc { MIDIMessage::CONTROL_CHANGE, 2 };
	e_cc.controller_number = 7;
	e_cc.controller_value = 99;
	Expected e_touch { MIDIMessage::AFTERTOUCH };
	e_touch.pitch = 64;
	e_touch.pressure = 33;
	Expected e_program { MIDIMessage::PROGRAM_CHANGE };
	e_program.instrument = 12;
	e_program.device = 1;
	Expected e_pressure { MIDIMessage::CHANNEL_PRESSURE, 9 };
	e_pressure.pressure = 12;
	Expected e_ch15 = note_on(15, 60, 100);
	e_ch15.device = 3;
	expect_events(sink.events, {
									   note_on(0, 60, 100),
									   e_ch15,
									   note_off(5, 60, 100),
									   e_bend,
									   e_bend_max,
									   e_cc,
									   e_touch,
									   e_program,
									   e_pressure,
									   plain(MIDIMessage::SONG_POSITION_POINTER),
									   plain(MIDIMessage::QUARTER_FRAME),
									   plain(MIDIMessage::START),
							   });
}

TEST(MIDIDriver, SendEventWithTooFewDataBytesIsReportedAndDropped) {
	using namespace test_midi_driver;
	Sink sink;
	ErrorCapture capture;
	const uint8_t one[] = { 60 };
	MIDIDriver::send_event(0, 0x90, one, 1);
	MIDIDriver::send_event(0, 0xF3);
	EXPECT_TRUE(sink.events.empty());
	ASSERT_EQ(capture.count(), 2u);
	for (const ErrorCapture::Report &report : capture.reports()) {
		EXPECT_EQ(report.function, "send_event");
		EXPECT_EQ(report.file, "core/os/midi_driver.cpp");
		EXPECT_EQ(report.error, "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
	}
}

TEST(MIDIDriver, ParserByteStreams) {
	using namespace test_midi_driver;
	struct Case {
		const char *name;
		std::vector<uint8_t> bytes;
		std::vector<Expected> events;
	};
	Expected e_select { MIDIMessage::SONG_SELECT };
	Expected e_program { MIDIMessage::PROGRAM_CHANGE, 2 };
	e_program.instrument = 5;
	Expected e_program2 = e_program;
	e_program2.instrument = 6;
	Expected e_bend { MIDIMessage::PITCH_BEND, 1 };
	e_bend.pitch = 0x7F | (0x01 << 7);

	const Case cases[] = {
		{ "note on", { 0x90, 60, 100 }, { note_on(0, 60, 100) } },
		{ "running status", { 0x90, 60, 100, 61, 101 }, { note_on(0, 60, 100), note_on(0, 61, 101) } },
		// Velocity 0 stays a note-on; the event says what the bytes say.
		{ "velocity zero", { 0x93, 60, 0 }, { note_on(3, 60, 0) } },
		{ "running status across types", { 0x80, 1, 2, 3, 4, 0xC2, 5, 6 }, { note_off(0, 1, 2), note_off(0, 3, 4), e_program, e_program2 } },
		{ "real-time between status and data", { 0x90, 0xF8, 60, 0xFE, 100 }, { plain(MIDIMessage::TIMING_CLOCK), plain(MIDIMessage::ACTIVE_SENSING), note_on(0, 60, 100) } },
		{ "real-time keeps running status", { 0x90, 60, 100, 0xFA, 61, 101 }, { note_on(0, 60, 100), plain(MIDIMessage::START), note_on(0, 61, 101) } },
		{ "sysex body skipped", { 0xF0, 0x7E, 0x00, 0x09, 0x01, 0xF7 }, {} },
		{ "sysex then note", { 0xF0, 1, 2, 3, 0xF7, 0x91, 64, 90 }, { note_on(1, 64, 90) } },
		{ "data after sysex end dropped", { 0xF0, 1, 0xF7, 60, 100 }, {} },
		{ "real-time inside sysex", { 0xF0, 1, 0xF8, 2, 0xF7 }, { plain(MIDIMessage::TIMING_CLOCK) } },
		{ "status ends an unterminated sysex", { 0xF0, 1, 2, 0x90, 60, 100 }, { note_on(0, 60, 100) } },
		{ "song select then stray data", { 0xF3, 5, 6 }, { e_select } },
		{ "system common ends running status", { 0x90, 60, 100, 0xF6, 61, 101 }, { note_on(0, 60, 100), plain(MIDIMessage::TUNE_REQUEST) } },
		{ "undefined system values", { 0xF4, 0xF5, 0xF9, 0xFD }, { plain(MIDIMessage(0xF4)), plain(MIDIMessage(0xF5)), plain(MIDIMessage(0xF9)), plain(MIDIMessage(0xFD)) } },
		{ "data without status", { 1, 2, 3 }, {} },
		{ "new status abandons an incomplete message", { 0x90, 60, 0xE1, 0x7F, 0x01 }, { e_bend } },
		{ "lone sysex end", { 0xF7, 60 }, {} },
		{ "quarter frame and song position", { 0xF1, 0x23, 0xF2, 1, 2 }, { plain(MIDIMessage::QUARTER_FRAME), plain(MIDIMessage::SONG_POSITION_POINTER) } },
	};

	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Sink sink;
		ErrorCapture capture;
		MIDIDriver::Parser parser;
		for (uint8_t b : c.bytes) {
			parser.parse_fragment(b);
		}
		expect_events(sink.events, c.events);
		EXPECT_TRUE(capture.empty());
	}
}

TEST(MIDIDriver, ParserStateAndDeviceIndex) {
	using namespace test_midi_driver;
	Sink sink;
	MIDIDriver::Parser parser;
	EXPECT_EQ(parser.device_index, 0);
	EXPECT_EQ(parser.running_status, 0);
	EXPECT_EQ(parser.received_count, 0u);
	EXPECT_FALSE(parser.skipping_sysex);

	parser.device_index = 4;
	parser.parse_fragment(0xB0);
	parser.parse_fragment(7);
	EXPECT_EQ(parser.running_status, 0xB0);
	EXPECT_EQ(parser.received_count, 1u);
	parser.parse_fragment(0xF8); // Real-time: the message in progress is kept.
	EXPECT_EQ(parser.running_status, 0xB0);
	EXPECT_EQ(parser.received_count, 1u);
	parser.parse_fragment(127);
	EXPECT_EQ(parser.received_count, 0u);
	EXPECT_EQ(parser.running_status, 0xB0);

	parser.parse_fragment(0xF0);
	EXPECT_TRUE(parser.skipping_sysex);
	EXPECT_EQ(parser.running_status, 0xF0);
	parser.parse_fragment(0xF7);
	EXPECT_FALSE(parser.skipping_sysex);
	EXPECT_EQ(parser.running_status, 0);

	Expected clock = plain(MIDIMessage::TIMING_CLOCK);
	clock.device = 4;
	Expected cc { MIDIMessage::CONTROL_CHANGE };
	cc.controller_number = 7;
	cc.controller_value = 127;
	cc.device = 4;
	expect_events(sink.events, { clock, cc });
}

TEST(MIDIDriver, EventsWithoutSinkAreDropped) {
	ErrorCapture capture;
	MIDIDriver::Parser parser;
	for (uint8_t b : { 0x90, 60, 100, 0xF8 }) {
		parser.parse_fragment(b);
	}
	EXPECT_TRUE(capture.empty());
}

TEST(MIDIDriver, SingletonAndConnectedInputs) {
	using test_midi_driver::TestDriver;
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
	{
		TestDriver driver;
		EXPECT_EQ(MIDIDriver::get_singleton(), &driver);
		EXPECT_TRUE(driver.get_connected_input_names().is_empty());
		EXPECT_EQ(driver.open(), OK);
		const PackedStringArray names = driver.get_connected_input_names();
		ASSERT_EQ(names.size(), 2);
		EXPECT_EQ(names[0], "Keys");
		EXPECT_EQ(names[1], "Pads");
		driver.close();
		EXPECT_TRUE(driver.get_connected_input_names().is_empty());
		// The copy handed out earlier is not changed by closing.
		EXPECT_EQ(names.size(), 2);
	}
	EXPECT_EQ(MIDIDriver::get_singleton(), nullptr);
}
