#pragma once

// PackedDataContainer: a tree of arrays and dictionaries packed into one flat
// byte image that is stored as a resource and read in place. Nothing is
// unpacked on load: each access walks offsets in the image and decodes only
// the value it returns. Nested arrays and dictionaries come out as
// PackedDataContainerRef views (the container and an offset). Both classes
// answer keyed reads and the custom iterator protocol.
//
// The image: u32 little-endian words; the root record at offset 0.
//   array:      0xFFFFFFFE, count, count element offsets
//   dictionary: 0xFFFFFFFF, count, count entries (key hash, key offset,
//               value offset), sorted by hash
//   leaf:       the value's binary variant encoding
// Repeated strings share one leaf. Every count, table and offset of an image
// is checked against its length before it is read, so an image from a file
// is read in bounds whatever it holds.

#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

class PackedDataContainer : public Resource {
	QNCLASS(PackedDataContainer, Resource);

	enum : uint32_t {
		TYPE_DICT = 0xFFFFFFFF,
		TYPE_ARRAY = 0xFFFFFFFE,
	};

	PackedByteArray data;
	int datalen = 0;

	uint32_t _pack(const Variant &p_data, Vector<uint8_t> &r_tmpdata, HashMap<String, uint32_t> &r_string_cache, HashSet<const void *> &r_open, bool &r_cycle);

	// Whether the record at p_ofs holds its count and whole table inside
	// the image; reports and answers false when it does not.
	bool _record_fits(uint64_t p_ofs, uint32_t p_type, uint32_t &r_count) const;

	Variant _iter_init_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_next_ofs(const Array &p_iter, uint32_t p_offset);
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset);

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	friend class PackedDataContainerRef;
	Variant _get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &r_err) const;
	uint32_t _type_at_ofs(uint64_t p_ofs) const;
	int _size(uint64_t p_ofs) const;
	Variant _key_at_ofs(uint64_t p_ofs, const Variant &p_key, bool &r_err) const;

protected:
	void _set_data(const Vector<uint8_t> &p_data);
	Vector<uint8_t> _get_data() const;
	static void _bind_methods();

public:
	Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const override;
	Error pack(const Variant &p_data);

	int size() const;

	PackedDataContainer() {}
};

class PackedDataContainerRef : public RefCounted {
	QNCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;
	uint32_t offset = 0;
	Ref<PackedDataContainer> from;

protected:
	static void _bind_methods();

public:
	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

	int size() const;
	Variant get_keyed(const Variant &p_key, bool *r_valid = nullptr) const override;

	PackedDataContainerRef() {}
};
