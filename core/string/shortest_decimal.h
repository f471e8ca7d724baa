#pragma once

// Shortest decimal text of a finite floating-point value: a short digit
// string that reads back as the same value (in nearly every case the
// shortest one), in plain or exponent notation. Integer-only arithmetic, one
// table lookup, no allocation.
//
// Plain notation is used while the decimal point falls between 4 places left
// of the first digit and 15 places right of it: "100", "12.5", "0.001",
// "100000000000000". Otherwise the exponent form: "1e+15", "1.5e-05",
// "1e+100". A negative value (negative zero included) gets a leading '-'.
//
// Writes ASCII (no terminator) into p_buffer, which must hold at least
// SHORTEST_DECIMAL_TEXT_MIN_BUFFER characters, and returns the position after
// the last character written. The value must be finite.

constexpr int SHORTEST_DECIMAL_TEXT_MIN_BUFFER = 25;

char *shortest_decimal_text(char *p_buffer, double p_value);
// The digits that identify the float among floats (0.1f gives "0.1").
char *shortest_decimal_text(char *p_buffer, float p_value);
