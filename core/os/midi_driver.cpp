#include "core/os/midi_driver.h"

#include "core/error/error_macros.h"

MIDIDriver *MIDIDriver::singleton = nullptr;

namespace midi_driver_local {
MIDIDriver::EventSink event_sink = nullptr;
void *event_sink_user_data = nullptr;
} // namespace midi_driver_local

MIDIDriver::ByteClass MIDIDriver::classify_byte(uint8_t p_byte) {
	if (p_byte < 0x80) {
		return ByteClass::DATA;
	}
	if (p_byte < 0xF0) {
		return ByteClass::CHANNEL_VOICE;
	}
	if (p_byte == 0xF0) {
		return ByteClass::SYSEX_BEGIN;
	}
	if (p_byte < 0xF7) {
		return ByteClass::SYSTEM_COMMON;
	}
	if (p_byte == 0xF7) {
		return ByteClass::SYSEX_END;
	}
	return ByteClass::REAL_TIME;
}

MIDIMessage MIDIDriver::message_of_status(uint8_t p_status_byte) {
	if (p_status_byte < 0x80) {
		return MIDIMessage::NONE;
	}
	if (p_status_byte >= 0xF0) {
		return MIDIMessage(p_status_byte);
	}
	return MIDIMessage(p_status_byte >> 4);
}

int32_t MIDIDriver::channel_of_status(uint8_t p_status_byte) {
	if (classify_byte(p_status_byte) == ByteClass::CHANNEL_VOICE) {
		return p_status_byte & 0x0F;
	}
	return 0;
}

uint64_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg) {
	switch (p_msg) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
		case MIDIMessage::AFTERTOUCH:
		case MIDIMessage::CONTROL_CHANGE:
		case MIDIMessage::PITCH_BEND:
		case MIDIMessage::SONG_POSITION_POINTER:
			return 2;
		case MIDIMessage::PROGRAM_CHANGE:
		case MIDIMessage::CHANNEL_PRESSURE:
		case MIDIMessage::QUARTER_FRAME:
		case MIDIMessage::SONG_SELECT:
			return 1;
		default:
			return 0;
	}
}

void MIDIDriver::Parser::parse_fragment(uint8_t p_fragment) {
	switch (classify_byte(p_fragment)) {
		case ByteClass::DATA: {
			if (skipping_sysex) {
				break;
			}
			const uint64_t needed = expected_data(message_of_status(running_status));
			// Also drops data that follows no usable status.
			if (received_count >= needed) {
				break;
			}
			data[received_count] = p_fragment;
			received_count++;
			if (received_count == needed) {
				send_event(device_index, running_status, data, needed);
				received_count = 0;
				// Channel messages keep their running status; system common
				// ones do not.
				if (classify_byte(running_status) != ByteClass::CHANNEL_VOICE) {
					running_status = 0;
				}
			}
		} break;
		case ByteClass::CHANNEL_VOICE:
		case ByteClass::SYSTEM_COMMON: {
			skipping_sysex = false;
			received_count = 0;
			running_status = 0;
			ERR_FAIL_COND(expected_data(p_fragment) > DATA_BUFFER_SIZE);
			if (expected_data(p_fragment) == 0) {
				// Tune request and the undefined system values: complete at
				// once.
				send_event(device_index, p_fragment);
			} else {
				running_status = p_fragment;
			}
		} break;
		case ByteClass::SYSEX_BEGIN: {
			// The body is not delivered.
			running_status = 0xF0;
			skipping_sysex = true;
		} break;
		case ByteClass::SYSEX_END: {
			running_status = 0;
			skipping_sysex = false;
		} break;
		case ByteClass::REAL_TIME: {
			// Leaves the message in progress as it is.
			send_event(device_index, p_fragment);
		} break;
	}
}

void MIDIDriver::send_event(int32_t p_device_index, uint8_t p_status, const uint8_t *p_data, uint64_t p_data_len) {
	const MIDIMessage msg = message_of_status(p_status);
	ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));

	Event event;
	event.device = p_device_index;
	event.channel = channel_of_status(p_status);
	event.message = msg;
	switch (msg) {
		case MIDIMessage::NOTE_OFF:
		case MIDIMessage::NOTE_ON:
			event.pitch = p_data[0];
			event.velocity = p_data[1];
			break;
		case MIDIMessage::AFTERTOUCH:
			event.pitch = p_data[0];
			event.pressure = p_data[1];
			break;
		case MIDIMessage::CONTROL_CHANGE:
			event.controller_number = p_data[0];
			event.controller_value = p_data[1];
			break;
		case MIDIMessage::PROGRAM_CHANGE:
			event.instrument = p_data[0];
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			event.pressure = p_data[0];
			break;
		case MIDIMessage::PITCH_BEND:
			event.pitch = p_data[0] | (p_data[1] << 7);
			break;
		default:
			break;
	}

	if (midi_driver_local::event_sink) {
		midi_driver_local::event_sink(midi_driver_local::event_sink_user_data, event);
	}
}

void MIDIDriver::set_event_sink(EventSink p_sink, void *p_user_data) {
	midi_driver_local::event_sink = p_sink;
	midi_driver_local::event_sink_user_data = p_user_data;
}

MIDIDriver::MIDIDriver() {
	singleton = this;
}

MIDIDriver::~MIDIDriver() {
	// No dangling singleton once the platform driver is gone.
	if (singleton == this) {
		singleton = nullptr;
	}
}
