#include "core/io/xml_parser.h"

#include "core/io/file_test_support.h"
#include "core/object/object_test_support.h"
#include "test_support.h"
#include "tool_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_xml_parser {

std::string std_of(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

Vector<uint8_t> bytes_of(const std::string &p_text) {
	Vector<uint8_t> bytes;
	for (char c : p_text) {
		bytes.push_back(uint8_t(c));
	}
	return bytes;
}

// One line per node: its kind and name or text, the attributes of elements.
std::string describe(XMLParser &p_parser) {
	std::string out;
	switch (p_parser.get_node_type()) {
		case XMLParser::NODE_ELEMENT:
			out = std::string(p_parser.is_empty() ? "empty " : "element ") + std_of(p_parser.get_node_name());
			for (int i = 0; i < p_parser.get_attribute_count(); i++) {
				out += " " + std_of(p_parser.get_attribute_name(i)) + "=[" + std_of(p_parser.get_attribute_value(i)) + "]";
			}
			return out;
		case XMLParser::NODE_ELEMENT_END:
			return "end [" + std_of(p_parser.get_node_name()) + "]";
		case XMLParser::NODE_TEXT:
			return "text [" + std_of(p_parser.get_node_data()) + "]";
		case XMLParser::NODE_COMMENT:
			return "comment [" + std_of(p_parser.get_node_name()) + "]";
		case XMLParser::NODE_CDATA:
			return "cdata [" + std_of(p_parser.get_node_name()) + "]";
		case XMLParser::NODE_UNKNOWN:
			return "unknown [" + std_of(p_parser.get_node_name()) + "]";
		default:
			return "none";
	}
}

std::vector<std::string> walk(const std::string &p_xml) {
	Ref<XMLParser> parser;
	parser.instantiate();
	EXPECT_EQ(parser->open_buffer(bytes_of(p_xml)), OK);
	std::vector<std::string> nodes;
	while (parser->read() == OK) {
		nodes.push_back(describe(*parser.ptr()));
	}
	return nodes;
}

TEST(XMLParser, NodeSequenceOfAFixture) {
	ObjectEnvironment env;
	const std::string xml =
			"<?xml version=\"1.0\"?>\n"
			"<!DOCTYPE cfg [<!ENTITY x \"y\">]>\n"
			"<cfg a=\"1\" b='two' c = \"&lt;&#65;&#x42;&bogus;&amp\">\n"
			"    <item/><item />\n"
			"<!-- a\ncomment\n -->"
			"<![CDATA[raw &lt; <text>]]>"
			"fish &amp; chips"
			"<e k=\"v\"></e >\n"
			"</cfg>\n";
	const std::vector<std::string> expected = {
		"unknown [?xml version=\"1.0\"?]",
		"comment [DOCTYPE cfg [<!ENTITY x \"y\">]]",
		"element cfg a=[1] b=[two] c=[<AB&bogus;&amp]",
		"text [\n    ]",
		"empty item",
		"empty item",
		"comment [ a\ncomment\n ]",
		"cdata [raw &lt; <text>]",
		"text [fish & chips]",
		"element e k=[v]",
		"end [e ]",
		"end [cfg]",
	};
	EXPECT_EQ(walk(xml), expected);
}

TEST(XMLParser, AttributesStayAcrossNonElementNodes) {
	ObjectEnvironment env;
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open_buffer(bytes_of("<a x=\"1\">text<!--c--></a>")), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_attribute_count(), 1);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_TEXT);
	EXPECT_EQ(parser->get_attribute_count(), 1);
	EXPECT_TRUE(parser->has_attribute("x"));
	EXPECT_EQ(std_of(parser->get_named_attribute_value("x")), "1");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_COMMENT);
	EXPECT_EQ(parser->get_attribute_count(), 1);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(parser->get_attribute_count(), 0);
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);

	EXPECT_EQ(std_of(parser->get_named_attribute_value_safe("x")), "");
	ErrorCapture capture;
	EXPECT_EQ(std_of(parser->get_named_attribute_value("x")), "");
	expect_report(capture, 0, "get_named_attribute_value", "Condition \"idx < 0\" is true. Returning: \"\"", "Attribute not found: 'x'.");
	EXPECT_EQ(std_of(parser->get_attribute_name(0)), "");
	EXPECT_EQ(std_of(parser->get_node_data()), "");
	expect_report(capture, 2, "get_node_data", "Condition \"node_type != NODE_TEXT\" is true. Returning: \"\"", "");
}

TEST(XMLParser, WhitespaceLinesAndTheLastByte) {
	ObjectEnvironment env;
	// Fewer than three whitespace bytes between tags are dropped.
	EXPECT_EQ(walk("<a>\n</a>"), (std::vector<std::string> { "element a", "end [a]" }));
	EXPECT_EQ(walk("<a>  </a>"), (std::vector<std::string> { "element a", "end [a]" }));
	EXPECT_EQ(walk("<a>   </a>"), (std::vector<std::string> { "element a", "text [   ]", "end [a]" }));
	// The last byte never starts a node.
	EXPECT_EQ(walk("<a/>b"), (std::vector<std::string> { "empty a" }));
	// Unterminated pieces run to the end.
	EXPECT_EQ(walk("<a b=\"x"), (std::vector<std::string> { "element a b=[x]" }));
	EXPECT_EQ(walk("<!-- open"), (std::vector<std::string> { "comment [ open]" }));
	EXPECT_EQ(walk("<![CDATA[x"), (std::vector<std::string> { "cdata [x]" }));
	EXPECT_EQ(walk("<![CDATA]]>"), (std::vector<std::string> { "cdata []" }));
	EXPECT_EQ(walk("<![XXXXXXy]]>z"), (std::vector<std::string> { "cdata [y]" }));

	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open_buffer(bytes_of("<a>\n<!-- 1\n2\n3 --><b/>\n</a>")), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_current_line(), 0);
	ASSERT_EQ(parser->read(), OK); // The comment, after the dropped line feed.
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_COMMENT);
	EXPECT_EQ(parser->get_current_line(), 3);
}

TEST(XMLParser, SeekAndSkipSection) {
	ObjectEnvironment env;
	const std::string xml = "<root>\n  <a x='1'><b><c/></b><b/></a>\n  <d/>\n</root>";
	Ref<XMLParser> parser;
	parser.instantiate();
	ASSERT_EQ(parser->open_buffer(bytes_of(xml)), OK);
	ASSERT_EQ(parser->read(), OK); // root
	ASSERT_EQ(parser->read(), OK); // text
	ASSERT_EQ(parser->read(), OK); // a
	EXPECT_EQ(std_of(parser->get_node_name()), "a");
	const uint64_t a_offset = parser->get_node_offset();
	parser->skip_section();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_EQ(std_of(parser->get_node_name()), "a");

	// Seeking to a reported offset reads that node again.
	ASSERT_EQ(parser->seek(a_offset), OK);
	EXPECT_EQ(std_of(parser->get_node_name()), "a");
	EXPECT_EQ(std_of(parser->get_attribute_value(0)), "1");

	// On a self-closing element, skip_section reads nothing.
	ASSERT_EQ(parser->read(), OK); // b
	ASSERT_EQ(parser->read(), OK); // c
	EXPECT_TRUE(parser->is_empty());
	const uint64_t c_offset = parser->get_node_offset();
	parser->skip_section();
	EXPECT_EQ(std_of(parser->get_node_name()), "c");
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_ELEMENT_END);
	EXPECT_GT(parser->get_node_offset(), c_offset);

	ErrorCapture capture;
	EXPECT_EQ(parser->seek(xml.size()), ERR_FILE_EOF);
	expect_report(capture, 0, "seek", "Condition \"p_pos >= length\" is true. Returning: ERR_FILE_EOF", "");
	parser->close();
	EXPECT_EQ(parser->get_node_type(), XMLParser::NODE_NONE);
	EXPECT_EQ(parser->seek(0), ERR_FILE_EOF);
	expect_report(capture, 1, "seek", "Parameter \"data\" is null.", "");
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

TEST(XMLParser, OpeningInputs) {
	FileEnvironment env;
	Ref<XMLParser> parser;
	parser.instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(parser->open_buffer(Vector<uint8_t>()), ERR_INVALID_DATA);
		expect_report(capture, 0, "open_buffer", "Condition \"p_buffer.is_empty()\" is true. Returning: ERR_INVALID_DATA", "");
		const uint8_t byte = 'x';
		EXPECT_EQ(parser->_open_buffer(&byte, 0), ERR_INVALID_DATA);
		EXPECT_EQ(parser->_open_buffer(nullptr, 4), ERR_INVALID_DATA);
		expect_report(capture, 2, "_open_buffer", "Parameter \"p_buffer\" is null.", "");
		EXPECT_EQ(parser->open(env.engine_path("missing.xml")), ERR_FILE_NOT_FOUND);
		EXPECT_EQ(capture.reports()[3].message, "Cannot open file '" + env.path("missing.xml") + "'.");
	}

	// A file, and the caller's bytes in place.
	write_raw(env.path("a.xml"), "<a><b/></a>");
	ASSERT_EQ(parser->open(env.engine_path("a.xml")), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(std_of(parser->get_node_name()), "a");
	const std::string mine = "<m>text</m>";
	ASSERT_EQ(parser->_open_buffer(reinterpret_cast<const uint8_t *>(mine.data()), mine.size()), OK);
	ASSERT_EQ(parser->read(), OK);
	EXPECT_EQ(std_of(parser->get_node_name()), "m");

	// An empty file is corrupt, and reading then finds nothing.
	write_raw(env.path("empty.xml"), "");
	{
		ErrorCapture capture;
		EXPECT_EQ(parser->open(env.engine_path("empty.xml")), ERR_FILE_CORRUPT);
		expect_report(capture, 0, "open", "Condition \"length < 1\" is true. Returning: ERR_FILE_CORRUPT", "");
	}
	EXPECT_EQ(parser->read(), ERR_FILE_EOF);
}

// Well-formed documents that expat reads too.
const char *const samples[] = {
	"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<library>\n  <book id=\"b1\" lang='en'>\n    <title>Dune &amp; more</title>\n    <price cur=\"EUR\">9.99</price>\n  </book>\n  <book id=\"b2\"/>\n</library>\n",
	"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><g fill=\"red\"><rect x=\"0\" y=\"0\" width=\"5\" height=\"5\"/><circle cx=\"7\" cy=\"7\" r=\"2\" /></g><!-- done --></svg>",
	"<a q=\"&quot;&apos;&lt;&gt;&#233;&#x263A;\"><b>caf\xc3\xa9</b><c><![CDATA[<not> an element]]></c><d e='1' f=\"2\" g = \"3\"></d></a>",
	"<config>\n\t<entry key=\"name\" value=\"Quarn\"/>\n\t<entry key=\"size\" value=\"42\"/>\n\t<nested><deeper><deepest level=\"3\"/></deeper></nested>\n</config>",
};

// Elements as "+name k=v ..." and end elements as "-name", in document order.
std::string element_events(const std::string &p_xml) {
	Ref<XMLParser> parser;
	parser.instantiate();
	parser->open_buffer(bytes_of(p_xml));
	std::string out;
	while (parser->read() == OK) {
		if (parser->get_node_type() == XMLParser::NODE_ELEMENT) {
			out += "+" + std_of(parser->get_node_name());
			for (int i = 0; i < parser->get_attribute_count(); i++) {
				out += " " + std_of(parser->get_attribute_name(i)) + "=" + std_of(parser->get_attribute_value(i));
			}
			out += "\n";
			if (parser->is_empty()) {
				out += "-" + std_of(parser->get_node_name()) + "\n";
			}
		} else if (parser->get_node_type() == XMLParser::NODE_ELEMENT_END) {
			out += "-" + std_of(parser->get_node_name()) + "\n";
		}
	}
	return out;
}

TEST(XMLParser, ElementsAgreeWithExpat) {
	ObjectEnvironment env;
	QUARN_SKIP_WITHOUT_TOOL("python3");
	const std::string script =
			"import sys, xml.parsers.expat\n"
			"out = []\n"
			"p = xml.parsers.expat.ParserCreate()\n"
			"p.ordered_attributes = True\n"
			"def start(name, attrs):\n"
			"    out.append('+' + name + ''.join(' %s=%s' % (attrs[i], attrs[i + 1]) for i in range(0, len(attrs), 2)) + '\\n')\n"
			"p.StartElementHandler = start\n"
			"p.EndElementHandler = lambda name: out.append('-' + name + '\\n')\n"
			"p.Parse(sys.stdin.buffer.read(), True)\n"
			"sys.stdout.buffer.write(''.join(out).encode('utf-8'))\n";
	ScratchFile program;
	ASSERT_TRUE(program.write(script));
	for (const char *sample : samples) {
		SCOPED_TRACE(sample);
		std::string expat;
		ASSERT_TRUE(run_tool("python3 " + program.path(), sample, &expat));
		EXPECT_EQ(element_events(sample), expat);
	}
}

TEST(XMLParser, MutatedInputNeverBreaksThePass) {
	ObjectEnvironment env;
	TestRandom random(116);
	// Mutations split UTF-8 sequences; their decoding reports on standard error.
	begin_stderr_capture();
	const char noise[] = "<>/!?[]-\"'=& \n\0x";
	for (int round = 0; round < 2000; round++) {
		std::string xml = samples[random.below(4)];
		const int edits = 1 + random.below(6);
		for (int e = 0; e < edits && !xml.empty(); e++) {
			const size_t at = size_t(random.below(int(xml.size())));
			switch (random.below(3)) {
				case 0:
					xml[at] = noise[random.below(int(sizeof(noise) - 1))];
					break;
				case 1:
					xml.erase(at, size_t(1 + random.below(8)));
					break;
				default:
					xml.resize(at);
					break;
			}
		}
		if (xml.empty()) {
			continue;
		}
		// The caller's bytes exactly, with no closing NUL to stop the scans.
		std::vector<uint8_t> exact(xml.begin(), xml.end());
		Ref<XMLParser> parser;
		parser.instantiate();
		ASSERT_EQ(parser->_open_buffer(exact.data(), exact.size()), OK);
		int nodes = 0;
		while (parser->read() == OK) {
			ASSERT_LT(parser->get_node_offset(), exact.size());
			ASSERT_LT(++nodes, 10000);
			if (random.below(8) == 0) {
				parser->skip_section();
			}
		}
	}
	end_stderr_capture();
}

} // namespace test_xml_parser
