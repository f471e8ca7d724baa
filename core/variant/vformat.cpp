// String::sprintf over Variant values, and vformat.

#include "core/variant/vformat.h"

#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace vformat_local {

// value * 10 + digit, held inside the 32-bit range.
int append_digit(int p_value, int p_digit) {
	const int64_t value = int64_t(p_value) * 10 + p_digit;
	if (value > INT32_MAX) {
		return INT32_MAX;
	}
	if (value < INT32_MIN) {
		return INT32_MIN;
	}
	return int(value);
}

// The pad and sign texts shared by every call.
const String &pad_zero() {
	static const String text("0");
	return text;
}
const String &pad_space() {
	static const String text(" ");
	return text;
}
const String &sign_plus() {
	static const String text("+");
	return text;
}
const String &sign_minus() {
	static const String text("-");
	return text;
}

// The longest text a String holds (its buffer, terminator included, has at
// most INT32_MAX elements).
constexpr int64_t max_length = INT32_MAX - 1;

// Appends p_body padded to p_min_chars code points (a sign counts as one)
// with its sign placed: first when left-justified or zero-padded, else right
// before the body. Left-justified text pads on the right with spaces; p_zeros
// pads on the left with zeros, otherwise with spaces.
void append_padded(String &r_out, const char32_t *p_body, int p_body_length, const String *p_sign, int p_min_chars, bool p_left_justified, bool p_zeros) {
	const int64_t text_length = int64_t(p_body_length) + (p_sign ? 1 : 0);
	const int64_t pad = p_min_chars > text_length ? p_min_chars - text_length : 0;
	const int64_t old_length = r_out.length();
	const int64_t new_length = old_length + text_length + pad;

	if (QUARN_UNLIKELY(new_length > max_length)) {
		// Too long for a String: the text-level forms report it and give
		// what fits.
		int pad_to = p_min_chars;
		if (p_sign && pad_to > INT32_MIN) {
			pad_to--;
		}
		String body;
		body.append_code_points(p_body, p_body_length);
		const String &pad_text = p_zeros ? pad_zero() : pad_space();
		String text = p_left_justified ? body.rpad(pad_to, pad_text) : body.lpad(pad_to, pad_text);
		if (p_sign) {
			text = (p_left_justified || p_zeros) ? *p_sign + text : text.insert(text.length() - body.length(), *p_sign);
		}
		r_out += text;
		return;
	}

	r_out.resize_uninitialized(new_length + 1);
	char32_t *dst = r_out.ptrw() + old_length;
	const char32_t sign = p_sign ? (*p_sign)[0] : 0;
	if (!p_left_justified && !p_zeros) {
		for (int64_t k = 0; k < pad; k++) {
			*dst++ = ' ';
		}
	}
	if (sign) {
		*dst++ = sign;
	}
	if (!p_left_justified && p_zeros) {
		for (int64_t k = 0; k < pad; k++) {
			*dst++ = '0';
		}
	}
	if (p_body_length > 0) {
		memcpy(dst, p_body, sizeof(char32_t) * p_body_length);
		dst += p_body_length;
	}
	if (p_left_justified) {
		for (int64_t k = 0; k < pad; k++) {
			*dst++ = ' ';
		}
	}
	*dst = 0;
}

void append_padded(String &r_out, const String &p_body, const String *p_sign, int p_min_chars, bool p_left_justified, bool p_zeros) {
	append_padded(r_out, p_body.get_data(), p_body.length(), p_sign, p_min_chars, p_left_justified, p_zeros);
}

// The digits of p_value in base 8, 10 or 16, written backwards from p_end;
// returns the first digit. The same digits as String::num_uint64.
char32_t *write_digits(char32_t *p_end, uint64_t p_value, int p_base, bool p_capitalize) {
	const char32_t a = p_capitalize ? 'A' : 'a';
	char32_t *p = p_end;
	do {
		const int digit = int(p_value % uint64_t(p_base));
		*--p = digit < 10 ? char32_t('0' + digit) : char32_t(a + digit - 10);
		p_value /= uint64_t(p_base);
	} while (p_value);
	return p;
}

// Value kinds as sprintf sees them.
bool is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// 2, 3 or 4 for a vector, else 0.
int vector_size(const Variant &p_value) {
	switch (p_value.get_type()) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return 4;
		default:
			return 0;
	}
}

} // namespace vformat_local

String String::sprintf(const Span<Variant> &p_values, bool *r_error) const {
	bool error_flag;
	bool &error = r_error ? *r_error : error_flag;
	error = true;

	const Variant *values = p_values.ptr();
	const int64_t value_count = int64_t(p_values.size());

	// Whether each value was converted; small calls keep the flags here.
	static constexpr int INLINE_USED = 16;
	bool used_inline[INLINE_USED] = {};
	LocalVector<bool> used_heap;
	bool *used = used_inline;
	if (value_count > INLINE_USED) {
		used_heap.resize(uint32_t(value_count));
		for (bool &u : used_heap) {
			u = false;
		}
		used = used_heap.ptr();
	}

	const char32_t *self = get_data();
	const int len = length();
	String formatted;

	bool in_format = false;
	int64_t value_index = 0;

	bool show_sign = false;
	bool left_justified = false;
	bool pad_with_zeros = false;
	bool as_unsigned = false;
	bool in_decimals = false;
	int min_chars = 0;
	int min_decimals = 6;
	int64_t explicit_index = -1;

	int i = 0;
	while (i < len) {
		if (!in_format) {
			// Copy the run of plain text up to the next '%' at once.
			int run_end = i;
			while (run_end < len && self[run_end] != '%') {
				run_end++;
			}
			if (run_end > i) {
				formatted.append_code_points(self + i, run_end - i);
			}
			if (run_end < len) {
				in_format = true;
				show_sign = false;
				left_justified = false;
				pad_with_zeros = false;
				as_unsigned = false;
				in_decimals = false;
				min_chars = 0;
				min_decimals = 6;
				explicit_index = -1;
			}
			i = run_end + 1;
			continue;
		}

		const char32_t c = self[i++];
		switch (c) {
			case '%': {
				formatted += U'%';
				in_format = false;
			} break;
			case '+': {
				show_sign = true;
			} break;
			case '-': {
				left_justified = true;
			} break;
			case 'u': {
				as_unsigned = true;
			} break;
			case '.': {
				if (in_decimals) {
					return "too many decimal points in format";
				}
				in_decimals = true;
				min_decimals = 0;
			} break;
			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int digit = int(c - '0');
				if (in_decimals) {
					min_decimals = vformat_local::append_digit(min_decimals, digit);
				} else if (c == '0' && min_chars == 0) {
					if (left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						pad_with_zeros = true;
					}
				} else {
					min_chars = vformat_local::append_digit(min_chars, digit);
				}
			} break;
			case '$': {
				if (min_chars > 0) {
					explicit_index = min_chars - 1;
					min_chars = 0;
					pad_with_zeros = false;
				}
			} break;
			case '*': {
				const int64_t index = explicit_index >= 0 ? explicit_index : value_index;
				if (index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = values[index];
				if (!vformat_local::is_number(value) && vformat_local::vector_size(value) == 0) {
					return "* wants number or vector";
				}
				const int size = int32_t(value);
				if (in_decimals) {
					min_decimals = size;
				} else {
					min_chars = size;
				}
				used[index] = true;
				if (explicit_index < 0) {
					value_index++;
				}
			} break;
			case 'd':
			case 'o':
			case 'x':
			case 'X':
			case 'f':
			case 's':
			case 'c':
			case 'v': {
				const int64_t index = explicit_index >= 0 ? explicit_index : value_index;
				if (index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = values[index];

				if (c == 'd' || c == 'o' || c == 'x' || c == 'X') {
					if (!vformat_local::is_number(value)) {
						return "a number is required";
					}
					const int64_t number = int64_t(value);
					const int base = c == 'd' ? 10 : (c == 'o' ? 8 : 16);
					const bool capitalize = c == 'X';
					uint64_t bits;
					if (as_unsigned) {
						bits = uint64_t(number);
						if (base == 16 && number < 0 && number >= INT32_MIN) {
							// Hexadecimal of a negative 32-bit value: its
							// 32-bit two's complement.
							bits = uint32_t(number);
						}
					} else {
						// The magnitude in unsigned arithmetic, so the most
						// negative value keeps its digits.
						bits = number < 0 ? 0 - uint64_t(number) : uint64_t(number);
					}
					char32_t digits[64];
					char32_t *const digits_end = digits + 64;
					const char32_t *first = vformat_local::write_digits(digits_end, bits, base, capitalize);
					const bool negative = number < 0 && !as_unsigned;
					const String *sign = nullptr;
					if (show_sign || negative) {
						sign = negative ? &vformat_local::sign_minus() : &vformat_local::sign_plus();
					}
					// Zeros pad on the left only: a left-justified number pads
					// with spaces.
					vformat_local::append_padded(formatted, first, int(digits_end - first), sign, min_chars, left_justified, pad_with_zeros && !left_justified);
				} else if (c == 'f') {
					if (!vformat_local::is_number(value)) {
						return "a number is required";
					}
					const double number = double(value);
					const bool negative = std::signbit(number);
					const bool finite = std::isfinite(number);
					String digits = num(std::fabs(number), min_decimals);
					if (finite) {
						digits = digits.pad_decimals(min_decimals);
					}
					const String *sign = nullptr;
					if (show_sign || negative) {
						sign = negative ? &vformat_local::sign_minus() : &vformat_local::sign_plus();
					}
					vformat_local::append_padded(formatted, digits, sign, min_chars, left_justified, pad_with_zeros && !left_justified && finite);
				} else if (c == 'v') {
					const int size = vformat_local::vector_size(value);
					if (size == 0) {
						return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
					}
					const Vector4 vector = value;
					formatted += U'(';
					for (int k = 0; k < size; k++) {
						if (k > 0) {
							formatted += ", ";
						}
						// Like %f, but only a negative component has a sign.
						const double component = double(vector[k]);
						const bool finite = std::isfinite(component);
						String digits = num(std::fabs(component), min_decimals);
						if (finite) {
							digits = digits.pad_decimals(min_decimals);
						}
						const String *sign = component < 0 ? &vformat_local::sign_minus() : nullptr;
						vformat_local::append_padded(formatted, digits, sign, min_chars, left_justified, pad_with_zeros && !left_justified && finite);
					}
					formatted += U')';
				} else {
					String text;
					if (c == 's') {
						text = String(value);
					} else if (vformat_local::is_number(value)) {
						const int32_t code = int32_t(value);
						if (code < 0) {
							return "unsigned integer is lower than minimum";
						}
						if (code >= 0xd800 && code <= 0xdfff) {
							return "unsigned integer is invalid Unicode character";
						}
						if (code >= 0x110000) {
							return "unsigned integer is greater than maximum";
						}
						text = chr(char32_t(code));
					} else if (value.get_type() == Variant::STRING && String(value).length() == 1) {
						text = String(value);
					} else {
						return "%c requires number or single-character string";
					}
					vformat_local::append_padded(formatted, text, nullptr, min_chars, left_justified, false);
				}

				used[index] = true;
				if (explicit_index < 0) {
					value_index++;
				}
				in_format = false;
			} break;
			default: {
				return "unsupported format character";
			}
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	for (int64_t v = 0; v < value_count; v++) {
		if (!used[v]) {
			return "not all arguments converted during string formatting";
		}
	}

	error = false;
	return formatted;
}

String vformat(const String &p_text, const Span<Variant> &p_values) {
	bool error = false;
	const String fmt = p_text.sprintf(p_values, &error);
	ERR_FAIL_COND_V_MSG(error, String(), "Formatting error in string \"" + p_text + "\": " + fmt + ".");
	return fmt;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;
	const bool placeholder_has_key = p_placeholder.contains("_");
	auto placeholder_for = [&](const String &p_key) { return p_placeholder.replace("_", p_key); };

	switch (p_values.get_type()) {
		case Variant::ARRAY: {
			const Array values = p_values;
			for (int i = 0; i < values.size(); i++) {
				const Variant &value = values[i];
				if (value.get_type() == Variant::ARRAY) {
					const Array pair = value;
					if (pair.size() != 2) {
						ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
						continue;
					}
					new_string = new_string.replace(placeholder_for(pair[0].operator String()), pair[1].operator String());
				} else if (placeholder_has_key) {
					new_string = new_string.replace(placeholder_for(itos(i)), value.operator String());
				} else {
					// Values taken in order: each fills the first placeholder left.
					const int at = new_string.find(p_placeholder);
					if (at != -1) {
						new_string = new_string.substr(0, at) + value.operator String() + new_string.substr(at + p_placeholder.length());
					}
				}
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary values = p_values;
			for (const KeyValue<Variant, Variant> &entry : values) {
				new_string = new_string.replace(placeholder_for(entry.key.operator String()), entry.value.operator String());
			}
		} break;
		case Variant::OBJECT: {
			Object *obj = p_values.get_validated_object();
			ERR_FAIL_NULL_V(obj, new_string);
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			for (const PropertyInfo &property : properties) {
				new_string = new_string.replace(placeholder_for(property.name), obj->get(property.name).operator String());
			}
		} break;
		default: {
			ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
		} break;
	}
	return new_string;
}
