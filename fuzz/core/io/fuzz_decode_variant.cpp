// Any bytes given to the binary variant decoder give an error or a value,
// never a crash or a read outside the buffer; a decoded value encodes again,
// and that encoding decodes.

#include "core/io/marshalls.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	return fuzz_support::setup();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > fuzz_support::MAX_INPUT_BYTES) {
		return 0;
	}
	for (const bool allow_objects : { false, true }) {
		Variant value;
		int used = 0;
		if (decode_variant(value, p_data, int(p_size), &used, allow_objects) != OK) {
			continue;
		}
		if (used < 4 || size_t(used) > p_size) {
			abort();
		}
		int len = 0;
		if (encode_variant(value, nullptr, len) != OK) {
			continue; // Too deep once objects became ids, for example.
		}
		std::vector<uint8_t> again(static_cast<size_t>(len));
		int written = 0;
		if (encode_variant(value, again.data(), written) != OK || written != len) {
			abort();
		}
		Variant back;
		if (decode_variant(back, again.data(), len, &used) != OK || used != len) {
			abort();
		}
	}
	return 0;
}
