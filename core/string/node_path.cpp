#include "core/string/node_path.h"

#include "core/base/memory.h"
#include "core/error/error_macros.h"

namespace node_path_local {

// Takes a reference unless the count is zero (the block is being freed by
// another thread) or would wrap to zero.
bool take_reference(std::atomic<uint32_t> &p_refcount) {
	uint32_t count = p_refcount.load(std::memory_order_relaxed);
	while (true) {
		if (count == 0 || count + 1 == 0) {
			return false;
		}
		if (p_refcount.compare_exchange_weak(count, count + 1, std::memory_order_acquire, std::memory_order_relaxed)) {
			return true;
		}
	}
}

// The code points [p_from, p_to) of p_text.
String text_range(const char32_t *p_text, int p_from, int p_to) {
	String s;
	s.append_code_points(p_text + p_from, p_to - p_from);
	return s;
}

int clamp_index(int p_index, int p_count) {
	if (p_index < -p_count) {
		p_index = -p_count;
	} else if (p_index > p_count) {
		p_index = p_count;
	}
	return p_index < 0 ? p_index + p_count : p_index;
}

} // namespace node_path_local

/* Construction and lifetime */

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}

	const char32_t *text = p_path.get_data();
	const int len = p_path.length();
	const bool absolute = text[0] == '/';

	// Subnames: everything after the first ':', separated by ':'. A trailing
	// ':' is ignored; two in a row make the path invalid.
	Vector<StringName> subpath;
	int node_end = len;
	for (int i = 0; i < len; i++) {
		if (text[i] == ':') {
			node_end = i;
			break;
		}
	}
	if (node_end < len) {
		int from = node_end + 1;
		for (int i = from; i <= len; i++) {
			if (i < len && text[i] != ':') {
				continue;
			}
			if (i > from) {
				subpath.push_back(StringName(node_path_local::text_range(text, from, i)));
			} else if (i < len) {
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
			from = i + 1;
		}
	}

	// Names: the runs between slashes of the part before the subnames, so
	// leading, trailing and repeated slashes make no empty names.
	Vector<StringName> path;
	int i = absolute ? 1 : 0;
	while (i < node_end) {
		if (text[i] == '/') {
			i++;
			continue;
		}
		const int start = i;
		while (i < node_end && text[i] != '/') {
			i++;
		}
		path.push_back(StringName(node_path_local::text_range(text, start, i)));
	}

	if (path.is_empty() && subpath.is_empty() && !absolute) {
		return;
	}

	data = memnew(Data);
	data->path = path;
	data->subpath = subpath;
	data->absolute = absolute;
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->path = p_path;
	data->absolute = p_absolute;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->path = p_path;
	data->subpath = p_subpath;
	data->absolute = p_absolute;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && node_path_local::take_reference(p_path.data->refcount)) {
		data = p_path.data;
	}
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return *this;
	}
	_unref();
	if (p_path.data && node_path_local::take_reference(p_path.data->refcount)) {
		data = p_path.data;
	}
	return *this;
}

NodePath &NodePath::operator=(NodePath &&p_path) {
	if (this == &p_path) {
		return *this;
	}
	_unref();
	data = p_path.data;
	p_path.data = nullptr;
	return *this;
}

void NodePath::_unref() {
	if (data && data->refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		// The cached names and the lists release their names (only while the
		// name table exists).
		memdelete(data);
	}
	data = nullptr;
}

void NodePath::_make_unique() {
	if (!data || data->refcount.load(std::memory_order_acquire) == 1) {
		return;
	}
	Data *copy = memnew(Data);
	copy->path = data->path;
	copy->subpath = data->subpath;
	copy->absolute = data->absolute;
	if (data->concatenated_path_ready.load(std::memory_order_acquire)) {
		copy->concatenated_path = data->concatenated_path;
		copy->concatenated_path_ready.store(true, std::memory_order_relaxed);
	}
	if (data->concatenated_subpath_ready.load(std::memory_order_acquire)) {
		copy->concatenated_subpath = data->concatenated_subpath;
		copy->concatenated_subpath_ready.store(true, std::memory_order_relaxed);
	}
	if (data->hash_cache_valid.load(std::memory_order_acquire)) {
		copy->hash_cache.store(data->hash_cache.load(std::memory_order_relaxed), std::memory_order_relaxed);
		copy->hash_cache_valid.store(true, std::memory_order_relaxed);
	}
	_unref();
	data = copy;
}

void NodePath::_invalidate_path_caches() {
	// Only on a block this value holds alone: no other thread reads it.
	data->concatenated_path_ready.store(false, std::memory_order_relaxed);
	data->concatenated_path = StringName();
	data->hash_cache_valid.store(false, std::memory_order_relaxed);
}

/* Queries */

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path.get(p_idx);
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath.get(p_idx);
}

Vector<StringName> NodePath::get_names() const {
	return data ? data->path : Vector<StringName>();
}

Vector<StringName> NodePath::get_subnames() const {
	return data ? data->subpath : Vector<StringName>();
}

StringName NodePath::_get_concatenated(Data *p_data, bool p_subnames) {
	std::atomic<bool> &ready = p_subnames ? p_data->concatenated_subpath_ready : p_data->concatenated_path_ready;
	StringName &cache = p_subnames ? p_data->concatenated_subpath : p_data->concatenated_path;

	if (ready.load(std::memory_order_acquire)) {
		return cache;
	}

	// Joined outside the lock (interning takes the name table's mutex); the
	// first thread to publish wins and the others drop their equal copy.
	const Vector<StringName> &list = p_subnames ? p_data->subpath : p_data->path;
	const char *separator = p_subnames ? ":" : "/";
	String joined;
	for (int64_t i = 0; i < list.size(); i++) {
		if (i > 0) {
			joined += separator;
		}
		joined += String(list[i]);
	}
	StringName result(joined);

	p_data->cache_lock.lock();
	if (!ready.load(std::memory_order_relaxed)) {
		cache = result;
		ready.store(true, std::memory_order_release);
	}
	p_data->cache_lock.unlock();
	return result;
}

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	return _get_concatenated(data, false);
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	return _get_concatenated(data, true);
}

uint32_t NodePath::_update_hash_cache() const {
	const uint64_t a = get_concatenated_names().hash();
	const uint64_t b = get_concatenated_subnames().hash();
	uint32_t h = hash_uint64((a << 32) | b);
	if (!data->absolute) {
		h = ~h;
	}
	// Every thread that gets here computes the same value.
	data->hash_cache.store(h, std::memory_order_relaxed);
	data->hash_cache_valid.store(true, std::memory_order_release);
	return h;
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (data->hash_cache_valid.load(std::memory_order_acquire)) {
		return data->hash_cache.load(std::memory_order_relaxed);
	}
	return _update_hash_cache();
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}

	// Reject quickly on cached hashes; never compute one here.
	if (data->hash_cache_valid.load(std::memory_order_acquire) && p_path.data->hash_cache_valid.load(std::memory_order_acquire)) {
		if (data->hash_cache.load(std::memory_order_relaxed) != p_path.data->hash_cache.load(std::memory_order_relaxed)) {
			return false;
		}
	}

	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	const int64_t name_count = data->path.size();
	const int64_t subname_count = data->subpath.size();
	if (name_count != p_path.data->path.size() || subname_count != p_path.data->subpath.size()) {
		return false;
	}
	const StringName *names = data->path.ptr();
	const StringName *other_names = p_path.data->path.ptr();
	for (int64_t i = 0; i < name_count; i++) {
		if (names[i] != other_names[i]) {
			return false;
		}
	}
	const StringName *subnames = data->subpath.ptr();
	const StringName *other_subnames = p_path.data->subpath.ptr();
	for (int64_t i = 0; i < subname_count; i++) {
		if (subnames[i] != other_subnames[i]) {
			return false;
		}
	}
	return true;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}
	String ret;
	if (data->absolute) {
		ret = "/";
	}
	ret += String(get_concatenated_names());
	const String subnames = get_concatenated_subnames();
	if (!subnames.is_empty()) {
		ret += ":";
		ret += subnames;
	}
	return ret;
}

/* Transformations */

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}
	String joined;
	for (int64_t i = 0; i < data->path.size(); i++) {
		if (i > 0) {
			joined += "/";
		}
		joined += String(data->path.get(i));
	}
	Vector<StringName> subpath;
	subpath.push_back(StringName(joined));
	subpath.append_array(data->subpath);
	return NodePath(Vector<StringName>(), subpath, false);
}

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int total = get_total_name_count();
	const int begin = node_path_local::clamp_index(p_begin, total);
	const int end = node_path_local::clamp_index(p_end, total);
	const int name_count = get_name_count();

	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(begin - name_count > 0 ? begin - name_count : 0, end - name_count > 0 ? end - name_count : 0);
	return NodePath(names, subnames, begin == 0 && is_absolute());
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> src = get_names();
	const Vector<StringName> dst = p_np.get_names();

	int64_t common = 0;
	while (common < src.size() && common < dst.size() && src[common] == dst[common]) {
		common++;
	}

	Vector<StringName> relpath;
	if (common < src.size()) {
		const StringName up("..");
		for (int64_t i = common; i < src.size(); i++) {
			relpath.push_back(up);
		}
	}
	for (int64_t i = common; i < dst.size(); i++) {
		relpath.push_back(dst[i]);
	}
	if (relpath.is_empty()) {
		relpath.push_back(StringName("."));
	}

	return NodePath(relpath, p_np.get_subnames(), false);
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	_make_unique();

	Vector<StringName> &path = data->path;
	for (int64_t i = 0; i < path.size(); i++) {
		if (path.size() == 1) {
			break;
		}
		if (path.get(i) == ".") {
			path.remove_at(i);
			i--;
		} else if (i > 0 && path.get(i) == ".." && path.get(i - 1) != "." && path.get(i - 1) != "..") {
			// Remove the name and the ".." that cancels it.
			path.remove_at(i - 1);
			path.remove_at(i - 1);
			if (path.is_empty()) {
				path.push_back(StringName("."));
				break;
			}
			i -= 2;
		}
	}

	_invalidate_path_caches();
}

NodePath NodePath::simplified() const {
	NodePath np = *this;
	np.simplify();
	return np;
}

void NodePath::prepend_period() {
	if (!data || data->path.is_empty() || data->path.get(0) == ".") {
		return;
	}
	_make_unique();
	data->path.insert(0, StringName("."));
	_invalidate_path_caches();
}
