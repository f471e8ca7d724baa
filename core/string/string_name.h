#pragma once

// StringName: an interned name. Every distinct non-empty text made into a
// StringName is stored once, in one process-wide table; a StringName is one
// pointer to that shared entry (null for the empty name). Names therefore
// compare, copy and hash as pointer operations; the text is hashed and
// compared only when a name is made from text.
//
// The table exists between `StringName::setup` (core start-up, before the
// first name is made) and `StringName::cleanup` (shutdown). Outside that
// window constructors report and give the empty name, and destructors do
// nothing.
//
// Threads: all threads make and release names. One mutex guards the table,
// its chains and the entry pool; reference counts are atomic. Releases
// decrement without the mutex and take it only when the count reaches zero;
// copies take references without it. A reference is only ever taken while
// the count is not zero, so an entry whose last reference is being released
// is never revived: a new entry is made for its text instead.

#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"

#include <atomic>

class StringName {
public:
	// The bucket of a text is the low bits of its hash.
	static constexpr uint32_t STRING_TABLE_BITS = 16;
	static constexpr uint32_t STRING_TABLE_LEN = 1u << STRING_TABLE_BITS;
	static constexpr uint32_t STRING_TABLE_MASK = STRING_TABLE_LEN - 1;

	// The hash of the empty name: that of the empty text.
	static constexpr uint32_t empty_name_hash = HASH_DJB2_START;

private:
	friend struct StringNameTestAccess;

	// One interned text. Entries come zero-filled from the table's pool.
	struct Data {
		std::atomic<uint32_t> refcount { 0 };
		// How many of the references were taken by static holders (names
		// kept until shutdown).
		std::atomic<uint32_t> static_count { 0 };
		String name;
		uint32_t hash = 0;
		Data *prev = nullptr;
		Data *next = nullptr;
	};

	// The buckets, the mutex and the entry pool.
	struct Table;
	static Table &_get_table();
	// Head of a bucket chain, for inspection by the tests.
	static Data *_bucket_head(uint32_t p_bucket);

	static inline std::atomic<bool> configured { false };

	Data *_data = nullptr;

	// Takes a reference unless the count is zero (the entry is being
	// released) or would wrap to zero.
	static bool _take_reference(Data *p_data);
	// Finds or makes the entry of a non-empty text (a String, or a Latin-1
	// C string) and points this empty value at it.
	template <typename T>
	void _intern(const T &p_name, uint32_t p_hash, bool p_static);

	QUARN_FORCE_INLINE static bool _is_configured() { return configured.load(std::memory_order_acquire); }

public:
	StringName() {}
	// Interns a NUL-terminated Latin-1 text. Null or "" give the empty name.
	StringName(const char *p_name, bool p_static = false);
	StringName(const String &p_name, bool p_static = false);
	StringName(const StringName &p_name);
	StringName(StringName &&p_name) :
			_data(p_name._data) {
		p_name._data = nullptr;
	}

	StringName &operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name);

	~StringName() {
		if (_data && _is_configured()) {
			unref();
		}
	}

	// Drops this value's reference; the value becomes empty.
	void unref();

	QUARN_FORCE_INLINE bool is_empty() const { return _data == nullptr; }

	QUARN_FORCE_INLINE bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	QUARN_FORCE_INLINE bool operator!=(const StringName &p_name) const { return _data != p_name._data; }

	// Text comparisons. The empty name equals exactly the empty text; a null
	// C string counts as the empty text.
	bool operator==(const String &p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator==(const char *p_name) const;
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	QUARN_FORCE_INLINE uint32_t hash() const { return _data ? _data->hash : empty_name_hash; }

	// Names order by the address of their shared entries (the empty name
	// first): a fixed but arbitrary order for one run.
	QUARN_FORCE_INLINE bool operator<(const StringName &p_name) const { return uintptr_t(_data) < uintptr_t(p_name._data); }
	// The address of the shared entry; null for the empty name.
	QUARN_FORCE_INLINE const void *data_unique_pointer() const { return _data; }

	QUARN_FORCE_INLINE int length() const { return _data ? _data->name.length() : 0; }

	// Valid indices are 0 to length() + 1; the last two read 0. Other
	// indices are fatal, as for String; any index on the empty name is
	// reported and reads 0.
	char32_t operator[](int p_index) const;

	operator String() const { return _data ? _data->name : String(); }

	// Starts the table; reported and ignored when it is already running.
	static void setup();
	// Frees every entry, whatever its counts, and stops the table. Names that
	// still exist afterwards must not be read; their destruction does nothing.
	static void cleanup();
};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);
