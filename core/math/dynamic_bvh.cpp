#include "core/math/dynamic_bvh.h"

#include <cstdlib>
#include <limits>
#include <utility>

// Nodes.

DynamicBVH::Node *DynamicBVH::_create_node(Node *p_parent, void *p_data) {
	Node *node = node_allocator.alloc();
	node->parent = p_parent;
	node->data = p_data;
	return node;
}

DynamicBVH::Node *DynamicBVH::_create_node_with_volume(Node *p_parent, const Volume &p_volume, void *p_data) {
	Node *node = _create_node(p_parent, p_data);
	node->volume = p_volume;
	return node;
}

void DynamicBVH::_delete_node(Node *p_node) {
	node_allocator.free(p_node);
}

// Children before parents, first child before second. Iterative, so that a
// deep tree cannot exhaust the call stack.
void DynamicBVH::_recurse_delete_node(Node *p_node) {
	struct Pending {
		Node *node;
		bool expanded;
	};
	LocalVector<Pending> stack;
	stack.push_back({ p_node, false });
	while (!stack.is_empty()) {
		const uint32_t top = stack.size() - 1;
		Node *node = stack[top].node;
		if (node->is_internal() && !stack[top].expanded) {
			stack[top].expanded = true;
			stack.push_back({ node->children[1], false });
			stack.push_back({ node->children[0], false });
			continue;
		}
		stack.resize(top);
		_delete_node(node);
	}
}

// Insertion and removal.

void DynamicBVH::_insert_leaf(Node *p_root, Node *p_leaf) {
	if (bvh_root == nullptr) {
		bvh_root = p_leaf;
		p_leaf->parent = nullptr;
		return;
	}

	// Down to the leaf nearest the new one; ties go to the second child.
	Node *root = p_root;
	while (root->is_internal()) {
		const real_t proximity0 = p_leaf->volume.get_proximity_to(root->children[0]->volume);
		const real_t proximity1 = p_leaf->volume.get_proximity_to(root->children[1]->volume);
		root = root->children[proximity0 < proximity1 ? 0 : 1];
	}

	Node *prev = root->parent;
	Node *node = _create_node_with_volume(prev, p_leaf->volume.merge(root->volume), nullptr);
	if (prev != nullptr) {
		prev->children[root->get_index_in_parent()] = node;
		node->children[0] = root;
		root->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		// Grow the ancestors until one already holds the new box.
		do {
			if (prev->volume.contains(node->volume)) {
				break;
			}
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			node = prev;
			prev = node->parent;
		} while (prev != nullptr);
	} else {
		node->children[0] = root;
		root->parent = node;
		node->children[1] = p_leaf;
		p_leaf->parent = node;
		bvh_root = node;
	}
}

DynamicBVH::Node *DynamicBVH::_remove_leaf(Node *p_leaf) {
	if (p_leaf == bvh_root) {
		bvh_root = nullptr;
		return nullptr;
	}

	Node *parent = p_leaf->parent;
	Node *prev = parent->parent;
	Node *sibling = parent->children[1 - p_leaf->get_index_in_parent()];
	if (prev != nullptr) {
		prev->children[parent->get_index_in_parent()] = sibling;
		sibling->parent = prev;
		_delete_node(parent);
		// Shrink the ancestors until one comes out unchanged.
		while (prev != nullptr) {
			const Volume old_volume = prev->volume;
			prev->volume = prev->children[0]->volume.merge(prev->children[1]->volume);
			if (old_volume != prev->volume) {
				prev = prev->parent;
			} else {
				break;
			}
		}
		return prev != nullptr ? prev : bvh_root;
	}

	bvh_root = sibling;
	sibling->parent = nullptr;
	_delete_node(parent);
	return bvh_root;
}

void DynamicBVH::_update(Node *p_leaf) {
	Node *root = _remove_leaf(p_leaf);
	if (root != nullptr) {
		root = bvh_root;
	}
	_insert_leaf(root, p_leaf);
}

DynamicBVH::ID DynamicBVH::insert(const AABB &p_box, void *p_userdata) {
	Node *leaf = _create_node_with_volume(nullptr, Volume(p_box), p_userdata);
	_insert_leaf(bvh_root, leaf);
	leaf_count++;

	ID id;
	id.node = leaf;
	return id;
}

bool DynamicBVH::update(const ID &p_id, const AABB &p_box) {
	ERR_FAIL_COND_V(!p_id.is_valid(), false);
	Node *leaf = p_id.node;

	const Volume volume(p_box);
	if (leaf->volume == volume) {
		return false;
	}

	Node *base = _remove_leaf(leaf);
	if (base != nullptr) {
		if (lookahead >= 0) {
			for (int i = 0; (i < lookahead) && (base->parent != nullptr); i++) {
				base = base->parent;
			}
		} else {
			base = bvh_root;
		}
	}
	leaf->volume = volume;
	_insert_leaf(base, leaf);
	return true;
}

void DynamicBVH::remove(const ID &p_id) {
	ERR_FAIL_COND(!p_id.is_valid());
	Node *leaf = p_id.node;
	_remove_leaf(leaf);
	_delete_node(leaf);
	leaf_count--;
}

void DynamicBVH::clear() {
	if (bvh_root != nullptr) {
		_recurse_delete_node(bvh_root);
	}
	lookahead = -1;
	opath = 0;
	leaf_count = 0;
	bvh_root = nullptr;
}

// Rebuilds.

void DynamicBVH::_fetch_leaves(Node *p_root, LocalVector<Node *> &r_leaves, int p_depth) {
	// An internal node above the depth limit is freed once both of its
	// subtrees are done; the rest are collected in order.
	struct Pending {
		Node *node;
		int depth;
		bool expanded;
	};
	LocalVector<Pending> stack;
	stack.push_back({ p_root, p_depth, false });
	while (!stack.is_empty()) {
		const uint32_t top = stack.size() - 1;
		const Pending pending = stack[top];
		if (pending.node->is_internal() && pending.depth != 0) {
			if (!pending.expanded) {
				stack[top].expanded = true;
				stack.push_back({ pending.node->children[1], pending.depth - 1, false });
				stack.push_back({ pending.node->children[0], pending.depth - 1, false });
				continue;
			}
			stack.resize(top);
			_delete_node(pending.node);
		} else {
			stack.resize(top);
			r_leaves.push_back(pending.node);
		}
	}
}

DynamicBVH::Volume DynamicBVH::_bounds(Node **p_leaves, int p_count) {
	Volume volume = p_leaves[0]->volume;
	for (int i = 1; i < p_count; i++) {
		volume = volume.merge(p_leaves[i]->volume);
	}
	return volume;
}

int DynamicBVH::_split(Node **p_leaves, int p_count, const Vector3 &p_org, const Vector3 &p_axis) {
	int begin = 0;
	int end = p_count;
	for (;;) {
		while (begin != end && p_leaves[begin]->volume.is_left_of_axis(p_org, p_axis)) {
			begin++;
		}
		if (begin == end) {
			break;
		}
		while (begin != end && !p_leaves[end - 1]->volume.is_left_of_axis(p_org, p_axis)) {
			end--;
		}
		if (begin == end) {
			break;
		}
		end--;
		std::swap(p_leaves[begin], p_leaves[end]);
		begin++;
	}
	return begin;
}

void DynamicBVH::_bottom_up(Node **leaves, int p_count) {
	while (p_count > 1) {
		// Costs that are all NaN or infinite give no order; the first pair is
		// taken then, so that every leaf still ends up in the tree.
		real_t minsize = std::numeric_limits<real_t>::infinity();
		int minidx[2] = { 0, 1 };
		for (int i = 0; i < p_count; i++) {
			for (int j = i + 1; j < p_count; j++) {
				const real_t sz = leaves[i]->volume.merge(leaves[j]->volume).get_cost();
				if (sz < minsize) {
					minsize = sz;
					minidx[0] = i;
					minidx[1] = j;
				}
			}
		}
		Node *n[] = { leaves[minidx[0]], leaves[minidx[1]] };
		Node *p = _create_node_with_volume(nullptr, n[0]->volume.merge(n[1]->volume), nullptr);
		p->children[0] = n[0];
		p->children[1] = n[1];
		n[0]->parent = p;
		n[1]->parent = p;
		leaves[minidx[0]] = p;
		leaves[minidx[1]] = leaves[p_count - 1];
		p_count--;
	}
}

DynamicBVH::Node *DynamicBVH::_top_down(Node **leaves, int p_count, int p_bu_threshold) {
	static const Vector3 axis[] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

	ERR_FAIL_COND_V(p_bu_threshold <= 1, nullptr);
	if (p_count <= 1) {
		return leaves[0];
	}
	if (p_count <= p_bu_threshold) {
		_bottom_up(leaves, p_count);
		return leaves[0];
	}

	const Volume vol = _bounds(leaves, p_count);
	const Vector3 org = vol.get_center();
	int splitcount[3][2] = { { 0, 0 }, { 0, 0 }, { 0, 0 } };
	for (int i = 0; i < p_count; i++) {
		const Vector3 x = leaves[i]->volume.get_center() - org;
		for (int j = 0; j < 3; j++) {
			splitcount[j][axis[j].dot(x) > 0 ? 1 : 0]++;
		}
	}

	// The axis that splits most evenly, the first one on a tie.
	int bestaxis = -1;
	int bestmidp = p_count;
	for (int i = 0; i < 3; i++) {
		if ((splitcount[i][0] > 0) && (splitcount[i][1] > 0)) {
			const int midp = std::abs(splitcount[i][0] - splitcount[i][1]);
			if (midp < bestmidp) {
				bestaxis = i;
				bestmidp = midp;
			}
		}
	}

	int partition;
	if (bestaxis >= 0) {
		partition = _split(leaves, p_count, org, axis[bestaxis]);
		if (QUARN_UNLIKELY(partition == 0 || partition == p_count)) {
			// Only NaN centres (counted on the negative side, yet not left of
			// the axis) get here. Splitting in the middle keeps every leaf.
			report_error(FUNCTION_STR, __FILE__, __LINE__, QUARN_ERR_COND_TEXT(partition == 0 || partition == p_count));
			partition = p_count / 2 + 1;
		}
	} else {
		partition = p_count / 2 + 1;
	}

	Node *node = _create_node_with_volume(nullptr, vol, nullptr);
	node->children[0] = _top_down(&leaves[0], partition, p_bu_threshold);
	node->children[1] = _top_down(&leaves[partition], p_count - partition, p_bu_threshold);
	node->children[0]->parent = node;
	node->children[1]->parent = node;
	return node;
}

void DynamicBVH::optimize_bottom_up() {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> leaves;
	_fetch_leaves(bvh_root, leaves);
	_bottom_up(leaves.ptr(), int(leaves.size()));
	bvh_root = leaves[0];
}

void DynamicBVH::optimize_top_down(int p_bu_threshold) {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> leaves;
	_fetch_leaves(bvh_root, leaves);
	Node *root = _top_down(leaves.ptr(), int(leaves.size()), p_bu_threshold);
	if (root == nullptr) {
		// The threshold was refused (and reported) before anything was built.
		// The leaves are already out of the tree, so they are rebuilt with the
		// smallest threshold accepted.
		root = _top_down(leaves.ptr(), int(leaves.size()), 2);
	}
	bvh_root = root;
}

// Incremental optimisation.

DynamicBVH::Node *DynamicBVH::_node_sort(Node *n, Node *&r) {
	ERR_FAIL_COND_V(!n->is_internal(), nullptr);
	Node *p = n->parent;
	// Only a parent at a higher address changes place with its child.
	if (p == nullptr || reinterpret_cast<uintptr_t>(p) <= reinterpret_cast<uintptr_t>(n)) {
		return n;
	}

	const int i = n->get_index_in_parent();
	const int j = 1 - i;
	Node *s = p->children[j];
	Node *q = p->parent;
	ERR_FAIL_COND_V(n != p->children[i], nullptr);
	if (q != nullptr) {
		q->children[p->get_index_in_parent()] = n;
	} else {
		r = n;
	}
	s->parent = n;
	p->parent = n;
	n->parent = q;
	p->children[0] = n->children[0];
	p->children[1] = n->children[1];
	n->children[0]->parent = p;
	n->children[1]->parent = p;
	n->children[i] = p;
	n->children[j] = s;
	std::swap(p->volume, n->volume);
	return p;
}

void DynamicBVH::optimize_incremental(int p_passes) {
	if (p_passes < 0) {
		p_passes = leaf_count;
	}
	if (bvh_root == nullptr || p_passes <= 0) {
		return;
	}
	do {
		Node *node = bvh_root;
		unsigned bit = 0;
		while (node->is_internal()) {
			node = _node_sort(node, bvh_root)->children[(opath >> bit) & 1];
			bit = (bit + 1) & (sizeof(unsigned) * 8 - 1);
		}
		_update(node);
		opath++;
	} while (--p_passes);
}

// Inspection.

void DynamicBVH::set_index(uint32_t p_index) {
	ERR_FAIL_COND(bvh_root != nullptr);
	index = p_index;
}

int DynamicBVH::get_max_depth() const {
	if (bvh_root == nullptr) {
		return 0;
	}
	struct Pending {
		const Node *node;
		int depth;
	};
	LocalVector<Pending> stack;
	stack.push_back({ bvh_root, 1 });
	int max_depth = 0;
	while (!stack.is_empty()) {
		const Pending pending = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (pending.node->is_internal()) {
			stack.push_back({ pending.node->children[0], pending.depth + 1 });
			stack.push_back({ pending.node->children[1], pending.depth + 1 });
		} else if (pending.depth > max_depth) {
			max_depth = pending.depth;
		}
	}
	return max_depth;
}

void DynamicBVH::extract_leaves(List<ID> *r_elements) {
	if (bvh_root == nullptr) {
		return;
	}
	LocalVector<Node *> stack;
	stack.push_back(bvh_root);
	while (!stack.is_empty()) {
		Node *node = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		if (node->is_internal()) {
			stack.push_back(node->children[1]);
			stack.push_back(node->children[0]);
		} else {
			ID id;
			id.node = node;
			r_elements->push_back(id);
		}
	}
}

// Queries.

void DynamicBVH::_grow_query_stack(Node **&r_stack, LocalVector<Node *> &r_aux, Node **p_local, int &r_threshold) {
	if (r_stack == p_local) {
		r_aux.resize(QUERY_LOCAL_STACK_SIZE * 2);
		for (int i = 0; i < QUERY_LOCAL_STACK_SIZE; i++) {
			r_aux[i] = p_local[i];
		}
	} else {
		r_aux.resize(r_aux.size() * 2);
	}
	r_stack = r_aux.ptr();
	r_threshold = int(r_aux.size()) - 2;
}

DynamicBVH::DynamicBVH() {
	bvh_root = nullptr;
	lookahead = -1;
	leaf_count = 0;
	opath = 0;
	index = 0;
}

DynamicBVH::~DynamicBVH() {
	clear();
}
