#pragma once

// Helpers shared by the StringName and NodePath tests: the name table for the
// length of a test, a look at the table's buckets, and printers for
// GoogleTest.

#include "core/string/node_path.h"
#include "core/string/string_name.h"

#include <ostream>
#include <string>
#include <vector>

// Starts the name table for its lifetime. Every name made under it must be
// gone before it ends.
class StringNameTable {
public:
	StringNameTable() { StringName::setup(); }
	~StringNameTable() { StringName::cleanup(); }
	StringNameTable(const StringNameTable &) = delete;
	StringNameTable &operator=(const StringNameTable &) = delete;
};

struct StringNameTestAccess {
	static const void *entry(const StringName &p_name) { return p_name._data; }
	static uint32_t refcount(const StringName &p_name) {
		return p_name._data ? p_name._data->refcount.load() : 0;
	}
	static uint32_t static_count(const StringName &p_name) {
		return p_name._data ? p_name._data->static_count.load() : 0;
	}

	// The entries of one bucket, head first.
	static std::vector<const void *> bucket(uint32_t p_bucket) {
		std::vector<const void *> out;
		for (const StringName::Data *e = StringName::_bucket_head(p_bucket); e; e = e->next) {
			out.push_back(e);
		}
		return out;
	}

	// Walks every bucket and checks the chains: back links match, every entry
	// sits in the bucket of its hash and is referenced. Returns "" when all
	// hold; *r_entries receives the number of entries.
	static std::string check_table(uint32_t *r_entries = nullptr) {
		uint32_t entries = 0;
		for (uint32_t b = 0; b < StringName::STRING_TABLE_LEN; b++) {
			const StringName::Data *prev = nullptr;
			for (const StringName::Data *e = StringName::_bucket_head(b); e; e = e->next) {
				if (e->prev != prev) {
					return "broken back link in bucket " + std::to_string(b);
				}
				if ((e->hash & StringName::STRING_TABLE_MASK) != b) {
					return "entry in the wrong bucket " + std::to_string(b);
				}
				if (e->hash != e->name.hash()) {
					return "stored hash differs from the text's in bucket " + std::to_string(b);
				}
				if (e->refcount.load() == 0) {
					return "unreferenced entry left in bucket " + std::to_string(b);
				}
				entries++;
				prev = e;
			}
		}
		if (r_entries) {
			*r_entries = entries;
		}
		return "";
	}
};

inline void PrintTo(const StringName &p_name, std::ostream *p_stream) {
	*p_stream << "&\"" << String(p_name).utf8().get_data() << '"';
}

inline void PrintTo(const NodePath &p_path, std::ostream *p_stream) {
	*p_stream << "^\"" << String(p_path).utf8().get_data() << '"';
}
