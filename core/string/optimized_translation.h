#pragma once

// OptimizedTranslation: a compact, read-only translation. The translated
// texts are packed into one byte array (each plainly or SMAZ-compressed,
// whichever the file chose) and reached through a two-level hash table of
// the source texts, which are not stored. It comes from a resource file
// holding its three arrays; it has no plural forms, and it cannot list its
// source texts.
//
// `hash_table` has one entry per slot: the word in `bucket_table` where the
// slot's bucket starts, or -1 for an empty slot. A bucket is the number of
// its elements, the seed of its second hash (0 for 0x01000193), then four
// words per element: the second hash of the source, the offset of the text
// in `strings`, its stored length and its UTF-8 length (equal when stored
// plainly). A table that points outside its arrays is reported, never read
// past.

#include "core/string/translation.h"

class OptimizedTranslation : public Translation {
	QNCLASS(OptimizedTranslation, Translation);

	Vector<int32_t> hash_table;
	Vector<int32_t> bucket_table;
	Vector<uint8_t> strings;

	// The text of element p_element of the bucket at word p_bucket, into
	// r_text; false after a report when the element points outside the
	// arrays.
	bool _decode_element(int64_t p_bucket, int64_t p_element, String &r_text) const;
	// The words of the bucket at p_bucket (size, seed, elements) lie inside
	// the table; r_size is the element count.
	bool _check_bucket(int64_t p_bucket, uint32_t &r_size) const;
	// The older registration of `generate`, without a result.
	void _generate_bind_compat(const Ref<Translation> &p_from) { generate(p_from); }

protected:
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	static void _bind_methods();

	PackedStringArray _get_message_list() const override;

public:
	// FNV-style hash of the text's UTF-8 bytes under seed p_seed (0 means
	// 0x01000193).
	static uint32_t hash(uint32_t p_seed, const char *p_text);

	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	// Plural forms are not kept: the singular lookup.
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(List<StringName> *r_messages) const override;
	int get_message_count() const override;
	Vector<String> get_translated_message_list() const override;

	// The compacting step is not available: nothing is done.
	bool generate(const Ref<Translation> &p_from) { return false; }

	OptimizedTranslation() {}
};
