#pragma once

// The engine's version: written into resource packs and checked against the
// packs and native extensions it reads, and reported by the version queries.
// Every subsystem that writes or checks a version reads it from here.

#define QUARN_VERSION_SHORT_NAME "quarn"
#define QUARN_VERSION_NAME "Quarn Engine"
#define QUARN_VERSION_MAJOR 4
#define QUARN_VERSION_MINOR 7
#define QUARN_VERSION_PATCH 2
#define QUARN_VERSION_STATUS "stable"
#define QUARN_VERSION_BUILD "custom_build"
// major * 65536 + minor * 256 + patch.
#define QUARN_VERSION_HEX ((QUARN_VERSION_MAJOR << 16) | (QUARN_VERSION_MINOR << 8) | QUARN_VERSION_PATCH)
