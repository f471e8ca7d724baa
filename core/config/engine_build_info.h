#pragma once

// The build information Engine reports: the credited components with their
// copyright statements and licences, the licence texts, the engine's own
// licence and the author and donor lists. The component and licence tables
// are generated (engine_build_info.gen.cpp, by
// tools/config/make_engine_build_info.py) from the Debian copyright files of
// what the engine links.

struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	const char *const *copyright_statements;
	int file_count;
	int copyright_count;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int part_count;
};

extern const char *const ENGINE_LICENSE_TEXT;
extern const ComponentCopyright COPYRIGHT_INFO[];
extern const int COPYRIGHT_INFO_COUNT;
extern const int LICENSE_COUNT;
extern const char *const LICENSE_NAMES[];
extern const char *const LICENSE_BODIES[];

// Name lists, each closed by a null entry.
inline const char *const AUTHORS_LEAD_DEVELOPERS[] = { "The Quarn contributors", nullptr };
inline const char *const AUTHORS_PROJECT_MANAGERS[] = { nullptr };
inline const char *const AUTHORS_FOUNDERS[] = { nullptr };
inline const char *const AUTHORS_DEVELOPERS[] = { nullptr };

inline const char *const DONORS_PATRONS[] = { nullptr };
inline const char *const DONORS_SPONSORS_PLATINUM[] = { nullptr };
inline const char *const DONORS_SPONSORS_GOLD[] = { nullptr };
inline const char *const DONORS_SPONSORS_SILVER[] = { nullptr };
inline const char *const DONORS_MEMBERS_DIAMOND[] = { nullptr };
inline const char *const DONORS_MEMBERS_TITANIUM[] = { nullptr };
inline const char *const DONORS_MEMBERS_PLATINUM[] = { nullptr };
inline const char *const DONORS_MEMBERS_GOLD[] = { nullptr };

// The source revision and the build time, when the build gives them
// (-DQUARN_BUILD_HASH=... -DQUARN_BUILD_TIMESTAMP=...).
#ifdef QUARN_BUILD_HASH
#define ENGINE_BUILD_HASH QUARN_BUILD_HASH
#else
#define ENGINE_BUILD_HASH ""
#endif
#ifdef QUARN_BUILD_TIMESTAMP
#define ENGINE_BUILD_TIMESTAMP QUARN_BUILD_TIMESTAMP
#else
#define ENGINE_BUILD_TIMESTAMP 0
#endif
