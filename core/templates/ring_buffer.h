#pragma once

// RingBuffer: a single-producer, single-consumer circular buffer of plain
// elements. The capacity N is a power of two so that positions wrap with a
// mask. One slot always stays free: a buffer of size N holds at most N - 1
// elements, and equal read and write positions mean empty. There is no lock;
// the owners decide how producer and consumer are kept apart.

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"

template <typename T>
class RingBuffer {
	LocalVector<T> data;
	int32_t read_pos = 0;
	int32_t write_pos = 0;
	int32_t size_mask = 0;

	QUARN_FORCE_INLINE int32_t _capacity() const { return int32_t(data.size()); }

	// Copies p_count elements out, starting at p_pos and wrapping at the end.
	void _copy_out(T *p_to, int32_t p_pos, int32_t p_count) const {
		const T *src = data.ptr();
		for (int32_t i = 0; i < p_count; i++) {
			p_to[i] = src[(p_pos + i) & size_mask];
		}
	}

public:
	// The largest power: positions are 32-bit signed.
	static constexpr int MAX_POWER = 30;

	// Sets the size to 2^p_power. Growing keeps the buffered elements;
	// shrinking keeps the oldest ones that still fit.
	void resize(int p_power) {
		ERR_FAIL_COND(p_power < 0 || p_power > MAX_POWER);

		const int32_t old_size = _capacity();
		const int32_t new_size = int32_t(1) << p_power;
		const int32_t mask = new_size - 1;

		if (new_size < old_size) {
			// Gather what fits, oldest first, at the start of the new storage.
			int32_t keep = data_left();
			if (keep > new_size - 1) {
				keep = new_size - 1;
			}
			LocalVector<T> kept;
			kept.resize(uint32_t(keep));
			_copy_out(kept.ptr(), read_pos, keep);
			data.resize(uint32_t(new_size));
			for (int32_t i = 0; i < keep; i++) {
				data[uint32_t(i)] = kept[uint32_t(i)];
			}
			read_pos = 0;
			write_pos = keep;
			size_mask = mask;
			return;
		}

		data.resize(uint32_t(new_size));
		if (new_size > old_size && write_pos < read_pos) {
			// The buffered elements wrap: move the run at the start of the
			// storage behind the old end, so that they read as one run.
			T *ptr = data.ptr();
			for (int32_t i = 0; i < write_pos; i++) {
				ptr[(old_size + i) & mask] = ptr[i];
			}
			write_pos = (old_size + write_pos) & mask;
		} else {
			read_pos &= mask;
			write_pos &= mask;
		}
		size_mask = mask;
	}

	// Appends up to p_count elements, as many as there is space for; returns
	// how many were written.
	int write(const T *p_from, int p_count) {
		ERR_FAIL_COND_V(p_count < 0, 0);
		int32_t count = p_count;
		const int32_t space = space_left();
		if (count > space) {
			count = space;
		}
		T *ptr = data.ptr();
		const int32_t first_run = count < _capacity() - write_pos ? count : _capacity() - write_pos;
		for (int32_t i = 0; i < first_run; i++) {
			ptr[write_pos + i] = p_from[i];
		}
		for (int32_t i = first_run; i < count; i++) {
			ptr[i - first_run] = p_from[i];
		}
		write_pos = (write_pos + count) & size_mask;
		return count;
	}

	// Takes up to p_count buffered elements out, oldest first; returns how
	// many were read.
	int read(T *p_to, int p_count) {
		const int count = copy(p_to, 0, p_count);
		read_pos = (read_pos + count) & size_mask;
		return count;
	}

	// Copies up to p_count buffered elements, starting p_offset elements after
	// the oldest, without consuming them; returns how many were copied.
	int copy(T *p_to, int p_offset, int p_count) const {
		ERR_FAIL_COND_V(p_offset < 0 || p_count < 0, 0);
		const int32_t left = data_left();
		if (p_offset >= left) {
			return 0;
		}
		const int32_t count = p_count < left - p_offset ? p_count : left - p_offset;
		_copy_out(p_to, read_pos + p_offset, count);
		return count;
	}

	// Drops up to p_count of the oldest elements; returns how many were dropped.
	int advance_read(int p_count) {
		ERR_FAIL_COND_V(p_count < 0, 0);
		const int32_t left = data_left();
		const int32_t count = p_count < left ? p_count : left;
		read_pos = (read_pos + count) & size_mask;
		return count;
	}

	// Drops up to p_count of the newest elements; returns how many were dropped.
	int decrease_write(int p_count) {
		ERR_FAIL_COND_V(p_count < 0, 0);
		const int32_t left = data_left();
		const int32_t count = p_count < left ? p_count : left;
		write_pos = (write_pos - count) & size_mask;
		return count;
	}

	int space_left() const {
		const int32_t d = read_pos - write_pos;
		if (d < 0) {
			return _capacity() + d - 1;
		}
		if (d == 0) {
			return _capacity() - 1;
		}
		return d - 1;
	}

	int data_left() const { return _capacity() - space_left() - 1; }

	// The size N of the storage.
	int size() const { return _capacity(); }

	// Empties the buffer; the size stays.
	void clear() {
		read_pos = 0;
		write_pos = 0;
	}

	// A buffer of size 2^p_power (one slot, holding nothing, by default).
	explicit RingBuffer(int p_power = 0) {
		resize(p_power);
		if (data.size() == 0) {
			resize(0); // The power was refused.
		}
	}
};
