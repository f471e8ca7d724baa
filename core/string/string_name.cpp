#include "core/string/string_name.h"

#include "core/base/mutex.h"
#include "core/base/verbose.h"
#include "core/error/error_macros.h"
#include "core/error/leak_report.h"
#include "core/string/print_string.h"
#include "core/templates/paged_allocator.h"

#include <cstring>

// The table lives in a function-local static: it is made when first needed
// (by `setup`) and destroyed at exit after every holder made later, so those
// holders never release into a destroyed pool. Its pool reports at
// destruction any entry that `cleanup` did not free.
struct StringName::Table {
	Mutex mutex;
	PagedAllocator<Data> pool { 4096 };
	Data *buckets[STRING_TABLE_LEN] = {};
};

StringName::Table &StringName::_get_table() {
	static Table table;
	return table;
}

StringName::Data *StringName::_bucket_head(uint32_t p_bucket) {
	Table &table = _get_table();
	MutexLock lock(table.mutex);
	return table.buckets[p_bucket & STRING_TABLE_MASK];
}

bool StringName::_take_reference(Data *p_data) {
	uint32_t count = p_data->refcount.load(std::memory_order_relaxed);
	while (true) {
		if (count == 0 || count + 1 == 0) {
			return false;
		}
		if (p_data->refcount.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
			return true;
		}
	}
}

template <typename T>
void StringName::_intern(const T &p_name, uint32_t p_hash, bool p_static) {
	Table &table = _get_table();
	const uint32_t idx = p_hash & STRING_TABLE_MASK;

	MutexLock lock(table.mutex);

	Data *found = table.buckets[idx];
	while (found) {
		if (found->hash == p_hash && found->name == p_name) {
			break;
		}
		found = found->next;
	}

	if (found && _take_reference(found)) {
		if (p_static) {
			found->static_count.fetch_add(1, std::memory_order_relaxed);
		}
		_data = found;
		return;
	}

	// No entry, or one whose last reference is being released: that one is
	// left to its releaser, and the new entry goes in front of it.
	Data *entry = table.pool.alloc();
	entry->name = p_name;
	entry->refcount.store(1, std::memory_order_relaxed);
	entry->static_count.store(p_static ? 1 : 0, std::memory_order_relaxed);
	entry->hash = p_hash;
	entry->prev = nullptr;
	entry->next = table.buckets[idx];
	if (entry->next) {
		entry->next->prev = entry;
	}
	table.buckets[idx] = entry;
	_data = entry;
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (!p_name || p_name[0] == 0) {
		return;
	}
	// The hash of the bytes as unsigned values equals that of the Latin-1
	// String made from them.
	_intern(p_name, String::hash(p_name), p_static);
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	_intern(p_name, p_name.hash(), p_static);
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	if (p_name._data && _take_reference(p_name._data)) {
		_data = p_name._data;
	}
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	// Without the table, the source's entry may already be freed: taking a
	// reference to it would hand out freed memory. The value keeps what it
	// had (unref has reported the use).
	if (!_is_configured()) {
		return *this;
	}
	if (p_name._data && _take_reference(p_name._data)) {
		_data = p_name._data;
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
	if (_data == p_name._data) {
		return *this;
	}
	unref();
	_data = p_name._data;
	p_name._data = nullptr;
	return *this;
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);

	if (_data && _data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		Table &table = _get_table();
		MutexLock lock(table.mutex);

		if (_data->static_count.load(std::memory_order_relaxed) != 0 && is_leak_reporting_enabled()) {
			ERR_PRINT("BUG: Unreferenced static string to 0: " + _data->name);
		}

		if (_data->prev) {
			_data->prev->next = _data->next;
		} else {
			table.buckets[_data->hash & STRING_TABLE_MASK] = _data->next;
		}
		if (_data->next) {
			_data->next->prev = _data->prev;
		}
		table.pool.free(_data);
	}

	_data = nullptr;
}

bool StringName::operator==(const String &p_name) const {
	if (!_data) {
		return p_name.is_empty();
	}
	return _data->name == p_name;
}

bool StringName::operator==(const char *p_name) const {
	if (!_data) {
		return !p_name || p_name[0] == 0;
	}
	if (!p_name) {
		return false;
	}
	return _data->name == p_name;
}

char32_t StringName::operator[](int p_index) const {
	if (_data) {
		return _data->name[p_index];
	}
	report_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, 0, "p_index", "0");
	return 0;
}

void StringName::setup() {
	ERR_FAIL_COND(configured);
	Table &table = _get_table();
	{
		MutexLock lock(table.mutex);
		for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
			table.buckets[i] = nullptr;
		}
	}
	configured.store(true, std::memory_order_release);
}

void StringName::cleanup() {
	Table &table = _get_table();
	MutexLock lock(table.mutex);

	// Names still held by something other than a static holder are listed
	// with verbose output on; those held only by static holders are freed
	// silently.
	const bool verbose = verbose_printing_enabled();
	uint32_t lost = 0;
	for (uint32_t i = 0; i < STRING_TABLE_LEN; i++) {
		while (table.buckets[i]) {
			Data *entry = table.buckets[i];
			const uint32_t static_count = entry->static_count.load(std::memory_order_relaxed);
			const uint32_t refcount = entry->refcount.load(std::memory_order_relaxed);
			if (static_count != refcount) {
				lost++;
				if (verbose) {
					_print_line("Orphan StringName: " + entry->name + " (static: " + itos(static_count) + ", total: " + itos(refcount) + ")");
				}
			}
			table.buckets[i] = entry->next;
			table.pool.free(entry);
		}
	}
	if (lost && verbose_printing_enabled()) {
		_print_line("StringName: " + itos(lost) + " unclaimed string names at exit.");
	}

	configured.store(false, std::memory_order_release);
}

bool operator==(const String &p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return !(p_string_name == p_name);
}
