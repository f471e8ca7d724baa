#include "core/object/object.h"

#include "core/io/resource.h"
#include "core/math/vector2.h"
#include "core/object/class_db_bind.h"
#include "core/object/object_extension.h"
#include "core/object/object_test_support.h"
#include "core/object/script_test_support.h"
#include "core/variant/callable_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace object_properties_test {

std::vector<std::string> &event_log() {
	static std::vector<std::string> log;
	return log;
}

class Sprite : public Object {
	QNCLASS(Sprite, Object);

public:
	Vector2 position;
	Variant extra;

	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == "extra") {
			extra = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "extra") {
			r_value = extra;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::NIL, "extra", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	}
	bool _property_can_revert(const StringName &p_name) const { return p_name == "position"; }
	bool _property_get_revert(const StringName &p_name, Variant &r_value) const {
		if (p_name == "position") {
			r_value = Vector2(1, 1);
			return true;
		}
		return false;
	}
	void _notification(int p_what) {
		if (p_what >= 100) {
			event_log().push_back("Sprite:" + std::to_string(p_what));
		}
	}
	static void _bind_methods() {
		ClassDB::bind_method("set_position", &Sprite::set_position);
		ClassDB::bind_method("get_position", &Sprite::get_position);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	}
};

class AnimatedSprite : public Sprite {
	QNCLASS(AnimatedSprite, Sprite);

protected:
	void _notification(int p_what) {
		if (p_what >= 100) {
			event_log().push_back("AnimatedSprite:" + std::to_string(p_what));
		}
	}
};

// A resource with one property that refers to another.
class Link : public Resource {
	QNCLASS(Link, Resource);

public:
	Variant next;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) {
		if (p_name == "next") {
			next = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_value) const {
		if (p_name == "next") {
			r_value = next;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "next"));
	}
};

void extension_notification(void *p_instance, int32_t p_what, QNExtensionBool p_reversed) {
	if (p_what >= 100) {
		event_log().push_back("extension:" + std::to_string(p_what) + (p_reversed ? ":reversed" : ""));
	}
}

// What an extension class keeps for one instance: one property, "power".
struct ExtensionInstance {
	Variant power = 1;
	QNExtensionPropertyInfo records[1];
	StringName power_name = "power";
	StringName no_class;
	String hint = "0,10";
	int freed = 0;
};

QNExtensionBool extension_set(void *p_instance, const void *p_name, const void *p_value) {
	ExtensionInstance *instance = static_cast<ExtensionInstance *>(p_instance);
	if (*static_cast<const StringName *>(p_name) != instance->power_name) {
		return false;
	}
	instance->power = *static_cast<const Variant *>(p_value);
	return true;
}

QNExtensionBool extension_get(void *p_instance, const void *p_name, void *r_value) {
	ExtensionInstance *instance = static_cast<ExtensionInstance *>(p_instance);
	if (*static_cast<const StringName *>(p_name) != instance->power_name) {
		return false;
	}
	*static_cast<Variant *>(r_value) = instance->power;
	return true;
}

const QNExtensionPropertyInfo *extension_property_list(void *p_instance, uint32_t *r_count) {
	ExtensionInstance *instance = static_cast<ExtensionInstance *>(p_instance);
	instance->records[0] = { uint32_t(Variant::INT), &instance->power_name, &instance->no_class, uint32_t(PROPERTY_HINT_RANGE), &instance->hint, uint32_t(PROPERTY_USAGE_DEFAULT) };
	*r_count = 1;
	return instance->records;
}

void extension_free_property_list(void *p_instance, const QNExtensionPropertyInfo *p_list, uint32_t p_count) {
	static_cast<ExtensionInstance *>(p_instance)->freed++;
}

QNExtensionBool extension_validate(void *p_instance, QNExtensionPropertyInfo *p_property) {
	if (*static_cast<const StringName *>(p_property->name) != StringName("position")) {
		return false;
	}
	*static_cast<String *>(p_property->hint_string) = "checked";
	p_property->usage = PROPERTY_USAGE_STORAGE;
	return true;
}

QNExtensionBool extension_can_revert(void *p_instance, const void *p_name) {
	return *static_cast<const StringName *>(p_name) == StringName("power");
}

QNExtensionBool extension_get_revert(void *p_instance, const void *p_name, void *r_value) {
	if (*static_cast<const StringName *>(p_name) != StringName("power")) {
		return false;
	}
	*static_cast<Variant *>(r_value) = 0;
	return true;
}

struct ObjectPropertiesTest : public ::testing::Test {
	ObjectEnvironment environment;
	void SetUp() override { event_log().clear(); }
};

// Counts the emissions of "property_list_changed".
struct ListChanges {
	TestCallable *custom = nullptr;
	Callable callable;
	explicit ListChanges(Object *p_object) {
		callable = make_test_callable(nullptr, &custom);
		p_object->connect("property_list_changed", callable);
	}
	int count() const { return custom->calls; }
};

TEST_F(ObjectPropertiesTest, SetAndGetAskInTheDesignedOrder) {
	Sprite *sprite = memnew(Sprite);
	bool valid = false;

	// The registry's setter.
	sprite->set("position", Vector2(2, 3), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sprite->position, Vector2(2, 3));
	EXPECT_EQ(sprite->get("position", &valid), Variant(Vector2(2, 3)));
	EXPECT_TRUE(valid);

	// The class's own hooks.
	sprite->set("extra", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sprite->get("extra"), Variant(5));

	// Nothing answers.
	sprite->set("nothing", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(sprite->get("nothing", &valid), Variant());
	EXPECT_FALSE(valid);

	// Keyed access takes texts only.
	sprite->set_keyed(String("extra"), 6, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sprite->get_keyed(StringName("extra"), &valid), Variant(6));
	sprite->set_keyed(7, 8, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(sprite->get_keyed(7, &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(sprite->extra, Variant(6));

	// A script instance is asked first.
	Ref<TestScript> script;
	script.instantiate();
	script->defaults["position"] = Vector2(9, 9);
	sprite->set_script(script);
	ASSERT_NE(sprite->get_script_instance(), nullptr);
	EXPECT_EQ(sprite->get("position"), Variant(Vector2(9, 9)));
	sprite->set("position", Vector2(4, 4));
	EXPECT_EQ(sprite->position, Vector2(2, 3));
	EXPECT_EQ(sprite->get("script"), Variant(script));
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, AnExtensionAnswersAfterTheScript) {
	Sprite *sprite = memnew(Sprite);
	ExtensionInstance instance;
	ObjectQNExtension extension;
	extension.class_name = "Sprite";
	extension.set_callback = &extension_set;
	extension.get_callback = &extension_get;
	extension.property_list_callback = &extension_property_list;
	extension.free_property_list_callback = &extension_free_property_list;
	extension.validate_property_callback = &extension_validate;
	extension.can_revert_callback = &extension_can_revert;
	extension.get_revert_callback = &extension_get_revert;
	ObjectTestAccess::set_extension(sprite, &extension, &instance);

	bool valid = false;
	sprite->set("power", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance.power, Variant(5));
	EXPECT_EQ(sprite->get("power"), Variant(5));
	// Names the extension does not take go on to the registry.
	sprite->set("position", Vector2(1, 2));
	EXPECT_EQ(sprite->position, Vector2(1, 2));
	EXPECT_TRUE(sprite->property_can_revert("power"));
	EXPECT_EQ(sprite->property_get_revert("power"), Variant(0));

	// The extension's class and properties come first, then the class
	// chain; the extension's list is handed back.
	List<PropertyInfo> properties;
	sprite->get_property_list(&properties);
	ASSERT_GE(properties.size(), 3);
	EXPECT_EQ(properties.get(0).usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(properties.get(0).name, "Sprite");
	// The registry's own entries of the class, validated by the object.
	const PropertyInfo &position = properties.get(1);
	EXPECT_EQ(position.name, "position");
	EXPECT_EQ(position.hint_string, "checked");
	EXPECT_EQ(position.usage, uint32_t(PROPERTY_USAGE_STORAGE));
	const PropertyInfo &power = properties.get(2);
	EXPECT_EQ(power.name, "power");
	EXPECT_EQ(power.type, Variant::INT);
	EXPECT_EQ(power.hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(power.hint_string, "0,10");
	EXPECT_EQ(instance.freed, 1);

	ObjectTestAccess::set_extension(sprite, nullptr, nullptr);
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, PropertyPaths) {
	Sprite *sprite = memnew(Sprite);
	sprite->set_position(Vector2(2, 3));
	bool valid = false;
	EXPECT_EQ(sprite->get_indexed({ "position", "x" }, &valid), Variant(2.0));
	EXPECT_TRUE(valid);
	sprite->set_indexed({ "position", "y" }, 7, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sprite->position, Vector2(2, 7));

	EXPECT_EQ(sprite->get_indexed({ "position", "q" }, &valid), Variant());
	EXPECT_FALSE(valid);
	sprite->set_indexed({ "position", "q" }, 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(sprite->position, Vector2(2, 7));
	sprite->get_indexed({}, &valid);
	EXPECT_FALSE(valid);
	sprite->set_indexed({}, 1, &valid);
	EXPECT_FALSE(valid);

	EXPECT_EQ(sprite->get_indexed_property_type({ "position", "x" }, &valid), Variant::FLOAT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sprite->get_property_type("position", &valid), Variant::VECTOR2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(sprite->get_property_type("extra", &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	// A float has no members.
	EXPECT_EQ(sprite->get_indexed_property_type({ "position", "x", "y" }, &valid), Variant::NIL);
	EXPECT_FALSE(valid);
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, Metadata) {
	Sprite *sprite = memnew(Sprite);
	ListChanges changes(sprite);

	// A "metadata/" name makes an entry, which the property list shows.
	sprite->set("metadata/color", Color(1, 0, 0));
	EXPECT_TRUE(sprite->has_meta("color"));
	EXPECT_EQ(sprite->get_meta("color"), Variant(Color(1, 0, 0)));
	EXPECT_EQ(changes.count(), 1);
	List<PropertyInfo> properties;
	sprite->get_property_list(&properties);
	ASSERT_FALSE(properties.is_empty());
	EXPECT_EQ(properties.back()->get().name, "metadata/color");
	EXPECT_EQ(properties.back()->get().type, Variant::COLOR);
	EXPECT_EQ(properties.back()->get().usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	// Changing a value does not change the list; Nil through the property
	// keeps the entry, through set_meta removes it.
	sprite->set_meta("color", Color(0, 1, 0));
	EXPECT_EQ(changes.count(), 1);
	sprite->set("metadata/color", Variant());
	EXPECT_TRUE(sprite->has_meta("color"));
	EXPECT_EQ(sprite->get("metadata/color"), Variant());
	sprite->set_meta("color", Variant());
	EXPECT_FALSE(sprite->has_meta("color"));
	EXPECT_EQ(changes.count(), 2);

	// Hidden names change the list silently.
	sprite->set_meta("_hidden", 1);
	sprite->remove_meta("_hidden");
	EXPECT_EQ(changes.count(), 2);

	ErrorCapture capture;
	sprite->set_meta("1abc", 1);
	expect_report(capture, 0, "set_meta", "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.", "Invalid metadata identifier: '1abc'.");
	EXPECT_FALSE(sprite->has_meta("1abc"));
	EXPECT_EQ(sprite->get_meta("missing"), Variant());
	expect_report(capture, 1, "get_meta", "Method/function failed. Returning: Variant()", "The object does not have any 'meta' values with the key 'missing'.");
	EXPECT_EQ(sprite->get_meta("missing", 5), Variant(5));
	EXPECT_EQ(capture.count(), 2u);

	// Insertion order, also when copied.
	sprite->set_meta("b", 2);
	sprite->set_meta("a", 1);
	Sprite *copy = memnew(Sprite);
	copy->set_meta("a", 0);
	copy->copy_metadata_from(sprite);
	List<StringName> names;
	copy->get_meta_list(&names);
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names.front()->get(), StringName("a"));
	EXPECT_EQ(names.back()->get(), StringName("b"));
	EXPECT_EQ(copy->get_meta("a"), Variant(1));
	memdelete(copy);
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, MetadataObjectsAreDescribedAsResources) {
	Sprite *sprite = memnew(Sprite);
	Ref<TestScript> script;
	script.instantiate();
	Ref<Link> link;
	link.instantiate();
	sprite->set_meta("code", script);
	sprite->set_meta("link", link);
	List<PropertyInfo> properties;
	sprite->get_property_list(&properties);
	const PropertyInfo &code = properties.get(properties.size() - 2);
	const PropertyInfo &other = properties.get(properties.size() - 1);
	EXPECT_EQ(code.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(code.hint_string, "Script");
	EXPECT_EQ(code.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
	EXPECT_EQ(code.class_name, StringName());
	EXPECT_EQ(other.hint_string, "Resource");
	EXPECT_EQ(other.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, PropertyListOrderWithAScript) {
	Sprite *sprite = memnew(Sprite);
	Ref<TestScript> script;
	script.instantiate();
	script->properties.push_back(PropertyInfo(Variant::INT, "speed"));
	script->defaults["speed"] = 3;
	sprite->set_script(script);
	sprite->set_meta("note", "x");

	auto names = [](const List<PropertyInfo> &p_list) {
		std::vector<std::string> result;
		for (const PropertyInfo &info : p_list) {
			result.push_back(info.name.utf8().get_data());
		}
		return result;
	};
	List<PropertyInfo> forward;
	sprite->get_property_list(&forward);
	EXPECT_EQ(names(forward), std::vector<std::string>({ "Sprite", "position", "extra", "script", "speed", "metadata/note" }));
	List<PropertyInfo> reversed;
	sprite->get_property_list(&reversed, true);
	EXPECT_EQ(names(reversed), std::vector<std::string>({ "speed", "Sprite", "position", "extra", "script", "metadata/note" }));

	const PropertyInfo &script_entry = forward.get(3);
	EXPECT_EQ(script_entry.type, Variant::OBJECT);
	EXPECT_EQ(script_entry.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(script_entry.class_name, StringName("Script"));
	EXPECT_EQ(script_entry.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_NEVER_DUPLICATE | PROPERTY_USAGE_EDITOR));
	// A script's own "script" entry is not shown in the editor.
	List<PropertyInfo> of_script;
	script->get_property_list(&of_script);
	EXPECT_EQ(of_script.back()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL | PROPERTY_USAGE_NEVER_DUPLICATE));
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, Reverting) {
	Sprite *sprite = memnew(Sprite);
	EXPECT_TRUE(sprite->property_can_revert("position"));
	EXPECT_EQ(sprite->property_get_revert("position"), Variant(Vector2(1, 1)));
	EXPECT_FALSE(sprite->property_can_revert("extra"));
	EXPECT_EQ(sprite->property_get_revert("extra"), Variant());
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, AttachingScripts) {
	Sprite *sprite = memnew(Sprite);
	ListChanges changes(sprite);
	TestCallable *script_changed = nullptr;
	sprite->connect("script_changed", make_test_callable(nullptr, &script_changed));

	Ref<TestScript> script;
	script.instantiate();
	sprite->set_script(script);
	EXPECT_EQ(sprite->get_script(), Variant(script));
	EXPECT_EQ(changes.count(), 1);
	EXPECT_EQ(script_changed->calls, 1);
	// The same script again changes nothing.
	sprite->set_script(script);
	EXPECT_EQ(script_changed->calls, 1);

	ErrorCapture capture;
	Sprite *not_a_script = memnew(Sprite);
	sprite->set_script(not_a_script);
	expect_report(capture, 0, "set_script", "Condition \"script.is_null()\" is true.", "Cannot set object script. Parameter should be null or a reference to a valid script.");
	memdelete(not_a_script);
	Ref<TestScript> abstract;
	abstract.instantiate();
	abstract->abstract = true;
	abstract->set_path("res://abstract.qs");
	sprite->set_script(abstract);
	expect_report(capture, 1, "set_script", "Condition \"script->is_abstract()\" is true.", "Cannot set object script. Script 'res://abstract.qs' should not be abstract.");
	EXPECT_EQ(sprite->get_script(), Variant(script));

	// Any value that holds no object detaches, silently.
	sprite->set_script(5);
	EXPECT_EQ(sprite->get_script(), Variant());
	EXPECT_EQ(sprite->get_script_instance(), nullptr);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(script_changed->calls, 2);

	// A script that cannot make instances leaves the object without one.
	Ref<TestScript> idle;
	idle.instantiate();
	idle->instantiable = false;
	sprite->set_script(idle);
	EXPECT_EQ(sprite->get_script_instance(), nullptr);
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, NotificationsForwardAndReversed) {
	AnimatedSprite *sprite = memnew(AnimatedSprite);
	Ref<TestScript> script;
	script.instantiate();
	sprite->set_script(script);
	TestScriptInstance *instance = static_cast<TestScriptInstance *>(sprite->get_script_instance());
	ObjectQNExtension extension;
	extension.notification_callback = &extension_notification;
	ObjectTestAccess::set_extension(sprite, &extension, nullptr);

	sprite->notification(100);
	EXPECT_EQ(event_log(), std::vector<std::string>({ "Sprite:100", "AnimatedSprite:100", "extension:100" }));
	EXPECT_EQ(instance->notifications.back(), "script:100");
	event_log().clear();
	instance->notifications.clear();

	sprite->notification(101, true);
	EXPECT_EQ(instance->notifications, std::vector<std::string>({ "script:101:reversed" }));
	EXPECT_EQ(event_log(), std::vector<std::string>({ "extension:101:reversed", "AnimatedSprite:101", "Sprite:101" }));

	ObjectTestAccess::set_extension(sprite, nullptr, nullptr);
	memdelete(sprite);
}

TEST_F(ObjectPropertiesTest, EmbeddedResourcePathsAreClearedOnceEach) {
	Ref<Link> a;
	a.instantiate();
	Ref<Link> b;
	b.instantiate();
	Ref<Link> file;
	file.instantiate();
	a->set_path("scene.tscn::Link_1");
	b->set_path("local://2");
	file->set_path("res://kept.tres");
	// A cycle: a -> b -> a, and b also refers to a resource of its own file.
	a->next = b;
	Array items;
	items.push_back(file);
	items.push_back(a);
	b->next = items;

	Sprite *sprite = memnew(Sprite);
	Dictionary table;
	table[a] = 1;
	sprite->set_meta("table", table);
	sprite->clear_embedded_resource_paths();
	EXPECT_EQ(a->get_path(), "");
	EXPECT_EQ(b->get_path(), "");
	EXPECT_EQ(file->get_path(), "res://kept.tres");

	a->next = Variant(); // Break the cycle so both can go.
	memdelete(sprite);
}

} // namespace object_properties_test
