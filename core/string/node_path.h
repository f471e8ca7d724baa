#pragma once

// NodePath: a path to a node, relative to another node or from the root of
// the scene tree ("/root/Main"), optionally followed by property subnames
// ("../Player:position:x"). Names and subnames are interned StringNames.
//
// A path is one pointer to a shared, reference-counted data block (null for
// the empty path); copies share the block. A block never changes once made,
// except through `simplify` and `prepend_period`, which first take a private
// copy when the block is shared, and through its lazily filled caches (the
// joined names and subnames, and the hash).
//
// Threads: values may be copied and destroyed from any thread. Several
// threads may read the same block at once, including its caches: each cache
// is published with a release store of its ready flag after it is filled, and
// the two joined-name caches are filled under a per-block spin lock, so a
// reader sees either no cache (and fills it) or the complete one.

#include "core/base/spin_lock.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/vector.h"

#include <atomic>

class NodePath {
	struct Data {
		std::atomic<uint32_t> refcount { 1 };
		Vector<StringName> path;
		Vector<StringName> subpath;
		// Caches: the names joined with "/", the subnames joined with ":".
		// Valid when their ready flag is set.
		StringName concatenated_path;
		StringName concatenated_subpath;
		bool absolute = false;
		std::atomic<bool> hash_cache_valid { false };
		std::atomic<uint32_t> hash_cache { 0 };
		std::atomic<bool> concatenated_path_ready { false };
		std::atomic<bool> concatenated_subpath_ready { false };
		// Taken to fill a joined-name cache.
		SpinLock cache_lock;
	};

	Data *data = nullptr;

	void _unref();
	// Gives this value a block of its own before it is changed.
	void _make_unique();
	uint32_t _update_hash_cache() const;
	// Clears the joined-names cache and the hash after the names changed.
	void _invalidate_path_caches();
	// Joins the names (or subnames) and caches the result in the block.
	static StringName _get_concatenated(Data *p_data, bool p_subnames);

public:
	NodePath() {}
	// Parses a path written as text.
	NodePath(const String &p_path);
	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	NodePath(NodePath &&p_path) :
			data(p_path.data) {
		p_path.data = nullptr;
	}
	~NodePath() { _unref(); }

	NodePath &operator=(const NodePath &p_path);
	NodePath &operator=(NodePath &&p_path);

	QUARN_FORCE_INLINE bool is_empty() const { return data == nullptr; }
	bool is_absolute() const { return data && data->absolute; }

	int get_name_count() const { return data ? int(data->path.size()) : 0; }
	int get_subname_count() const { return data ? int(data->subpath.size()) : 0; }
	int get_total_name_count() const { return get_name_count() + get_subname_count(); }
	StringName get_name(int p_idx) const;
	StringName get_subname(int p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;

	// The names joined with "/" (no leading "/" even when absolute), and the
	// subnames joined with ":". Computed once per block.
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	// 0 for the empty path; otherwise computed once per block.
	uint32_t hash() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }

	// The text form: "/" when absolute, the names joined with "/", then ":"
	// and the subnames joined with ":" when there are any.
	operator String() const;

	// The path with all its names joined into one leading subname:
	// "/root/Main:position" becomes ":root/Main:position".
	NodePath get_as_property_path() const;
	// Names followed by subnames, elements [p_begin, p_end); negative bounds
	// count from the end.
	NodePath slice(int p_begin, int p_end = 2147483647) const;
	// The relative path from this absolute path to another absolute path.
	NodePath rel_path_to(const NodePath &p_np) const;
	// Removes "." names and resolves "name/.." pairs.
	void simplify();
	NodePath simplified() const;
	// Puts "." in front of the names unless the first name is ".".
	void prepend_period();
};
