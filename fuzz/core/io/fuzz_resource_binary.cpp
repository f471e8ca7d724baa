// Any bytes given to the binary resource loader, plain or as the content of
// a compressed file, load or fail with an error: never a crash, a read
// outside the data or an allocation the data cannot justify. The header
// queries and the dependency listing read the same bytes.

#include "core/io/file_access_memory.h"
#include "core/io/missing_resource.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "core/object/class_db_bind.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <vector>

namespace {

// A resource with a property of every kind the loader sets: another
// resource, a typed array and a free value.
class FuzzResource : public Resource {
	QNCLASS(FuzzResource, Resource);

	Ref<Resource> next;
	Array items;
	Variant value;

protected:
	static void _bind_methods() {
		ClassDB::bind_method("set_next", &FuzzResource::set_next);
		ClassDB::bind_method("get_next", &FuzzResource::get_next);
		ClassDB::bind_method("set_items", &FuzzResource::set_items);
		ClassDB::bind_method("get_items", &FuzzResource::get_items);
		ClassDB::bind_method("set_value", &FuzzResource::set_value);
		ClassDB::bind_method("get_value", &FuzzResource::get_value);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "next", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_next", "get_next");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "items"), "set_items", "get_items");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::NIL, "value", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT), "set_value", "get_value");
	}

public:
	FuzzResource() { items.set_typed(Variant::INT, StringName(), Variant()); }
	void set_next(const Ref<Resource> &p_next) { next = p_next; }
	Ref<Resource> get_next() const { return next; }
	void set_items(const Array &p_items) { items = p_items; }
	Array get_items() const { return items; }
	void set_value(const Variant &p_value) { value = p_value; }
	Variant get_value() const { return value; }
};

void run(const uint8_t *p_data, size_t p_size, bool p_create_missing) {
	std::vector<uint8_t> copy(p_data, p_data + p_size);
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_memory(copy.data(), copy.size());
	ResourceLoader::set_create_missing_resources(p_create_missing);
	ResourceLoaderBinary reader;
	reader.local_path = "res://fuzz.res";
	reader.res_path = reader.local_path;
	reader.cache_mode = ResourceFormatLoader::CACHE_MODE_IGNORE;
	reader.open(f);
	reader.load();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz_support::setup();
	ClassDB::register_class<Resource>();
	ClassDB::register_class<MissingResource>();
	ClassDB::register_class<FuzzResource>();
	ClassDB::register_internal_class<ResourceLoader::LoadToken>();
	// External entries are looked up but never loaded: no loader exists.
	ResourceLoader::set_abort_on_missing_resources(false);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	if (p_size > fuzz_support::MAX_INPUT_BYTES) {
		return 0;
	}
	run(p_data, p_size, p_size % 2 == 0);

	std::vector<uint8_t> copy(p_data, p_data + p_size);
	Ref<FileAccessMemory> f;
	f.instantiate();
	f->open_memory(copy.data(), copy.size());
	ResourceLoaderBinary queries;
	queries.local_path = "res://fuzz.res";
	List<String> deps;
	queries.get_dependencies(f, &deps, true);
	return 0;
}
