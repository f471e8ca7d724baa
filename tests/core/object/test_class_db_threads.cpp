#include "core/object/class_db.h"

#include "core/object/class_db_bind.h"
#include "core/object/method_bind.h"
#include "core/object/object_extension.h"
#include "core/object/object_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>

namespace class_db_threads_test {

class Beacon : public Object {
	QNCLASS(Beacon, Object);

public:
	int64_t level = 0;
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_level", &Beacon::set_level);
		ClassDB::bind_method("get_level", &Beacon::get_level);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
	}
};

constexpr int READER_THREADS = 8;
constexpr int READER_ROUNDS = 2000;

// Readers share the registry: lookups, instantiation and property access by
// name on several threads at once, while the main thread adds compatibility
// names (a registry change under the write lock).
TEST(ClassDBThreads, ConcurrentReaders) {
	ObjectEnvironment environment;
	ClassDB::register_class<Beacon>(); // Classes register on the main thread.
	MethodBind *expected = ClassDB::get_method("Beacon", "get_level");
	ASSERT_NE(expected, nullptr);

	std::atomic<bool> wrong { false };
	run_threads(READER_THREADS + 1, [&](int t) {
		if (t == READER_THREADS) {
			for (int i = 0; i < 200; i++) {
				ClassDB::add_compatibility_class(StringName("OldBeacon" + itos(i)), "Beacon");
			}
			return;
		}
		for (int i = 0; i < READER_ROUNDS; i++) {
			if (ClassDB::get_method("Beacon", "get_level") != expected || !ClassDB::is_parent_class("Beacon", "Object")) {
				wrong = true;
			}
			if (i % 50 == 0) {
				Object *beacon = ClassDB::instantiate("Beacon");
				bool valid = false;
				ClassDB::set_property(beacon, "level", t, &valid);
				Variant level;
				if (!valid || !ClassDB::get_property(beacon, "level", level) || int64_t(level) != t) {
					wrong = true;
				}
				memdelete(beacon);
			}
		}
	});
	EXPECT_FALSE(wrong.load());
}

// Extension classes come and go while readers query the registry: both
// sides hold the registry lock, so the class table never changes under a
// reader.
TEST(ClassDBThreads, ExtensionClassesComeAndGoBesideReaders) {
	ObjectEnvironment environment;
	ClassDB::register_class<Beacon>();
	MethodBind *expected = ClassDB::get_method("Beacon", "get_level");

	std::atomic<bool> wrong { false };
	run_threads(READER_THREADS + 1, [&](int t) {
		if (t == READER_THREADS) {
			for (int i = 0; i < 100; i++) {
				ObjectQNExtension extension;
				extension.class_name = StringName("Lantern" + itos(i));
				extension.parent_class_name = "Beacon";
				extension.create_qntype();
				ClassDB::register_extension_class(&extension);
				if (!ClassDB::is_parent_class(extension.class_name, "Beacon")) {
					wrong = true;
				}
				ClassDB::unregister_extension_class(extension.class_name);
			}
			return;
		}
		for (int i = 0; i < READER_ROUNDS; i++) {
			if (ClassDB::get_method("Beacon", "get_level") != expected || !ClassDB::class_exists("Beacon")) {
				wrong = true;
			}
			LocalVector<StringName> inheriters;
			ClassDB::get_inheriters_from_class("Beacon", inheriters);
			if (inheriters.size() > 1) {
				wrong = true;
			}
		}
	});
	EXPECT_FALSE(wrong.load());
}

} // namespace class_db_threads_test
