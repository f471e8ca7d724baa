#include "core/math/random_number_generator.h"

#include "core/object/class_db_bind.h"

void RandomNumberGenerator::_bind_methods() {
	ClassDB::bind_method("set_seed", &RandomNumberGenerator::set_seed);
	ClassDB::bind_method("get_seed", &RandomNumberGenerator::get_seed);

	ClassDB::bind_method("set_state", &RandomNumberGenerator::set_state);
	ClassDB::bind_method("get_state", &RandomNumberGenerator::get_state);

	ClassDB::bind_method("randi", &RandomNumberGenerator::randi);
	ClassDB::bind_method("randf", &RandomNumberGenerator::randf);
	ClassDB::bind_method("randfn", &RandomNumberGenerator::randfn, Variant(0.0), Variant(1.0));
	ClassDB::bind_method("randf_range", &RandomNumberGenerator::randf_range);
	ClassDB::bind_method("randi_range", &RandomNumberGenerator::randi_range);
	ClassDB::bind_method("rand_weighted", &RandomNumberGenerator::rand_weighted);
	ClassDB::bind_method("randomize", &RandomNumberGenerator::randomize);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "seed"), "set_seed", "get_seed");
	// The real starting values come from the clock.
	ClassDB::set_property_default(get_class_static(), "seed", 0);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "state"), "set_state", "get_state");
	ClassDB::set_property_default(get_class_static(), "state", 0);
}
