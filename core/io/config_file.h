#pragma once

// ConfigFile: values in named sections, read from and written to a small text
// format (section headers in square brackets, then key=value lines with
// values in the text variant syntax). Plain files, strings, and files
// enciphered through the encrypted file access.
//
// ReplacingFileWriter: writes a file through a temporary file beside it and
// renames that into place once everything was written, so a failed write
// never leaves a truncated file behind.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class FileAccess;

class ReplacingFileWriter {
	Ref<FileAccess> file;
	String target;
	String temporary;

	void _discard();

public:
	// Opens a new temporary file beside p_path for writing.
	Error open(const String &p_path);
	const Ref<FileAccess> &get_file() const { return file; }
	// Closes the temporary file and, when everything was written, renames it
	// over the target; otherwise removes it and answers the failure.
	Error commit();

	ReplacingFileWriter() {}
	ReplacingFileWriter(const ReplacingFileWriter &) = delete;
	ReplacingFileWriter &operator=(const ReplacingFileWriter &) = delete;
	// An uncommitted temporary file is removed.
	~ReplacingFileWriter();
};

class ConfigFile : public RefCounted {
	QNCLASS(ConfigFile, RefCounted);

	HashMap<String, HashMap<String, Variant>> values;

	PackedStringArray _get_sections() const;
	PackedStringArray _get_section_keys(const String &p_section) const;
	Error _internal_load(const String &p_path, Ref<FileAccess> p_file);
	Error _internal_save(Ref<FileAccess> p_file);
	Error _save_encrypted(const String &p_path, const Vector<uint8_t> *p_key, const String *p_password);
	Error _load_encrypted(const String &p_path, const Vector<uint8_t> *p_key, const String *p_password);
	Error _parse(const String &p_source_name, void *p_stream);
	// The text form; p_escape_brackets writes "]" in section names as "\]".
	template <typename Sink>
	void _write_text(Sink &p_sink, bool p_escape_brackets) const;

protected:
	static void _bind_methods();

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;
	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;
	Vector<String> get_sections() const;
	Vector<String> get_section_keys(const String &p_section) const;
	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);
	void clear();

	Error save(const String &p_path);
	Error load(const String &p_path);
	Error parse(const String &p_data);
	String encode_to_text() const;

	Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error load_encrypted_pass(const String &p_path, const String &p_password);
	Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
	Error save_encrypted_pass(const String &p_path, const String &p_password);
};
