#include "core/io/pck_packer.h"

#include "core/crypto/crypto_core.h"
#include "core/io/pack_test_support.h"
#include "tool_support.h"

#include <string>

namespace test_pck_packer {

// An independent reader of the pack format: one line per entry with its
// path, absolute data offset, size, stored MD5, the MD5 of the bytes at
// that offset, and its flags.
const char *const PACK_LISTER = R"PY(
import hashlib, struct, sys
d = open(sys.argv[1], 'rb').read()
magic, ver, major, minor, patch, flags, base, diro = struct.unpack_from('<4sIIIIIQQ', d, 0)
assert magic == b'ZUZE'
print(ver, major, minor, patch, flags, base, diro)
pos = diro
n, = struct.unpack_from('<I', d, pos); pos += 4
for i in range(n):
    l, = struct.unpack_from('<I', d, pos); pos += 4
    path = d[pos:pos + l].split(b'\0')[0].decode(); pos += l
    ofs, size = struct.unpack_from('<QQ', d, pos); pos += 16
    md5 = d[pos:pos + 16].hex(); pos += 16
    fl, = struct.unpack_from('<I', d, pos); pos += 4
    print(path, base + ofs, size, md5, hashlib.md5(d[base + ofs:base + ofs + size]).hexdigest(), fl)
)PY";

std::string md5_hex(const std::string &p_data) {
	uint8_t digest[16];
	CryptoCore::md5(reinterpret_cast<const uint8_t *>(p_data.data()), p_data.size(), digest);
	char hex[33] = {};
	for (int i = 0; i < 16; i++) {
		snprintf(hex + 2 * i, 3, "%02x", digest[i]);
	}
	return hex;
}

TEST(PCKPacker, LayoutOfAWrittenPack) {
	PackEnvironment p;
	const std::string ten = "0123456789";
	const std::string source = "from the disk";
	write_raw(p.path("source.txt"), source);

	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(p.engine_path("out.pck")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("res://dir/./a.txt", to_bytes(ten)), OK);
	ASSERT_EQ(packer->add_file_removal("res://gone.txt"), OK);
	ASSERT_EQ(packer->add_file("b.txt", p.engine_path("source.txt")), OK);
	ASSERT_EQ(packer->flush(), OK);

	const std::string bytes = read_raw(p.path("out.pck"));
	// Header: magic, format 4, engine 4.7.2, relative file base, base 128.
	EXPECT_EQ(bytes.substr(0, 24), ByteImage().raw("ZUZE").u32(4).u32(4).u32(7).u32(2).u32(2).bytes);
	EXPECT_EQ(bytes.substr(24, 8), ByteImage().u64(128).bytes);
	EXPECT_EQ(bytes.substr(40, 88), std::string(88, '\0'));
	EXPECT_EQ(bytes.substr(128, 10), ten);
	EXPECT_EQ(bytes.substr(138, 22), std::string(22, '\0'));
	EXPECT_EQ(bytes.substr(160, source.size()), source);
	// The directory: dir/a.txt as 9 bytes and three zeros.
	const size_t dir_offset = 192;
	EXPECT_EQ(bytes.substr(32, 8), ByteImage().u64(dir_offset).bytes);
	EXPECT_EQ(bytes.substr(dir_offset, 4 + 4 + 12), ByteImage().u32(3).u32(12).raw(std::string("dir/a.txt\0\0\0", 12)).bytes);

	QUARN_SKIP_WITHOUT_TOOL("python3");
	write_raw(p.path("lister.py"), PACK_LISTER);
	std::string listing;
	ASSERT_TRUE(run_tool("python3 '" + p.path("lister.py") + "' '" + p.path("out.pck") + "'", "", &listing));
	const std::string zero_md5(32, '0');
	const std::string expected = "4 4 7 2 2 128 192\n"
								 "dir/a.txt 128 10 " +
								 md5_hex(ten) + " " + md5_hex(ten) + " 0\n" +
								 // A removal takes the offset of the entry that follows it.
								 "gone.txt 160 0 " + zero_md5 + " " + md5_hex("") + " 2\n" +
								 "b.txt 160 13 " + md5_hex(source) + " " + md5_hex(source) + " 0\n";
	EXPECT_EQ(listing, expected);
}

TEST(PCKPacker, RefusedArguments) {
	PackEnvironment p;
	Ref<PCKPacker> packer;
	packer.instantiate();
	const String path = p.engine_path("k.pck");
	const std::string key_message = "Invalid Encryption Key (must be 64 characters long).";
	const std::string key_error = "Condition \"(p_key.is_empty() || !p_key.is_valid_hex_number(false) || p_key.length() != 64)\" is true. Returning: ERR_CANT_CREATE";
	const struct {
		String key;
		int alignment;
		std::string message;
	} cases[] = {
		{ String(std::string(63, 'a').c_str()), 32, key_message },
		{ String(std::string(65, 'a').c_str()), 32, key_message },
		{ String((std::string(63, 'a') + "g").c_str()), 32, key_message },
		{ String(), 32, key_message },
		{ String(std::string(64, '0').c_str()), 0, "Invalid alignment, must be greater then 0." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(packer->pck_start(path, c.alignment, c.key), ERR_CANT_CREATE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), c.message);
		if (c.message == key_message) {
			EXPECT_EQ(capture.last_error(), key_error);
		}
	}
	EXPECT_FALSE(path_exists(p.path("k.pck")));

	// Upper-case digits are accepted.
	EXPECT_EQ(packer->pck_start(path, 16, String(std::string(64, 'F').c_str())), OK);
	EXPECT_EQ(packer->add_file("a", p.engine_path("missing")), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(packer->flush(), OK);

	ErrorCapture capture;
	EXPECT_EQ(packer->add_file("a", p.engine_path("k.pck")), ERR_INVALID_PARAMETER);
	expect_report(capture, 0, "add_file", "Condition \"file.is_null()\" is true. Returning: ERR_INVALID_PARAMETER", "File must be opened before use.");
	EXPECT_EQ(packer->add_file_removal("a"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->add_file_from_buffer("a", Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(packer->flush(), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 4u);
	EXPECT_EQ(packer->pck_start(p.engine_path("no/such/dir/x.pck")), ERR_CANT_CREATE);
	EXPECT_EQ(capture.last_message(), "Can't open file to write: '" + p.path("no/such/dir/x.pck") + "'.");
}

TEST(PCKPacker, PacksMountAndReadBack) {
	PackEnvironment p;
	for (bool encrypt_directory : { false, true }) {
		SCOPED_TRACE(encrypt_directory);
		std::string big;
		for (int i = 0; i < 5000; i++) {
			big += char('a' + i % 26);
		}
		{
			Ref<PCKPacker> packer;
			packer.instantiate();
			ASSERT_EQ(packer->pck_start(p.engine_path("rt.pck"), 64, String(std::string(64, '0').c_str()), encrypt_directory), OK);
			ASSERT_EQ(packer->add_file_from_buffer("res://plain.txt", to_bytes("plain bytes")), OK);
			ASSERT_EQ(packer->add_file_from_buffer("res://secret/one.txt", to_bytes("hidden bytes"), true), OK);
			ASSERT_EQ(packer->add_file_from_buffer("big.bin", to_bytes(big), true), OK);
			ASSERT_EQ(packer->add_file_from_buffer("empty", Vector<uint8_t>()), OK);
			// Destruction flushes.
		}
		const std::string bytes = read_raw(p.path("rt.pck"));
		EXPECT_EQ(bytes.find("hidden bytes"), std::string::npos);
		EXPECT_EQ(bytes.find("secret/one.txt") == std::string::npos, encrypt_directory);

		p.registry->reset();
		ASSERT_EQ(p.registry->mount_pack(p.engine_path("rt.pck")), OK);
		EXPECT_EQ(PackEnvironment::read("res://plain.txt"), "plain bytes");
		EXPECT_EQ(PackEnvironment::read("res://secret/one.txt"), "hidden bytes");
		EXPECT_EQ(PackEnvironment::read("res://big.bin"), big);
		EXPECT_EQ(PackEnvironment::read("res://empty"), "");
		EXPECT_EQ(FileAccess::get_size("res://secret/one.txt"), 12);
		const uint8_t *digest = p.registry->find_digest("res://big.bin");
		ASSERT_NE(digest, nullptr);
		uint8_t expected[16];
		CryptoCore::md5(reinterpret_cast<const uint8_t *>(big.data()), big.size(), expected);
		EXPECT_EQ(memcmp(digest, expected, 16), 0);

		// Seeking inside an encrypted entry.
		Ref<FileAccess> f = FileAccess::open("res://big.bin", FileAccess::READ);
		f->seek(4000);
		EXPECT_EQ(f->get_8(), uint8_t('a' + 4000 % 26));
	}
}

TEST(PCKPacker, VerboseFlushPrintsProgress) {
	PackEnvironment p;
	Ref<PCKPacker> packer;
	packer.instantiate();
	ASSERT_EQ(packer->pck_start(p.engine_path("v.pck")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("a.txt", to_bytes("a")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("b.txt", to_bytes("b")), OK);
	ASSERT_EQ(packer->add_file_from_buffer("c.txt", to_bytes("c")), OK);
	begin_stdout_capture();
	const Error err = packer->flush(true);
	const std::string printed = end_stdout_capture();
	ASSERT_EQ(err, OK);
	EXPECT_NE(printed.find("[1/3 - 33%] PCKPacker flush: <PackedByteArray> -> a.txt\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("[3/3 - 100%] PCKPacker flush: <PackedByteArray> -> c.txt\n"), std::string::npos) << printed;
}

TEST(PCKPacker, PaddingUsesTheWholePosition) {
	const struct {
		uint64_t position, alignment, pad;
	} cases[] = {
		{ 104, 32, 24 },
		{ 128, 32, 0 },
		{ 138, 32, 22 },
		{ 0, 32, 0 },
		{ (uint64_t(1) << 31) + 8, 32, 24 },
		{ (uint64_t(1) << 32) + 1, 32, 31 },
		{ (uint64_t(5) << 32) + 3, 48, 48 - ((uint64_t(5) << 32) + 3) % 48 },
		{ 9, 4, 3 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(PCKPacker::pad_size(c.position, c.alignment), c.pad) << c.position;
	}
}

} // namespace test_pck_packer
