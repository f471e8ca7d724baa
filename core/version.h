#pragma once

#define QUARN_VERSION_SHORT_NAME "quarn"
#define QUARN_VERSION_NAME "Quarn Engine"
#define QUARN_VERSION_MAJOR 0
#define QUARN_VERSION_MINOR 1
#define QUARN_VERSION_PATCH 0
#define QUARN_VERSION_STATUS "dev"
