#include "core/io/file_access_patched.h"

#include "core/io/delta_encoding.h"
#include "core/io/pack_test_support.h"
#include "tool_support.h"

#include <string>

namespace test_file_access_patched {

Span<uint8_t> span_of(const std::string &p_bytes) {
	return Span<uint8_t>(reinterpret_cast<const uint8_t *>(p_bytes.data()), p_bytes.size());
}

std::string encode(const std::string &p_old, const std::string &p_new) {
	Vector<uint8_t> delta;
	EXPECT_EQ(DeltaEncoding::encode_delta(span_of(p_old), span_of(p_new), delta), OK);
	return to_std(delta);
}

std::string text(int p_seed, int p_lines) {
	std::string out;
	for (int i = 0; i < p_lines; i++) {
		out += "line " + std::to_string(i * p_seed % 1009) + " of the resource file\n";
	}
	return out;
}

PackLayout one_entry(const std::string &p_path, const std::string &p_data, uint32_t p_flags = 0) {
	PackLayout layout;
	layout.entries.push_back({ p_path, p_data, p_flags });
	return layout;
}

TEST(DeltaEncoding, RoundTripsAndRefusals) {
	const std::string old_data = text(7, 400);
	std::string new_data = old_data;
	new_data.replace(1000, 20, "a new part in the middle");
	new_data += "and a tail";

	const std::string delta = encode(old_data, new_data);
	EXPECT_EQ(delta.substr(0, 5), std::string("QNDL\x01", 5));
	EXPECT_LT(delta.size(), new_data.size() / 4);
	Vector<uint8_t> decoded;
	ASSERT_EQ(DeltaEncoding::decode_delta(span_of(old_data), span_of(delta), decoded), OK);
	EXPECT_EQ(to_std(decoded), new_data);

	// Other old data: the checksum or the length refuses it.
	{
		ErrorCapture capture;
		EXPECT_NE(DeltaEncoding::decode_delta(span_of(text(3, 400)), span_of(delta), decoded), OK);
		EXPECT_FALSE(capture.empty());
	}

	const struct {
		std::string delta;
		Error error;
		std::string message;
	} cases[] = {
		{ "QNDL", ERR_INVALID_DATA, "Failed to decode delta. File size (4) is too small." },
		{ std::string("QNDX\x01", 5), ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid." },
		{ std::string("QNDL\x02", 5) + delta.substr(5), ERR_FILE_UNRECOGNIZED, "Failed to decode delta. Expected version 1 but found 2." },
		{ std::string("QNDL\x01", 5) + "not a frame", FAILED, "Failed to decode delta. Unable to find decompressed size." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(DeltaEncoding::decode_delta(span_of(old_data), span_of(c.delta), decoded), c.error);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_message(), c.message);
	}
}

TEST(FileAccessPatched, ZstdPatchReadsThroughThePack) {
	QUARN_SKIP_WITHOUT_TOOL("zstd");
	PackEnvironment p;
	const std::string old_data = text(11, 300);
	const std::string new_data = "header\n" + old_data.substr(100) + "footer\n";
	write_raw(p.path("old.txt"), old_data);
	write_raw(p.path("new.txt"), new_data);
	ASSERT_TRUE(run_tool("zstd -q -f --patch-from='" + p.path("old.txt") + "' '" + p.path("new.txt") + "' -o '" + p.path("patch.zst") + "'", "", nullptr));
	const std::string patch = std::string("QNDL\x01", 5) + read_raw(p.path("patch.zst"));

	write_raw(p.path("base.pck"), one_entry("res.txt", old_data).build());
	write_raw(p.path("delta.pck"), one_entry("res.txt", patch, 4).build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("base.pck")), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("delta.pck"), false), OK);
	EXPECT_TRUE(p.registry->has_deltas("res://res.txt"));

	Ref<FileAccess> f = FileAccess::open("res://res.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	EXPECT_TRUE(f->is_class("FileAccessPatched"));
	EXPECT_EQ(f->get_position(), 0u);
	EXPECT_EQ(f->get_length(), new_data.size());
	EXPECT_EQ(read_rest(f), new_data);
	f->seek(7);
	EXPECT_EQ(to_std(f->get_line()), new_data.substr(7, new_data.find('\n', 7) - 7));
	EXPECT_EQ(f->get_error(), OK);
	f->close();
	EXPECT_FALSE(f->is_open());
}

TEST(FileAccessPatched, PatchesApplyInMountOrderAndFailuresStick) {
	PackEnvironment p;
	const std::string v1 = text(5, 200);
	const std::string v2 = v1 + "second version\n";
	const std::string v3 = "third " + v2;
	write_raw(p.path("base.pck"), one_entry("f.txt", v1).build());
	write_raw(p.path("d1.pck"), one_entry("f.txt", encode(v1, v2), 4).build());
	write_raw(p.path("d2.pck"), one_entry("f.txt", encode(v2, v3), 4).build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("base.pck")), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("d1.pck")), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("d2.pck")), OK);
	EXPECT_EQ(PackEnvironment::read("res://f.txt"), v3);

	// A second patch made against the wrong base fails with its number.
	write_raw(p.path("bad.pck"), one_entry("g.txt", std::string("QNDL\x02", 5) + encode(v1, v2).substr(5), 4).build());
	write_raw(p.path("gbase.pck"), one_entry("g.txt", v1).build());
	write_raw(p.path("g1.pck"), one_entry("g.txt", encode(v1, v2), 4).build());
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("gbase.pck")), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("g1.pck")), OK);
	ASSERT_EQ(p.registry->mount_pack(p.engine_path("bad.pck")), OK);
	Ref<FileAccess> f = FileAccess::open("res://g.txt", FileAccess::READ);
	ASSERT_TRUE(f.is_valid());
	ErrorCapture capture;
	EXPECT_EQ(f->get_length(), 0u);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports()[1].message, "Failed to apply delta patch (2 of 2) to \"res://g.txt\".");
	EXPECT_EQ(f->get_error(), ERR_FILE_UNRECOGNIZED);
	uint8_t byte = 0;
	EXPECT_EQ(f->get_buffer(&byte, 1), 0u);
	EXPECT_TRUE(f->eof_reached());
	// Not retried.
	EXPECT_EQ(capture.count(), 2u);

	// A delta from a sparse bundle pack.
	p.registry->register_entry(p.engine_path("bundle.pck"), "res://f.txt", 0, 4, nullptr, nullptr, false, false, true, true);
	Ref<FileAccess> b = FileAccess::open("res://f.txt", FileAccess::READ);
	capture.clear();
	EXPECT_EQ(b->get_length(), 0u);
	EXPECT_EQ(b->get_error(), FAILED);
	EXPECT_EQ(capture.last_error(), "Condition \"delta_patch.bundle\" is true. Returning: FAILED");

	// Wrapping a closed file.
	Ref<FileAccessPatched> patched;
	patched.instantiate();
	Ref<FileAccess> closed = FileAccess::create(FileAccess::ACCESS_FILESYSTEM);
	EXPECT_EQ(patched->wrap(closed), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(patched->get_error(), ERR_FILE_CANT_OPEN);
}

} // namespace test_file_access_patched
