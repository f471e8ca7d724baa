#pragma once

// The services of the operating-system interface that code below it uses:
// printing, the verbose switch, the clocks and the entropy source. That code
// cannot include core/os/os.h (the interface sits above strings and math), so
// the OS object installs these function pointers when it starts and takes
// them away when it ends. While none are installed (before the OS object
// exists, or in tools and tests that run without one), each caller keeps its
// own fallback.

#include "core/error/error_list.h"
#include "core/typedefs.h"

struct OSHooks {
	// Writes p_text through p_format ("%s" or "%s\n") to the logger chain:
	// as an error, as rich text, or plainly.
	void (*print)(const char *p_format, const char *p_text, bool p_to_stderr, bool p_rich);
	bool (*is_stdout_verbose)();
	double (*get_unix_time)();
	uint64_t (*get_ticks_usec)();
	Error (*get_entropy)(uint8_t *r_buffer, int p_bytes);
};

// The installed hooks, or nullptr while there are none.
const OSHooks *get_os_hooks();
// p_hooks must outlive its installation; nullptr removes it.
void set_os_hooks(const OSHooks *p_hooks);
