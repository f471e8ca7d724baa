#include "core/io/translation_loader_po.h"

#include "core/io/file_access.h"
#include "core/string/translation.h"
#include "core/variant/vformat.h"

namespace translation_loader_po_local {

constexpr uint32_t MO_MAGIC = 0x950412DE;
constexpr uint64_t MO_HEADER_SIZE = 20;

enum Status {
	STATUS_NONE,
	STATUS_READING_ID,
	STATUS_READING_STRING,
	STATUS_READING_CONTEXT,
	STATUS_READING_PLURAL,
};

// The "Plural-Forms" line of a header, up to its line feed or the end.
void set_plural_rule_from_header(Translation *p_translation, const String &p_config) {
	const int start = p_config.find("Plural-Forms");
	if (start == -1) {
		return;
	}
	const int end = p_config.find("\n", start);
	p_translation->set_plural_rules_override(p_config.substr(start, end == -1 ? -1 : end - start));
}

// Reads string record p_index of the table at p_table: its bytes, then a 0.
// False, after a report, when the record or its string lies outside the
// file.
bool read_mo_string(FileAccess *p_file, const String &p_path, uint64_t p_table, uint32_t p_index, Vector<uint8_t> &r_data) {
	const uint64_t file_length = p_file->get_length();
	const uint64_t record = p_table + uint64_t(p_index) * 8;
	ERR_FAIL_COND_V_MSG(record + 8 > file_length, false, vformat("Corrupt MO file %s: string record %d lies past the end of the file.", p_path, p_index));
	p_file->seek(record);
	const uint32_t length = p_file->get_32();
	const uint32_t offset = p_file->get_32();
	ERR_FAIL_COND_V_MSG(uint64_t(offset) + uint64_t(length) > file_length, false, vformat("Corrupt MO file %s: string %d lies past the end of the file.", p_path, p_index));
	ERR_FAIL_COND_V_MSG(length >= uint32_t(INT32_MAX) || r_data.resize(int64_t(length) + 1) != OK, false, vformat("Corrupt MO file %s: string %d is too long.", p_path, p_index));
	p_file->seek(offset);
	uint8_t *data = r_data.ptrw();
	ERR_FAIL_COND_V_MSG(p_file->get_buffer(data, length) != length, false, vformat("Corrupt MO file %s: string %d could not be read.", p_path, p_index));
	data[length] = 0;
	return true;
}

String utf8_text(const Vector<uint8_t> &p_data, int p_from, int p_to) {
	return String::from_utf8(reinterpret_cast<const char *>(p_data.ptr()) + p_from, p_to - p_from);
}

} // namespace translation_loader_po_local

Ref<Resource> TranslationLoaderPO::load_translation(const Ref<FileAccess> &p_file, Error *r_error) {
	using namespace translation_loader_po_local;

	if (r_error) {
		*r_error = ERR_FILE_CORRUPT;
	}
	ERR_FAIL_COND_V(p_file.is_null(), Ref<Resource>());
	FileAccess *f = p_file.ptr();
	const String path = f->get_path();
	Ref<Translation> translation;
	translation.instantiate();
	String config;

	const uint32_t magic = f->get_32();
	if (magic == MO_MAGIC) {
		ERR_FAIL_COND_V_MSG(f->get_length() < MO_HEADER_SIZE, Ref<Resource>(), vformat("Corrupt MO file %s: the header is cut short.", path));
		const uint16_t version_maj = f->get_16();
		const uint16_t version_min = f->get_16();
		ERR_FAIL_COND_V_MSG(version_maj > 1, Ref<Resource>(), vformat("Unsupported MO file %s, version %d.%d.", path, version_maj, version_min));

		const uint32_t num_strings = f->get_32();
		const uint32_t id_table_offset = f->get_32();
		const uint32_t trans_table_offset = f->get_32();

		Vector<uint8_t> data;
		for (uint32_t i = 0; i < num_strings; i++) {
			if (!read_mo_string(f, path, id_table_offset, i, data)) {
				return Ref<Resource>();
			}
			String msg_context;
			String msg_id;
			String msg_id_plural;
			bool have_id = false;
			int start = 0;
			for (int j = 0; j < data.size(); j++) {
				if (data[j] == 0x04) {
					msg_context = utf8_text(data, start, j);
					start = j + 1;
				} else if (data[j] == 0) {
					if (!have_id) {
						msg_id = utf8_text(data, start, j);
						have_id = true;
					} else {
						msg_id_plural = utf8_text(data, start, j);
					}
					start = j + 1;
				}
			}

			if (!read_mo_string(f, path, trans_table_offset, i, data)) {
				return Ref<Resource>();
			}
			const int length = data.size() - 1;
			if (msg_id.is_empty()) {
				config = utf8_text(data, 0, length);
				set_plural_rule_from_header(translation.ptr(), config);
				continue;
			}

			// The forms are separated by 0 bytes.
			Vector<String> pieces;
			start = 0;
			for (int j = 0; j <= length; j++) {
				if (data[j] == 0) {
					pieces.push_back(utf8_text(data, start, j));
					start = j + 1;
				}
			}
			if (msg_id_plural.is_empty()) {
				for (const String &piece : pieces) {
					translation->add_message(msg_id, piece, msg_context);
				}
			} else if (!pieces.is_empty()) {
				translation->add_plural_message(msg_id, pieces, msg_context);
			}
		}
	} else {
		// Anything else, a catalogue of the other byte order included, is
		// read as text.
		f->seek(0);

		String msg_id;
		String msg_str;
		String msg_context;
		Vector<String> msgs_plural;
		Status status = STATUS_NONE;
		int line = 1;
		int plural_forms = 0;
		int plural_index = -1;
		bool entered_context = false;
		bool skip_this = false;
		bool skip_next = false;
		bool is_eof = false;

		while (!is_eof) {
			String l = f->get_line().strip_edges();
			is_eof = f->eof_reached();

			if (is_eof && l.is_empty()) {
				if (status == STATUS_READING_ID || status == STATUS_READING_CONTEXT || (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line));
				}
				break;
			}

			if (l.begins_with("msgctxt")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:%d.", path, line));
				// The entry read so far is stored here, not by the next msgid.
				if (!skip_this && !msg_id.is_empty()) {
					if (status == STATUS_READING_STRING) {
						translation->add_message(msg_id, msg_str, msg_context);
					} else {
						ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
						translation->add_plural_message(msg_id, msgs_plural, msg_context);
					}
				}
				msg_context = "";
				l = l.substr(7).strip_edges();
				status = STATUS_READING_CONTEXT;
				entered_context = true;
			}

			if (l.begins_with("msgid_plural")) {
				if (plural_forms == 0) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:%d.", path, line));
				} else if (status != STATUS_READING_ID) {
					ERR_FAIL_V_MSG(Ref<Resource>(), vformat("Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:%d.", path, line));
				}
				l = l.substr(12).strip_edges();
				msgs_plural = Vector<String>();
				msgs_plural.resize(plural_forms);
				plural_index = -1;
				status = STATUS_READING_PLURAL;
			} else if (l.begins_with("msgid")) {
				ERR_FAIL_COND_V_MSG(status == STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line));

				if (msg_id.is_empty() && config.is_empty()) {
					config = msg_str;
					if (config.contains("Plural-Forms")) {
						set_plural_rule_from_header(translation.ptr(), config);
						plural_forms = translation->get_plural_form_count();
					}
				}
				if (!msg_id.is_empty() && !entered_context && !skip_this) {
					if (status == STATUS_READING_STRING) {
						translation->add_message(msg_id, msg_str, msg_context);
					} else if (status == STATUS_READING_PLURAL) {
						ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
						translation->add_plural_message(msg_id, msgs_plural, msg_context);
					}
				}

				l = l.substr(5).strip_edges();
				if (!entered_context) {
					msg_context = "";
				}
				msg_id = "";
				msg_str = "";
				skip_this = skip_next;
				skip_next = false;
				entered_context = false;
				status = STATUS_READING_ID;
			}

			if (l.begins_with("msgstr[")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, Ref<Resource>(), vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:%d.", path, line));
				plural_index++;
				l = l.substr(9).strip_edges();
			} else if (l.begins_with("msgstr")) {
				ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, Ref<Resource>(), vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:%d.", path, line));
				l = l.substr(6).strip_edges();
				status = STATUS_READING_STRING;
			}

			if (l.is_empty() || l.begins_with("#")) {
				if (l.contains("fuzzy")) {
					skip_next = true;
				}
				line++;
				continue;
			}

			ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, Ref<Resource>(), vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));

			l = l.substr(1);
			// A backslash escapes the character after it; the first quote
			// that is not escaped closes the string.
			int end_pos = -1;
			for (int i = 0; i < l.length(); i++) {
				if (l[i] == '\\') {
					i++;
				} else if (l[i] == '"') {
					end_pos = i;
					break;
				}
			}
			ERR_FAIL_COND_V_MSG(end_pos == -1, Ref<Resource>(), vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line));

			l = l.substr(0, end_pos).c_unescape();
			if (status == STATUS_READING_ID) {
				msg_id += l;
			} else if (status == STATUS_READING_STRING) {
				msg_str += l;
			} else if (status == STATUS_READING_CONTEXT) {
				msg_context += l;
			} else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
				ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, Ref<Resource>(), vformat("Unexpected plural form while parsing: %s:%d.", path, line));
				msgs_plural.set(plural_index, msgs_plural[plural_index] + l);
			}

			line++;
		}

		// The last entry.
		if (status == STATUS_READING_STRING) {
			if (msg_id.is_empty()) {
				if (config.is_empty()) {
					config = msg_str;
				}
			} else if (!skip_this) {
				translation->add_message(msg_id, msg_str, msg_context);
			}
		} else if (status == STATUS_READING_PLURAL) {
			if (!skip_this && !msg_id.is_empty()) {
				ERR_FAIL_COND_V_MSG(plural_index != plural_forms - 1, Ref<Resource>(), vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
				translation->add_plural_message(msg_id, msgs_plural, msg_context);
			}
		}
	}

	ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));

	const Vector<String> configs = config.split("\n");
	for (const String &entry : configs) {
		const String c = entry.strip_edges();
		const int colon = c.find(":");
		if (colon == -1) {
			continue;
		}
		const String prop = c.substr(0, colon).strip_edges();
		const String value = c.substr(colon + 1).strip_edges();
		if (prop == "X-Language" || prop == "Language") {
			translation->set_locale(value);
		}
	}

	if (r_error) {
		*r_error = OK;
	}
	return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	if (r_error) {
		*r_error = ERR_CANT_OPEN;
	}
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
	ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
	return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("po");
	p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
	return p_type == "Translation";
}

String TranslationLoaderPO::get_resource_type(const String &p_path) const {
	const String extension = p_path.get_extension().to_lower();
	if (extension == "po" || extension == "mo") {
		return "Translation";
	}
	return String();
}
