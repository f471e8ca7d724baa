#include "core/io/config_file.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_encrypted.h"
#include "core/object/class_db_bind.h"
#include "core/os/os.h"
#include "core/string/string_builder.h"
#include "core/variant/variant_parser.h"
#include "core/variant/vformat.h"

#include <atomic>

namespace config_file_local {

// Distinguishes temporary files made in the same microsecond.
std::atomic<uint32_t> temporary_counter { 0 };

struct FileSink {
	FileAccess *file;
	void add(const String &p_text) { file->store_string(p_text); }
};

struct BuilderSink {
	StringBuilder builder;
	void add(const String &p_text) { builder.append(p_text); }
};

} // namespace config_file_local

/* ReplacingFileWriter */

Error ReplacingFileWriter::open(const String &p_path) {
	_discard();
	const OS *os = OS::get_singleton();
	const uint64_t stamp = os ? os->get_ticks_usec() : 0;
	const uint32_t count = config_file_local::temporary_counter.fetch_add(1);
	target = p_path;
	temporary = p_path + "." + String::num_uint64(stamp) + "-" + String::num_uint64(count) + ".tmp";
	Error err = OK;
	file = FileAccess::open(temporary, FileAccess::WRITE, &err);
	if (err != OK) {
		file = Ref<FileAccess>();
		temporary = String();
		return err;
	}
	return OK;
}

Error ReplacingFileWriter::commit() {
	ERR_FAIL_COND_V(file.is_null(), ERR_UNCONFIGURED);
	file->flush();
	Error err = file->get_error();
	// The absolute paths: the rename works on the file system itself.
	String from = file->get_path_absolute();
	String to;
	if (from.is_empty()) {
		from = temporary;
		to = target;
	} else {
		to = from.substr(0, from.length() - (temporary.length() - target.length()));
	}
	file->close();
	file = Ref<FileAccess>();
	if (err == ERR_FILE_EOF) {
		err = OK;
	}
	if (err == OK) {
		err = DirAccess::rename_absolute(from, to);
	}
	if (err != OK) {
		DirAccess::remove_absolute(from);
	}
	temporary = String();
	return err;
}

void ReplacingFileWriter::_discard() {
	if (file.is_valid()) {
		String path = file->get_path_absolute();
		if (path.is_empty()) {
			path = temporary;
		}
		file->close();
		file = Ref<FileAccess>();
		DirAccess::remove_absolute(path);
	}
	temporary = String();
}

ReplacingFileWriter::~ReplacingFileWriter() {
	_discard();
}

/* Values */

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		if (section == nullptr) {
			return;
		}
		section->erase(p_key);
		if (section->is_empty()) {
			values.erase(p_section);
		}
		return;
	}
	HashMap<String, Variant> *section = values.getptr(p_section);
	if (section == nullptr) {
		// Keys before any header come first in the text form.
		section = &values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty())->value;
	}
	(*section)[p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	const Variant *value = section ? section->getptr(p_key) : nullptr;
	if (value == nullptr) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), vformat("Couldn't find the given section \"%s\" and key \"%s\", and no default was given.", p_section, p_key));
		return p_default;
	}
	return *value;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section && section->has(p_key);
}

Vector<String> ConfigFile::get_sections() const {
	Vector<String> sections;
	for (const KeyValue<String, HashMap<String, Variant>> &e : values) {
		sections.push_back(e.key);
	}
	return sections;
}

Vector<String> ConfigFile::get_section_keys(const String &p_section) const {
	Vector<String> keys;
	ERR_FAIL_COND_V_MSG(!values.has(p_section), keys, vformat("Cannot get keys from nonexistent section \"%s\".", p_section));
	for (const KeyValue<String, Variant> &e : values[p_section]) {
		keys.push_back(e.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase nonexistent section \"%s\".", p_section));
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!values.has(p_section), vformat("Cannot erase key \"%s\" from nonexistent section \"%s\".", p_key, p_section));
	ERR_FAIL_COND_MSG(!values[p_section].has(p_key), vformat("Cannot erase nonexistent key \"%s\" from section \"%s\".", p_key, p_section));
	values[p_section].erase(p_key);
	if (values[p_section].is_empty()) {
		values.erase(p_section);
	}
}

void ConfigFile::clear() {
	values.clear();
}

/* Writing */

template <typename Sink>
void ConfigFile::_write_text(Sink &p_sink, bool p_escape_brackets) const {
	bool first = true;
	for (const KeyValue<String, HashMap<String, Variant>> &section : values) {
		if (!first) {
			p_sink.add("\n");
		}
		first = false;
		if (!section.key.is_empty()) {
			const String name = p_escape_brackets ? section.key.replace("]", "\\]") : section.key;
			p_sink.add("[" + name + "]\n\n");
		}
		for (const KeyValue<String, Variant> &entry : section.value) {
			String text;
			VariantWriter::write_to_string(entry.value, text, nullptr, nullptr, true);
			p_sink.add(entry.key.encode_property_name() + "=" + text + "\n");
		}
	}
}

String ConfigFile::encode_to_text() const {
	// Written as `save` writes it, so the text reads back into the same
	// sections.
	config_file_local::BuilderSink sink;
	_write_text(sink, true);
	return sink.builder.as_string();
}

Error ConfigFile::_internal_save(Ref<FileAccess> p_file) {
	config_file_local::FileSink sink { p_file.ptr() };
	_write_text(sink, true);
	return OK;
}

Error ConfigFile::save(const String &p_path) {
	ReplacingFileWriter writer;
	const Error err = writer.open(p_path);
	if (err != OK) {
		return err;
	}
	_internal_save(writer.get_file());
	return writer.commit();
}

Error ConfigFile::_save_encrypted(const String &p_path, const Vector<uint8_t> *p_key, const String *p_password) {
	ReplacingFileWriter writer;
	Error err = writer.open(p_path);
	if (err != OK) {
		return err;
	}
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	if (p_key) {
		err = fae->open_and_parse(writer.get_file(), *p_key, FileAccessEncrypted::MODE_ENCRYPT);
	} else {
		err = fae->open_and_parse_password(writer.get_file(), *p_password, FileAccessEncrypted::MODE_ENCRYPT);
	}
	if (err != OK) {
		return err;
	}
	_internal_save(fae);
	// Enciphers and writes everything into the temporary file.
	fae->close();
	return writer.commit();
}

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	return _save_encrypted(p_path, &p_key, nullptr);
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_password) {
	return _save_encrypted(p_path, nullptr, &p_password);
}

/* Reading */

Error ConfigFile::_parse(const String &p_source_name, void *p_stream) {
	VariantParser::Stream *stream = static_cast<VariantParser::Stream *>(p_stream);
	String assign;
	Variant value;
	VariantParser::Tag next_tag;
	int lines = 0;
	String error_text;
	String section;

	while (true) {
		assign = String();
		next_tag.fields.clear();
		next_tag.name = String();

		const Error err = VariantParser::parse_tag_assign_eof(stream, lines, error_text, next_tag, assign, value, nullptr, true);
		if (err == ERR_FILE_EOF) {
			return OK;
		}
		if (err != OK) {
			ERR_PRINT(vformat("ConfigFile parse error at %s:%d: %s.", p_source_name, lines, error_text));
			return err;
		}

		if (!assign.is_empty()) {
			set_value(section, assign, value);
		} else if (!next_tag.name.is_empty()) {
			section = next_tag.name.replace("\\]", "]");
		}
	}
}

Error ConfigFile::_internal_load(const String &p_path, Ref<FileAccess> p_file) {
	VariantParser::StreamFile stream;
	stream.f = p_file;
	return _parse(p_path, &stream);
}

Error ConfigFile::load(const String &p_path) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (f.is_null()) {
		return err;
	}
	return _internal_load(p_path, f);
}

Error ConfigFile::parse(const String &p_data) {
	VariantParser::StreamString stream(p_data);
	return _parse("<string>", &stream);
}

Error ConfigFile::_load_encrypted(const String &p_path, const Vector<uint8_t> *p_key, const String *p_password) {
	Error err = OK;
	Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
	if (err != OK) {
		return err;
	}
	Ref<FileAccessEncrypted> fae;
	fae.instantiate();
	if (p_key) {
		err = fae->open_and_parse(f, *p_key, FileAccessEncrypted::MODE_DECRYPT);
	} else {
		err = fae->open_and_parse_password(f, *p_password, FileAccessEncrypted::MODE_DECRYPT);
	}
	if (err != OK) {
		return err;
	}
	return _internal_load(p_path, fae);
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
	return _load_encrypted(p_path, &p_key, nullptr);
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_password) {
	return _load_encrypted(p_path, nullptr, &p_password);
}

/* Script interface */

PackedStringArray ConfigFile::_get_sections() const {
	return get_sections();
}

PackedStringArray ConfigFile::_get_section_keys(const String &p_section) const {
	return get_section_keys(p_section);
}

void ConfigFile::_bind_methods() {
	ClassDB::bind_method("set_value", &ConfigFile::set_value);
	ClassDB::bind_method("get_value", &ConfigFile::get_value, Variant());
	ClassDB::bind_method("has_section", &ConfigFile::has_section);
	ClassDB::bind_method("has_section_key", &ConfigFile::has_section_key);
	ClassDB::bind_method("get_sections", &ConfigFile::_get_sections);
	ClassDB::bind_method("get_section_keys", &ConfigFile::_get_section_keys);
	ClassDB::bind_method("erase_section", &ConfigFile::erase_section);
	ClassDB::bind_method("erase_section_key", &ConfigFile::erase_section_key);
	ClassDB::bind_method("load", &ConfigFile::load);
	ClassDB::bind_method("parse", &ConfigFile::parse);
	ClassDB::bind_method("save", &ConfigFile::save);
	ClassDB::bind_method("encode_to_text", &ConfigFile::encode_to_text);
	ClassDB::bind_method("load_encrypted", &ConfigFile::load_encrypted);
	ClassDB::bind_method("load_encrypted_pass", &ConfigFile::load_encrypted_pass);
	ClassDB::bind_method("save_encrypted", &ConfigFile::save_encrypted);
	ClassDB::bind_method("save_encrypted_pass", &ConfigFile::save_encrypted_pass);
	ClassDB::bind_method("clear", &ConfigFile::clear);
}
