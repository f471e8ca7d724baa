#include "core/templates/pair.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

namespace test_pair {

// Records construction and destruction in a shared log.
struct Tracked {
	std::string *log = nullptr;
	std::string name;
	bool moved_from = false;

	Tracked(std::string *p_log, const std::string &p_name) :
			log(p_log), name(p_name) {}
	Tracked(const Tracked &p_other) :
			log(p_other.log), name(p_other.name) {
		*log += "copy " + name + ";";
	}
	Tracked(Tracked &&p_other) :
			log(p_other.log), name(p_other.name) {
		p_other.moved_from = true;
		*log += "move " + name + ";";
	}
	~Tracked() {
		if (log) {
			*log += "drop " + name + ";";
		}
	}
	bool operator==(const Tracked &p_other) const { return name == p_other.name; }
};

TEST(Pair, FieldsBuiltInOrderAndDroppedInReverse) {
	std::string log;
	{
		Tracked a(&log, "a");
		Tracked b(&log, "b");
		log.clear();
		{
			Pair<Tracked, Tracked> pair(a, b);
			EXPECT_EQ(log, "copy a;copy b;");
			EXPECT_EQ(pair.first.name, "a");
			EXPECT_EQ(pair.second.name, "b");
			log.clear();
		}
		EXPECT_EQ(log, "drop b;drop a;");
		log.clear();
		{
			Pair<Tracked, Tracked> pair(std::move(a), std::move(b));
			EXPECT_EQ(log, "move a;move b;");
			EXPECT_TRUE(a.moved_from && b.moved_from);
			log.clear();
		}
		EXPECT_EQ(log, "drop b;drop a;");
		a.log = nullptr;
		b.log = nullptr;
	}

	Pair<int, std::string> empty;
	EXPECT_EQ(empty.first, 0);
	EXPECT_TRUE(empty.second.empty());
	Pair<int, std::string> one(1, "one");
	Pair<int, std::string> copy = one;
	EXPECT_TRUE(copy == one);
	copy.second = "uno";
	EXPECT_TRUE(copy != one);
}

TEST(KeyValue, FieldsBuiltInOrderAndDroppedInReverse) {
	std::string log;
	{
		Tracked k(&log, "k");
		Tracked v(&log, "v");
		log.clear();
		{
			KeyValue<Tracked, Tracked> kv(k, v);
			EXPECT_EQ(log, "copy k;copy v;");
			log.clear();
			// Moving a record copies the fixed key and moves the value.
			KeyValue<Tracked, Tracked> moved(std::move(kv));
			EXPECT_EQ(log, "copy k;move v;");
			EXPECT_EQ(moved.key.name, "k");
			EXPECT_EQ(moved.value.name, "v");
			EXPECT_TRUE(kv.value.moved_from);
			log.clear();
		}
		// Two records, each dropping value then key, newest first.
		EXPECT_EQ(log, "drop v;drop k;drop v;drop k;");
		k.log = nullptr;
		v.log = nullptr;
	}

	KeyValue<std::string, int> kv("speed", 3);
	kv.value = 4;
	EXPECT_EQ(kv.key, "speed");
	EXPECT_EQ(kv.value, 4);
	KeyValue<std::string, int> same("speed", 4);
	EXPECT_TRUE(kv == same);
	EXPECT_TRUE((kv != KeyValue<std::string, int>("speed", 5)));
	EXPECT_FALSE((std::is_assignable<decltype((kv.key)), std::string>::value));
}

} // namespace test_pair
