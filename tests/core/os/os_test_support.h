#pragma once

// An operating-system object for tests: the Linux one, with a clock that
// moves only when the test moves it or when the object sleeps, and with the
// output of its logger chain recorded instead of written.

#include "core/base/memory.h"
#include "core/error/error_macros.h"
#include "core/io/logger.h"
#include "platform/linux/elf_section.h"
#include "platform/linux/os_linux.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// One formatted piece of text that reached a logger.
struct LoggedPiece {
	std::string text;
	bool error = false;

	bool operator==(const LoggedPiece &p_other) const { return text == p_other.text && error == p_other.error; }
};

inline void PrintTo(const LoggedPiece &p_piece, std::ostream *p_stream) {
	*p_stream << (p_piece.error ? "E:" : "") << '"' << p_piece.text << '"';
}

// Appends every piece it receives to a list it does not own.
class RecordingLogger : public Logger {
	std::vector<LoggedPiece> *pieces;

public:
	explicit RecordingLogger(std::vector<LoggedPiece> *p_pieces) :
			pieces(p_pieces) {}

	void logv(const char *p_format, va_list p_list, bool p_err) override {
		va_list copy;
		va_copy(copy, p_list);
		const int length = vsnprintf(nullptr, 0, p_format, copy);
		va_end(copy);
		std::string text(size_t(length > 0 ? length : 0), '\0');
		vsnprintf(text.data(), text.size() + 1, p_format, p_list);
		pieces->push_back({ text, p_err });
	}
};

class TestOS : public OS_Linux {
public:
	mutable uint64_t now = 1000000;
	mutable std::vector<uint32_t> sleeps;
	String locale = "en";
	// What reached the logger chain once `record_output` was called.
	std::vector<LoggedPiece> output;

	uint64_t get_ticks_usec() const override { return now; }
	void delay_usec(uint32_t p_usec) const override {
		sleeps.push_back(p_usec);
		now += p_usec;
	}
	String get_locale() const override { return locale; }
	// The handheld vibrations asked for: duration in milliseconds and
	// amplitude.
	std::vector<std::pair<int, float>> vibrations;
	void vibrate_handheld(int p_duration_ms, float p_amplitude) override { vibrations.push_back({ p_duration_ms, p_amplitude }); }
	// When set, the file whose "pck" section stands for the executable's.
	String embedded_pck_executable;
	uint64_t get_embedded_pck_offset() const override {
		return embedded_pck_executable.is_empty() ? OS_Linux::get_embedded_pck_offset() : elf_section_file_offset(embedded_pck_executable.utf8().get_data(), "pck");
	}

	uint64_t get_target_ticks() const { return target_ticks; }
	void set_verbose(bool p_verbose) { _verbose_stdout = p_verbose; }
	void set_writing_movie(bool p_writing) { _writing_movie = p_writing; }

	// Replaces the logger chain with one that records into `output`.
	void record_output() {
		Vector<Logger *> loggers;
		loggers.push_back(memnew(RecordingLogger(&output)));
		set_logger(memnew(CompositeLogger(loggers)));
	}
};

// Sets `output_ready` for a scope and restores it.
struct OutputReadyScope {
	bool previous;
	explicit OutputReadyScope(bool p_ready) {
		previous = is_output_ready();
		set_output_ready(p_ready);
	}
	~OutputReadyScope() { set_output_ready(previous); }
};
