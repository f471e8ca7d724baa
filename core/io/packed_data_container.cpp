#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <algorithm>
#include <vector>

Variant PackedDataContainer::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = _key_at_ofs(0, p_key, err);
	if (!err) {
		if (r_valid) {
			*r_valid = true;
		}
		return ret;
	}
	// Not an entry of the image: the object's own keyed read.
	return Object::get_keyed(p_key, r_valid);
}

int PackedDataContainer::size() const {
	return _size(0);
}

bool PackedDataContainer::_record_fits(uint64_t p_ofs, uint32_t p_type, uint32_t &r_count) const {
	const uint64_t image_size = uint64_t(data.size());
	ERR_FAIL_COND_V_MSG(p_ofs + 8 > image_size, false, "Corrupt packed data: a record's count lies outside the image.");
	r_count = read_u32_le(data.ptr() + p_ofs + 4);
	const uint64_t entry_size = p_type == TYPE_DICT ? 12 : 4;
	ERR_FAIL_COND_V_MSG(p_ofs + 8 + entry_size * r_count > image_size, false, "Corrupt packed data: a record's table lies outside the image.");
	return true;
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (size == 0 || p_iter.size() != 1) {
		return false;
	}
	Array ref = p_iter;
	ref[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	if (p_iter.size() != 1) {
		return false;
	}
	Array ref = p_iter;
	const int pos = ref[0];
	if (pos < 0 || pos >= size) {
		return false;
	}
	ref[0] = pos + 1;
	return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
	const int size = _size(p_offset);
	const int pos = p_iter;
	if (pos < 0 || pos >= size) {
		return Variant();
	}

	// _size answered a count, so the record and its table are in the image.
	const uint8_t *rd = data.ptr();
	const uint32_t type = read_u32_le(rd + p_offset);

	bool err = false;
	if (type == TYPE_ARRAY) {
		const uint32_t vpos = read_u32_le(rd + p_offset + 8 + uint64_t(pos) * 4);
		return _get_at_ofs(vpos, rd, err);
	} else if (type == TYPE_DICT) {
		const uint32_t vpos = read_u32_le(rd + p_offset + 8 + uint64_t(pos) * 12 + 4);
		return _get_at_ofs(vpos, rd, err);
	} else {
		ERR_FAIL_V(Variant());
	}
}

Variant PackedDataContainer::_get_at_ofs(uint64_t p_ofs, const uint8_t *p_buf, bool &r_err) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	const uint32_t type = read_u32_le(p_buf + p_ofs);

	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		Ref<PackedDataContainerRef> pdcr;
		pdcr.instantiate();
		pdcr->from = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		pdcr->offset = uint32_t(p_ofs);
		return pdcr;
	}

	Variant v;
	const Error err = decode_variant(v, p_buf + p_ofs, datalen - int(p_ofs), nullptr, false);
	if (err != OK) {
		r_err = true;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return v;
}

uint32_t PackedDataContainer::_type_at_ofs(uint64_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, 0);
	return read_u32_le(rd + p_ofs);
}

int PackedDataContainer::_size(uint64_t p_ofs) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), 0);
	const uint8_t *rd = data.ptr();
	ERR_FAIL_NULL_V(rd, 0);
	const uint32_t type = read_u32_le(rd + p_ofs);

	if (type == TYPE_ARRAY || type == TYPE_DICT) {
		uint32_t count = 0;
		if (!_record_fits(p_ofs, type, count)) {
			return 0;
		}
		// A count beyond int would make the size negative; such an image
		// cannot fit in memory anyway.
		return count > uint32_t(INT32_MAX) ? 0 : int(count);
	}
	return -1;
}

Variant PackedDataContainer::_key_at_ofs(uint64_t p_ofs, const Variant &p_key, bool &r_err) const {
	ERR_FAIL_COND_V(p_ofs + 4 > (uint32_t)data.size(), Variant());
	const uint8_t *rd = data.ptr();
	if (!rd) {
		r_err = true;
		ERR_FAIL_NULL_V(rd, Variant());
	}
	const uint32_t type = read_u32_le(rd + p_ofs);

	if (type == TYPE_ARRAY) {
		if (p_key.get_type() == Variant::INT || p_key.get_type() == Variant::FLOAT) {
			const int idx = p_key;
			uint32_t len = 0;
			if (!_record_fits(p_ofs, type, len)) {
				r_err = true;
				return Variant();
			}
			if (idx < 0 || uint32_t(idx) >= len) {
				r_err = true;
				return Variant();
			}
			const uint32_t ofs = read_u32_le(rd + p_ofs + 8 + uint64_t(idx) * 4);
			return _get_at_ofs(ofs, rd, r_err);
		}
		r_err = true;
		return Variant();
	}

	if (type == TYPE_DICT) {
		const uint32_t hash = p_key.hash();
		uint32_t len = 0;
		if (!_record_fits(p_ofs, type, len)) {
			r_err = true;
			return Variant();
		}
		bool found = false;
		for (uint32_t i = 0; i < len; i++) {
			const uint8_t *entry = rd + p_ofs + 8 + uint64_t(i) * 12;
			const uint32_t khash = read_u32_le(entry);
			if (khash == hash) {
				const Variant key = _get_at_ofs(read_u32_le(entry + 4), rd, r_err);
				if (r_err) {
					return Variant();
				}
				if (key.hash_compare(p_key)) {
					return _get_at_ofs(read_u32_le(entry + 8), rd, r_err);
				}
				found = true;
			} else if (found) {
				break;
			}
		}
		r_err = true;
		return Variant();
	}

	r_err = true;
	return Variant();
}

uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &r_tmpdata, HashMap<String, uint32_t> &r_string_cache, HashSet<const void *> &r_open, bool &r_cycle) {
	if (r_cycle) {
		return 0;
	}
	switch (p_data.get_type()) {
		case Variant::STRING: {
			const String s = p_data;
			if (const uint32_t *cached = r_string_cache.getptr(s)) {
				return *cached;
			}
			r_string_cache[s] = uint32_t(r_tmpdata.size());
			[[fallthrough]];
		}
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::RECT2:
		case Variant::RECT2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::TRANSFORM2D:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
		case Variant::PLANE:
		case Variant::QUATERNION:
		case Variant::AABB:
		case Variant::BASIS:
		case Variant::TRANSFORM3D:
		case Variant::PROJECTION:
		case Variant::COLOR:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
		case Variant::CALLABLE:
		case Variant::SIGNAL:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY: {
			const uint32_t pos = uint32_t(r_tmpdata.size());
			int len = 0;
			encode_variant(p_data, nullptr, len, false);
			r_tmpdata.resize(r_tmpdata.size() + len);
			encode_variant(p_data, r_tmpdata.ptrw() + (pos), len, false);
			return pos;
		}
		// Object references have no place in the image.
		case Variant::RID:
		case Variant::OBJECT: {
			return _pack(Variant(), r_tmpdata, r_string_cache, r_open, r_cycle);
		}
		case Variant::DICTIONARY: {
			const Dictionary d = p_data;
			const void *identity = d.identity();
			if (r_open.has(identity)) {
				r_cycle = true;
				return 0;
			}
			r_open.insert(identity);

			const uint32_t pos = uint32_t(r_tmpdata.size());
			const int len = d.size();
			r_tmpdata.resize(r_tmpdata.size() + len * 12 + 8);
			write_u32_le(r_tmpdata.ptrw() + (pos + 0), TYPE_DICT);
			write_u32_le(r_tmpdata.ptrw() + (pos + 4), uint32_t(len));

			struct DictKey {
				uint32_t hash;
				Variant key;
			};
			std::vector<DictKey> sortk;
			for (const Variant &key : d.get_key_list()) {
				sortk.push_back({ key.hash(), key });
			}
			// Equal hashes keep the dictionary's order.
			std::stable_sort(sortk.begin(), sortk.end(), [](const DictKey &p_a, const DictKey &p_b) { return p_a.hash < p_b.hash; });

			int idx = 0;
			for (const DictKey &E : sortk) {
				write_u32_le(r_tmpdata.ptrw() + (pos + 8 + idx * 12 + 0), E.hash);
				uint32_t ofs = _pack(E.key, r_tmpdata, r_string_cache, r_open, r_cycle);
				write_u32_le(r_tmpdata.ptrw() + (pos + 8 + idx * 12 + 4), ofs);
				ofs = _pack(d[E.key], r_tmpdata, r_string_cache, r_open, r_cycle);
				write_u32_le(r_tmpdata.ptrw() + (pos + 8 + idx * 12 + 8), ofs);
				idx++;
			}

			r_open.erase(identity);
			return pos;
		}
		case Variant::ARRAY: {
			const Array a = p_data;
			const void *identity = a.identity();
			if (r_open.has(identity)) {
				r_cycle = true;
				return 0;
			}
			r_open.insert(identity);

			const uint32_t pos = uint32_t(r_tmpdata.size());
			const int len = a.size();
			r_tmpdata.resize(r_tmpdata.size() + len * 4 + 8);
			write_u32_le(r_tmpdata.ptrw() + (pos + 0), TYPE_ARRAY);
			write_u32_le(r_tmpdata.ptrw() + (pos + 4), uint32_t(len));

			for (int i = 0; i < len; i++) {
				const uint32_t ofs = _pack(a[i], r_tmpdata, r_string_cache, r_open, r_cycle);
				write_u32_le(r_tmpdata.ptrw() + (pos + 8 + i * 4), ofs);
			}

			r_open.erase(identity);
			return pos;
		}

		default: {
		}
	}

	return OK;
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");

	Vector<uint8_t> tmpdata;
	HashMap<String, uint32_t> string_cache;
	HashSet<const void *> open;
	bool cycle = false;
	_pack(p_data, tmpdata, string_cache, open, cycle);
	// A container met again inside itself would be packed without end.
	ERR_FAIL_COND_V_MSG(cycle, ERR_INVALID_DATA, "PackedDataContainer can't pack an Array or Dictionary that contains itself.");

	datalen = tmpdata.size();
	data = tmpdata;
	return OK;
}

void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
	data = p_data;
	datalen = data.size();
}

Vector<uint8_t> PackedDataContainer::_get_data() const {
	return data;
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method("_set_data", &PackedDataContainer::_set_data);
	ClassDB::bind_method("_get_data", &PackedDataContainer::_get_data);
	ClassDB::bind_method("_iter_init", &PackedDataContainer::_iter_init);
	ClassDB::bind_method("_iter_get", &PackedDataContainer::_iter_get);
	ClassDB::bind_method("_iter_next", &PackedDataContainer::_iter_next);
	ClassDB::bind_method("pack", &PackedDataContainer::pack);
	ClassDB::bind_method("size", &PackedDataContainer::size);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return from->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return from->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return from->_iter_get_ofs(p_iter, offset);
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method("size", &PackedDataContainerRef::size);
	ClassDB::bind_method("_iter_init", &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method("_iter_get", &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method("_iter_next", &PackedDataContainerRef::_iter_next);
}

Variant PackedDataContainerRef::get_keyed(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant ret = from->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return ret;
}

int PackedDataContainerRef::size() const {
	return from->_size(offset);
}
