#include "core/math/dynamic_bvh.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace test_dynamic_bvh {

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Opens the tree's inner workings to the tests.
class TestBVH : public DynamicBVH {
public:
	using DynamicBVH::Node;
	using DynamicBVH::Volume;

	using DynamicBVH::bvh_root;
	using DynamicBVH::lookahead;
	using DynamicBVH::opath;

	using DynamicBVH::_bottom_up;
	using DynamicBVH::_create_node_with_volume;
	using DynamicBVH::_node_sort;
	using DynamicBVH::_top_down;

	static Node *node_of(const ID &p_id) { return _get_node(p_id); }

	// A loose leaf, not yet in the tree.
	Node *make_leaf(const AABB &p_box, uintptr_t p_tag) {
		return _create_node_with_volume(nullptr, Volume(p_box), reinterpret_cast<void *>(p_tag));
	}
	// Takes over a tree built by hand from loose leaves, so that it is freed.
	void adopt(Node *p_root, int p_leaf_count) {
		bvh_root = p_root;
		p_root->parent = nullptr;
		leaf_count = p_leaf_count;
	}
};

using Node = TestBVH::Node;
using Volume = TestBVH::Volume;

void *tag(uintptr_t p_value) {
	return reinterpret_cast<void *>(p_value);
}

uintptr_t untag(void *p_data) {
	return reinterpret_cast<uintptr_t>(p_data);
}

AABB box(float p_x, float p_y, float p_z, float p_sx = 1, float p_sy = 1, float p_sz = 1) {
	return AABB(Vector3(p_x, p_y, p_z), Vector3(p_sx, p_sy, p_sz));
}

// The shape of a subtree with leaves written as their tags: "((1,3),2)".
std::string shape(const Node *p_node) {
	if (p_node == nullptr) {
		return "-";
	}
	if (p_node->is_internal()) {
		return "(" + shape(p_node->children[0]) + "," + shape(p_node->children[1]) + ")";
	}
	return std::to_string(untag(p_node->data));
}

std::vector<uintptr_t> leaf_tags(const Node *p_node) {
	std::vector<uintptr_t> tags;
	std::vector<const Node *> stack = { p_node };
	while (!stack.empty()) {
		const Node *n = stack.back();
		stack.pop_back();
		if (n->is_internal()) {
			stack.push_back(n->children[1]);
			stack.push_back(n->children[0]);
		} else {
			tags.push_back(untag(n->data));
		}
	}
	return tags;
}

std::vector<uintptr_t> extracted_tags(TestBVH &p_tree) {
	List<DynamicBVH::ID> ids;
	p_tree.extract_leaves(&ids);
	std::vector<uintptr_t> tags;
	for (const DynamicBVH::ID &id : ids) {
		tags.push_back(untag(TestBVH::node_of(id)->data));
	}
	return tags;
}

std::vector<uintptr_t> sorted(std::vector<uintptr_t> p_tags) {
	std::sort(p_tags.begin(), p_tags.end());
	return p_tags;
}

// Checks the links and (unless told otherwise) the boxes of the whole tree;
// returns the leaf count.
int check_tree(const TestBVH &p_tree, bool p_check_boxes = true) {
	const Node *root = p_tree.bvh_root;
	if (root == nullptr) {
		return 0;
	}
	EXPECT_EQ(root->parent, nullptr);
	int leaves = 0;
	std::vector<const Node *> stack = { root };
	while (!stack.empty()) {
		const Node *n = stack.back();
		stack.pop_back();
		if (n->is_leaf()) {
			leaves++;
			continue;
		}
		for (int i = 0; i < 2; i++) {
			const Node *child = n->children[i];
			EXPECT_NE(child, nullptr);
			if (child == nullptr) {
				return -1;
			}
			EXPECT_EQ(child->parent, n);
			EXPECT_EQ(child->get_index_in_parent(), i);
			if (p_check_boxes) {
				EXPECT_TRUE(n->volume.contains(child->volume)) << "an internal box must hold its children's boxes";
			}
			stack.push_back(child);
		}
	}
	return leaves;
}

TEST(DynamicBVH, VolumeOperations) {
	const Volume a(box(0, 0, 0, 2, 2, 2));
	EXPECT_EQ(a.min, Vector3(0, 0, 0));
	EXPECT_EQ(a.max, Vector3(2, 2, 2));
	EXPECT_EQ(a.get_center(), Vector3(1, 1, 1));

	const Volume b(box(1, -1, 3, 1, 1, 1));
	const Volume m = a.merge(b);
	EXPECT_EQ(m.min, Vector3(0, -1, 0));
	EXPECT_EQ(m.max, Vector3(2, 2, 4));
	EXPECT_TRUE(m.contains(a));
	EXPECT_TRUE(m.contains(b));
	EXPECT_TRUE(a.contains(a));
	EXPECT_FALSE(a.contains(b));

	// Touching faces intersect; a gap does not.
	EXPECT_TRUE(a.intersects(Volume(box(2, 0, 0))));
	EXPECT_TRUE(a.intersects(Volume(box(2, 2, 2))));
	EXPECT_FALSE(a.intersects(Volume(box(2.001f, 0, 0))));
	EXPECT_FALSE(a.intersects(Volume(box(0, -1.5f, 0))));

	// Sum of |(min + max) - (a.min + a.max)| over the axes.
	EXPECT_EQ(a.get_proximity_to(b), 1.0f + 3.0f + 5.0f);
	EXPECT_EQ(a.get_proximity_to(a), 0.0f);

	// e.x * e.y * e.z + e.x + e.y + e.z.
	EXPECT_EQ(a.get_cost(), 8.0f + 6.0f);
	EXPECT_EQ(Volume(box(0, 0, 0, 3, 0, 0)).get_cost(), 3.0f);

	EXPECT_TRUE(a == Volume(box(0, 0, 0, 2, 2, 2)));
	EXPECT_TRUE(a != b);
	const Volume nan_volume(box(NaN, 0, 0));
	EXPECT_FALSE(nan_volume == nan_volume);

	EXPECT_TRUE(a.is_left_of_axis(Vector3(1, 1, 1), Vector3(1, 0, 0))); // on the axis origin
	EXPECT_FALSE(a.is_left_of_axis(Vector3(0.5f, 0, 0), Vector3(1, 0, 0)));
	EXPECT_FALSE(nan_volume.is_left_of_axis(Vector3(), Vector3(1, 0, 0)));
}

TEST(DynamicBVH, InsertShapesTheTree) {
	TestBVH tree;
	EXPECT_EQ(tree.get_max_depth(), 0);
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_TRUE(extracted_tags(tree).empty());

	const DynamicBVH::ID a = tree.insert(box(0, 0, 0), tag(1));
	EXPECT_TRUE(a.is_valid());
	EXPECT_FALSE(DynamicBVH::ID().is_valid());
	Node *leaf_a = TestBVH::node_of(a);
	EXPECT_EQ(tree.bvh_root, leaf_a);
	EXPECT_TRUE(leaf_a->is_leaf());
	EXPECT_EQ(leaf_a->parent, nullptr);
	EXPECT_EQ(tree.get_max_depth(), 1);

	const DynamicBVH::ID b = tree.insert(box(4, 0, 0), tag(2));
	Node *root = tree.bvh_root;
	ASSERT_TRUE(root->is_internal());
	EXPECT_EQ(root->children[0], leaf_a);
	EXPECT_EQ(root->children[1], TestBVH::node_of(b));
	EXPECT_EQ(root->volume.min, Vector3(0, 0, 0));
	EXPECT_EQ(root->volume.max, Vector3(5, 1, 1));
	EXPECT_EQ(tree.get_max_depth(), 2);
	EXPECT_EQ(tree.get_leaf_count(), 2);

	// Extraction lists the first child first; queries visit the second first.
	EXPECT_EQ(extracted_tags(tree), (std::vector<uintptr_t> { 1, 2 }));
	std::vector<uintptr_t> found;
	tree.aabb_query(box(-10, -10, -10, 30, 30, 30), [&](void *p_data) { found.push_back(untag(p_data)); });
	EXPECT_EQ(found, (std::vector<uintptr_t> { 2, 1 }));

	// A leaf equally close to both children goes to the second one.
	tree.insert(box(2, 0, 0), tag(3));
	EXPECT_EQ(shape(tree.bvh_root), "(1,(2,3))");
	EXPECT_EQ(check_tree(tree), 3);

	// Nearer the first child: it goes there, and the ancestors grow.
	tree.insert(box(-3, 0, 0), tag(4));
	EXPECT_EQ(shape(tree.bvh_root), "((1,4),(2,3))");
	EXPECT_EQ(tree.bvh_root->volume.min, Vector3(-3, 0, 0));
	EXPECT_EQ(check_tree(tree), 4);
	EXPECT_EQ(tree.get_max_depth(), 3);
}

TEST(DynamicBVH, UpdateAndRemove) {
	TestBVH tree;
	const DynamicBVH::ID a = tree.insert(box(0, 0, 0), tag(1));

	// The only item moves and stays the root.
	EXPECT_TRUE(tree.update(a, box(5, 5, 5)));
	EXPECT_EQ(tree.bvh_root, TestBVH::node_of(a));
	EXPECT_EQ(tree.bvh_root->volume.min, Vector3(5, 5, 5));

	const DynamicBVH::ID b = tree.insert(box(9, 5, 5), tag(2));
	const DynamicBVH::ID c = tree.insert(box(20, 5, 5), tag(3));
	const std::string before = shape(tree.bvh_root);
	const Node *root_before = tree.bvh_root;

	// Exactly the same box: nothing happens.
	EXPECT_FALSE(tree.update(b, box(9, 5, 5)));
	EXPECT_EQ(shape(tree.bvh_root), before);
	EXPECT_EQ(tree.bvh_root, root_before);

	// Any change re-inserts; the box follows.
	EXPECT_TRUE(tree.update(b, box(9, 5, 5.5f)));
	EXPECT_EQ(TestBVH::node_of(b)->volume.max, Vector3(10, 6, 6.5f));
	EXPECT_EQ(check_tree(tree), 3);

	// Moving far away makes the item change neighbours.
	EXPECT_TRUE(tree.update(a, box(21, 5, 5)));
	EXPECT_EQ(check_tree(tree), 3);
	EXPECT_EQ(TestBVH::node_of(a)->parent, TestBVH::node_of(c)->parent);

	// Invalid handles report and change nothing.
	const std::string settled = shape(tree.bvh_root);
	{
		ErrorCapture capture;
		EXPECT_FALSE(tree.update(DynamicBVH::ID(), box(0, 0, 0)));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"!p_id.is_valid()\" is true. Returning: false");
		EXPECT_EQ(capture.reports()[0].function, "update");
		EXPECT_NE(capture.reports()[0].file.find("core/math/dynamic_bvh"), std::string::npos);

		tree.remove(DynamicBVH::ID());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.last_error(), "Condition \"!p_id.is_valid()\" is true.");
		EXPECT_EQ(capture.reports()[1].function, "remove");
	}
	EXPECT_EQ(shape(tree.bvh_root), settled);
	EXPECT_EQ(tree.get_leaf_count(), 3);

	// Removing one of two leaves leaves the other as the root.
	tree.remove(c);
	EXPECT_EQ(tree.get_leaf_count(), 2);
	EXPECT_EQ(check_tree(tree), 2);
	tree.remove(a);
	EXPECT_EQ(tree.bvh_root, TestBVH::node_of(b));
	EXPECT_EQ(tree.bvh_root->parent, nullptr);
	EXPECT_EQ(tree.get_max_depth(), 1);

	// Removing the last one empties the tree.
	tree.remove(b);
	EXPECT_EQ(tree.bvh_root, nullptr);
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);

	// And it is usable again.
	const DynamicBVH::ID d = tree.insert(box(1, 1, 1), tag(4));
	EXPECT_EQ(tree.bvh_root, TestBVH::node_of(d));
}

TEST(DynamicBVH, RemovalRefitsAncestors) {
	TestBVH tree;
	tree.insert(box(0, 0, 0), tag(1));
	tree.insert(box(10, 0, 0), tag(2));
	const DynamicBVH::ID far = tree.insert(box(12, 0, 0), tag(3));
	ASSERT_EQ(shape(tree.bvh_root), "(1,(2,3))");
	EXPECT_EQ(tree.bvh_root->volume.max.x, 13.0f);

	tree.remove(far);
	EXPECT_EQ(shape(tree.bvh_root), "(1,2)");
	EXPECT_EQ(tree.bvh_root->volume.max.x, 11.0f);
	EXPECT_EQ(check_tree(tree), 2);
}

TEST(DynamicBVH, UpdateWithLookahead) {
	// Only the owner of the tree could set it; the climb it asks for must
	// still leave a sound tree.
	for (int lookahead : { 0, 1, 3 }) {
		TestBVH tree;
		tree.lookahead = lookahead;
		std::vector<DynamicBVH::ID> ids;
		for (int i = 0; i < 32; i++) {
			ids.push_back(tree.insert(box(float(i * 3 % 17), float(i % 5), 0), tag(i + 1)));
		}
		for (int i = 0; i < 32; i++) {
			EXPECT_TRUE(tree.update(ids[i], box(float(i * 7 % 23), float(i % 3), 1)));
		}
		EXPECT_EQ(check_tree(tree), 32);
		for (int i = 0; i < 32; i++) {
			EXPECT_EQ(TestBVH::node_of(ids[i])->volume.min, Vector3(float(i * 7 % 23), float(i % 3), 1));
		}
	}
}

TEST(DynamicBVH, ClearAndIndex) {
	TestBVH tree;
	EXPECT_EQ(tree.get_index(), 0u);
	tree.set_index(1);
	EXPECT_EQ(tree.get_index(), 1u);

	for (int i = 0; i < 10; i++) {
		tree.insert(box(float(i), 0, 0), tag(i + 1));
	}
	tree.optimize_incremental(3);
	EXPECT_EQ(tree.opath, 3u);
	{
		ErrorCapture capture;
		tree.set_index(0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"bvh_root != nullptr\" is true.");
		EXPECT_EQ(capture.reports()[0].function, "set_index");
	}
	EXPECT_EQ(tree.get_index(), 1u);

	tree.lookahead = 4;
	tree.clear();
	EXPECT_EQ(tree.get_leaf_count(), 0);
	EXPECT_EQ(tree.get_max_depth(), 0);
	EXPECT_EQ(tree.bvh_root, nullptr);
	EXPECT_EQ(tree.opath, 0u);
	EXPECT_EQ(tree.lookahead, -1);
	EXPECT_EQ(tree.get_index(), 1u);

	tree.set_index(0);
	EXPECT_EQ(tree.get_index(), 0u);
	tree.insert(box(0, 0, 0), tag(1));
	EXPECT_EQ(tree.get_leaf_count(), 1);
}

TEST(DynamicBVH, DestroyedWithItems) {
	// The destructor frees every node, also past the first page, so the pool
	// has nothing to report.
	ErrorCapture capture;
	{
		DynamicBVH tree;
		for (int i = 0; i < 5000; i++) {
			tree.insert(box(float(i % 100), float(i / 100), 0), tag(i + 1));
		}
		tree.optimize_top_down(1);
		EXPECT_EQ(tree.get_leaf_count(), 5000);
		capture.clear();
	}
	EXPECT_TRUE(capture.empty()) << capture.last_error();
}

TEST(DynamicBVH, GetIndexInParentOfRoot) {
	TestBVH tree;
	const DynamicBVH::ID a = tree.insert(box(0, 0, 0), tag(1));
	ErrorCapture capture;
	EXPECT_EQ(TestBVH::node_of(a)->get_index_in_parent(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.last_error(), "Parameter \"parent\" is null.");
	EXPECT_EQ(capture.reports()[0].function, "get_index_in_parent");
	EXPECT_NE(capture.reports()[0].file.find("core/math/dynamic_bvh"), std::string::npos);
}

TEST(DynamicBVH, NodeSort) {
	TestBVH tree;
	tree.insert(box(0, 0, 0), tag(1));
	tree.insert(box(10, 0, 0), tag(2));
	tree.insert(box(12, 0, 0), tag(3));
	ASSERT_EQ(shape(tree.bvh_root), "(1,(2,3))");

	Node *root = tree.bvh_root;
	Node *inner = root->children[1];
	const Volume root_volume = root->volume;
	const Volume inner_volume = inner->volume;

	{
		ErrorCapture capture;
		EXPECT_EQ(tree._node_sort(root->children[0], tree.bvh_root), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"!n->is_internal()\" is true. Returning: nullptr");
		EXPECT_EQ(capture.reports()[0].function, "_node_sort");
	}

	// The root stays where it is.
	EXPECT_EQ(tree._node_sort(root, tree.bvh_root), root);

	// A child at a lower address than its parent moves above it; the parent
	// takes the child's place and box.
	ASSERT_LT(reinterpret_cast<uintptr_t>(inner), reinterpret_cast<uintptr_t>(root));
	EXPECT_EQ(tree._node_sort(inner, tree.bvh_root), root);
	EXPECT_EQ(tree.bvh_root, inner);
	EXPECT_EQ(inner->children[0]->data, tag(1));
	EXPECT_EQ(inner->children[1], root);
	EXPECT_TRUE(inner->volume == root_volume);
	EXPECT_TRUE(root->volume == inner_volume);
	EXPECT_EQ(shape(tree.bvh_root), "(1,(2,3))");
	EXPECT_EQ(check_tree(tree), 3);

	// Now the parent is at the lower address: nothing changes.
	EXPECT_EQ(tree._node_sort(root, tree.bvh_root), root);
	EXPECT_EQ(tree.bvh_root, inner);
}

TEST(DynamicBVH, OptimizeIncremental) {
	TestBVH tree;
	tree.optimize_incremental(5); // empty: nothing
	EXPECT_EQ(tree.opath, 0u);

	const DynamicBVH::ID a = tree.insert(box(0, 0, 0), tag(1));
	tree.optimize_incremental(2);
	EXPECT_EQ(tree.opath, 2u);
	EXPECT_EQ(tree.bvh_root, TestBVH::node_of(a));

	for (int i = 2; i <= 40; i++) {
		tree.insert(box(float(i), float(i % 3), 0), tag(i));
	}
	tree.optimize_incremental(0);
	EXPECT_EQ(tree.opath, 2u);
	tree.optimize_incremental(-1);
	EXPECT_EQ(tree.opath, 42u); // one pass per leaf
	tree.optimize_incremental(7);
	EXPECT_EQ(tree.opath, 49u);
	EXPECT_EQ(check_tree(tree), 40);
	EXPECT_EQ(sorted(extracted_tags(tree)), sorted(leaf_tags(tree.bvh_root)));
	EXPECT_EQ(extracted_tags(tree).size(), 40u);
}

TEST(DynamicBVH, BottomUpJoinsTheCheapestPairFirst) {
	struct Case {
		const char *name;
		std::vector<AABB> boxes;
		const char *shape;
	};
	const Case cases[] = {
		// (1,3) is the cheapest pair although it is not the first.
		{ "cheapest", { box(0, 0, 0), box(10, 0, 0), box(2, 0, 0) }, "((1,3),2)" },
		// (1,2) and (2,3) cost the same: the earlier pair wins.
		{ "tie", { box(0, 0, 0), box(2, 0, 0), box(4, 0, 0) }, "((1,2),3)" },
		// The new node takes the first slot of its pair and the last leaf
		// moves into the second, so 4 comes before 3 when they are joined.
		{ "last moves up", { box(0, 0, 0), box(1, 0, 0), box(60, 0, 0), box(100, 0, 0) }, "((1,2),(4,3))" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TestBVH tree;
		std::vector<Node *> leaves;
		for (size_t i = 0; i < c.boxes.size(); i++) {
			leaves.push_back(tree.make_leaf(c.boxes[i], uintptr_t(i + 1)));
		}
		tree._bottom_up(leaves.data(), int(leaves.size()));
		tree.adopt(leaves[0], int(leaves.size()));
		EXPECT_EQ(shape(tree.bvh_root), c.shape);
		EXPECT_EQ(check_tree(tree), int(c.boxes.size()));
	}
}

TEST(DynamicBVH, TopDownSplits) {
	// With as many leaves as the threshold the rebuild is bottom-up.
	{
		TestBVH a;
		TestBVH b;
		for (int i = 0; i < 6; i++) {
			const AABB bx = box(float(i * i % 7), float(i % 2), float(i % 3));
			a.insert(bx, tag(i + 1));
			b.insert(bx, tag(i + 1));
		}
		a.optimize_top_down(6);
		b.optimize_bottom_up();
		EXPECT_EQ(shape(a.bvh_root), shape(b.bvh_root));
		a.optimize_top_down(5); // one more leaf than that splits first
		EXPECT_EQ(check_tree(a), 6);
		EXPECT_TRUE(a.bvh_root->volume == b.bvh_root->volume);
	}

	// Centres that coincide on every axis: split after count / 2 + 1 leaves,
	// in their order.
	{
		TestBVH tree;
		Node *leaves[5];
		for (int i = 0; i < 5; i++) {
			const float half = float(i + 1);
			leaves[i] = tree.make_leaf(AABB(Vector3(-half, -half, -half), Vector3(2 * half, 2 * half, 2 * half)), uintptr_t(i + 1));
		}
		Node *root = tree._top_down(leaves, 5, 2);
		tree.adopt(root, 5);
		EXPECT_EQ(shape(root), "(((1,2),3),(4,5))");
		EXPECT_EQ(check_tree(tree), 5);
	}

	// A real split: the side each leaf falls on is kept.
	{
		TestBVH tree;
		for (int i = 0; i < 8; i++) {
			tree.insert(box(float(i % 2 ? 100 + i : -100 - i), 0, 0), tag(i + 1));
		}
		tree.optimize_top_down(2);
		EXPECT_EQ(check_tree(tree), 8);
		EXPECT_EQ(sorted(leaf_tags(tree.bvh_root->children[0])), (std::vector<uintptr_t> { 1, 3, 5, 7 }));
		EXPECT_EQ(sorted(leaf_tags(tree.bvh_root->children[1])), (std::vector<uintptr_t> { 2, 4, 6, 8 }));
		EXPECT_EQ(tree.get_max_depth(), 4);
	}
}

TEST(DynamicBVH, TopDownThresholdBelowTwoKeepsEveryLeaf) {
	{
		TestBVH tree;
		Node *leaves[2] = { tree.make_leaf(box(0, 0, 0), 1), tree.make_leaf(box(1, 0, 0), 2) };
		ErrorCapture capture;
		EXPECT_EQ(tree._top_down(leaves, 2, 1), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"p_bu_threshold <= 1\" is true. Returning: nullptr");
		EXPECT_EQ(capture.reports()[0].function, "_top_down");
		Node *root = tree._top_down(leaves, 2, 2);
		tree.adopt(root, 2);
	}

	for (int threshold : { 1, 0, -1, -128 }) {
		SCOPED_TRACE(threshold);
		TestBVH tree;
		std::vector<DynamicBVH::ID> ids;
		for (int i = 0; i < 50; i++) {
			ids.push_back(tree.insert(box(float(i * 13 % 31), float(i * 7 % 11), float(i % 4)), tag(i + 1)));
		}
		ErrorCapture capture;
		tree.optimize_top_down(threshold);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"p_bu_threshold <= 1\" is true. Returning: nullptr");

		// Built as with the smallest threshold accepted.
		TestBVH reference;
		for (int i = 0; i < 50; i++) {
			reference.insert(box(float(i * 13 % 31), float(i * 7 % 11), float(i % 4)), tag(i + 1));
		}
		reference.optimize_top_down(2);
		EXPECT_EQ(shape(tree.bvh_root), shape(reference.bvh_root));

		EXPECT_EQ(check_tree(tree), 50);
		EXPECT_EQ(tree.get_leaf_count(), 50);
		std::vector<uintptr_t> found;
		tree.aabb_query(box(-1, -1, -1, 100, 100, 100), [&](void *p_data) { found.push_back(untag(p_data)); });
		EXPECT_EQ(found.size(), 50u);
		for (const DynamicBVH::ID &id : ids) {
			tree.remove(id);
		}
		EXPECT_EQ(tree.bvh_root, nullptr);
	}
}

TEST(DynamicBVH, RebuildsKeepLeavesWithoutUsableOrder) {
	// A box unbounded on x has a NaN centre: it counts on the negative side
	// yet is not left of the axis, so the partition comes out empty. It is
	// reported and the leaves are split in the middle instead.
	{
		TestBVH tree;
		tree.insert(AABB(Vector3(-INF, 0, 0), Vector3(INF, 1, 1)), tag(1));
		tree.insert(box(1, 0, 0), tag(2));
		tree.insert(box(3, 0, 0), tag(3));
		ASSERT_EQ(extracted_tags(tree), (std::vector<uintptr_t> { 1, 2, 3 }));
		ErrorCapture capture;
		tree.optimize_top_down(2);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.last_error(), "Condition \"partition == 0 || partition == p_count\" is true.");
		EXPECT_EQ(capture.reports()[0].function, "_top_down");
		EXPECT_EQ(shape(tree.bvh_root), "((1,2),3)");
		EXPECT_EQ(tree.get_leaf_count(), 3);
	}

	// NaN boxes: no cost is below infinity, yet bottom-up joins them all.
	for (bool top_down : { false, true }) {
		TestBVH tree;
		for (int i = 0; i < 6; i++) {
			tree.insert(AABB(Vector3(NaN, NaN, NaN), Vector3(1, 1, 1)), tag(i + 1));
		}
		tree.insert(box(0, 0, 0), tag(7));
		tree.insert(AABB(Vector3(0, 0, 0), Vector3(INF, INF, INF)), tag(8));
		ErrorCapture capture;
		if (top_down) {
			tree.optimize_top_down(3);
		} else {
			tree.optimize_bottom_up();
		}
		EXPECT_EQ(sorted(leaf_tags(tree.bvh_root)), (std::vector<uintptr_t> { 1, 2, 3, 4, 5, 6, 7, 8 }));
		EXPECT_EQ(check_tree(tree, false), 8);
		// NaN boxes poison the boxes above them, so no result is promised;
		// the walks must just run.
		tree.aabb_query(box(0, 0, 0), [](void *) {});
		tree.ray_query(Vector3(-1, 0.5f, 0.5f), Vector3(2, 0.5f, 0.5f), [](void *) {});
	}
}

TEST(DynamicBVH, BoxQueryCountsTouchingBoxes) {
	DynamicBVH tree;
	tree.insert(box(1, 0, 0), tag(1)); // shares the face x = 1
	tree.insert(box(1, 1, 1), tag(2)); // shares the corner (1, 1, 1)
	tree.insert(box(1.0001f, 0, 0), tag(3)); // a gap
	tree.insert(box(0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f), tag(4)); // inside
	std::set<uintptr_t> found;
	tree.aabb_query(box(0, 0, 0), [&](void *p_data) { found.insert(untag(p_data)); });
	EXPECT_EQ(found, (std::set<uintptr_t> { 1, 2, 4 }));
}

TEST(DynamicBVH, ConvexQuery) {
	DynamicBVH tree;
	tree.insert(box(0, 0, 0), tag(1));
	tree.insert(box(5, 0, 0), tag(2));
	tree.insert(box(0.5f, 0.5f, 0.5f, 3, 0.1f, 0.1f), tag(3));

	// The cube from (-0.5, -0.5, -0.5) to (1.5, 1.5, 1.5), normals out.
	const Plane planes[6] = {
		Plane(Vector3(1, 0, 0), 1.5f), Plane(Vector3(-1, 0, 0), 0.5f),
		Plane(Vector3(0, 1, 0), 1.5f), Plane(Vector3(0, -1, 0), 0.5f),
		Plane(Vector3(0, 0, 1), 1.5f), Plane(Vector3(0, 0, -1), 0.5f)
	};
	Vector3 points[8];
	for (int i = 0; i < 8; i++) {
		points[i] = Vector3((i & 4) ? 1.5f : -0.5f, (i & 2) ? 1.5f : -0.5f, (i & 1) ? 1.5f : -0.5f);
	}
	std::set<uintptr_t> found;
	tree.convex_query(planes, 6, points, 8, [&](void *p_data) { found.insert(untag(p_data)); });
	EXPECT_EQ(found, (std::set<uintptr_t> { 1, 3 }));

	// Without points nothing is reported.
	found.clear();
	tree.convex_query(planes, 6, points, 0, [&](void *p_data) { found.insert(untag(p_data)); });
	EXPECT_TRUE(found.empty());

	// Against a slanted plane: x + y <= 1 cuts off the far part of the box at
	// (0.9, 0.9) yet keeps the one at the origin.
	DynamicBVH slanted;
	slanted.insert(box(0, 0, 0, 0.2f, 0.2f, 0.2f), tag(1));
	slanted.insert(box(0.9f, 0.9f, 0, 0.2f, 0.2f, 0.2f), tag(2));
	const Plane cut(Vector3(1, 1, 0).normalized(), 1.0f / std::sqrt(2.0f));
	Vector3 far_points[8];
	for (int i = 0; i < 8; i++) {
		far_points[i] = Vector3((i & 4) ? 2.0f : -1.0f, (i & 2) ? 2.0f : -1.0f, (i & 1) ? 2.0f : -1.0f);
	}
	found.clear();
	slanted.convex_query(&cut, 1, far_points, 8, [&](void *p_data) { found.insert(untag(p_data)); });
	EXPECT_EQ(found, (std::set<uintptr_t> { 1 }));
}

TEST(DynamicBVH, RayQuery) {
	DynamicBVH tree;
	tree.insert(box(0, 0, 0), tag(1));
	tree.insert(box(0, 2, 0), tag(2));
	tree.insert(box(4, 0, 0), tag(3));

	struct Case {
		const char *name;
		Vector3 from;
		Vector3 to;
		std::set<uintptr_t> expected;
	};
	const Case cases[] = {
		// Along x: the y and z inverses are 1e20.
		{ "axis-aligned through two", Vector3(-10, 0.5f, 0.5f), Vector3(10, 0.5f, 0.5f), { 1, 3 } },
		{ "reversed", Vector3(10, 0.5f, 0.5f), Vector3(-10, 0.5f, 0.5f), { 1, 3 } },
		{ "along y", Vector3(0.5f, -5, 0.5f), Vector3(0.5f, 5, 0.5f), { 1, 2 } },
		{ "stops short", Vector3(-10, 0.5f, 0.5f), Vector3(-0.5f, 0.5f, 0.5f), {} },
		{ "ends inside", Vector3(-10, 0.5f, 0.5f), Vector3(0.5f, 0.5f, 0.5f), { 1 } },
		{ "starts past", Vector3(1.5f, 0.5f, 0.5f), Vector3(3.5f, 0.5f, 0.5f), {} },
		{ "starts inside", Vector3(0.5f, 0.5f, 0.5f), Vector3(3.5f, 0.5f, 0.5f), { 1 } },
		{ "diagonal", Vector3(-1, -1, -1), Vector3(3, 3, 3), { 1 } },
		{ "misses", Vector3(-1, 1.5f, 0.5f), Vector3(6, 1.5f, 0.5f), {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::set<uintptr_t> found;
		tree.ray_query(c.from, c.to, [&](void *p_data) { found.insert(untag(p_data)); });
		EXPECT_EQ(found, c.expected);
	}
}

TEST(DynamicBVH, DeepWalkGrowsItsStack) {
	// Boxes inserted in order along a line make a chain, so a walk holds
	// about one pending node per level: far past the local storage.
	DynamicBVH tree;
	const int count = 1500;
	for (int i = 0; i < count; i++) {
		tree.insert(box(float(i), 0, 0), tag(i + 1));
	}
	ASSERT_GT(tree.get_max_depth(), 600);
	std::set<uintptr_t> found;
	tree.aabb_query(box(-1, -1, -1, float(count + 2), 3, 3), [&](void *p_data) { found.insert(untag(p_data)); });
	EXPECT_EQ(found.size(), size_t(count));
	found.clear();
	tree.ray_query(Vector3(-1, 0.5f, 0.5f), Vector3(float(count + 1), 0.5f, 0.5f), [&](void *p_data) { found.insert(untag(p_data)); });
	EXPECT_EQ(found.size(), size_t(count));

	List<DynamicBVH::ID> ids;
	tree.extract_leaves(&ids);
	EXPECT_EQ(ids.size(), count);
	tree.optimize_top_down();
	EXPECT_EQ(tree.get_leaf_count(), count);
	EXPECT_LT(tree.get_max_depth(), 64);
}

// Random scenes checked against brute force.

struct Item {
	DynamicBVH::ID id;
	AABB box;
};

struct Scene {
	TestRandom rng;
	// Matches per query family, to be sure the scenes are not trivial.
	size_t box_hits = 0;
	size_t ray_hits = 0;
	size_t convex_hits = 0;
	TestBVH tree;
	std::map<uintptr_t, Item> items;
	uintptr_t next_tag = 1;

	explicit Scene(uint32_t p_seed) :
			rng(p_seed) {}

	float uniform(float p_lo, float p_hi) { return rng.uniform(p_lo, p_hi); }
	int below(int p_n) { return rng.below(p_n); }

	AABB random_box() {
		const Vector3 pos(uniform(-50, 50), uniform(-50, 50), uniform(-50, 50));
		if (below(10) == 0) {
			return AABB(pos, Vector3()); // a point
		}
		return AABB(pos, Vector3(uniform(0, 25), uniform(0, 25), uniform(0, 25)));
	}
	Vector3 random_point(float p_range) { return Vector3(uniform(-p_range, p_range), uniform(-p_range, p_range), uniform(-p_range, p_range)); }

	uintptr_t random_tag() {
		auto it = items.begin();
		std::advance(it, below(int(items.size())));
		return it->first;
	}
};

std::set<uintptr_t> collect(const std::function<void(const std::function<void(void *)> &)> &p_query) {
	std::set<uintptr_t> found;
	size_t calls = 0;
	p_query([&](void *p_data) {
		found.insert(untag(p_data));
		calls++;
	});
	EXPECT_EQ(calls, found.size()) << "an item reported twice";
	return found;
}

// Segment against box in double precision. Returns whether they meet and
// writes how far the decision is from flipping.
bool segment_hits(const Vector3 &p_from, const Vector3 &p_to, const AABB &p_box, double &r_margin) {
	const double a[3] = { p_from.x, p_from.y, p_from.z };
	const double d[3] = { double(p_to.x) - p_from.x, double(p_to.y) - p_from.y, double(p_to.z) - p_from.z };
	const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
	double enter = -INFINITY;
	double leave = INFINITY;
	r_margin = INFINITY;
	for (int k = 0; k < 3; k++) {
		const double lo = p_box.position[k];
		const double hi = double(p_box.position[k]) + p_box.size[k];
		if (d[k] == 0) {
			r_margin = std::min({ r_margin, std::abs(a[k] - lo), std::abs(a[k] - hi) });
			if (a[k] < lo || a[k] > hi) {
				return false;
			}
			continue;
		}
		double t0 = (lo - a[k]) / d[k];
		double t1 = (hi - a[k]) / d[k];
		if (t0 > t1) {
			std::swap(t0, t1);
		}
		enter = std::max(enter, t0);
		leave = std::min(leave, t1);
	}
	// Parameters scaled to distances along the segment.
	r_margin = std::min({ r_margin, std::abs(enter - leave) * length, std::abs(enter - 1) * length, std::abs(leave) * length });
	return enter <= leave && enter < 1 && leave > 0;
}

// A box rotated freely: its six planes (normals out) and eight corners.
struct OrientedBox {
	Vector3 center;
	Vector3 axes[3];
	float extents[3];
	Plane planes[6];
	Vector3 corners[8];
};

OrientedBox random_oriented_box(Scene &p_scene) {
	OrientedBox obb;
	obb.center = p_scene.random_point(50);
	// Gram-Schmidt on random directions.
	Vector3 u = p_scene.random_point(1).normalized();
	Vector3 v = p_scene.random_point(1);
	v = (v - u * u.dot(v)).normalized();
	const Vector3 w = u.cross(v).normalized();
	obb.axes[0] = u;
	obb.axes[1] = v;
	obb.axes[2] = w;
	for (int i = 0; i < 3; i++) {
		obb.extents[i] = p_scene.uniform(2, 30);
		obb.planes[i * 2] = Plane(obb.axes[i], obb.axes[i].dot(obb.center) + obb.extents[i]);
		obb.planes[i * 2 + 1] = Plane(-obb.axes[i], -obb.axes[i].dot(obb.center) + obb.extents[i]);
	}
	for (int c = 0; c < 8; c++) {
		Vector3 p = obb.center;
		for (int i = 0; i < 3; i++) {
			p += obb.axes[i] * (((c >> i) & 1) ? obb.extents[i] : -obb.extents[i]);
		}
		obb.corners[c] = p;
	}
	return obb;
}

// The convex test as the query states it, in double precision on the box's
// corners, with the distance to the nearest flip.
bool convex_may_hit(const OrientedBox &p_obb, const AABB &p_box, double &r_margin) {
	const double lo[3] = { p_box.position.x, p_box.position.y, p_box.position.z };
	const double hi[3] = { lo[0] + p_box.size.x, lo[1] + p_box.size.y, lo[2] + p_box.size.z };
	r_margin = INFINITY;
	bool hit = true;
	// The corners' bounding box, and all corners beyond one face.
	for (int k = 0; k < 3; k++) {
		double pmin = INFINITY;
		double pmax = -INFINITY;
		for (const Vector3 &p : p_obb.corners) {
			pmin = std::min(pmin, double(p[k]));
			pmax = std::max(pmax, double(p[k]));
		}
		r_margin = std::min({ r_margin, std::abs(pmin - hi[k]), std::abs(pmax - lo[k]) });
		if (pmin > hi[k] || pmax < lo[k]) {
			hit = false;
		}
	}
	for (const Plane &plane : p_obb.planes) {
		const double n[3] = { plane.normal.x, plane.normal.y, plane.normal.z };
		double nearest = 0;
		for (int k = 0; k < 3; k++) {
			nearest += n[k] * (n[k] > 0 ? lo[k] : hi[k]);
		}
		r_margin = std::min(r_margin, std::abs(nearest - plane.d));
		if (nearest > plane.d) {
			hit = false;
		}
	}
	return hit;
}

// Whether the box truly meets the oriented box (separating axes).
bool truly_overlaps(const OrientedBox &p_obb, const AABB &p_box, double &r_margin) {
	const double ac[3] = { p_box.position.x + p_box.size.x * 0.5, p_box.position.y + p_box.size.y * 0.5, p_box.position.z + p_box.size.z * 0.5 };
	const double ah[3] = { p_box.size.x * 0.5, p_box.size.y * 0.5, p_box.size.z * 0.5 };
	const double t[3] = { p_obb.center.x - ac[0], p_obb.center.y - ac[1], p_obb.center.z - ac[2] };
	double axes[15][3];
	int count = 0;
	for (int i = 0; i < 3; i++) {
		axes[count][0] = i == 0;
		axes[count][1] = i == 1;
		axes[count][2] = i == 2;
		count++;
	}
	for (int i = 0; i < 3; i++) {
		axes[count][0] = p_obb.axes[i].x;
		axes[count][1] = p_obb.axes[i].y;
		axes[count][2] = p_obb.axes[i].z;
		count++;
	}
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			const double e[3] = { double(i == 0), double(i == 1), double(i == 2) };
			const double u[3] = { p_obb.axes[j].x, p_obb.axes[j].y, p_obb.axes[j].z };
			axes[count][0] = e[1] * u[2] - e[2] * u[1];
			axes[count][1] = e[2] * u[0] - e[0] * u[2];
			axes[count][2] = e[0] * u[1] - e[1] * u[0];
			count++;
		}
	}
	r_margin = INFINITY;
	for (int a = 0; a < count; a++) {
		const double *l = axes[a];
		const double len = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
		if (len < 1e-6) {
			continue;
		}
		const double dist = std::abs(l[0] * t[0] + l[1] * t[1] + l[2] * t[2]);
		double r = std::abs(l[0]) * ah[0] + std::abs(l[1]) * ah[1] + std::abs(l[2]) * ah[2];
		for (int i = 0; i < 3; i++) {
			r += std::abs(l[0] * p_obb.axes[i].x + l[1] * p_obb.axes[i].y + l[2] * p_obb.axes[i].z) * p_obb.extents[i];
		}
		r_margin = std::min(r_margin, std::abs(dist - r) / len);
		if (dist > r) {
			return false;
		}
	}
	return true;
}

void check_queries(Scene &p_scene) {
	TestBVH &tree = p_scene.tree;
	ASSERT_EQ(check_tree(tree), int(p_scene.items.size()));
	ASSERT_EQ(tree.get_leaf_count(), int(p_scene.items.size()));

	// Every handle still names its item.
	std::vector<uintptr_t> expected_tags;
	for (const auto &[key, item] : p_scene.items) {
		const Node *leaf = TestBVH::node_of(item.id);
		ASSERT_TRUE(leaf->is_leaf());
		EXPECT_EQ(untag(leaf->data), key);
		EXPECT_TRUE(leaf->volume == Volume(item.box));
		expected_tags.push_back(key);
	}
	EXPECT_EQ(sorted(extracted_tags(tree)), expected_tags);

	for (int q = 0; q < 8; q++) {
		// Boxes: the same comparisons, so the answer must match exactly.
		const AABB query = AABB(p_scene.random_point(60), Vector3(p_scene.uniform(0, 60), p_scene.uniform(0, 60), p_scene.uniform(0, 60)));
		std::set<uintptr_t> expected;
		for (const auto &[key, item] : p_scene.items) {
			bool hit = true;
			for (int k = 0; k < 3; k++) {
				const float lo = item.box.position[k];
				const float hi = item.box.position[k] + item.box.size[k];
				const float qlo = query.position[k];
				const float qhi = query.position[k] + query.size[k];
				hit = hit && hi >= qlo && qhi >= lo;
			}
			if (hit) {
				expected.insert(key);
			}
		}
		EXPECT_EQ(collect([&](const auto &p_handler) { tree.aabb_query(query, p_handler); }), expected);
		p_scene.box_hits += expected.size();

		// Segments, some of them parallel to an axis.
		Vector3 from = p_scene.random_point(70);
		Vector3 to = p_scene.random_point(70);
		if (q % 4 == 1) {
			to.y = from.y;
			to.z = from.z;
		} else if (q % 4 == 2) {
			to.x = from.x;
		}
		const std::set<uintptr_t> ray_found = collect([&](const auto &p_handler) { tree.ray_query(from, to, p_handler); });
		p_scene.ray_hits += ray_found.size();
		for (const auto &[key, item] : p_scene.items) {
			double margin;
			const bool hit = segment_hits(from, to, item.box, margin);
			if (margin > 1e-3) {
				EXPECT_EQ(ray_found.count(key) != 0, hit) << "segment " << q << " item " << key;
			}
		}

		// Rotated boxes: the reported set is the stated test and includes
		// every box that truly meets the volume.
		const OrientedBox obb = random_oriented_box(p_scene);
		const std::set<uintptr_t> convex_found = collect([&](const auto &p_handler) { tree.convex_query(obb.planes, 6, obb.corners, 8, p_handler); });
		p_scene.convex_hits += convex_found.size();
		for (const auto &[key, item] : p_scene.items) {
			double margin;
			const bool may_hit = convex_may_hit(obb, item.box, margin);
			if (margin > 1e-2) {
				EXPECT_EQ(convex_found.count(key) != 0, may_hit) << "convex " << q << " item " << key;
			}
			const bool overlaps = truly_overlaps(obb, item.box, margin);
			if (overlaps && margin > 1e-2) {
				EXPECT_EQ(convex_found.count(key), 1u) << "convex " << q << " missed item " << key;
			}
		}
	}
}

TEST(DynamicBVH, RandomScenesAgreeWithBruteForce) {
	for (uint32_t seed : { 1u, 2u, 3u, 4u }) {
		SCOPED_TRACE(seed);
		Scene scene(seed);
		for (int step = 0; step < 600; step++) {
			const int op = scene.below(100);
			if (op < 45 || scene.items.size() < 8) {
				const uintptr_t key = scene.next_tag++;
				const AABB bx = scene.random_box();
				scene.items[key] = { scene.tree.insert(bx, tag(key)), bx };
			} else if (op < 75) {
				Item &item = scene.items[scene.random_tag()];
				AABB bx = scene.random_box();
				if (scene.below(4) == 0) {
					bx = item.box; // unchanged
				} else if (scene.below(2) == 0) {
					bx.position = item.box.position + scene.random_point(2); // a small move
				}
				EXPECT_EQ(scene.tree.update(item.id, bx), Volume(bx) != Volume(item.box));
				item.box = bx;
			} else if (op < 90) {
				const uintptr_t key = scene.random_tag();
				scene.tree.remove(scene.items[key].id);
				scene.items.erase(key);
			} else if (op < 95) {
				scene.tree.optimize_incremental(scene.below(12) - 1);
			} else if (op < 98) {
				const int thresholds[] = { 2, 3, 8, 128 };
				scene.tree.optimize_top_down(thresholds[scene.below(4)]);
			} else if (scene.items.size() <= 200) {
				scene.tree.optimize_bottom_up();
			}
			if (step % 25 == 24) {
				check_queries(scene);
				if (HasFatalFailure()) {
					return;
				}
			}
		}
		check_queries(scene);
		EXPECT_GT(scene.box_hits, 300u);
		EXPECT_GT(scene.ray_hits, 100u);
		EXPECT_GT(scene.convex_hits, 500u);
		scene.tree.clear();
		EXPECT_EQ(scene.tree.get_leaf_count(), 0);
	}
}

} // namespace test_dynamic_bvh
