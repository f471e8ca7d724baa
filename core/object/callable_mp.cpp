#include "core/object/callable_mp.h"

#include "core/templates/hashfuncs.h"

bool CallableCustomMethodPointerBase::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comparison_word_count != b->comparison_word_count) {
		return false;
	}
	return memcmp(a->comparison_words, b->comparison_words, a->comparison_word_count * 4) == 0;
}

bool CallableCustomMethodPointerBase::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->comparison_word_count != b->comparison_word_count) {
		return a->comparison_word_count < b->comparison_word_count;
	}
	// Byte by byte in memory order, not the numeric order of the pointers.
	return memcmp(a->comparison_words, b->comparison_words, a->comparison_word_count * 4) < 0;
}

void CallableCustomMethodPointerBase::_init_comparison_data(const uint32_t *p_words, uint32_t p_bytes) {
	comparison_words = p_words;
	comparison_word_count = p_bytes >> 2;
	if (comparison_word_count == 0) {
		return;
	}
	// The block steps of MurmurHash3 alone: no length, no final mix.
	uint32_t hash = HASH_MURMUR3_SEED;
	for (uint32_t i = 0; i < comparison_word_count; i++) {
		hash = hash_murmur3_one_32(p_words[i], hash);
	}
	comparison_hash = hash;
}

bool CallableCustomMethodPointerBase::_check_argument_count(int p_argcount, int p_expected, Callable::CallError &r_call_error) {
	if (p_argcount < p_expected) {
		// The function would read arguments that were not passed.
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.argument = 0;
		r_call_error.expected = p_expected;
		return false;
	}
	return true;
}

void CallableCustomMethodPointerBase::_report_freed_object(uint64_t p_object_id) {
	report_error_msg("call", __FILE__, __LINE__, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.", ("Invalid Object id '" + String::num_uint64(p_object_id) + "', can't call method.").utf8().get_data());
}

uint32_t CallableCustomMethodPointerBase::hash() const {
	return comparison_hash;
}

String CallableCustomMethodPointerBase::get_as_text() const {
	return String();
}

CallableCustom::CompareEqualFunc CallableCustomMethodPointerBase::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc CallableCustomMethodPointerBase::get_compare_less_func() const {
	return compare_less;
}

StringName CallableCustomMethodPointerBase::get_method() const {
	return StringName();
}
