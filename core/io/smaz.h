#pragma once

// SMAZ: a codec for short texts with a fixed codebook of 254 common strings.
// A stream is a sequence of instructions: a code 0-253 stands for a codebook
// string; 254 is followed by one byte taken verbatim; 255 by a count c and
// then c + 1 bytes (1 to 256) taken verbatim.
//
// Both functions write at most p_out_len bytes and return the number written,
// or p_out_len + 1 when the output does not fit. The decoder also returns
// p_out_len + 1 for a stream that ends inside an instruction; it never reads
// past p_in_len bytes.

int smaz_compress(const char *p_in, int p_in_len, char *p_out, int p_out_len);
int smaz_decompress(const char *p_in, int p_in_len, char *p_out, int p_out_len);
