#pragma once

// Whether verbose output is on: the operating-system interface's switch,
// false while there is no operating-system object. Kept apart from the
// printing header so that the containers can ask without pulling in String.
bool verbose_printing_enabled();
