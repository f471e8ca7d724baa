#include "core/io/file_access_encrypted.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>

namespace test_file_access_encrypted {

Vector<uint8_t> key_of(uint8_t p_first) {
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(p_first + i));
	}
	return key;
}

std::string hex(const std::string &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string s;
	for (unsigned char c : p_bytes) {
		s += digits[c >> 4];
		s += digits[c & 15];
	}
	return s;
}

// Encrypts p_plain into a scratch file and returns the file's bytes.
std::string encrypt(const FileEnvironment &p_env, const std::string &p_plain, const Vector<uint8_t> &p_key, const Vector<uint8_t> &p_iv = Vector<uint8_t>(), const char *p_name = "e.bin", bool p_magic = true) {
	Ref<FileAccess> base = FileAccess::open(p_env.engine_path(p_name), FileAccess::WRITE);
	Ref<FileAccessEncrypted> f;
	f.instantiate();
	EXPECT_EQ(f->open_and_parse(base, p_key, FileAccessEncrypted::MODE_ENCRYPT, p_magic, p_iv), OK);
	EXPECT_TRUE(f->store_buffer(to_bytes(p_plain)));
	f->close();
	base->close();
	return read_raw(p_env.path(p_name));
}

Ref<FileAccessEncrypted> decrypt(const FileEnvironment &p_env, const Vector<uint8_t> &p_key, Error *r_error, const char *p_name = "e.bin") {
	Ref<FileAccess> base = FileAccess::open(p_env.engine_path(p_name), FileAccess::READ);
	Ref<FileAccessEncrypted> f;
	f.instantiate();
	*r_error = f->open_and_parse(base, p_key, FileAccessEncrypted::MODE_DECRYPT, true);
	return *r_error == OK ? f : Ref<FileAccessEncrypted>();
}

TEST(FileAccessEncrypted, LayoutAndAgreementWithOpenSSL) {
	FileEnvironment env;
	const Vector<uint8_t> key = key_of(1);
	const std::string empty = encrypt(env, "", key);
	ASSERT_EQ(empty.size(), 44u);
	EXPECT_EQ(empty.substr(0, 4), "QNEC");
	EXPECT_EQ(hex(empty.substr(4, 16)), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(empty.substr(20, 8), std::string(8, '\0'));
	Error err = FAILED;
	Ref<FileAccessEncrypted> f = decrypt(env, key, &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(f->get_length(), 0u);

	const std::string plain = "seventeen bytes!!";
	Vector<uint8_t> iv;
	for (int i = 0; i < 16; i++) {
		iv.push_back(uint8_t(0xA0 + i));
	}
	const std::string file = encrypt(env, plain, key, iv);
	ASSERT_EQ(file.size(), 44u + 32u);
	EXPECT_EQ(file[20], 17);
	EXPECT_EQ(file.substr(28, 16), to_std(iv));
	f = decrypt(env, key, &err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(read_rest(f), plain);

	QUARN_SKIP_WITHOUT_TOOL("openssl");
	std::string expected;
	const std::string command = "openssl enc -aes-256-cfb -nopad -K " + hex(to_std(key)) + " -iv " + hex(to_std(iv));
	ASSERT_TRUE(run_tool(command, plain + std::string(15, '\0'), &expected));
	EXPECT_EQ(hex(file.substr(44)), hex(expected));
}

TEST(FileAccessEncrypted, WrongKeyPasswordsAndFreshIVs) {
	FileEnvironment env;
	encrypt(env, "secret data", key_of(1));
	{
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(decrypt(env, key_of(2), &err).is_null());
		EXPECT_EQ(err, ERR_FILE_CORRUPT);
		EXPECT_EQ(capture.last_message(), "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");
	}

	// A password's key is its MD5 hexadecimal text, both ways.
	{
		Ref<FileAccess> base = FileAccess::open(env.engine_path("p.bin"), FileAccess::WRITE);
		Ref<FileAccessEncrypted> f;
		f.instantiate();
		ASSERT_EQ(f->open_and_parse_password(base, "hunter2", FileAccessEncrypted::MODE_ENCRYPT), OK);
		f->store_string("by password");
	}
	const String hex_key = String("hunter2").md5_text();
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(hex_key[i]));
	}
	Error err = FAILED;
	Ref<FileAccessEncrypted> f = decrypt(env, key, &err, "p.bin");
	ASSERT_EQ(err, OK);
	EXPECT_EQ(read_rest(f), "by password");
	EXPECT_EQ(read_rest(FileAccess::open_encrypted_with_pass(env.engine_path("p.bin"), FileAccess::READ, "hunter2")), "by password");

	// Without a given IV each file gets its own.
	const std::string a = encrypt(env, "same", key_of(1), Vector<uint8_t>(), "a.bin");
	const std::string b = encrypt(env, "same", key_of(1), Vector<uint8_t>(), "b.bin");
	EXPECT_NE(a.substr(28, 16), b.substr(28, 16));
	EXPECT_NE(a.substr(44), b.substr(44));
	FileAccessEncrypted::free_iv_generator();
}

TEST(FileAccessEncrypted, ScriptOpensAndBindingRules) {
	FileEnvironment env;
	const Vector<uint8_t> key = key_of(7);
	{
		Ref<FileAccess> w = FileAccess::open_encrypted(env.engine_path("s.bin"), FileAccess::WRITE, key);
		ASSERT_TRUE(w.is_valid());
		w->store_line("line one");
		w->store_32(99);
	}
	Ref<FileAccess> r = FileAccess::open_encrypted(env.engine_path("s.bin"), FileAccess::READ, key);
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_line(), "line one");
	EXPECT_EQ(r->get_32(), 99u);
	r->seek(1000);
	EXPECT_EQ(r->get_position(), r->get_length());
	r->seek_end(-2 * int64_t(r->get_length()));
	EXPECT_EQ(r->get_position(), r->get_length());
	r->seek_end(-4);
	EXPECT_EQ(r->get_32(), 99u);
	{
		ErrorCapture capture;
		EXPECT_TRUE(FileAccess::open_encrypted(env.engine_path("s.bin"), FileAccess::READ, key_of(8)).is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_CORRUPT);
	}

	Ref<FileAccessEncrypted> bound = Object::cast_to<FileAccessEncrypted>(r.ptr());
	ASSERT_NE(bound, nullptr);
	{
		ErrorCapture capture;
		Ref<FileAccess> other = FileAccess::open(env.engine_path("s.bin"), FileAccess::READ);
		EXPECT_EQ(bound->open_and_parse(other, key, FileAccessEncrypted::MODE_DECRYPT), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.last_message(), "Can't open file while another file from path '" + env.path("s.bin") + "' is open.");
		EXPECT_TRUE(bound->is_open());
		EXPECT_FALSE(bound->store_8(1));
		EXPECT_EQ(bound->open_and_parse(other, key_of(0).slice(0, 31), FileAccessEncrypted::MODE_DECRYPT), ERR_ALREADY_IN_USE);
	}

	// A bad IV is refused before anything is taken.
	Ref<FileAccessEncrypted> fresh;
	fresh.instantiate();
	{
		ErrorCapture capture;
		Ref<FileAccess> base = FileAccess::open(env.engine_path("iv.bin"), FileAccess::WRITE);
		EXPECT_EQ(fresh->open_and_parse(base, key, FileAccessEncrypted::MODE_ENCRYPT, true, key_of(0).slice(0, 15)), ERR_INVALID_PARAMETER);
		EXPECT_FALSE(fresh->is_open());
		EXPECT_EQ(fresh->open_and_parse(base, key_of(0).slice(0, 16), FileAccessEncrypted::MODE_ENCRYPT), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.count(), 2u);
	}
	fresh.unref();
	EXPECT_EQ(read_raw(env.path("iv.bin")), "");
}

TEST(FileAccessEncrypted, TruncatedAndForgedFilesAreRefused) {
	FileEnvironment env;
	const Vector<uint8_t> key = key_of(3);
	const std::string whole = encrypt(env, "a plaintext that spans three blocks of sixteen", key);
	for (size_t cut = 0; cut < whole.size(); cut++) {
		write_raw(env.path("cut.bin"), whole.substr(0, cut));
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(decrypt(env, key, &err, "cut.bin").is_null()) << cut;
		EXPECT_TRUE(err == ERR_FILE_CORRUPT || err == ERR_FILE_UNRECOGNIZED) << cut;
	}

	// A length near 2^64 must not wrap around the size check.
	std::string forged = whole;
	for (int i = 20; i < 28; i++) {
		forged[i] = char(0xFF);
	}
	forged[20] = char(0xF0);
	write_raw(env.path("forged.bin"), forged);
	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(decrypt(env, key, &err, "forged.bin").is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	write_raw(env.path("magic.bin"), "XXXX" + whole.substr(4));
	EXPECT_TRUE(decrypt(env, key, &err, "magic.bin").is_null());
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last_error(), "Condition \"magic != 0x43454E51\" is true. Returning: ERR_FILE_UNRECOGNIZED");
}

} // namespace test_file_access_encrypted
