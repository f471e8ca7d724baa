// The binary variant encoding against msgpack (libmsgpack-cxx-dev) on the
// same large mixed tree, and the text variant syntax read and written.
//
// The tree: an array of records, each a dictionary of an integer id, a name,
// a score, a position (three floats), eight weights and two tags. The msgpack
// side packs the same records held the way a plain C++ program holds them,
// and unpacks them into its object tree (its zone-allocated form, as ours
// builds Variants). Throughput is reported in bytes of encoded data.
//
// Two sizes: 1,000 records, whose tree stays in the processor's caches, and
// 10,000, whose tree does not; at that size each decoded tree is also large
// enough that the C library hands the freed heap back to the kernel between
// runs and the next run faults it in again.

#include "bench/bench_pairs.h"
#include "core/io/marshalls.h"
#include "core/math/vector3.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include <string>
#include <vector>

namespace bench_marshalls {

struct Record {
	int64_t id;
	std::string name;
	double score;
	float position[3];
	std::vector<float> weights;
	std::vector<std::string> tags;
};

std::vector<Record> make_records(int p_count) {
	std::vector<Record> records;
	for (int i = 0; i < p_count; i++) {
		Record r;
		r.id = int64_t(i) * 7919;
		r.name = "record number " + std::to_string(i);
		r.score = i * 0.1;
		r.position[0] = float(i);
		r.position[1] = float(i) * 0.5f;
		r.position[2] = -float(i);
		for (int w = 0; w < 8; w++) {
			r.weights.push_back(float(w) / float(i + 1));
		}
		r.tags = { "alpha", "beta" };
		records.push_back(r);
	}
	return records;
}

Variant make_tree(const std::vector<Record> &p_records) {
	// Typed containers name their classes: the name table must exist.
	static const bool names_ready = (StringName::setup(), bench_pairs::release_at_end(&StringName::cleanup), true);
	(void)names_ready;
	Array tree;
	for (const Record &r : p_records) {
		Dictionary d;
		d["id"] = r.id;
		d["name"] = String::from_utf8(r.name.c_str());
		d["score"] = r.score;
		d["position"] = Vector3(r.position[0], r.position[1], r.position[2]);
		PackedFloat32Array weights;
		for (float w : r.weights) {
			weights.push_back(w);
		}
		d["weights"] = weights;
		Array tags;
		for (const std::string &t : r.tags) {
			tags.push_back(String::from_utf8(t.c_str()));
		}
		d["tags"] = tags;
		tree.push_back(d);
	}
	return tree;
}

void pack_records(msgpack::sbuffer &r_buffer, const std::vector<Record> &p_records) {
	msgpack::packer<msgpack::sbuffer> packer(r_buffer);
	packer.pack_array(uint32_t(p_records.size()));
	for (const Record &r : p_records) {
		packer.pack_map(6);
		packer.pack(std::string("id"));
		packer.pack(r.id);
		packer.pack(std::string("name"));
		packer.pack(r.name);
		packer.pack(std::string("score"));
		packer.pack(r.score);
		packer.pack(std::string("position"));
		packer.pack_array(3);
		for (float p : r.position) {
			packer.pack(p);
		}
		packer.pack(std::string("weights"));
		packer.pack(r.weights);
		packer.pack(std::string("tags"));
		packer.pack(r.tags);
	}
}

void BM_EncodeVariant(benchmark::State &state) {
	const Variant tree = make_tree(make_records(int(state.range(0))));
	int len = 0;
	encode_variant(tree, nullptr, len);
	std::vector<uint8_t> buffer(static_cast<size_t>(len));
	for (auto _ : state) {
		int measured = 0;
		encode_variant(tree, nullptr, measured);
		encode_variant(tree, buffer.data(), measured);
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * len);
}

void BM_EncodeMsgpack(benchmark::State &state) {
	const std::vector<Record> records = make_records(int(state.range(0)));
	size_t size = 0;
	for (auto _ : state) {
		msgpack::sbuffer buffer;
		pack_records(buffer, records);
		size = buffer.size();
		benchmark::DoNotOptimize(buffer.data());
	}
	state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void BM_DecodeVariant(benchmark::State &state) {
	const Variant tree = make_tree(make_records(int(state.range(0))));
	int len = 0;
	encode_variant(tree, nullptr, len);
	std::vector<uint8_t> buffer(static_cast<size_t>(len));
	encode_variant(tree, buffer.data(), len);
	for (auto _ : state) {
		Variant value;
		int used = 0;
		decode_variant(value, buffer.data(), len, &used);
		benchmark::DoNotOptimize(&value);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * len);
}

void BM_DecodeMsgpack(benchmark::State &state) {
	const std::vector<Record> records = make_records(int(state.range(0)));
	msgpack::sbuffer buffer;
	pack_records(buffer, records);
	for (auto _ : state) {
		msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
		benchmark::DoNotOptimize(handle.get().via.array.size);
	}
	state.SetBytesProcessed(int64_t(state.iterations() * buffer.size()));
}

void BM_TextRead(benchmark::State &state) {
	const Variant tree = make_tree(make_records(int(state.range(0))));
	String text;
	VariantWriter::write_to_string(tree, text);
	const int64_t bytes = text.utf8().length();
	for (auto _ : state) {
		VariantParser::StreamString stream(text);
		Variant value;
		String error;
		int line = 0;
		VariantParser::parse(&stream, value, error, line);
		benchmark::DoNotOptimize(&value);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_TextWrite(benchmark::State &state) {
	const Variant tree = make_tree(make_records(int(state.range(0))));
	int64_t bytes = 0;
	for (auto _ : state) {
		String text;
		VariantWriter::write_to_string(tree, text);
		bytes = text.length();
		benchmark::DoNotOptimize(text.ptr());
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

} // namespace bench_marshalls

BENCHMARK(bench_marshalls::BM_EncodeVariant)->Arg(10000)->Arg(1000);
BENCHMARK(bench_marshalls::BM_EncodeMsgpack)->Arg(10000)->Arg(1000);
BENCHMARK(bench_marshalls::BM_DecodeVariant)->Arg(10000)->Arg(1000);
BENCHMARK(bench_marshalls::BM_DecodeMsgpack)->Arg(10000)->Arg(1000);
BENCHMARK(bench_marshalls::BM_TextRead)->Arg(10000);
BENCHMARK(bench_marshalls::BM_TextWrite)->Arg(10000);

QUARN_BENCH_PAIR(bench_marshalls::BM_EncodeVariant, bench_marshalls::BM_EncodeMsgpack, 3.0);
QUARN_BENCH_PAIR(bench_marshalls::BM_DecodeVariant, bench_marshalls::BM_DecodeMsgpack, 5.0);
QUARN_BENCH_PAIRS_MAIN();
