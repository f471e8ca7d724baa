#pragma once

// The built-in game controller mapping texts of this platform, one device
// type each, in the SDL game controller mapping format; the list ends with a
// null entry. The input singleton parses them in order when it is made.
extern const char *const default_controller_mappings[];
