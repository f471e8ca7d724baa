#include "core/variant/dictionary.h"

#include "core/base/atomic_count.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/vformat.h"

class DictionaryPrivate {
public:
	SharedBlockCount refcount;
	// Set once the block is read-only: the scratch value that writable
	// access hands out instead of a stored value.
	Variant *read_only = nullptr;
	Dictionary::VariantMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// Made on first need: what operator[] hands out for a refused key.
	Variant *fallback_value = nullptr;

	// The fallback, made afresh the value type's default.
	Variant &reset_fallback();
};

namespace dictionary_local {

constexpr int MAX_RECURSION = 100;
// The MurmurHash3 block step of the DICTIONARY type tag from the seed.
constexpr uint32_t HASH_START = 0x176E7B6D;

// Makes p_value the default value of the type (NIL stays NIL), afresh.
void reset_to_default(Variant &p_value, Variant::Type p_type) {
	if (p_type == Variant::NIL) {
		p_value = Variant();
		return;
	}
	Callable::CallError ce;
	Variant::construct(p_type, p_value, nullptr, 0, ce);
}

// The key order of sort: the < operator, a pair without an evaluator
// counting as not less.
struct KeyLess {
	bool operator()(const KeyValue<Variant, Variant> &p_a, const KeyValue<Variant, Variant> &p_b) const {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_a.key, p_b.key, result, valid);
		return valid && result.booleanize();
	}
};

// A key or value as the caller gave it, or, under a typed constraint, a
// copy that validation may convert. An untyped dictionary takes no copy:
// copying a shared value costs an atomic count each way.
class Checked {
	const Variant *use;
	Variant copy;

public:
	explicit Checked(const Variant &p_value) :
			use(&p_value) {}
	Checked(const Checked &) = delete;
	Checked &operator=(const Checked &) = delete;

	Variant &writable() {
		copy = *use;
		use = &copy;
		return copy;
	}
	const Variant &operator*() const { return *use; }
};

} // namespace dictionary_local

Variant &DictionaryPrivate::reset_fallback() {
	if (fallback_value == nullptr) {
		fallback_value = memnew(Variant);
	}
	dictionary_local::reset_to_default(*fallback_value, typed_value.type);
	return *fallback_value;
}

/* Sharing */

void Dictionary::_ref(const Dictionary &p_from) const {
	DictionaryPrivate *from = p_from._p;
	ERR_FAIL_NULL(from);
	if (!from->refcount.ref()) {
		return; // The block is being freed.
	}
	if (from == _p) {
		from->refcount.unref(); // Already shared: give the extra one back.
		return;
	}
	if (_p) {
		_unref();
	}
	_p = from;
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		if (_p->read_only) {
			memdelete(_p->read_only);
		}
		if (_p->fallback_value) {
			memdelete(_p->fallback_value);
		}
		memdelete(_p);
	}
	_p = nullptr;
}

/* Queries */

Dictionary::VariantMap::ConstIterator Dictionary::begin() const {
	return _p->variant_map.begin();
}

Dictionary::VariantMap::ConstIterator Dictionary::end() const {
	return _p->variant_map.end();
}

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

bool Dictionary::has(const Variant &p_key) const {
	dictionary_local::Checked key(p_key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(*key);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
		if (kv.value == value) {
			return kv.key;
		}
	}
	return Variant();
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	dictionary_local::Checked key(p_key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(*key);
	return value ? *value : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	dictionary_local::Checked key(p_key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = getptr(*key);
	return result ? *result : p_default;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	dictionary_local::Checked key(p_key);
	if (QUARN_UNLIKELY(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	return _p->variant_map.getptr(*key);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	dictionary_local::Checked key(p_key);
	if (QUARN_UNLIKELY(!_p->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	Variant *result = _p->variant_map.getptr(*key);
	if (result && QUARN_UNLIKELY(_p->read_only)) {
		*_p->read_only = *result;
		return _p->read_only;
	}
	return result;
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		return _p->variant_map.is_empty() ? nullptr : &_p->variant_map.begin()->key;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	VariantMap::ConstIterator it = _p->variant_map.find(key);
	if (!it) {
		return nullptr;
	}
	++it;
	return it ? &it->key : nullptr;
}

namespace dictionary_local {

// A new array of the keys (or the values) in order, typed like them.
template <bool KEYS>
Array elements(const Dictionary::VariantMap &p_map, const ContainerTypeValidate &p_typed) {
	Array result;
	if (p_typed.type != Variant::NIL) {
		result.set_typed(p_typed.type, p_typed.class_name, Variant(p_typed.script));
	}
	result.resize(int(p_map.size()));
	int i = 0;
	for (const KeyValue<Variant, Variant> &kv : p_map) {
		result[i++] = KEYS ? kv.key : kv.value;
	}
	return result;
}

} // namespace dictionary_local

Array Dictionary::keys() const {
	return dictionary_local::elements<true>(_p->variant_map, _p->typed_key);
}

Array Dictionary::values() const {
	return dictionary_local::elements<false>(_p->variant_map, _p->typed_value);
}

LocalVector<Variant> Dictionary::get_key_list() const {
	LocalVector<Variant> keys;
	keys.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
		keys.push_back(kv.key);
	}
	return keys;
}

namespace dictionary_local {

// The entry at a position of the insertion order, found by walking the
// list; null outside.
const KeyValue<Variant, Variant> *entry_at(const Dictionary::VariantMap &p_map, int p_index) {
	int index = 0;
	for (const KeyValue<Variant, Variant> &kv : p_map) {
		if (index == p_index) {
			return &kv;
		}
		index++;
	}
	return nullptr;
}

} // namespace dictionary_local

Variant Dictionary::get_key_at_index(int p_index) const {
	const KeyValue<Variant, Variant> *entry = dictionary_local::entry_at(_p->variant_map, p_index);
	return entry ? entry->key : Variant();
}

Variant Dictionary::get_value_at_index(int p_index) const {
	const KeyValue<Variant, Variant> *entry = dictionary_local::entry_at(_p->variant_map, p_index);
	return entry ? entry->value : Variant();
}

/* Changes */

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	dictionary_local::Checked key(p_key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	dictionary_local::Checked value(p_value);
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	_p->variant_map[*key] = *value;
	return true;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	dictionary_local::Checked key(p_key);
	if (QUARN_UNLIKELY(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _p->reset_fallback();
	}
	if (QUARN_UNLIKELY(_p->read_only)) {
		const Variant *value = _p->variant_map.getptr(*key);
		if (value) {
			*_p->read_only = *value;
		} else {
			dictionary_local::reset_to_default(*_p->read_only, _p->typed_value.type);
		}
		return *_p->read_only;
	}
	const uint32_t old_size = _p->variant_map.size();
	Variant &value = _p->variant_map[*key];
	if (_p->variant_map.size() > old_size && _p->typed_value.type != Variant::NIL) {
		dictionary_local::reset_to_default(value, _p->typed_value.type);
	}
	return value;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	dictionary_local::Checked key(p_key);
	if (QUARN_UNLIKELY(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _p->reset_fallback();
	}
	static const Variant empty;
	const Variant *value = _p->variant_map.getptr(*key);
	ERR_FAIL_COND_V_MSG(!value, empty, vformat(R"(Bug: Dictionary::operator[] used when there was no value for the given key "%s". Please report.)", *key));
	return *value;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *result = getptr(key);
	if (result) {
		return *result;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	operator[](key) = value;
	return value;
}

bool Dictionary::erase(const Variant &p_key) {
	dictionary_local::Checked key(p_key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(*key);
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve(uint32_t(p_new_capacity));
}

/* Whole-dictionary operations */

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	for (const KeyValue<Variant, Variant> &kv : p_dictionary) {
		Variant key = kv.key;
		Variant value = kv.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary ret = duplicate();
	ret.merge(p_dictionary, p_overwrite);
	return ret;
}

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort_list(dictionary_local::KeyLess());
}

namespace dictionary_local {

// Whether every value that p_from admits fits p_to as it is.
bool fits_unchanged(const ContainerTypeValidate &p_to, const ContainerTypeValidate &p_from) {
	return p_to == p_from || p_to.type == Variant::NIL || (p_from.type == Variant::OBJECT && p_to.accepts_all_of(p_from));
}

// How one side (keys or values) of an assignment is converted.
enum class Conversion {
	COPY, // Every element fits as it is.
	CHECK_OBJECTS, // Objects to a narrower object type: each one checked.
	CONVERT_EACH, // From untyped: each element checked and converted.
	CONVERT_ALL, // From a type that converts strictly: each converted.
	REFUSE, // Nothing converts.
};

Conversion conversion_of(const ContainerTypeValidate &p_to, const ContainerTypeValidate &p_from) {
	if (fits_unchanged(p_to, p_from)) {
		return Conversion::COPY;
	}
	if ((p_from.type == Variant::NIL && p_to.type == Variant::OBJECT) || (p_from.type == Variant::OBJECT && p_from.accepts_all_of(p_to))) {
		return Conversion::CHECK_OBJECTS;
	}
	if (p_to.type == Variant::OBJECT || p_from.type == Variant::OBJECT) {
		return Conversion::REFUSE;
	}
	if (p_from.type == Variant::NIL) {
		return Conversion::CONVERT_EACH;
	}
	return Variant::can_convert_strict(p_from.type, p_to.type) ? Conversion::CONVERT_ALL : Conversion::REFUSE;
}

// p_element made to fit p_to under the conversion p_kind; false when it
// cannot, with r_construction_failed telling a failed construction from a
// type that does not convert.
bool convert_element(Conversion p_kind, const ContainerTypeValidate &p_to, const Variant &p_element, Variant &r_result, bool &r_construction_failed) {
	r_construction_failed = false;
	switch (p_kind) {
		case Conversion::COPY:
			r_result = p_element;
			return true;
		case Conversion::CHECK_OBJECTS:
			if (p_element.get_type() == Variant::NIL) {
				r_result = p_element;
				return true;
			}
			if (p_element.get_type() != Variant::OBJECT || !p_to._internal_validate_object(p_element, "assign")) {
				return false;
			}
			r_result = p_element;
			return true;
		case Conversion::CONVERT_EACH:
			if (p_element.get_type() == p_to.type) {
				r_result = p_element;
				return true;
			}
			if (!Variant::can_convert_strict(p_element.get_type(), p_to.type)) {
				return false;
			}
			[[fallthrough]];
		case Conversion::CONVERT_ALL: {
			Callable::CallError ce;
			const Variant *args[] = { &p_element };
			Variant::construct(p_to.type, r_result, args, 1, ce);
			r_construction_failed = ce.error != Callable::CallError::CALL_OK;
			return !r_construction_failed;
		}
		case Conversion::REFUSE:
			break;
	}
	return false;
}

// The refusal of a side that does not convert. The form for plain types has
// no closing quote after the target's name.
String cannot_assign_message(const ContainerTypeValidate &p_to, const ContainerTypeValidate &p_from, const String &p_source_name, const String &p_target_name) {
	if (p_to.type == Variant::OBJECT || p_from.type == Variant::OBJECT) {
		return vformat(R"(Cannot assign contents of "%s" to "%s".)", p_source_name, p_target_name);
	}
	return vformat(R"(Cannot assign contents of "%s" to "%s.)", p_source_name, p_target_name);
}

// The keys (or values) of p_map converted in order into r_converted; false at
// the first that fails, whose position is then r_failed_index.
template <bool KEYS>
bool convert_side(const Dictionary::VariantMap &p_map, Conversion p_kind, const ContainerTypeValidate &p_to, LocalVector<Variant> &r_converted, uint32_t &r_failed_index, bool &r_construction_failed) {
	r_converted.resize(p_map.size());
	uint32_t i = 0;
	for (const KeyValue<Variant, Variant> &kv : p_map) {
		if (!convert_element(p_kind, p_to, KEYS ? kv.key : kv.value, r_converted[i], r_construction_failed)) {
			r_failed_index = i;
			return false;
		}
		i++;
	}
	return true;
}

} // namespace dictionary_local

void Dictionary::assign(const Dictionary &p_dictionary) {
	using namespace dictionary_local;
	const ContainerTypeValidate &typed_key = _p->typed_key;
	const ContainerTypeValidate &typed_value = _p->typed_value;
	const ContainerTypeValidate &typed_key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidate &typed_value_source = p_dictionary._p->typed_value;

	const Conversion key_conversion = conversion_of(typed_key, typed_key_source);
	const Conversion value_conversion = conversion_of(typed_value, typed_value_source);
	if (key_conversion == Conversion::COPY && value_conversion == Conversion::COPY) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const String cannot_assign_from = vformat("Dictionary[%s, %s]", Variant::get_type_name(typed_key_source.type), Variant::get_type_name(typed_value_source.type));
	const String cannot_assign_to = vformat("Dictionary[%s, %s]", Variant::get_type_name(typed_key.type), Variant::get_type_name(typed_value.type));
	const int size = p_dictionary.size();
	const Dictionary::VariantMap &source = p_dictionary._p->variant_map;
	uint32_t failed = 0;
	bool construction_failed = false;

	// The keys, in the source's order.
	if (key_conversion == Conversion::REFUSE) {
		ERR_FAIL_MSG(cannot_assign_message(typed_key, typed_key_source, cannot_assign_from, cannot_assign_to));
	}
	LocalVector<Variant> keys;
	if (!convert_side<true>(source, key_conversion, typed_key, keys, failed, construction_failed)) {
		const Variant &key = dictionary_local::entry_at(source, int(failed))->key;
		const String message = vformat(R"(Unable to convert key from "%s" to "%s".)", Variant::get_type_name(key.get_type()), Variant::get_type_name(typed_key.type));
		ERR_FAIL_COND_MSG(construction_failed, message);
		ERR_FAIL_MSG(message);
	}

	// The values, in the same order.
	if (value_conversion == Conversion::REFUSE) {
		ERR_FAIL_MSG(cannot_assign_message(typed_value, typed_value_source, cannot_assign_from, cannot_assign_to));
	}
	LocalVector<Variant> values;
	if (!convert_side<false>(source, value_conversion, typed_value, values, failed, construction_failed)) {
		const Variant &value = dictionary_local::entry_at(source, int(failed))->value;
		const String message = vformat(R"(Unable to convert value at key "%s" from "%s" to "%s".)", keys[failed], Variant::get_type_name(value.get_type()), Variant::get_type_name(typed_value.type));
		ERR_FAIL_COND_MSG(construction_failed, message);
		ERR_FAIL_MSG(message);
	}

	// Keys that convert to one already inserted replace its value in place.
	VariantMap variant_map;
	variant_map.reserve(uint32_t(size));
	for (uint32_t i = 0; i < uint32_t(size); i++) {
		variant_map[keys[i]] = values[i];
	}
	_p->variant_map = variant_map;
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Dictionary Dictionary::duplicate_deep(int p_deep_subresources_mode) const {
	return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	Dictionary n;
	n._p->typed_key = _p->typed_key;
	n._p->typed_value = _p->typed_value;

	if (p_recursion_count > dictionary_local::MAX_RECURSION) {
		ERR_PRINT("Max recursion reached");
		return n;
	}

	n._p->variant_map.reserve(_p->variant_map.size());
	if (p_deep) {
		p_recursion_count++;
		for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
			const Variant value = kv.value.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count);
			const Variant key = kv.key.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count);
			n[key] = value;
		}
	} else {
		for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
			n[kv.key] = kv.value;
		}
	}
	return n;
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
	ERR_FAIL_COND_V_MSG(p_recursion_count > dictionary_local::MAX_RECURSION, 0, "Max recursion reached");
	uint32_t h = dictionary_local::HASH_START;
	for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
		h = hash_murmur3_one_32(kv.key.recursive_hash(p_recursion_count + 1), h);
		h = hash_murmur3_one_32(kv.value.recursive_hash(p_recursion_count + 1), h);
	}
	return hash_fmix32(h);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	ERR_FAIL_COND_V_MSG(p_recursion_count > dictionary_local::MAX_RECURSION, true, "Max recursion reached");
	p_recursion_count++;
	for (const KeyValue<Variant, Variant> &this_kv : _p->variant_map) {
		const Variant *other_value = p_dictionary._p->variant_map.getptr(this_kv.key);
		if (!other_value || !this_kv.value.hash_compare(*other_value, p_recursion_count, false)) {
			return false;
		}
	}
	return true;
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

/* Typing and state */

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	const Ref<Script> key_script = p_key_script;
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	const Ref<Script> value_script = p_value_script;
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.where = "TypedDictionary.Key";

	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.where = "TypedDictionary.Value";
}

void Dictionary::set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type) {
	set_typed(uint32_t(p_key_type.type), p_key_type.class_name, Variant(p_key_type.script), uint32_t(p_value_type.type), p_value_type.class_name, Variant(p_value_type.script));
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return uint32_t(_p->typed_key.type);
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return uint32_t(_p->typed_value.type);
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return _p->typed_key.script.is_valid() ? Variant(_p->typed_key.script) : Variant();
}

Variant Dictionary::get_typed_value_script() const {
	return _p->typed_value.script.is_valid() ? Variant(_p->typed_value.script) : Variant();
}

ContainerElementType Dictionary::get_key_type() const {
	return _p->typed_key.get_element_type();
}

ContainerElementType Dictionary::get_value_type() const {
	return _p->typed_value.get_element_type();
}

const ContainerTypeValidate &Dictionary::get_key_validator() const {
	return _p->typed_key;
}

const ContainerTypeValidate &Dictionary::get_value_validator() const {
	return _p->typed_value;
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

const void *Dictionary::identity() const {
	return _p;
}

bool Dictionary::shares_block_with(const Dictionary &p_other) const {
	return _p == p_other._p;
}

/* Construction */

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_p = nullptr;
	_ref(p_from);
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = memnew(DictionaryPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::Dictionary(std::initializer_list<KeyValue<Variant, Variant>> p_init) {
	_p = memnew(DictionaryPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
	for (const KeyValue<Variant, Variant> &kv : p_init) {
		operator[](kv.key) = kv.value;
	}
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
	CRASH_COND_MSG(_p == nullptr, "Out of memory");
}

Dictionary::~Dictionary() {
	if (_p) {
		_unref();
	}
}
