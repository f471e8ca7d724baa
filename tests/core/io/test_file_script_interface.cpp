// The file and directory classes as scripts see them: reached by name
// through the class registry, their bound methods, defaults, properties and
// constants.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include "core/object/class_db_test_support.h"
#include "core/object/method_bind.h"
#include "file_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace test_file_script_interface {

// Calls a static method of a class by name, as a script does.
template <typename... Args>
Variant call_static(const StringName &p_class, const StringName &p_method, Args... p_args) {
	MethodBind *bind = ClassDB::get_method(p_class, p_method);
	EXPECT_NE(bind, nullptr) << to_std(String(p_method));
	if (bind == nullptr) {
		return Variant();
	}
	EXPECT_TRUE(bind->is_static()) << to_std(String(p_method));
	const Variant args[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	const Variant *pointers[sizeof...(p_args) + 1];
	for (size_t i = 0; i < sizeof...(p_args); i++) {
		pointers[i] = &args[i];
	}
	Callable::CallError ce;
	const Variant result = bind->call(nullptr, pointers, int(sizeof...(p_args)), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << to_std(String(p_method));
	return result;
}

template <typename T>
Ref<T> as_ref(const Variant &p_value) {
	return Ref<T>(Object::cast_to<T>(p_value.operator Object *()));
}

TEST(FileAccessScript, MethodsInRegistrationOrder) {
	FileEnvironment env;
	ClassDB::register_abstract_class<FileAccess>();
	EXPECT_EQ(ClassDB::get_parent_class("FileAccess"), StringName("RefCounted"));
	EXPECT_FALSE(ClassDB::can_instantiate("FileAccess"));
	const std::vector<std::string> expected = { "open", "open_encrypted", "open_encrypted_with_pass", "open_compressed", "get_open_error", "create_temp",
		"get_file_as_bytes", "get_file_as_string", "resize", "flush", "get_path", "get_path_absolute", "is_open", "seek", "seek_end", "get_position",
		"get_length", "eof_reached", "get_8", "get_16", "get_32", "get_64", "get_half", "get_float", "get_double", "get_real", "get_buffer", "get_line",
		"get_csv_line", "get_as_text", "get_md5", "get_sha256", "is_big_endian", "set_big_endian", "get_error", "get_var", "store_8", "store_16",
		"store_32", "store_64", "store_half", "store_float", "store_double", "store_real", "store_buffer", "store_line", "store_csv_line",
		"store_string", "store_var", "store_pascal_string", "get_pascal_string", "close", "file_exists", "get_modified_time", "get_access_time",
		"get_size", "get_unix_permissions", "set_unix_permissions", "get_hidden_attribute", "set_hidden_attribute", "set_read_only_attribute",
		"get_read_only_attribute", "get_extended_attribute", "get_extended_attribute_string", "set_extended_attribute",
		"set_extended_attribute_string", "remove_extended_attribute", "get_extended_attributes_list" };
	EXPECT_EQ(bound_method_names("FileAccess"), expected);

	// Statics, read-only methods and defaults as the interface gives them.
	const struct {
		const char *name;
		bool is_static;
		bool is_const;
		int arguments;
		std::vector<Variant> defaults;
	} shapes[] = {
		{ "open", true, false, 2, {} },
		{ "open_encrypted", true, false, 4, { Variant(PackedByteArray()) } },
		{ "open_compressed", true, false, 3, { Variant(0) } },
		{ "create_temp", true, false, 4, { Variant(String()), Variant(String()), Variant(false) } },
		{ "get_md5", true, false, 1, {} },
		{ "file_exists", true, false, 1, {} },
		{ "seek_end", false, false, 1, { Variant(0) } },
		{ "get_csv_line", false, true, 1, { Variant(",") } },
		{ "store_csv_line", false, false, 2, { Variant(",") } },
		{ "get_var", false, true, 1, { Variant(false) } },
		{ "store_var", false, false, 2, { Variant(false) } },
		{ "get_buffer", false, true, 1, {} },
		{ "get_pascal_string", false, false, 0, {} },
	};
	for (const auto &shape : shapes) {
		MethodBind *bind = ClassDB::get_method("FileAccess", shape.name);
		ASSERT_NE(bind, nullptr) << shape.name;
		EXPECT_EQ(bind->is_static(), shape.is_static) << shape.name;
		EXPECT_EQ(bind->is_const(), shape.is_const) << shape.name;
		EXPECT_EQ(bind->get_argument_count(), shape.arguments) << shape.name;
		ASSERT_EQ(bind->get_default_argument_count(), int(shape.defaults.size())) << shape.name;
		for (size_t i = 0; i < shape.defaults.size(); i++) {
			EXPECT_EQ(bind->get_default_arguments()[int64_t(i)], shape.defaults[i]) << shape.name;
		}
	}
	// The writers answer with a bool; the permission query with the bit field.
	EXPECT_EQ(ClassDB::get_method("FileAccess", "store_32")->get_return_info().type, Variant::BOOL);
	const PropertyInfo permissions = ClassDB::get_method("FileAccess", "get_unix_permissions")->get_return_info();
	EXPECT_EQ(permissions.class_name, StringName("FileAccess.UnixPermissionFlags"));
	EXPECT_TRUE(permissions.usage & PROPERTY_USAGE_CLASS_IS_BITFIELD);

	// The earlier forms stay callable by their old signatures.
	const std::vector<std::string> compatible = { "open_encrypted", "create_temp", "store_8", "store_16", "store_32", "store_64", "store_half",
		"store_float", "store_double", "store_real", "store_buffer", "store_line", "store_csv_line", "store_string", "store_var",
		"store_pascal_string", "get_as_text" };
	for (const std::string &name : compatible) {
		EXPECT_EQ(ClassDB::get_method_compatibility_hashes("FileAccess", StringName(name.c_str())).size(), 1) << name;
	}
}

TEST(FileAccessScript, ConstantsAndEnumerations) {
	FileEnvironment env;
	ClassDB::register_abstract_class<FileAccess>();
	expect_bound_constants({
			{ "FileAccess", "READ", 1, "ModeFlags" },
			{ "FileAccess", "WRITE", 2, "ModeFlags" },
			{ "FileAccess", "READ_WRITE", 3, "ModeFlags" },
			{ "FileAccess", "WRITE_READ", 7, "ModeFlags" },
			{ "FileAccess", "COMPRESSION_FASTLZ", 0, "CompressionMode" },
			{ "FileAccess", "COMPRESSION_DEFLATE", 1, "CompressionMode" },
			{ "FileAccess", "COMPRESSION_ZSTD", 2, "CompressionMode" },
			{ "FileAccess", "COMPRESSION_GZIP", 3, "CompressionMode" },
			{ "FileAccess", "COMPRESSION_BROTLI", 4, "CompressionMode" },
			{ "FileAccess", "UNIX_READ_OWNER", 256, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_WRITE_OWNER", 128, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_EXECUTE_OWNER", 64, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_READ_GROUP", 32, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_WRITE_GROUP", 16, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_EXECUTE_GROUP", 8, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_READ_OTHER", 4, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_WRITE_OTHER", 2, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_EXECUTE_OTHER", 1, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_SET_USER_ID", 2048, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_SET_GROUP_ID", 1024, "UnixPermissionFlags" },
			{ "FileAccess", "UNIX_RESTRICTED_DELETE", 512, "UnixPermissionFlags" },
	});
	EXPECT_FALSE(ClassDB::has_integer_constant("FileAccess", "SKIP_PACK"));
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("FileAccess", "ModeFlags"));
}

TEST(FileAccessScript, WritingAndReadingByName) {
	FileEnvironment env;
	ClassDB::register_abstract_class<FileAccess>();
	const String path = env.engine_path("data");

	{
		Ref<FileAccess> f = as_ref<FileAccess>(call_static("FileAccess", "open", path, int64_t(FileAccess::WRITE)));
		ASSERT_TRUE(f.is_valid());
		// The property is the byte-order switch.
		bool valid = false;
		f->set("big_endian", true, &valid);
		EXPECT_TRUE(valid);
		EXPECT_TRUE(f->is_big_endian());
		EXPECT_EQ(f->call("store_32", 16909060), Variant(true));
		EXPECT_EQ(f->call("store_pascal_string", String::from_utf8("\xC3\xA9")), Variant(true));
		EXPECT_EQ(f->call("store_csv_line", PackedStringArray({ "a", "b,c" })), Variant(true));
		f->call("close");
	}
	EXPECT_EQ(read_raw(env.path("data")), std::string("\x01\x02\x03\x04\x00\x00\x00\x02\xC3\xA9"
													  "a,\"b,c\"\n",
												  18));

	Ref<FileAccess> f = as_ref<FileAccess>(call_static("FileAccess", "open", path, int64_t(FileAccess::READ)));
	ASSERT_TRUE(f.is_valid());
	EXPECT_EQ(f->get("big_endian"), Variant(false));
	EXPECT_EQ(f->call("get_32"), Variant(int64_t(0x04030201)));
	f->call("set_big_endian", true);
	EXPECT_EQ(f->get("big_endian"), Variant(true));
	EXPECT_EQ(f->call("get_pascal_string"), Variant(String::from_utf8("\xC3\xA9")));
	// The default delimiter applies when the script gives none.
	EXPECT_EQ(f->call("get_csv_line"), Variant(PackedStringArray({ "a", "b,c" })));
	EXPECT_EQ(f->call("eof_reached"), Variant(false));
	f->call("seek", 0);
	EXPECT_EQ(f->call("get_buffer", 4), Variant(PackedByteArray({ 1, 2, 3, 4 })));
	EXPECT_EQ(f->call("get_position"), Variant(int64_t(4)));
	EXPECT_EQ(f->call("get_length"), Variant(int64_t(18)));

	EXPECT_EQ(call_static("FileAccess", "file_exists", path), Variant(true));
	EXPECT_EQ(call_static("FileAccess", "get_size", path), Variant(int64_t(18)));
	EXPECT_EQ(call_static("FileAccess", "get_md5", env.engine_path("missing")), Variant(String()));
	EXPECT_EQ(call_static("FileAccess", "set_unix_permissions", path, int64_t(FileAccess::UNIX_READ_OWNER | FileAccess::UNIX_WRITE_OWNER)), Variant(int64_t(OK)));
	EXPECT_EQ(call_static("FileAccess", "get_unix_permissions", path), Variant(int64_t(0600)));
}

TEST(FileAccessScript, FailuresGoToTheLastOpenError) {
	FileEnvironment env;
	ClassDB::register_abstract_class<FileAccess>();
	write_raw(env.path("plain"), "not block-compressed");
	const String missing = env.engine_path("missing");

	// Nothing is reported; the reason waits in get_open_error.
	ErrorCapture capture;
	EXPECT_EQ(call_static("FileAccess", "get_file_as_string", missing), Variant(String()));
	EXPECT_EQ(call_static("FileAccess", "get_open_error"), Variant(int64_t(ERR_FILE_NOT_FOUND)));
	EXPECT_EQ(call_static("FileAccess", "get_file_as_bytes", env.engine_path("plain")), Variant(to_bytes("not block-compressed")));
	EXPECT_EQ(call_static("FileAccess", "get_open_error"), Variant(int64_t(OK)));
	EXPECT_TRUE(as_ref<FileAccess>(call_static("FileAccess", "open", missing, int64_t(FileAccess::READ))).is_null());
	EXPECT_EQ(call_static("FileAccess", "get_open_error"), Variant(int64_t(ERR_FILE_NOT_FOUND)));
	// The compression mode defaults to FastLZ.
	EXPECT_TRUE(as_ref<FileAccess>(call_static("FileAccess", "open_compressed", env.engine_path("plain"), int64_t(FileAccess::READ))).is_null());
	EXPECT_EQ(call_static("FileAccess", "get_open_error"), Variant(int64_t(ERR_FILE_UNRECOGNIZED)));
	EXPECT_TRUE(capture.empty()) << capture.last_error();

	// A bad temporary prefix goes the same way.
	EXPECT_TRUE(as_ref<FileAccess>(call_static("FileAccess", "create_temp", int64_t(FileAccess::WRITE), "a/b")).is_null());
	EXPECT_EQ(call_static("FileAccess", "get_open_error"), Variant(int64_t(ERR_FILE_BAD_PATH)));
}

TEST(DirAccessScript, MethodsPropertiesAndCalls) {
	FileEnvironment env;
	ClassDB::register_abstract_class<DirAccess>();
	EXPECT_EQ(ClassDB::get_parent_class("DirAccess"), StringName("RefCounted"));
	const std::vector<std::string> expected = { "open", "get_open_error", "create_temp", "list_dir_begin", "get_next", "current_is_dir",
		"list_dir_end", "get_files", "get_files_at", "get_directories", "get_directories_at", "get_drive_count", "get_drive_name",
		"get_drive_label", "get_current_drive", "change_dir", "get_current_dir", "make_dir", "make_dir_absolute", "make_dir_recursive",
		"make_dir_recursive_absolute", "file_exists", "dir_exists", "dir_exists_absolute", "get_space_left", "copy", "copy_absolute", "rename",
		"rename_absolute", "remove", "remove_absolute", "is_link", "read_link", "create_link", "is_bundle", "set_include_navigational",
		"get_include_navigational", "set_include_hidden", "get_include_hidden", "get_filesystem_type", "is_case_sensitive", "is_equivalent" };
	EXPECT_EQ(bound_method_names("DirAccess"), expected);
	for (const char *name : { "open", "get_open_error", "create_temp", "get_files_at", "get_directories_at", "get_drive_count", "get_drive_name",
				 "get_drive_label", "make_dir_absolute", "make_dir_recursive_absolute", "dir_exists_absolute", "copy_absolute",
				 "rename_absolute", "remove_absolute" }) {
		EXPECT_TRUE(ClassDB::get_method("DirAccess", name)->is_static()) << name;
	}
	EXPECT_EQ(ClassDB::get_method("DirAccess", "get_current_dir")->get_default_arguments(), Vector<Variant>({ Variant(true) }));
	EXPECT_EQ(ClassDB::get_method("DirAccess", "copy")->get_default_arguments(), Vector<Variant>({ Variant(-1) }));
	EXPECT_EQ(ClassDB::get_method("DirAccess", "create_temp")->get_default_argument_count(), 2);

	write_raw(env.path("b"), "");
	write_raw(env.path("A"), "");
	write_raw(env.path(".hidden"), "");
	EXPECT_EQ(call_static("DirAccess", "make_dir_recursive_absolute", env.engine_path("sub/deeper")), Variant(int64_t(OK)));
	EXPECT_EQ(call_static("DirAccess", "get_files_at", env.engine_path("")), Variant(PackedStringArray({ "A", "b" })));

	Ref<DirAccess> da = as_ref<DirAccess>(call_static("DirAccess", "open", env.engine_path("")));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(da->get("include_hidden"), Variant(false));
	bool valid = false;
	da->set("include_hidden", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(da->call("get_files"), Variant(PackedStringArray({ ".hidden", "A", "b" })));
	EXPECT_EQ(da->call("get_directories"), Variant(PackedStringArray({ "sub" })));
	// "get_next" is the filtered listing.
	std::vector<std::string> listed;
	EXPECT_EQ(da->call("list_dir_begin"), Variant(int64_t(OK)));
	for (String name = da->call("get_next"); !name.is_empty(); name = da->call("get_next")) {
		listed.push_back(to_std(name));
	}
	da->call("list_dir_end");
	std::sort(listed.begin(), listed.end());
	EXPECT_EQ(listed, std::vector<std::string>({ ".hidden", "A", "b", "sub" }));
	EXPECT_EQ(da->call("copy", env.engine_path("A"), env.engine_path("sub/A")), Variant(int64_t(OK)));
	EXPECT_EQ(da->call("file_exists", env.engine_path("sub/A")), Variant(true));

	ErrorCapture capture;
	EXPECT_TRUE(as_ref<DirAccess>(call_static("DirAccess", "open", env.engine_path("missing"))).is_null());
	EXPECT_EQ(call_static("DirAccess", "get_open_error"), Variant(int64_t(ERR_INVALID_PARAMETER)));
	EXPECT_TRUE(capture.empty()) << capture.last_message();
}

} // namespace test_file_script_interface
