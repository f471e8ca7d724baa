#include "core/math/random_number_generator.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace test_local_random_number_generator {

Ref<RandomNumberGenerator> make_generator() {
	ClassDB::register_class<RandomNumberGenerator>();
	Object *object = ClassDB::instantiate("RandomNumberGenerator");
	Ref<RandomNumberGenerator> rng(Object::cast_to<RandomNumberGenerator>(object));
	EXPECT_TRUE(rng.is_valid());
	return rng;
}

TEST(RandomNumberGenerator, SavedStateResumesTheSequence) {
	ObjectEnvironment env;
	Ref<RandomNumberGenerator> rng = make_generator();
	rng->call("set_seed", 1234);
	const Variant seed = rng->call("get_seed");
	EXPECT_EQ(seed, Variant(1234));
	rng->call("randi");
	const Variant state = rng->get("state");
	Variant first[4];
	for (Variant &v : first) {
		v = rng->call("randi");
	}
	rng->call("randf");
	// Restoring the state replays the stream; the seed stays.
	rng->set("state", state);
	for (const Variant &v : first) {
		EXPECT_EQ(rng->call("randi"), v);
	}
	EXPECT_EQ(rng->get("seed"), Variant(1234));

	// The same seed replays a generator from its start, in a second object.
	Ref<RandomNumberGenerator> other = make_generator();
	rng->set("seed", 99);
	other->set("seed", 99);
	for (int i = 0; i < 8; i++) {
		EXPECT_EQ(rng->call("randi_range", -10, 10), other->call("randi_range", -10, 10));
		EXPECT_EQ(rng->call("randfn"), other->call("randfn"));
	}
}

TEST(RandomNumberGenerator, MatchesTheValueGenerator) {
	ObjectEnvironment env;
	Ref<RandomNumberGenerator> rng = make_generator();
	rng->call("set_seed", 7);
	RandomPCG reference(7);
	EXPECT_EQ(rng->call("randi"), Variant(int64_t(reference.rand())));
	EXPECT_EQ(rng->call("randf"), Variant(reference.randf()));
	EXPECT_EQ(rng->call("randf_range", 2.0, -3.0), Variant(reference.random(2.0f, -3.0f)));
	EXPECT_EQ(rng->call("randfn", 5.0, 2.0), Variant(reference.randfn(5.0f, 2.0f)));
	EXPECT_EQ(rng->call("randi_range", 3, -3), Variant(reference.random(3, -3)));
	PackedFloat32Array weights;
	weights.push_back(0);
	weights.push_back(0);
	weights.push_back(1);
	EXPECT_EQ(rng->call("rand_weighted", weights), Variant(2));
	(void)reference.rand_weighted(weights);
	EXPECT_EQ(rng->call("randi"), Variant(int64_t(reference.rand())));

	// The full unsigned range of randi reaches scripts without a sign.
	rng->call("set_seed", 0);
	bool high = false;
	for (int i = 0; i < 64 && !high; i++) {
		high = int64_t(rng->call("randi")) > 2147483647;
	}
	EXPECT_TRUE(high);

	ErrorCapture capture;
	EXPECT_EQ(rng->call("rand_weighted", PackedFloat32Array()), Variant(-1));
	EXPECT_EQ(capture.count(), 1u);
}

TEST(RandomNumberGenerator, Registration) {
	ObjectEnvironment env;
	Ref<RandomNumberGenerator> rng = make_generator();
	// A new generator starts from the clock, not from the fixed default.
	EXPECT_NE(rng->get_seed(), RandomPCG::DEFAULT_SEED);

	EXPECT_EQ(ClassDB::get_property_default_value("RandomNumberGenerator", "seed"), Variant(0));
	EXPECT_EQ(ClassDB::get_property_default_value("RandomNumberGenerator", "state"), Variant(0));

	List<PropertyInfo> properties;
	rng->get_property_list(&properties);
	std::vector<std::string> names;
	for (const PropertyInfo &p : properties) {
		if (p.usage == PROPERTY_USAGE_CATEGORY && p.name == "RandomNumberGenerator") {
			names.push_back("[category]");
		} else if (p.name == "seed" || p.name == "state") {
			EXPECT_EQ(p.type, Variant::INT);
			EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
			names.push_back(String(p.name).utf8().get_data());
		}
	}
	EXPECT_EQ(names, (std::vector<std::string> { "[category]", "seed", "state" }));

	MethodBind *randfn = ClassDB::get_method("RandomNumberGenerator", "randfn");
	ASSERT_NE(randfn, nullptr);
	EXPECT_EQ(randfn->get_default_argument(0), Variant(0.0));
	EXPECT_EQ(randfn->get_default_argument(1), Variant(1.0));
	for (const char *name : { "set_seed", "get_seed", "set_state", "get_state", "randi", "randf", "randf_range", "randi_range", "rand_weighted", "randomize" }) {
		EXPECT_NE(ClassDB::get_method("RandomNumberGenerator", name), nullptr) << name;
	}

	const uint64_t seed = rng->get_seed();
	rng->call("randomize");
	EXPECT_NE(rng->get_seed(), seed);
}

} // namespace test_local_random_number_generator
