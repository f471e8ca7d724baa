// JSON read and written against nlohmann-json (nlohmann-json3-dev) and
// RapidJSON (rapidjson-dev) on the same document of a few megabytes; the XML
// pull parser walked against expat (libexpat1-dev); keyed reads of a packed
// data container against the same Dictionary.
//
// The document: an array of records, each an object of an id, a name, a
// score, a position of three numbers, eight weights, two tags and a flag.
// Throughput is reported in bytes of text.

#include "bench/bench_pairs.h"
#include "core/base/thread.h"
#include "core/io/json.h"
#include "core/io/packed_data_container.h"
#include "core/io/xml_parser.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>
#include <expat.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

namespace bench_json {

// Classes register on the main thread.
void setup() {
	static const bool names_ready = (Thread::make_main_thread(), StringName::setup(), bench_pairs::release_at_end(&StringName::cleanup), true);
	(void)names_ready;
}

std::string make_document(int p_count) {
	std::string text = "[";
	for (int i = 0; i < p_count; i++) {
		if (i) {
			text += ",";
		}
		text += "{\"id\":" + std::to_string(i * 7919) + ",\"name\":\"record number " + std::to_string(i) + "\",\"score\":" + std::to_string(i * 0.1) + ",\"position\":[" + std::to_string(i) + "," + std::to_string(i * 0.5) + "," + std::to_string(-i) + "],\"weights\":[";
		for (int w = 0; w < 8; w++) {
			text += (w ? "," : "") + std::to_string(double(w) / (i + 1));
		}
		text += "],\"tags\":[\"alpha\",\"beta\"],\"active\":" + std::string(i % 2 ? "true" : "false") + "}";
	}
	return text + "]";
}

const std::string &document() {
	static const std::string text = make_document(12000);
	return text;
}

void BM_ParseQuarn(benchmark::State &p_state) {
	setup();
	const String text = String::from_utf8(document().data(), int(document().size()));
	for (auto _ : p_state) {
		Ref<JSON> json;
		json.instantiate();
		benchmark::DoNotOptimize(json->parse(text));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document().size()));
}

void BM_ParseNlohmann(benchmark::State &p_state) {
	for (auto _ : p_state) {
		nlohmann::json value = nlohmann::json::parse(document());
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document().size()));
}

void BM_ParseRapidJSON(benchmark::State &p_state) {
	for (auto _ : p_state) {
		rapidjson::Document value;
		value.Parse(document().c_str());
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document().size()));
}

void BM_StringifyQuarn(benchmark::State &p_state) {
	setup();
	const Variant value = JSON::parse_string(String::from_utf8(document().data(), int(document().size())));
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(JSON::stringify(value, "", false, true));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document().size()));
}

void BM_StringifyNlohmann(benchmark::State &p_state) {
	const nlohmann::json value = nlohmann::json::parse(document());
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(value.dump());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document().size()));
}

void BM_StringifyRapidJSON(benchmark::State &p_state) {
	rapidjson::Document value;
	value.Parse(document().c_str());
	for (auto _ : p_state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		value.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetString());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document().size()));
}

std::string make_xml(int p_count) {
	std::string text = "<?xml version=\"1.0\"?>\n<records>\n";
	for (int i = 0; i < p_count; i++) {
		text += "  <record id=\"" + std::to_string(i) + "\" name=\"record &amp; " + std::to_string(i) + "\">\n    <position x=\"" + std::to_string(i) + "\" y=\"0.5\"/>\n    <note>text of record " + std::to_string(i) + "</note>\n  </record>\n";
	}
	return text + "</records>\n";
}

const std::string &xml_document() {
	static const std::string text = make_xml(20000);
	return text;
}

void BM_XMLWalkQuarn(benchmark::State &p_state) {
	setup();
	const std::string &text = xml_document();
	for (auto _ : p_state) {
		Ref<XMLParser> parser;
		parser.instantiate();
		parser->_open_buffer(reinterpret_cast<const uint8_t *>(text.data()), text.size());
		int attributes = 0;
		while (parser->read() == OK) {
			attributes += parser->get_attribute_count();
		}
		benchmark::DoNotOptimize(attributes);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(xml_document().size()));
}

void BM_XMLWalkExpat(benchmark::State &p_state) {
	const std::string &text = xml_document();
	for (auto _ : p_state) {
		XML_Parser parser = XML_ParserCreate(nullptr);
		int attributes = 0;
		XML_SetUserData(parser, &attributes);
		XML_SetElementHandler(
				parser, [](void *p_data, const XML_Char *, const XML_Char **p_attributes) {
					for (int i = 0; p_attributes[i]; i += 2) {
						(*static_cast<int *>(p_data))++;
					} }, [](void *, const XML_Char *) {});
		XML_SetCharacterDataHandler(parser, [](void *, const XML_Char *, int) {});
		XML_Parse(parser, text.data(), int(text.size()), 1);
		XML_ParserFree(parser);
		benchmark::DoNotOptimize(attributes);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(xml_document().size()));
}

Dictionary make_table(int p_count) {
	Dictionary d;
	for (int i = 0; i < p_count; i++) {
		d[String("key ") + String::num_int64(i)] = i;
	}
	return d;
}

void BM_KeyedReadPacked(benchmark::State &p_state) {
	setup();
	const int count = int(p_state.range(0));
	Ref<PackedDataContainer> pdc;
	pdc.instantiate();
	pdc->pack(make_table(count));
	Vector<Variant> keys;
	for (int i = 0; i < count; i++) {
		keys.push_back(String("key ") + String::num_int64(i));
	}
	int i = 0;
	for (auto _ : p_state) {
		bool valid = false;
		benchmark::DoNotOptimize(pdc->get_keyed(keys[i], &valid));
		i = (i + 1) % count;
	}
}

void BM_KeyedReadDictionary(benchmark::State &p_state) {
	setup();
	const int count = int(p_state.range(0));
	const Dictionary d = make_table(count);
	Vector<Variant> keys;
	for (int i = 0; i < count; i++) {
		keys.push_back(String("key ") + String::num_int64(i));
	}
	int i = 0;
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(d[keys[i]]);
		i = (i + 1) % count;
	}
}

} // namespace bench_json

BENCHMARK(bench_json::BM_ParseQuarn);
BENCHMARK(bench_json::BM_ParseNlohmann);
BENCHMARK(bench_json::BM_ParseRapidJSON);
BENCHMARK(bench_json::BM_StringifyQuarn);
BENCHMARK(bench_json::BM_StringifyNlohmann);
BENCHMARK(bench_json::BM_StringifyRapidJSON);
BENCHMARK(bench_json::BM_XMLWalkQuarn);
BENCHMARK(bench_json::BM_XMLWalkExpat);
BENCHMARK(bench_json::BM_KeyedReadPacked)->Arg(16)->Arg(1000);
BENCHMARK(bench_json::BM_KeyedReadDictionary)->Arg(16)->Arg(1000);

QUARN_BENCH_PAIR(bench_json::BM_ParseQuarn, bench_json::BM_ParseNlohmann, 0);
QUARN_BENCH_PAIR(bench_json::BM_ParseQuarn, bench_json::BM_ParseRapidJSON, 0);
QUARN_BENCH_PAIR(bench_json::BM_StringifyQuarn, bench_json::BM_StringifyNlohmann, 0);
QUARN_BENCH_PAIR(bench_json::BM_StringifyQuarn, bench_json::BM_StringifyRapidJSON, 0);
QUARN_BENCH_PAIR(bench_json::BM_XMLWalkQuarn, bench_json::BM_XMLWalkExpat, 0);
QUARN_BENCH_PAIR(bench_json::BM_KeyedReadPacked, bench_json::BM_KeyedReadDictionary, 0);
QUARN_BENCH_PAIRS_MAIN();
