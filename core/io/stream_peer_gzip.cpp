#include "core/io/stream_peer_gzip.h"

#include "core/base/memory.h"
#include "core/object/class_db_bind.h"

#include <zlib.h>

#include <algorithm>

namespace stream_peer_gzip_local {

// zlib allocates through the engine allocator, zero-filled.
voidpf zlib_alloc(voidpf p_opaque, uInt p_items, uInt p_size) {
	return Memory::alloc_static_zero_filled(size_t(uint64_t(p_items) * uint64_t(p_size)));
}

void zlib_free(voidpf p_opaque, voidpf p_address) {
	Memory::free_static(p_address);
}

// The smallest power of two not below p_size, as its exponent.
int ring_power(int p_size) {
	int power = 0;
	for (uint32_t rest = uint32_t(p_size - 1); rest != 0; rest >>= 1) {
		power++;
	}
	return power;
}

} // namespace stream_peer_gzip_local

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method("start_compression", &StreamPeerGZIP::start_compression, Variant(false), Variant(65535));
	ClassDB::bind_method("start_decompression", &StreamPeerGZIP::start_decompression, Variant(false), Variant(65535));
	ClassDB::bind_method("finish", &StreamPeerGZIP::finish);
	ClassDB::bind_method("clear", &StreamPeerGZIP::clear);
}

Error StreamPeerGZIP::start_compression(bool p_is_deflate, int p_buffer_size) {
	return _start(true, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::start_decompression(bool p_is_deflate, int p_buffer_size) {
	return _start(false, p_is_deflate, p_buffer_size);
}

Error StreamPeerGZIP::_start(bool p_compress, bool p_is_deflate, int p_buffer_size) {
	using namespace stream_peer_gzip_local;
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	clear();
	compressing = p_compress;
	output_ring.resize(ring_power(p_buffer_size));
	scratch.resize(1024);

	z_stream *strm = static_cast<z_stream *>(Memory::alloc_static_zero_filled(sizeof(z_stream)));
	strm->zalloc = zlib_alloc;
	strm->zfree = zlib_free;
	strm->opaque = Z_NULL;
	ctx = strm;
	const int window_bits = p_is_deflate ? 15 : 31;
	int err = Z_OK;
	if (p_compress) {
		err = deflateInit2(strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(strm, window_bits);
	}
	if (err != Z_OK) {
		// Nothing was set up that End would release.
		Memory::free_static(ctx);
		ctx = nullptr;
	}
	ERR_FAIL_COND_V(err != 0, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, int &r_consumed, int &r_out, bool p_close) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream *strm = static_cast<z_stream *>(ctx);
	strm->next_in = const_cast<Bytef *>(p_src);
	strm->avail_in = uInt(p_src_size);
	strm->next_out = p_dst;
	strm->avail_out = uInt(p_dst_size);
	const int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		const int err = deflate(strm, flush);
		ERR_FAIL_COND_V(err != (p_close ? 1 : 0), FAILED);
	} else {
		const int err = inflate(strm, flush);
		ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
	}
	r_consumed = p_src_size - int(strm->avail_in);
	r_out = p_dst_size - int(strm->avail_out);
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);

	if (scratch.size() < p_bytes) {
		scratch.resize(p_bytes);
	}
	r_sent = 0;
	while (r_sent < p_bytes && output_ring.space_left() > 1024) {
		const int area = std::min(int(scratch.size()), output_ring.space_left());
		int consumed = 0;
		int produced = 0;
		const Error err = _process(scratch.ptrw(), area, p_data + r_sent, p_bytes - r_sent, consumed, produced, false);
		if (err != OK) {
			return err;
		}
		r_sent += consumed;
		if (consumed == 0 && produced == 0) {
			return OK; // The stream takes nothing more (its end was reached).
		}
		const int wrote = output_ring.write(scratch.ptr(), produced);
		ERR_FAIL_COND_V(wrote != produced, ERR_BUG);
	}
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	r_received = std::min(p_bytes, output_ring.data_left());
	if (r_received == 0) {
		return OK;
	}
	const int read = output_ring.read(p_buffer, r_received);
	ERR_FAIL_COND_V(read != r_received, ERR_BUG);
	return OK;
}

int StreamPeerGZIP::get_available_bytes() const {
	return output_ring.data_left();
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(ctx == nullptr || !compressing, ERR_UNAVAILABLE);
	if (scratch.size() < output_ring.data_left()) {
		scratch.resize(output_ring.data_left());
	}
	int consumed = 0;
	int to_write = 0;
	const Error err = _process(scratch.ptrw(), int(scratch.size()), nullptr, 0, consumed, to_write, true);
	if (err != OK) {
		return err;
	}
	const int wrote = output_ring.write(scratch.ptr(), to_write);
	ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
	return OK;
}

void StreamPeerGZIP::clear() {
	if (ctx != nullptr) {
		z_stream *strm = static_cast<z_stream *>(ctx);
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		Memory::free_static(ctx);
		ctx = nullptr;
	}
	output_ring.clear();
	scratch.resize(0);
}

StreamPeerGZIP::StreamPeerGZIP() {}

StreamPeerGZIP::~StreamPeerGZIP() {
	clear();
}
