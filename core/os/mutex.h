#pragma once

// The process-wide global mutex: a recursive lock guarding process-wide
// registries such as the error-handler and print-handler lists.
void lock_global_mutex();
void unlock_global_mutex();
