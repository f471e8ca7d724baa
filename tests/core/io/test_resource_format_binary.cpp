#include "core/io/resource_format_binary.h"

#include "core/io/file_access_memory.h"
#include "core/io/missing_resource.h"
#include "core/io/pack_test_support.h"
#include "core/io/resource_binary_test_support.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace test_resource_format_binary {

Ref<TestResource> make(const Variant &p_value, const Ref<Resource> &p_next = Ref<Resource>(), const Ref<Resource> &p_other = Ref<Resource>()) {
	Ref<TestResource> res;
	res.instantiate();
	res->set_value(p_value);
	res->set_next(p_next);
	res->set_other(p_other);
	return res;
}

// A resource that claims a file of its own without being in the cache.
Ref<TestResource> with_path(const String &p_path) {
	Ref<TestResource> res = make(0);
	res->set_path_cache(p_path);
	return res;
}

std::string hex(const std::string &p_bytes) {
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for (unsigned char c : p_bytes) {
		out += digits[c >> 4];
		out += digits[c & 15];
	}
	return out;
}

// One value as the saver writes it, with empty tables.
std::string encode(BinaryEnvironment &p_env, const Variant &p_value, bool p_big_endian = false) {
	const std::string name = "value.bin";
	Ref<FileAccess> f = FileAccess::open(String::from_utf8(p_env.file(name).c_str()), FileAccess::WRITE);
	f->set_big_endian(p_big_endian);
	HashMap<Ref<Resource>, int> resources;
	HashMap<Ref<Resource>, int> externals;
	HashMap<StringName, int> strings;
	ResourceFormatSaverBinaryInstance saver;
	saver.write_variant(f, p_value, resources, externals, strings);
	f->close();
	return read_raw(p_env.file(name));
}

// Loads a file image from memory; the result of `load` and the resource.
Error load_image(const std::string &p_bytes, Ref<Resource> *r_resource = nullptr) {
	std::string copy = p_bytes;
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_memory(reinterpret_cast<uint8_t *>(copy.data()), copy.size());
	ResourceLoaderBinary reader;
	reader.local_path = "res://image.res";
	reader.res_path = reader.local_path;
	reader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
	reader.open(f);
	const Error err = reader.load();
	if (r_resource) {
		*r_resource = reader.resource;
	}
	return err;
}

TEST(ResourceFormatBinary, GoldenValueBytes) {
	BinaryEnvironment env;
	Vector<uint8_t> five;
	for (uint8_t b = 1; b <= 5; b++) {
		five.push_back(b);
	}
	Vector<uint8_t> four;
	for (uint8_t b = 1; b <= 4; b++) {
		four.push_back(b);
	}
	const struct {
		Variant value;
		const char *bytes;
	} cases[] = {
		{ String(), "05000000"
					"01000000"
					"00" },
		{ String::from_utf8("hé"), "05000000"
								   "04000000"
								   "68c3a900" },
		{ five, "1f000000"
				"05000000"
				"0102030405"
				"000000" },
		{ four, "1f000000"
				"04000000"
				"01020304" },
		{ Vector<uint8_t>(), "1f000000"
							 "00000000" },
		{ int64_t(2147483647), "03000000"
							   "ffffff7f" },
		{ int64_t(-2147483648LL), "03000000"
								  "00000080" },
		{ int64_t(2147483648LL), "28000000"
								 "0000008000000000" },
		{ 0.5, "04000000"
			   "0000003f" },
		{ 0.1, "29000000"
			   "9a9999999999b93f" },
		{ true, "02000000"
				"01000000" },
		{ Variant(), "01000000" },
		{ StringName("n"), "2c000000"
						   "02000000"
						   "6e00" },
		{ Color(1, 0, 0, 1), "14000000"
							 "0000803f"
							 "00000000"
							 "00000000"
							 "0000803f" },
		{ Vector2i(1, -1), "2d000000"
						   "01000000"
						   "ffffffff" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(hex(encode(env, c.value)), c.bytes) << String(c.value).utf8().get_data();
	}
	// A NaN never narrows to 32 bits.
	EXPECT_EQ(hex(encode(env, std::nan("")).substr(0, 4)), "29000000");
	// Packed elements follow the file's byte order.
	Vector<int32_t> ints;
	ints.push_back(0x01020304);
	EXPECT_EQ(hex(encode(env, ints, true)), "00000020"
											"00000001"
											"01020304");
	// A node path with names outside the table stores them inline.
	{
		const NodePath path("/a/b:c");
		EXPECT_EQ(hex(encode(env, path)), "16000000"
										  "0200"
										  "0180"
										  "02000080"
										  "6100"
										  "02000080"
										  "6200"
										  "02000080"
										  "6300");
	}
	// Values that cannot be stored warn and store a placeholder.
	{
		ErrorCapture capture;
		EXPECT_EQ(hex(encode(env, Callable())), "2a000000");
		EXPECT_EQ(capture.last_error(), "Can't save Callables.");
		EXPECT_EQ(hex(encode(env, Signal())), "2b000000");
		EXPECT_EQ(capture.last_error(), "Can't save Signals.");
	}
}

// Packed arrays whose elements fill several blocks of the saver's writes,
// in both byte orders: every element is its 32- or 64-bit words, each in the
// file's order, exactly as a value-by-value writer puts them.
TEST(ResourceFormatBinary, PackedArrayBytesInBothOrders) {
	using namespace binary_resource;
	BinaryEnvironment env;
	constexpr int COUNT = 1500;
	Vector<int32_t> ints;
	Vector<int64_t> longs;
	Vector<float> floats;
	Vector<double> doubles;
	Vector<Vector2> v2;
	Vector<Vector3> v3;
	Vector<Vector4> v4;
	Vector<Color> colors;
	for (int i = 0; i < COUNT; i++) {
		const float x = float(i) * 1.25f - 7.0f;
		ints.push_back(int32_t(0x01020304u * uint32_t(i + 1)));
		longs.push_back(int64_t(0x0102030405060708ULL * uint64_t(i - 3)));
		floats.push_back(x);
		doubles.push_back(double(x) / 3.0);
		v2.push_back(Vector2(x, -x));
		v3.push_back(Vector3(x, x + 1, x * 2));
		v4.push_back(Vector4(x, 0.5f, -0.0f, x * x));
		colors.push_back(Color(x, 0.25f, 1, 0));
	}
	// A NaN with a payload keeps its bits.
	{
		const uint32_t nan_bits = 0x7fc01234u;
		float nan;
		memcpy(&nan, &nan_bits, 4);
		floats.set(7, nan);
	}

	// The words of one value in a byte order.
	auto put = [](std::string &r_out, uint64_t p_bits, int p_size, bool p_big) {
		for (int i = 0; i < p_size; i++) {
			const int shift = 8 * (p_big ? p_size - 1 - i : i);
			r_out += char((p_bits >> shift) & 0xff);
		}
	};
	auto word = [](float p_value) {
		uint32_t bits;
		memcpy(&bits, &p_value, 4);
		return uint64_t(bits);
	};
	auto word64 = [](double p_value) {
		uint64_t bits;
		memcpy(&bits, &p_value, 8);
		return bits;
	};
	for (const bool big : { false, true }) {
		SCOPED_TRACE(big);
		auto expect_packed = [&](const Variant &p_value, uint32_t p_tag, auto p_put_element) {
			std::string expected;
			put(expected, p_tag, 4, big);
			put(expected, COUNT, 4, big);
			for (int i = 0; i < COUNT; i++) {
				p_put_element(expected, i);
			}
			EXPECT_EQ(hex(encode(env, p_value, big)), hex(expected)) << Variant::get_type_name(p_value.get_type()).utf8().get_data();
		};
		expect_packed(ints, TAG_PACKED_INT32_ARRAY, [&](std::string &r, int i) { put(r, uint32_t(ints[i]), 4, big); });
		expect_packed(longs, TAG_PACKED_INT64_ARRAY, [&](std::string &r, int i) { put(r, uint64_t(longs[i]), 8, big); });
		expect_packed(floats, TAG_PACKED_FLOAT32_ARRAY, [&](std::string &r, int i) { put(r, word(floats[i]), 4, big); });
		expect_packed(doubles, TAG_PACKED_FLOAT64_ARRAY, [&](std::string &r, int i) { put(r, word64(doubles[i]), 8, big); });
		expect_packed(v2, TAG_PACKED_VECTOR2_ARRAY, [&](std::string &r, int i) {
			put(r, word(v2[i].x), 4, big);
			put(r, word(v2[i].y), 4, big);
		});
		expect_packed(v3, TAG_PACKED_VECTOR3_ARRAY, [&](std::string &r, int i) {
			for (int k = 0; k < 3; k++) {
				put(r, word(v3[i][k]), 4, big);
			}
		});
		expect_packed(v4, TAG_PACKED_VECTOR4_ARRAY, [&](std::string &r, int i) {
			for (int k = 0; k < 4; k++) {
				put(r, word(v4[i][k]), 4, big);
			}
		});
		expect_packed(colors, TAG_PACKED_COLOR_ARRAY, [&](std::string &r, int i) {
			for (int k = 0; k < 4; k++) {
				put(r, word(colors[i][k]), 4, big);
			}
		});
	}
	// An empty array is its tag and a zero count.
	EXPECT_EQ(hex(encode(env, Vector<float>(), true)), "00000021"
													   "00000000");
}

TEST(ResourceFormatBinary, HeaderLayoutAndByteOrder) {
	BinaryEnvironment env;
	ASSERT_EQ(ResourceSaver::save(make(7), "res://little.res"), OK);
	ASSERT_EQ(ResourceSaver::save(make(7), "res://big.res", ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	const std::string little = read_raw(env.file("little.res"));
	const std::string big = read_raw(env.file("big.res"));
	EXPECT_EQ(hex(little.substr(0, 24)), hex("RSRC") + "00000000"
													   "00000000"
													   "04000000"
													   "07000000"
													   "06000000");
	// The first two words stay little-endian in a big-endian file.
	EXPECT_EQ(hex(big.substr(0, 24)), hex("RSRC") + "01000000"
													"00000000"
													"00000004"
													"00000007"
													"00000006");
	// Class name, metadata offset, flags (named ids and UIDs), no UID.
	EXPECT_EQ(little.substr(24, 4 + 13), ByteImage().u32(13).raw(std::string("TestResource") + '\0').bytes);
	EXPECT_EQ(hex(little.substr(41, 20)), "0000000000000000"
										  "03000000"
										  "ffffffffffffffff");
	EXPECT_EQ(little.substr(little.size() - 4), "RSRC");
	EXPECT_EQ(little.size(), big.size());

	Ref<TestResource> back = ResourceLoader::load("res://big.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_value(), Variant(7));
	EXPECT_EQ(env.loader->get_resource_type("res://big.res"), "TestResource");
	EXPECT_EQ(env.loader->get_resource_type("res://missing.res"), "");
}

// Reads a file's header, string table, external table and internal table
// without the engine.
const char *const RESOURCE_LISTER = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:4] == b'RSRC'
big, = struct.unpack_from('<I', d, 4)
e = '>' if big else '<'
pos = 12
major, minor, fmt = struct.unpack_from(e + 'III', d, pos); pos += 12
def string():
    global pos
    n, = struct.unpack_from(e + 'I', d, pos); pos += 4
    s = d[pos:pos + n].split(b'\0')[0].decode(); pos += n
    return s
cls = string()
md, flags, uid = struct.unpack_from(e + 'QIq', d, pos); pos += 20
if flags & 8:
    string()
pos += 44
print(major, minor, fmt, cls, flags, uid)
n, = struct.unpack_from(e + 'I', d, pos); pos += 4
print('strings', ' '.join(string() for i in range(n)))
n, = struct.unpack_from(e + 'I', d, pos); pos += 4
for i in range(n):
    t = string(); p = string()
    u, = struct.unpack_from(e + 'q', d, pos); pos += 8
    print('external', t, p, u)
n, = struct.unpack_from(e + 'I', d, pos); pos += 4
for i in range(n):
    p = string()
    o, = struct.unpack_from(e + 'Q', d, pos); pos += 8
    body = d[o + 4:o + 4 + struct.unpack_from(e + 'I', d, o)[0]].split(b'\0')[0].decode()
    print('internal', p, body)
)PY";

TEST(ResourceFormatBinary, IndependentReaderAgrees) {
	QUARN_SKIP_WITHOUT_TOOL("python3");
	BinaryEnvironment env;
	ASSERT_EQ(ResourceSaver::save(make(1), "res://ext.res"), OK);
	Ref<Resource> ext = ResourceLoader::load("res://ext.res");
	Ref<TestResource> sub = make(NodePath("x/y:z"));
	sub->set_scene_unique_id("sub1");
	Ref<TestResource> main = make(2, sub, ext);
	ASSERT_EQ(ResourceSaver::save(main, "res://main.res", ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);

	ASSERT_TRUE(write_raw(env.file("lister.py"), RESOURCE_LISTER));
	std::string listing;
	ASSERT_TRUE(run_tool("python3 '" + env.file("lister.py") + "' '" + env.file("main.res") + "'", "", &listing));
	// Node-path parts come first in the string table, then the property
	// names in the order they were met.
	EXPECT_EQ(listing,
			"4 7 6 TestResource 3 -1\n"
			"strings x y z resource_local_to_scene resource_name next other value script\n"
			"external TestResource res://ext.res -1\n"
			"internal local://sub1 TestResource\n"
			"internal local://" +
					to_std(main->get_scene_unique_id()) + " TestResource\n");
}

TEST(ResourceFormatBinary, SharedSubResourcesAreStoredOnceMainLast) {
	BinaryEnvironment env;
	Ref<TestResource> shared = make("shared");
	Ref<TestResource> a = make("a", shared);
	Ref<TestResource> main = make("main", a, shared);
	ASSERT_EQ(ResourceSaver::save(main, "res://tree.res", ResourceSaver::FLAG_COMPRESS), OK);
	EXPECT_EQ(read_raw(env.file("tree.res")).substr(0, 4), "RSCC");
	// Ids were given to the built-in resources.
	EXPECT_TRUE(String(shared->get_scene_unique_id()).begins_with("TestResource_"));

	Ref<TestResource> back = ResourceLoader::load("res://tree.res");
	ASSERT_TRUE(back.is_valid());
	EXPECT_EQ(back->get_value(), Variant("main"));
	EXPECT_EQ(back->get_path(), "res://tree.res");
	Ref<TestResource> back_a = back->get_next();
	ASSERT_TRUE(back_a.is_valid());
	EXPECT_EQ(back_a->get_value(), Variant("a"));
	EXPECT_EQ(back_a->get_next(), back->get_other());
	EXPECT_EQ(back_a->get_path(), "res://tree.res::" + a->get_scene_unique_id());

	HashSet<StringName> classes;
	env.loader->get_classes_used("res://tree.res", &classes);
	EXPECT_EQ(classes.size(), 1u);
	EXPECT_TRUE(classes.has("TestResource"));
}

TEST(ResourceFormatBinary, EveryValueTypeRoundTrips) {
	BinaryEnvironment env;
	Dictionary d;
	d["k"] = 1;
	d[2] = Array({ 1, "x" });
	Vector<Vector2> v2 = { Vector2(1, 2) };
	Vector<Vector3> v3 = { Vector3(1, 2, 3) };
	Vector<Vector4> v4 = { Vector4(1, 2, 3, 4) };
	Vector<Color> colors = { Color(0.5, 0.25, 1, 0) };
	Vector<String> strings = { "a", "", "ü" };
	Vector<int64_t> longs = { INT64_MIN, 5 };
	Vector<double> doubles = { 0.1, -2 };
	Vector<float> floats = { 0.5f };
	Vector<int32_t> ints = { -7, 8 };
	Vector<uint8_t> bytes = { 1, 2, 3 };
	Basis basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	Projection projection;
	projection.columns[2][3] = 5;
	const Variant values[] = {
		Variant(), true, int64_t(-3), int64_t(1) << 40, 0.5, 0.1, String("text"), StringName("name"),
		Vector2(1.5, 2), Vector2i(3, 4), Rect2(1, 2, 3, 4), Rect2i(5, 6, 7, 8), Vector3(1, 2, 3), Vector3i(4, 5, 6),
		Transform2D(1, 2, 3, 4, 5, 6), Vector4(1, 2, 3, 4), Vector4i(5, 6, 7, 8), Plane(0, 1, 0, 2),
		Quaternion(0, 0, 0, 1), AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), basis, Transform3D(basis, Vector3(7, 8, 9)),
		projection, Color(0.25, 0.5, 0.75, 1), NodePath("../a:b"), d, Array({ 1, Array({ 2 }) }),
		bytes, ints, longs, floats, doubles, strings, v2, v3, colors, v4
	};
	for (const bool big : { false, true }) {
		Array all;
		for (const Variant &v : values) {
			all.push_back(v);
		}
		const uint32_t flags = big ? ResourceSaver::FLAG_SAVE_BIG_ENDIAN : 0;
		ASSERT_EQ(ResourceSaver::save(make(all), "res://all.res", flags), OK);
		Ref<TestResource> back = ResourceLoader::load("res://all.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(back.is_valid());
		const Array got = back->get_value();
		ASSERT_EQ(got.size(), all.size());
		for (int i = 0; i < all.size(); i++) {
			EXPECT_EQ(got[i].get_type(), all[i].get_type()) << i;
			EXPECT_TRUE(got[i] == all[i]) << i << ": " << String(got[i]).utf8().get_data() << " (big-endian " << big << ")";
		}
	}

	// RIDs come back as their id; callables and signals empty.
	{
		ErrorCapture capture;
		ASSERT_EQ(ResourceSaver::save(make(Array({ RID::from_uint64(0x100000005ULL), Callable(), Signal() })), "res://odd.res"), OK);
		EXPECT_EQ(capture.count(), 3u);
	}
	Ref<TestResource> odd = ResourceLoader::load("res://odd.res");
	const Array got = odd->get_value();
	EXPECT_EQ(got[0], Variant(5));
	EXPECT_EQ(got[1].get_type(), Variant::CALLABLE);
	EXPECT_EQ(got[2].get_type(), Variant::SIGNAL);
}

TEST(ResourceFormatBinary, ExternalReferencesAndRelativePaths) {
	BinaryEnvironment env;
	ASSERT_TRUE(env.make_dir("levels"));
	ASSERT_TRUE(env.make_dir("textures"));
	ASSERT_EQ(ResourceSaver::save(make("tex"), "res://textures/t.res"), OK);
	Ref<Resource> tex = ResourceLoader::load("res://textures/t.res");
	ASSERT_TRUE(tex.is_valid());

	ASSERT_EQ(ResourceSaver::save(make("level", tex), "res://levels/a.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);
	const std::string bytes = read_raw(env.file("levels/a.res"));
	EXPECT_NE(bytes.find("../textures/t.res"), std::string::npos);
	List<String> deps;
	env.loader->get_dependencies("res://levels/a.res", &deps, true);
	ASSERT_EQ(deps.size(), 1);
	EXPECT_EQ(deps.front()->get(), "../textures/t.res::TestResource");

	// The relative path resolves against the file's directory, to the one
	// live copy.
	Ref<TestResource> level = ResourceLoader::load("res://levels/a.res");
	ASSERT_TRUE(level.is_valid());
	EXPECT_EQ(level->get_next(), tex);

	// Bundled: the resource is stored inside under its own path.
	ASSERT_EQ(ResourceSaver::save(make("bundle", tex), "res://levels/b.res", ResourceSaver::FLAG_BUNDLE_RESOURCES), OK);
	deps.clear();
	env.loader->get_dependencies("res://levels/b.res", &deps, false);
	EXPECT_TRUE(deps.is_empty());
	EXPECT_NE(read_raw(env.file("levels/b.res")).find("res://textures/t.res"), std::string::npos);

	// A missing dependency fails the load while the abort switch is on.
	ASSERT_EQ(ResourceSaver::save(make("x", with_path("res://gone.res")), "res://c.res"), OK);
	Error err = OK;
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::load("res://c.res", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
	}
	EXPECT_EQ(err, ERR_FILE_MISSING_DEPENDENCIES);
}

TEST(ResourceFormatBinary, ExternalUidsAndDependencyStrings) {
	BinaryEnvironment env;
	ResourceUID *uids = memnew(ResourceUID);
	ResourceSaver::set_resource_id_provider([](const String &p_path, bool p_generate) -> int64_t {
		return p_path == "res://tex.res" ? 77 : -1;
	});
	ASSERT_EQ(ResourceSaver::save(make("tex"), "res://tex.res"), OK);
	EXPECT_EQ(env.loader->get_resource_uid("res://tex.res"), 77);
	{
		Ref<Resource> tex = ResourceLoader::load("res://tex.res");
		ASSERT_EQ(ResourceSaver::save(make("main", tex), "res://main.res"), OK);
	}
	const std::string text = to_std(uids->id_to_text(77));
	List<String> deps;
	env.loader->get_dependencies("res://main.res", &deps, true);
	env.loader->get_dependencies("res://main.res", &deps, false);
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(to_std(deps.front()->get()), text + "::TestResource::res://tex.res");
	EXPECT_EQ(to_std(deps.back()->get()), text + "::::res://tex.res");

	// An unknown UID falls back to the stored path, with a warning.
	{
		ErrorCapture capture;
		Ref<TestResource> main = ResourceLoader::load("res://main.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(main.is_valid());
		EXPECT_EQ(Ref<TestResource>(main->get_next())->get_value(), Variant("tex"));
		EXPECT_EQ(capture.last_error(), "'res://main.res': In external resource #0, invalid UID: '" + text + "' - using text path instead: 'res://tex.res'.");
	}
	// A registered UID wins over the stale stored path.
	ASSERT_EQ(ResourceSaver::save(make("moved"), "res://moved.res"), OK);
	uids->add_id(77, "res://moved.res");
	Ref<TestResource> main = ResourceLoader::load("res://main.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	EXPECT_EQ(Ref<TestResource>(main->get_next())->get_value(), Variant("moved"));
	main.unref();
	memdelete(uids);
}

TEST(ResourceFormatBinary, CacheModes) {
	BinaryEnvironment env;
	Ref<TestResource> sub = make("sub");
	sub->set_scene_unique_id("Sub_1");
	ASSERT_EQ(ResourceSaver::save(make("main", sub), "res://c.res"), OK);

	// REUSE: a cached sub-resource is taken as it is, its body unread.
	Ref<TestResource> cached = make("cached");
	cached->set_path("res://c.res::Sub_1");
	Ref<TestResource> reused = ResourceLoader::load("res://c.res");
	ASSERT_TRUE(reused.is_valid());
	EXPECT_EQ(reused->get_next(), cached);
	EXPECT_EQ(cached->get_value(), Variant("cached"));

	// IGNORE: new copies, none of them registered.
	Ref<TestResource> ignored = ResourceLoader::load("res://c.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(ignored.is_valid());
	EXPECT_NE(ignored, reused);
	EXPECT_EQ(ResourcePathCache::lookup("res://c.res"), Ref<Resource>(reused));
	Ref<TestResource> ignored_sub = ignored->get_next();
	EXPECT_NE(ignored_sub, cached);
	EXPECT_EQ(ignored_sub->get_path(), "res://c.res::Sub_1");
	EXPECT_EQ(ResourcePathCache::lookup("res://c.res::Sub_1"), Ref<Resource>(cached));

	// REPLACE: the cached objects are reset and refilled in place.
	reused->set_value("changed");
	Ref<TestResource> replaced = ResourceLoader::load("res://c.res", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	EXPECT_EQ(replaced, reused);
	EXPECT_EQ(replaced->get_value(), Variant("main"));
	EXPECT_EQ(replaced->get_next(), cached);
	EXPECT_EQ(cached->get_value(), Variant("sub"));

	// REPLACE over a cached object of another class: a new object takes
	// the path over.
	cached->set_path("");
	Ref<Resource> stranger;
	stranger.instantiate();
	stranger->set_path("res://c.res::Sub_1");
	Ref<TestResource> again = ResourceLoader::load("res://c.res", "", ResourceFormatLoader::CACHE_MODE_REPLACE);
	Ref<TestResource> again_sub = again->get_next();
	ASSERT_TRUE(again_sub.is_valid());
	EXPECT_EQ(again_sub->get_path(), "res://c.res::Sub_1");
	EXPECT_EQ(stranger->get_path(), "");
}

TEST(ResourceFormatBinary, MissingClassesBecomePlaceholders) {
	BinaryEnvironment env;
	Ref<MissingResource> gone;
	gone.instantiate();
	gone->set_original_class("GoneClass");
	gone->set_recording_properties(true);
	gone->set("speed", 12);
	gone->set_recording_properties(false);
	ASSERT_EQ(ResourceSaver::save(make("owner", gone), "res://m.res"), OK);
	ASSERT_EQ(ResourceSaver::save(gone, "res://gone.res"), OK);
	EXPECT_EQ(env.loader->get_resource_type("res://gone.res"), "GoneClass");

	Error err = OK;
	{
		ErrorCapture capture;
		EXPECT_TRUE(ResourceLoader::load("res://m.res", "", ResourceFormatLoader::CACHE_MODE_REUSE, &err).is_null());
		expect_report(capture, 0, "load", "Method/function failed. Returning: error", "'res://m.res': Resource of unrecognized type in file: 'GoneClass'.");
	}
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	ResourceLoader::set_create_missing_resources(true);
	Ref<TestResource> owner = ResourceLoader::load("res://m.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(owner.is_valid());
	// A placeholder held by a real class is kept aside in the metadata.
	EXPECT_TRUE(owner->get_next().is_null());
	const Dictionary kept = owner->get_meta("_missing_resources");
	Ref<MissingResource> placeholder = kept["next"];
	ASSERT_TRUE(placeholder.is_valid());
	EXPECT_EQ(placeholder->get_original_class(), "GoneClass");
	EXPECT_EQ(placeholder->get("speed"), Variant(12));

	// Saved again, the placeholder goes back under its property and the
	// metadata is not stored.
	ASSERT_EQ(ResourceSaver::save(owner, "res://m2.res"), OK);
	Ref<TestResource> twice = ResourceLoader::load("res://m2.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
	const Dictionary kept_twice = twice->get_meta("_missing_resources");
	Ref<MissingResource> placeholder_twice = kept_twice["next"];
	ASSERT_TRUE(placeholder_twice.is_valid());
	EXPECT_EQ(placeholder_twice->get("speed"), Variant(12));
}

TEST(ResourceFormatBinary, SavingRulesForIdsCyclesAndDefaults) {
	BinaryEnvironment env;
	// Two built-in resources with one id: the second gets a new one.
	Ref<TestResource> first = make(1);
	Ref<TestResource> second = make(2);
	first->set_scene_unique_id("same");
	second->set_scene_unique_id("same");
	ASSERT_EQ(ResourceSaver::save(make(0, first, second), "res://ids.res"), OK);
	EXPECT_EQ(first->get_scene_unique_id(), "same");
	EXPECT_TRUE(String(second->get_scene_unique_id()).begins_with("TestResource_"));

	// Fresh trees saved to one path get the same generated ids.
	Ref<TestResource> x = make(1);
	Ref<TestResource> y = make(1);
	ASSERT_EQ(ResourceSaver::save(make(0, x), "res://same.res"), OK);
	ASSERT_EQ(ResourceSaver::save(make(0, y), "res://same.res"), OK);
	EXPECT_EQ(x->get_scene_unique_id(), y->get_scene_unique_id());

	// A sub-resource that refers to the file being saved loads as null.
	Ref<TestResource> main = make("main");
	main->set_path("res://cycle.res");
	Ref<TestResource> back_ref = make("sub", main);
	main->set_next(back_ref);
	{
		ErrorCapture capture;
		ASSERT_EQ(ResourceSaver::save(main, "res://cycle.res"), OK);
		EXPECT_EQ(capture.last_error(), "Circular reference to resource being saved found: 'res://cycle.res' will be null next time it's loaded.");
	}
	main->set_next(Ref<Resource>());
	main->set_path("");
	Ref<TestResource> loaded;
	{
		ErrorCapture capture;
		loaded = ResourceLoader::load("res://cycle.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		EXPECT_EQ(capture.last_error(), "Couldn't load resource (no cache): res://cycle.res.");
	}
	ASSERT_TRUE(loaded.is_valid());
	Ref<TestResource> loaded_sub = loaded->get_next();
	ASSERT_TRUE(loaded_sub.is_valid());
	EXPECT_TRUE(loaded_sub->get_next().is_null());

	// Values equal to their default are left out, their names kept.
	BinaryResourceSceneAccess::get().get_property_default_value = [](const Object *, const StringName &p_property) {
		return p_property == StringName("value") ? Variant(42) : Variant();
	};
	ASSERT_EQ(ResourceSaver::save(make(42), "res://default.res"), OK);
	BinaryResourceSceneAccess::get() = BinaryResourceSceneAccess();
	const std::string bytes = read_raw(env.file("default.res"));
	EXPECT_NE(bytes.find(std::string("value") + '\0'), std::string::npos);
	Ref<TestResource> defaulted = ResourceLoader::load("res://default.res");
	EXPECT_EQ(defaulted->get_value(), Variant());
}

TEST(ResourceFormatBinary, RenameDependenciesShiftsBodies) {
	BinaryEnvironment env;
	ASSERT_TRUE(env.make_dir("shared"));
	ASSERT_TRUE(env.make_dir("levels"));
	ASSERT_EQ(ResourceSaver::save(make("mat"), "res://shared/mat.res"), OK);
	ASSERT_EQ(ResourceSaver::save(make("moved"), "res://shared/a_much_longer_material_name.res"), OK);
	{
		Ref<Resource> mat = ResourceLoader::load("res://shared/mat.res");
		Ref<TestResource> sub = make("inner");
		ASSERT_EQ(ResourceSaver::save(make("level", mat, sub), "res://levels/l.res", ResourceSaver::FLAG_RELATIVE_PATHS), OK);
		ASSERT_EQ(ResourceSaver::save(make("level", mat, sub), "res://levels/c.res", ResourceSaver::FLAG_COMPRESS), OK);
	}
	HashMap<String, String> map;
	map["res://shared/mat.res"] = "res://shared/a_much_longer_material_name.res";
	for (const char *name : { "res://levels/l.res", "res://levels/c.res" }) {
		const size_t before = read_raw(env.file(std::string(name).substr(6))).size();
		ASSERT_EQ(env.loader->rename_dependencies(name, map), OK) << name;
		EXPECT_FALSE(path_exists(env.file(std::string(name).substr(6) + ".depren")));
		List<String> deps;
		env.loader->get_dependencies(name, &deps, false);
		ASSERT_EQ(deps.size(), 1);
		Ref<TestResource> level = ResourceLoader::load(name, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		ASSERT_TRUE(level.is_valid()) << name;
		EXPECT_EQ(level->get_value(), Variant("level"));
		EXPECT_EQ(Ref<TestResource>(level->get_next())->get_value(), Variant("moved"));
		EXPECT_EQ(Ref<TestResource>(level->get_other())->get_value(), Variant("inner"));
		if (String(name) == "res://levels/l.res") {
			// Kept relative to the file's directory.
			EXPECT_EQ(deps.front()->get(), "../shared/a_much_longer_material_name.res");
			EXPECT_GT(read_raw(env.file("levels/l.res")).size(), before);
		}
	}

	ErrorCapture capture;
	ASSERT_TRUE(write_raw(env.file("junk.res"), "JUNKJUNK"));
	EXPECT_EQ(env.loader->rename_dependencies("res://junk.res", map), ERR_FILE_UNRECOGNIZED);
	EXPECT_EQ(capture.last_message(), "Unrecognized binary resource file 'res://junk.res'.");
}

TEST(ResourceFormatBinary, UidReplacementChangesOnlyTheUid) {
	QUARN_SKIP_WITHOUT_TOOL("cmp");
	BinaryEnvironment env;
	for (const uint32_t flags : { 0u, uint32_t(ResourceSaver::FLAG_SAVE_BIG_ENDIAN) }) {
		ASSERT_EQ(ResourceSaver::save(make("uid"), "res://u.res", flags), OK);
		ASSERT_TRUE(write_raw(env.file("orig.res"), read_raw(env.file("u.res"))));
		ASSERT_EQ(ResourceSaver::set_uid("res://u.res", 0x0102030405060708LL), OK);
		EXPECT_EQ(env.loader->get_resource_uid("res://u.res"), 0x0102030405060708LL);
		EXPECT_FALSE(path_exists(env.file("u.res.uidren")));
		std::string diff;
		run_tool("cmp -l '" + env.file("orig.res") + "' '" + env.file("u.res") + "'", "", &diff);
		// The UID word lies at bytes 54 to 61 (cmp counts from 1).
		std::istringstream lines(diff);
		int count = 0;
		for (std::string line; std::getline(lines, line); count++) {
			const int position = std::stoi(line);
			EXPECT_GE(position, 54) << line;
			EXPECT_LE(position, 61) << line;
		}
		EXPECT_EQ(count, 8);
		Ref<TestResource> back = ResourceLoader::load("res://u.res", "", ResourceFormatLoader::CACHE_MODE_IGNORE);
		EXPECT_EQ(back->get_value(), Variant("uid"));
	}

	// Format 0 is too old for UIDs: nothing changes.
	std::string old = read_raw(env.file("orig.res"));
	old[20] = old[21] = old[22] = old[23] = 0;
	ASSERT_TRUE(write_raw(env.file("old.res"), old));
	{
		ErrorCapture capture;
		EXPECT_EQ(ResourceSaver::set_uid("res://old.res", 5), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.last_error(), "This file is old, so it does not support UIDs, opening and resaving 'res://old.res'.");
	}
	EXPECT_EQ(read_raw(env.file("old.res")), old);
	EXPECT_FALSE(path_exists(env.file("old.res.uidren")));
}

TEST(ResourceFormatBinary, RefusalsAndEmptyFiles) {
	BinaryEnvironment env;
	ASSERT_EQ(ResourceSaver::save(make(1), "res://ok.res"), OK);
	const std::string good = read_raw(env.file("ok.res"));
	const struct {
		std::string bytes;
		Error error;
		const char *message;
	} cases[] = {
		{ "XXXX" + good.substr(4), ERR_FILE_UNRECOGNIZED, "Unrecognized binary resource file: 'res://image.res'." },
		{ good.substr(0, 12) + ByteImage().u32(5).bytes + good.substr(16), ERR_FILE_UNRECOGNIZED, "File 'res://image.res' can't be loaded, as it uses a format version (6) or engine version (5.7) which are not supported by your engine version (4.7)." },
		{ good.substr(0, 20) + ByteImage().u32(7).bytes + good.substr(24), ERR_FILE_UNRECOGNIZED, "File 'res://image.res' can't be loaded, as it uses a format version (7) or engine version (4.7) which are not supported by your engine version (4.7)." },
		{ "RSCC" + std::string(16, '\0'), ERR_FILE_CORRUPT, "Failed to open binary resource file: 'res://image.res'." },
		// A block size other than the saver's could ask for any buffer size.
		{ "RSCC" + ByteImage().u32(2).u32(0x40000000).u32(0x3fffffff).u32(8).raw("12345678").bytes, ERR_FILE_CORRUPT, "Failed to open binary resource file: 'res://image.res'." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(load_image(c.bytes), c.error);
		EXPECT_EQ(capture.last_message(), c.message);
	}
	// No internal entries: nothing to return.
	ByteImage empty;
	empty.raw("RSRC").u32(0).u32(0).u32(4).u32(7).u32(6).u32(9).raw(std::string("Resource") + '\0').u64(0).u32(3).u64(~0ULL).zeros(44);
	empty.u32(0).u32(0).u32(0).raw("RSRC");
	EXPECT_EQ(load_image(empty.bytes), ERR_FILE_EOF);
}

// Every prefix and many random corruptions of saved files load or fail
// cleanly (the sanitizers watch the reads).
TEST(ResourceFormatBinary, ForgedFilesFailCleanly) {
	BinaryEnvironment env;
	Ref<TestResource> sub = make(Array({ NodePath("a/b:c"), Vector<Vector3>({ Vector3(1, 2, 3) }), Dictionary() }));
	ASSERT_EQ(ResourceSaver::save(make(Vector<String>({ "a", "bc" }), sub, make(Vector<uint8_t>({ 1, 2, 3, 4, 5 }))), "res://plain.res"), OK);
	ASSERT_EQ(ResourceSaver::save(make(Vector<int64_t>({ 1, 2 }), sub), "res://packed.res", ResourceSaver::FLAG_COMPRESS | ResourceSaver::FLAG_SAVE_BIG_ENDIAN), OK);
	std::mt19937 random(1234);
	for (const char *name : { "plain.res", "packed.res" }) {
		const std::string good = read_raw(env.file(name));
		ASSERT_EQ(load_image(good), OK) << name;
		ErrorCapture capture;
		for (size_t length = 0; length < good.size(); length++) {
			Ref<Resource> res;
			load_image(good.substr(0, length), &res);
		}
		for (int round = 0; round < 1500; round++) {
			std::string forged = good;
			const int changes = 1 + int(random() % 4);
			for (int i = 0; i < changes; i++) {
				const size_t at = random() % forged.size();
				switch (random() % 3) {
					case 0:
						forged[at] = char(random());
						break;
					case 1:
						forged[at] = char(0xff);
						break;
					default:
						// A large count or length at a word boundary.
						forged.replace(at & ~size_t(3), 4, ByteImage().u32(0x7ffffff0u + uint32_t(random() % 16)).bytes);
						forged.resize(good.size());
				}
			}
			load_image(forged);
		}
	}
}

} // namespace test_resource_format_binary
