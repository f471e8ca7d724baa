#pragma once

// The abstract MIDI input driver and the MIDI message parsing shared by every
// platform driver.
//
// A platform driver registers itself as the singleton when constructed, opens
// the input devices in `open` and turns each incoming message into one event:
// drivers that receive whole short messages call `send_event` directly, and
// drivers that receive a raw byte stream feed it, byte by byte, to one
// `Parser` per stream (running status, System Exclusive skipping and
// real-time pass-through).
//
// Events go to the event sink installed with `set_event_sink`; with none
// installed they are dropped.

#include "core/error/error_list.h"
#include "core/string/ustring.h"

// The message field of a MIDI event: the high nibble of a channel-voice
// status, or the whole status byte of a system message.
enum class MIDIMessage : uint8_t {
	NONE = 0,
	NOTE_OFF = 0x8,
	NOTE_ON = 0x9,
	AFTERTOUCH = 0xA,
	CONTROL_CHANGE = 0xB,
	PROGRAM_CHANGE = 0xC,
	CHANNEL_PRESSURE = 0xD,
	PITCH_BEND = 0xE,
	SYSTEM_EXCLUSIVE = 0xF0,
	QUARTER_FRAME = 0xF1,
	SONG_POSITION_POINTER = 0xF2,
	SONG_SELECT = 0xF3,
	TUNE_REQUEST = 0xF6,
	TIMING_CLOCK = 0xF8,
	START = 0xFA,
	CONTINUE = 0xFB,
	STOP = 0xFC,
	ACTIVE_SENSING = 0xFE,
	SYSTEM_RESET = 0xFF,
};

class MIDIDriver {
	static MIDIDriver *singleton;

public:
	// One decoded MIDI message. Fields that the message does not carry stay 0.
	struct Event {
		int32_t device = 0;
		int32_t channel = 0;
		MIDIMessage message = MIDIMessage::NONE;
		int32_t pitch = 0;
		int32_t velocity = 0;
		int32_t instrument = 0;
		int32_t pressure = 0;
		int32_t controller_number = 0;
		int32_t controller_value = 0;
	};

	// Receives every event that `send_event` builds. Called on the thread
	// that feeds the driver (the system's MIDI callback thread).
	typedef void (*EventSink)(void *p_user_data, const Event &p_event);

	enum class ByteClass {
		DATA, // Below 0x80.
		CHANNEL_VOICE, // 0x80 to 0xEF.
		SYSEX_BEGIN, // 0xF0.
		SYSTEM_COMMON, // 0xF1 to 0xF6.
		SYSEX_END, // 0xF7.
		REAL_TIME, // 0xF8 to 0xFF.
	};

	static ByteClass classify_byte(uint8_t p_byte);
	// NONE for a data byte, the byte itself from 0xF0, else the high nibble.
	static MIDIMessage message_of_status(uint8_t p_status_byte);
	// The low nibble of a channel-voice status, else 0.
	static int32_t channel_of_status(uint8_t p_status_byte);

	// The parsing state of one input byte stream; used by one thread.
	struct Parser {
		static constexpr uint64_t DATA_BUFFER_SIZE = 2;

		int32_t device_index = 0;
		uint8_t running_status = 0;
		uint8_t data[DATA_BUFFER_SIZE] = {};
		uint64_t received_count = 0;
		bool skipping_sysex = false;

		// The number of data bytes that a message of this type carries.
		static uint64_t expected_data(MIDIMessage p_msg);

		// Feeds one received byte; sends an event whenever a message is
		// complete.
		void parse_fragment(uint8_t p_fragment);

	private:
		static uint64_t expected_data(uint8_t p_status_byte) { return expected_data(message_of_status(p_status_byte)); }
	};

	static MIDIDriver *get_singleton() { return singleton; }

	// Builds the event of one message and hands it to the event sink. A
	// message with fewer data bytes than its type needs is reported and
	// dropped.
	static void send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr, uint64_t p_data_len = 0);

	// Installs the receiver of all events (null to drop them). Install it
	// before any driver starts delivering.
	static void set_event_sink(EventSink p_sink, void *p_user_data);

	virtual Error open() = 0;
	virtual void close() = 0;

	PackedStringArray get_connected_input_names() const { return connected_input_names; }

	MIDIDriver();
	virtual ~MIDIDriver();

	MIDIDriver(const MIDIDriver &) = delete;
	MIDIDriver &operator=(const MIDIDriver &) = delete;

protected:
	// The names of the devices that `open` opened; `close` clears it.
	PackedStringArray connected_input_names;
};
