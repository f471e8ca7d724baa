#include "core/string/optimized_translation.h"

#include "core/io/smaz.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "core/variant/vformat.h"

namespace optimized_translation_local {

constexpr uint32_t EMPTY_SLOT = 0xFFFFFFFF;
constexpr uint32_t DEFAULT_SEED = 0x01000193;
// Words before a bucket's elements, and words per element.
constexpr int64_t BUCKET_HEADER = 2;
constexpr int64_t ELEMENT_WORDS = 4;

} // namespace optimized_translation_local

uint32_t OptimizedTranslation::hash(uint32_t p_seed, const char *p_text) {
	uint32_t d = p_seed == 0 ? optimized_translation_local::DEFAULT_SEED : p_seed;
	for (const uint8_t *c = reinterpret_cast<const uint8_t *>(p_text); *c; c++) {
		d = (d * optimized_translation_local::DEFAULT_SEED) ^ *c;
	}
	return d;
}

bool OptimizedTranslation::_check_bucket(int64_t p_bucket, uint32_t &r_size) const {
	using namespace optimized_translation_local;
	const int64_t words = bucket_table.size();
	ERR_FAIL_COND_V_MSG(p_bucket < 0 || p_bucket + BUCKET_HEADER > words, false, vformat("Corrupt optimized translation: bucket %d lies outside the bucket table.", p_bucket));
	r_size = uint32_t(bucket_table[p_bucket]);
	ERR_FAIL_COND_V_MSG(int64_t(r_size) > (words - p_bucket - BUCKET_HEADER) / ELEMENT_WORDS, false, vformat("Corrupt optimized translation: bucket %d runs past the bucket table.", p_bucket));
	return true;
}

bool OptimizedTranslation::_decode_element(int64_t p_bucket, int64_t p_element, String &r_text) const {
	using namespace optimized_translation_local;
	const int64_t word = p_bucket + BUCKET_HEADER + p_element * ELEMENT_WORDS;
	const uint32_t offset = uint32_t(bucket_table[word + 1]);
	const uint32_t comp_size = uint32_t(bucket_table[word + 2]);
	const uint32_t uncomp_size = uint32_t(bucket_table[word + 3]);
	ERR_FAIL_COND_V_MSG(uint64_t(offset) + comp_size > uint64_t(strings.size()), false, "Corrupt optimized translation: a text lies outside the string data.");
	const char *data = reinterpret_cast<const char *>(strings.ptr()) + offset;

	if (comp_size == uncomp_size) {
		r_text = String::from_utf8(data, int(uncomp_size));
		return true;
	}
	// A text expands to at most 256 bytes per stored byte, so a larger
	// length cannot be right.
	ERR_FAIL_COND_V_MSG(uint64_t(uncomp_size) > uint64_t(comp_size) * 256, false, "Corrupt optimized translation: a compressed text claims an impossible length.");
	Vector<char> buffer;
	buffer.resize(int64_t(uncomp_size) + 1);
	char *out = buffer.ptrw();
	memset(out, 0, uncomp_size + 1);
	smaz_decompress(data, int(comp_size), out, int(uncomp_size));
	r_text = String::from_utf8(out);
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	using namespace optimized_translation_local;
	if (hash_table.is_empty()) {
		return StringName();
	}
	const CharString source = String(p_src_text).utf8();
	const uint32_t h = hash(0, source.get_data());
	const uint32_t slot = h % uint32_t(hash_table.size());
	const uint32_t bucket = uint32_t(hash_table[slot]);
	if (bucket == EMPTY_SLOT) {
		return StringName();
	}
	uint32_t size = 0;
	if (!_check_bucket(bucket, size)) {
		return StringName();
	}
	const uint32_t h2 = hash(uint32_t(bucket_table[bucket + 1]), source.get_data());
	// Only the hashes are compared: the source texts are not stored.
	for (uint32_t i = 0; i < size; i++) {
		if (uint32_t(bucket_table[bucket + BUCKET_HEADER + int64_t(i) * ELEMENT_WORDS]) == h2) {
			String text;
			return _decode_element(bucket, i, text) ? StringName(text) : StringName();
		}
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	return get_message(p_src_text, p_context);
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
	using namespace optimized_translation_local;
	Vector<String> list;
	for (int64_t slot = 0; slot < hash_table.size(); slot++) {
		const uint32_t bucket = uint32_t(hash_table[slot]);
		uint32_t size = 0;
		if (bucket == EMPTY_SLOT || !_check_bucket(bucket, size)) {
			continue;
		}
		for (uint32_t i = 0; i < size; i++) {
			String text;
			if (_decode_element(bucket, i, text)) {
				list.push_back(text);
			}
		}
	}
	return list;
}

PackedStringArray OptimizedTranslation::_get_message_list() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return PackedStringArray();
}

void OptimizedTranslation::get_message_list(List<StringName> *r_messages) const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
}

int OptimizedTranslation::get_message_count() const {
	WARN_PRINT_ONCE("OptimizedTranslation does not store the message texts to be translated.");
	return 0;
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table") {
		hash_table = p_value;
	} else if (name == "bucket_table") {
		bucket_table = p_value;
	} else if (name == "strings") {
		strings = p_value;
	} else if (name == "load_from") {
		generate(p_value);
	} else {
		return false;
	}
	return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	if (name == "hash_table") {
		r_ret = hash_table;
	} else if (name == "bucket_table") {
		r_ret = bucket_table;
	} else if (name == "strings") {
		r_ret = strings;
	} else {
		return false;
	}
	return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method("generate", &OptimizedTranslation::generate);
	ClassDB::bind_compatibility_method("generate", &OptimizedTranslation::_generate_bind_compat);
}
