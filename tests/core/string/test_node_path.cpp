#include "core/string/node_path.h"

#include "core/string/string_name_test_support.h"
#include "core/string/string_test_support.h"
#include "core/templates/hash_map.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_node_path {

class NodePathTest : public ::testing::Test {
protected:
	StringNameTable table;
};

std::vector<std::string> to_std(const Vector<StringName> &p_names) {
	std::vector<std::string> out;
	for (const StringName &n : p_names) {
		out.push_back(String(n).utf8().get_data());
	}
	return out;
}

std::string text_of(const NodePath &p_path) {
	return String(p_path).utf8().get_data();
}

Vector<StringName> names_of(std::initializer_list<const char *> p_names) {
	Vector<StringName> out;
	for (const char *n : p_names) {
		out.push_back(StringName(n));
	}
	return out;
}

// The hash of a path with these joined names and subnames.
uint32_t expected_hash(const char *p_names, const char *p_subnames, bool p_absolute) {
	const uint64_t a = String::hash(p_names);
	const uint64_t b = String::hash(p_subnames);
	const uint32_t h = hash_uint64((a << 32) | b);
	return p_absolute ? h : ~h;
}

} // namespace test_node_path

using test_node_path::NodePathTest;
using test_node_path::text_of;
using test_node_path::to_std;

/* Parsing */

TEST_F(NodePathTest, ParsingTable) {
	struct Case {
		const char *text;
		bool empty;
		bool absolute;
		std::vector<std::string> names;
		std::vector<std::string> subnames;
		const char *text_form;
	};
	const Case cases[] = {
		{ "", true, false, {}, {}, "" },
		{ "/", false, true, {}, {}, "/" },
		{ "a", false, false, { "a" }, {}, "a" },
		{ "/a", false, true, { "a" }, {}, "/a" },
		{ "/root/Main", false, true, { "root", "Main" }, {}, "/root/Main" },
		{ "Sprite/Label", false, false, { "Sprite", "Label" }, {}, "Sprite/Label" },
		{ "a//b/", false, false, { "a", "b" }, {}, "a/b" },
		{ "//a", false, true, { "a" }, {}, "/a" },
		{ ".", false, false, { "." }, {}, "." },
		{ "..", false, false, { ".." }, {}, ".." },
		{ "../Player:position:x", false, false, { "..", "Player" }, { "position", "x" }, "../Player:position:x" },
		{ "./a/../b", false, false, { ".", "a", "..", "b" }, {}, "./a/../b" },
		{ "node:prop:", false, false, { "node" }, { "prop" }, "node:prop" },
		{ ":position:x", false, false, {}, { "position", "x" }, ":position:x" },
		{ "/:x", false, true, {}, { "x" }, "/:x" },
		{ "a/b:c/d", false, false, { "a", "b" }, { "c/d" }, "a/b:c/d" },
		{ "My Node/Child 2", false, false, { "My Node", "Child 2" }, {}, "My Node/Child 2" },
		{ ":", true, false, {}, {}, "" },
		{ "a:", false, false, { "a" }, {}, "a" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const NodePath path { String(c.text) };
		EXPECT_EQ(path.is_empty(), c.empty);
		EXPECT_EQ(path.is_absolute(), c.absolute);
		EXPECT_EQ(to_std(path.get_names()), c.names);
		EXPECT_EQ(to_std(path.get_subnames()), c.subnames);
		EXPECT_EQ(path.get_name_count(), int(c.names.size()));
		EXPECT_EQ(path.get_subname_count(), int(c.subnames.size()));
		EXPECT_EQ(path.get_total_name_count(), int(c.names.size() + c.subnames.size()));
		EXPECT_EQ(text_of(path), c.text_form);

		// The text form parses back to an equal path.
		const NodePath again { String(path) };
		EXPECT_EQ(again, path);
		EXPECT_EQ(again.hash(), path.hash());
		EXPECT_EQ(text_of(again), c.text_form);
	}
}

TEST_F(NodePathTest, NonLatin1Names) {
	const String text = String::from_utf8("/Wurzel/\xC3\x9C"
										  "ber:\xE2\x82\xAC");
	const NodePath path(text);
	ASSERT_EQ(path.get_name_count(), 2);
	EXPECT_EQ(String(path.get_name(1)), String::from_utf8("\xC3\x9C"
														  "ber"));
	EXPECT_EQ(String(path.get_subname(0)), String::from_utf8("\xE2\x82\xAC"));
	EXPECT_EQ(String(path), text);
}

TEST_F(NodePathTest, DoubleColonIsInvalid) {
	const char *texts[] = { "node::prop", "::a", "a:b::", "/x:y::z" };
	for (const char *text : texts) {
		SCOPED_TRACE(text);
		ErrorCapture capture;
		const NodePath path { String(text) };
		EXPECT_TRUE(path.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports()[0].function, "NodePath");
		EXPECT_EQ(capture.last_error(), "Method/function failed.");
		EXPECT_EQ(capture.last_message(), std::string("Invalid NodePath '") + text + "'.");
	}
}

TEST_F(NodePathTest, BuiltFromLists) {
	const NodePath empty(Vector<StringName>(), false);
	EXPECT_TRUE(empty.is_empty());
	const NodePath empty2(Vector<StringName>(), Vector<StringName>(), false);
	EXPECT_TRUE(empty2.is_empty());

	const NodePath root(Vector<StringName>(), true);
	EXPECT_FALSE(root.is_empty());
	EXPECT_EQ(text_of(root), "/");

	const NodePath path(test_node_path::names_of({ "a", "b" }), test_node_path::names_of({ "x" }), true);
	EXPECT_EQ(text_of(path), "/a/b:x");
	EXPECT_EQ(path, NodePath(String("/a/b:x")));
	EXPECT_EQ(path.hash(), NodePath(String("/a/b:x")).hash());
}

/* Queries */

TEST_F(NodePathTest, NameAccessAndItsReports) {
	const NodePath path(String("a/b:x"));
	EXPECT_EQ(path.get_name(1), StringName("b"));
	EXPECT_EQ(path.get_subname(0), StringName("x"));

	ErrorCapture capture;
	EXPECT_TRUE(path.get_name(2).is_empty());
	EXPECT_EQ(capture.reports().back().function, "get_name");
	EXPECT_EQ(capture.last_error(), "Index p_idx = 2 is out of bounds (data->path.size() = 2).");
	EXPECT_TRUE(path.get_subname(-1).is_empty());
	EXPECT_EQ(capture.reports().back().function, "get_subname");
	EXPECT_EQ(capture.last_error(), "Index p_idx = -1 is out of bounds (data->subpath.size() = 1).");

	const NodePath empty;
	capture.clear();
	EXPECT_TRUE(empty.get_name(0).is_empty());
	EXPECT_TRUE(empty.get_subname(0).is_empty());
	EXPECT_TRUE(empty.get_concatenated_names().is_empty());
	EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());
	ASSERT_EQ(capture.count(), 4u);
	const char *functions[] = { "get_name", "get_subname", "get_concatenated_names", "get_concatenated_subnames" };
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(capture.reports()[i].function, functions[i]);
		EXPECT_EQ(capture.reports()[i].error, "Parameter \"data\" is null.");
	}

	// The other queries answer for the empty path without a report.
	capture.clear();
	EXPECT_FALSE(empty.is_absolute());
	EXPECT_EQ(empty.get_name_count(), 0);
	EXPECT_EQ(empty.get_subname_count(), 0);
	EXPECT_TRUE(empty.get_names().is_empty());
	EXPECT_EQ(empty.hash(), 0u);
	EXPECT_EQ(String(empty), String());
	EXPECT_TRUE(capture.empty());
}

TEST_F(NodePathTest, ConcatenatedNames) {
	const NodePath path(String("/root/Main/Player:position:x"));
	const StringName names = path.get_concatenated_names();
	EXPECT_EQ(names, StringName("root/Main/Player"));
	EXPECT_EQ(path.get_concatenated_subnames(), StringName("position:x"));
	// Cached: the same entry each time, and shared by copies.
	const NodePath copy = path;
	EXPECT_EQ(StringNameTestAccess::entry(copy.get_concatenated_names()), StringNameTestAccess::entry(names));

	const NodePath no_names(String(":a:b"));
	EXPECT_TRUE(no_names.get_concatenated_names().is_empty());
	EXPECT_EQ(no_names.get_concatenated_subnames(), StringName("a:b"));
	const NodePath root(String("/"));
	EXPECT_TRUE(root.get_concatenated_names().is_empty());
	EXPECT_TRUE(root.get_concatenated_subnames().is_empty());
}

TEST_F(NodePathTest, Hashes) {
	using test_node_path::expected_hash;
	EXPECT_EQ(NodePath().hash(), 0u);
	EXPECT_EQ(NodePath(String("/")).hash(), 1537813453u);
	EXPECT_EQ(NodePath(String("/")).hash(), expected_hash("", "", true));

	const NodePath absolute(String("/a"));
	const NodePath relative(String("a"));
	EXPECT_EQ(absolute.hash(), ~relative.hash());
	EXPECT_NE(absolute, relative);

	EXPECT_EQ(NodePath(String("a/b:c:d")).hash(), expected_hash("a/b", "c:d", false));
	EXPECT_EQ(NodePath(String("/x:y")).hash(), expected_hash("x", "y", true));

	const NodePath first(String("Level/Enemy:modulate"));
	const NodePath second(String("Level/Enemy:modulate"));
	EXPECT_EQ(first.hash(), second.hash());
	EXPECT_EQ(HashMapHasherDefault::hash(first), first.hash());

	HashMap<NodePath, int> map;
	map.insert(first, 1);
	map.insert(NodePath(String("/Level/Enemy:modulate")), 2);
	map.insert(NodePath(), 3);
	EXPECT_EQ(map.size(), 3u);
	EXPECT_EQ(map[second], 1);
	EXPECT_EQ(map[NodePath(String("/Level/Enemy:modulate"))], 2);
	EXPECT_EQ(map[NodePath(String(""))], 3);
}

TEST_F(NodePathTest, Equality) {
	struct Case {
		const char *a;
		const char *b;
		bool equal;
	};
	const Case cases[] = {
		{ "a/b:c", "a/b:c", true },
		{ "a//b/:c:", "a/b:c", true },
		{ "", "", true },
		{ "", "a", false },
		{ "/a", "a", false },
		{ "a/b", "a/c", false },
		{ "a/b", "a", false },
		{ "a:b", "a:c", false },
		{ "a:b", "a:b:c", false },
		{ "a/b", "a:b", false },
		{ "/", "", false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
		const NodePath a { String(c.a) };
		const NodePath b { String(c.b) };
		// Without hashes, with one, with both.
		EXPECT_EQ(a == b, c.equal);
		EXPECT_EQ(a != b, !c.equal);
		(void)a.hash();
		EXPECT_EQ(a == b, c.equal);
		EXPECT_EQ(b == a, c.equal);
		(void)b.hash();
		EXPECT_EQ(a == b, c.equal);
		if (c.equal) {
			EXPECT_EQ(a.hash(), b.hash());
		}
	}
	const NodePath shared(String("x"));
	const NodePath copy = shared;
	EXPECT_EQ(copy, shared);
}

/* Transformations */

TEST_F(NodePathTest, PropertyPath) {
	EXPECT_EQ(text_of(NodePath(String("/root/Main:position")).get_as_property_path()), ":root/Main:position");
	const NodePath property = NodePath(String("a/b")).get_as_property_path();
	EXPECT_EQ(property.get_name_count(), 0);
	EXPECT_FALSE(property.is_absolute());
	EXPECT_EQ(to_std(property.get_subnames()), std::vector<std::string> { "a/b" });

	const NodePath no_names(String(":x:y"));
	EXPECT_EQ(no_names.get_as_property_path(), no_names);
	EXPECT_TRUE(NodePath().get_as_property_path().is_empty());
}

TEST_F(NodePathTest, Slice) {
	struct Case {
		const char *path;
		int begin;
		int end;
		const char *result;
	};
	const Case cases[] = {
		{ "a/b/c:x:y", 1, -1, "b/c:x" },
		{ "/a/b", 0, 1, "/a" },
		{ "/a/b", 1, 2147483647, "b" },
		{ "/a/b", 0, 2147483647, "/a/b" },
		{ "a/b/c:x:y", -2, 2147483647, ":x:y" },
		{ "a/b/c:x:y", 3, 4, ":x" },
		{ "a/b/c:x:y", -100, 100, "a/b/c:x:y" },
		{ "a/b/c:x:y", 2, 2, "" },
		{ "/a:x", 0, 0, "/" },
		{ "", 0, 2147483647, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.begin) + " " + std::to_string(c.end));
		ErrorCapture capture;
		EXPECT_EQ(text_of(NodePath(String(c.path)).slice(c.begin, c.end)), c.result);
		EXPECT_TRUE(capture.empty());
	}
	EXPECT_EQ(text_of(NodePath(String("/a/b")).slice(1)), "b");

	// A begin after the end is reported by the list slicing.
	ErrorCapture capture;
	EXPECT_TRUE(NodePath(String("a/b/c")).slice(2, 1).is_empty());
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(NodePathTest, RelPathTo) {
	struct Case {
		const char *from;
		const char *to;
		const char *result;
	};
	const Case cases[] = {
		{ "/root/a/b", "/root/c:x", "../../c:x" },
		{ "/root/a", "/root/a", "." },
		{ "/root/a:p", "/root/a:q", ".:q" },
		{ "/root", "/root/a/b", "a/b" },
		{ "/", "/x", "x" },
		{ "/x", "/", ".." },
		{ "/", "/", "." },
		{ "/a/b", "/c/d", "../../c/d" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
		const NodePath rel = NodePath(String(c.from)).rel_path_to(NodePath(String(c.to)));
		EXPECT_FALSE(rel.is_absolute());
		EXPECT_EQ(text_of(rel), c.result);
	}

	ErrorCapture capture;
	EXPECT_TRUE(NodePath(String("a")).rel_path_to(NodePath(String("/b"))).is_empty());
	EXPECT_EQ(capture.reports().back().function, "rel_path_to");
	EXPECT_EQ(capture.last_error(), "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_TRUE(NodePath(String("/a")).rel_path_to(NodePath(String("b"))).is_empty());
	EXPECT_EQ(capture.last_error(), "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
	EXPECT_TRUE(NodePath().rel_path_to(NodePath(String("/b"))).is_empty());
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(NodePathTest, Simplify) {
	struct Case {
		const char *path;
		const char *result;
	};
	const Case cases[] = {
		{ "./a", "a" },
		{ "a/b/../../c", "c" },
		{ "a/./b/../c", "a/c" },
		{ "a/..", "." },
		{ "../../x", "../../x" },
		{ ".", "." },
		{ "..", ".." },
		{ "./.", "." },
		{ "/a/../b:p", "/b:p" },
		{ "a/b/..", "a" },
		{ "x/../..", ".." },
		{ ":p", ":p" },
		{ "", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		const NodePath original { String(c.path) };
		const String before = original;
		(void)original.hash(); // fill the caches first
		const NodePath result = original.simplified();
		EXPECT_EQ(text_of(result), c.result);
		// The caches describe the new names.
		const NodePath expected { String(c.result) };
		EXPECT_EQ(result, expected);
		EXPECT_EQ(result.hash(), expected.hash());
		if (expected.is_empty()) {
			// The empty path has no names to join, and says so.
			ErrorCapture capture;
			EXPECT_EQ(result.get_concatenated_names(), StringName());
			expect_report(capture, 0, "get_concatenated_names", "Parameter \"data\" is null.", "");
		} else {
			EXPECT_EQ(result.get_concatenated_names(), expected.get_concatenated_names());
		}
		// The value it was called on is unchanged.
		EXPECT_EQ(String(original), before);
	}

	// In place, on a shared block: only this value changes.
	NodePath path(String("a/./b"));
	const NodePath other = path;
	(void)other.hash();
	path.simplify();
	EXPECT_EQ(text_of(path), "a/b");
	EXPECT_EQ(text_of(other), "a/./b");
	EXPECT_EQ(other.hash(), NodePath(String("a/./b")).hash());
}

TEST_F(NodePathTest, PrependPeriod) {
	NodePath path(String("a/b:x"));
	const NodePath other = path;
	(void)path.hash();
	path.prepend_period();
	EXPECT_EQ(text_of(path), "./a/b:x");
	EXPECT_EQ(path.hash(), NodePath(String("./a/b:x")).hash());
	EXPECT_EQ(text_of(other), "a/b:x");

	path.prepend_period();
	EXPECT_EQ(text_of(path), "./a/b:x");

	NodePath no_names(String(":x"));
	no_names.prepend_period();
	EXPECT_EQ(text_of(no_names), ":x");
	NodePath empty;
	empty.prepend_period();
	EXPECT_TRUE(empty.is_empty());
}

TEST_F(NodePathTest, CopiesAndAssignment) {
	NodePath a(String("a/b"));
	NodePath b = a;
	EXPECT_EQ(a, b);
	a = a;
	EXPECT_EQ(text_of(a), "a/b");
	a = NodePath(String("c"));
	EXPECT_EQ(text_of(a), "c");
	EXPECT_EQ(text_of(b), "a/b");
	NodePath c(std::move(b));
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(text_of(c), "a/b");
	a = std::move(c);
	EXPECT_TRUE(c.is_empty());
	EXPECT_EQ(text_of(a), "a/b");
	a = NodePath();
	EXPECT_TRUE(a.is_empty());
}
