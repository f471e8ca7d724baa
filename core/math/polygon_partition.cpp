#include "core/math/polygon_partition.h"

#include "core/templates/local_vector.h"

#include <cmath>

void PartitionPolygon::Allocate(int p_count) {
	points.resize(0);
	if (p_count > 0) {
		points.resize(p_count);
	}
	num_points = int(points.size());
}

void PartitionPolygon::SetTriangle(const Vector2 &p_a, const Vector2 &p_b, const Vector2 &p_c) {
	Allocate(3);
	Vector2 *w = points.ptrw();
	w[0] = p_a;
	w[1] = p_b;
	w[2] = p_c;
}

int PartitionPolygon::ComputeOrientation() const {
	const Vector2 *p = points.ptr();
	double area = 0;
	for (int i1 = 0; i1 < num_points; i1++) {
		int i2 = i1 + 1;
		if (i2 == num_points) {
			i2 = 0;
		}
		area += double(p[i1].x * p[i2].y - p[i1].y * p[i2].x);
	}
	if (area > 0) {
		return ORIENTATION_CCW;
	}
	if (area < 0) {
		return ORIENTATION_CW;
	}
	return ORIENTATION_NONE;
}

void PartitionPolygon::Reverse() {
	points.reverse();
}

void PartitionPolygon::ForceOrientation(int p_orientation) {
	int orientation = ComputeOrientation();
	if (orientation != ORIENTATION_NONE && orientation != p_orientation) {
		Reverse();
	}
}

bool PolygonPartition::IsLeftTurn(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	real_t tmp = (p_p3.y - p_p1.y) * (p_p2.x - p_p1.x) - (p_p3.x - p_p1.x) * (p_p2.y - p_p1.y);
	return tmp > 0;
}

bool PolygonPartition::IsRightTurn(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3) {
	real_t tmp = (p_p3.y - p_p1.y) * (p_p2.x - p_p1.x) - (p_p3.x - p_p1.x) * (p_p2.y - p_p1.y);
	return tmp < 0;
}

bool PolygonPartition::IsInsideTriangle(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p) {
	if (IsLeftTurn(p_p1, p_p, p_p2)) {
		return false;
	}
	if (IsLeftTurn(p_p2, p_p, p_p3)) {
		return false;
	}
	if (IsLeftTurn(p_p3, p_p, p_p1)) {
		return false;
	}
	return true;
}

bool PolygonPartition::IsInCone(const Vector2 &p_p1, const Vector2 &p_p2, const Vector2 &p_p3, const Vector2 &p_p) {
	if (IsLeftTurn(p_p1, p_p2, p_p3)) {
		return IsLeftTurn(p_p1, p_p2, p_p) && IsLeftTurn(p_p2, p_p3, p_p);
	}
	return IsLeftTurn(p_p1, p_p2, p_p) || IsLeftTurn(p_p2, p_p3, p_p);
}

bool PolygonPartition::SegmentsCross(const Vector2 &p_a1, const Vector2 &p_a2, const Vector2 &p_b1, const Vector2 &p_b2) {
	if (p_a1 == p_b1 || p_a1 == p_b2 || p_a2 == p_b1 || p_a2 == p_b2) {
		return false;
	}
	Vector2 n_a(p_a2.y - p_a1.y, p_a1.x - p_a2.x);
	Vector2 n_b(p_b2.y - p_b1.y, p_b1.x - p_b2.x);

	real_t d11 = (p_a1.x - p_b1.x) * n_b.x + (p_a1.y - p_b1.y) * n_b.y;
	real_t d12 = (p_a2.x - p_b1.x) * n_b.x + (p_a2.y - p_b1.y) * n_b.y;
	if (double(d11) * double(d12) > 0) {
		return false;
	}
	real_t d21 = (p_b1.x - p_a1.x) * n_a.x + (p_b1.y - p_a1.y) * n_a.y;
	real_t d22 = (p_b2.x - p_a1.x) * n_a.x + (p_b2.y - p_a1.y) * n_a.y;
	if (double(d21) * double(d22) > 0) {
		return false;
	}
	return true;
}

Vector2 PolygonPartition::NormalizeVector(const Vector2 &p_v) {
	real_t n = std::sqrt(p_v.x * p_v.x + p_v.y * p_v.y);
	if (n != 0) {
		return Vector2(p_v.x / n, p_v.y / n);
	}
	return Vector2(0, 0);
}

double PolygonPartition::PointDistance(const Vector2 &p_a, const Vector2 &p_b) {
	real_t dx = p_b.x - p_a.x;
	real_t dy = p_b.y - p_a.y;
	return std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
}

int PolygonPartition::BridgeHoles(const PartitionPolygonList *p_in, PartitionPolygonList *r_out) {
	bool any_hole = false;
	for (const PartitionPolygon &poly : *p_in) {
		if (poly.IsHole()) {
			if (poly.GetNumPoints() == 0) {
				return 0; // No point to bridge from.
			}
			any_hole = true;
		}
	}
	if (!any_hole) {
		for (const PartitionPolygon &poly : *p_in) {
			r_out->push_back(poly);
		}
		return 1;
	}

	PartitionPolygonList polys;
	for (const PartitionPolygon &poly : *p_in) {
		polys.push_back(poly);
	}

	while (true) {
		// The rightmost hole point; the first one found wins ties.
		PartitionPolygonList::Element *hole_elem = nullptr;
		int hole_index = 0;
		for (PartitionPolygonList::Element *e = polys.front(); e; e = e->next()) {
			const PartitionPolygon &poly = e->get();
			if (!poly.IsHole()) {
				continue;
			}
			if (!hole_elem) {
				hole_elem = e;
				hole_index = 0;
			}
			for (int i = 0; i < poly.GetNumPoints(); i++) {
				if (poly[i].x > hole_elem->get()[hole_index].x) {
					hole_elem = e;
					hole_index = i;
				}
			}
		}
		if (!hole_elem) {
			break;
		}
		const Vector2 hole_point = hole_elem->get()[hole_index];

		// An outer vertex to the right that sees the hole point inside its
		// corner, through no edge, preferring the smallest turn away from the
		// +x direction.
		bool found = false;
		PartitionPolygonList::Element *outer_elem = nullptr;
		int outer_index = 0;
		Vector2 best_point;
		for (PartitionPolygonList::Element *e = polys.front(); e; e = e->next()) {
			const PartitionPolygon &poly = e->get();
			if (poly.IsHole()) {
				continue;
			}
			int n = poly.GetNumPoints();
			for (int i = 0; i < n; i++) {
				if (poly[i].x <= hole_point.x) {
					continue;
				}
				if (!IsInCone(poly[(i + n - 1) % n], poly[i], poly[(i + 1) % n], hole_point)) {
					continue;
				}
				const Vector2 candidate = poly[i];
				if (found) {
					Vector2 to_candidate = NormalizeVector(candidate - hole_point);
					Vector2 to_best = NormalizeVector(best_point - hole_point);
					if (to_best.x > to_candidate.x) {
						continue;
					}
				}
				bool visible = true;
				for (PartitionPolygonList::Element *e2 = polys.front(); e2 && visible; e2 = e2->next()) {
					const PartitionPolygon &other = e2->get();
					if (other.IsHole()) {
						continue;
					}
					int n2 = other.GetNumPoints();
					for (int i2 = 0; i2 < n2; i2++) {
						if (SegmentsCross(hole_point, candidate, other[i2], other[(i2 + 1) % n2])) {
							visible = false;
							break;
						}
					}
				}
				if (visible) {
					found = true;
					best_point = candidate;
					outer_elem = e;
					outer_index = i;
				}
			}
		}
		if (!found) {
			return 0;
		}

		const PartitionPolygon &hole = hole_elem->get();
		const PartitionPolygon &outer = outer_elem->get();
		int hole_count = hole.GetNumPoints();
		int outer_count = outer.GetNumPoints();
		PartitionPolygon merged;
		merged.Allocate(hole_count + outer_count + 2);
		int k = 0;
		for (int i = 0; i <= outer_index; i++) {
			merged[k++] = outer[i];
		}
		for (int i = 0; i <= hole_count; i++) {
			merged[k++] = hole[(i + hole_index) % hole_count];
		}
		for (int i = outer_index; i < outer_count; i++) {
			merged[k++] = outer[i];
		}

		polys.erase(hole_elem);
		polys.erase(outer_elem);
		polys.push_back(merged);
	}

	for (const PartitionPolygon &poly : polys) {
		r_out->push_back(poly);
	}
	return 1;
}

void PolygonPartition::UpdateVertex(EarVertex *p_vertex, const EarVertex *p_vertices, int p_count) {
	const EarVertex *a = p_vertex->previous;
	const EarVertex *c = p_vertex->next;
	const Vector2 &pa = a->position;
	const Vector2 &pb = p_vertex->position;
	const Vector2 &pc = c->position;

	p_vertex->convex = IsLeftTurn(pa, pb, pc);

	Vector2 to_a = NormalizeVector(pa - pb);
	Vector2 to_c = NormalizeVector(pc - pb);
	p_vertex->angle = to_a.x * to_c.x + to_a.y * to_c.y;

	if (!p_vertex->convex) {
		p_vertex->ear = false;
		return;
	}
	p_vertex->ear = true;
	for (int i = 0; i < p_count; i++) {
		const Vector2 &p = p_vertices[i].position;
		if (p == pb || p == pa || p == pc) {
			continue;
		}
		if (IsInsideTriangle(pa, pb, pc, p)) {
			p_vertex->ear = false;
			break;
		}
	}
}

int PolygonPartition::TriangulateEarClipping(const PartitionPolygon *p_poly, PartitionPolygonList *r_triangles) {
	int n = p_poly->GetNumPoints();
	if (n < 3) {
		return 0;
	}
	if (n == 3) {
		r_triangles->push_back(*p_poly);
		return 1;
	}

	LocalVector<EarVertex> vertices;
	vertices.resize(uint32_t(n));
	for (int i = 0; i < n; i++) {
		EarVertex &v = vertices[i];
		v.active = true;
		v.position = (*p_poly)[i];
		v.next = &vertices[i == n - 1 ? 0 : i + 1];
		v.previous = &vertices[i == 0 ? n - 1 : i - 1];
	}
	for (int i = 0; i < n; i++) {
		UpdateVertex(&vertices[i], vertices.ptr(), n);
	}

	PartitionPolygon triangle;
	for (int i = 0; i < n - 3; i++) {
		// The sharpest ear; the lowest index wins ties.
		EarVertex *ear = nullptr;
		for (int j = 0; j < n; j++) {
			EarVertex &v = vertices[j];
			if (!v.active || !v.ear) {
				continue;
			}
			if (!ear || v.angle > ear->angle) {
				ear = &v;
			}
		}
		if (!ear) {
			return 0;
		}

		triangle.SetTriangle(ear->previous->position, ear->position, ear->next->position);
		r_triangles->push_back(triangle);

		ear->active = false;
		ear->previous->next = ear->next;
		ear->next->previous = ear->previous;

		if (i == n - 4) {
			break;
		}
		UpdateVertex(ear->previous, vertices.ptr(), n);
		UpdateVertex(ear->next, vertices.ptr(), n);
	}

	for (int i = 0; i < n; i++) {
		if (vertices[i].active) {
			triangle.SetTriangle(vertices[i].previous->position, vertices[i].position, vertices[i].next->position);
			r_triangles->push_back(triangle);
			break;
		}
	}
	return 1;
}

int PolygonPartition::ConvexPartitionHertelMehlhorn(const PartitionPolygon *p_poly, PartitionPolygonList *r_parts) {
	int n = p_poly->GetNumPoints();
	if (n < 3) {
		return 0;
	}

	bool reflex = false;
	for (int i = 0; i < n; i++) {
		int prev = i == 0 ? n - 1 : i - 1;
		int next = i == n - 1 ? 0 : i + 1;
		if (IsRightTurn((*p_poly)[prev], (*p_poly)[i], (*p_poly)[next])) {
			reflex = true;
			break;
		}
	}
	if (!reflex) {
		r_parts->push_back(*p_poly);
		return 1;
	}

	PartitionPolygonList pieces;
	if (!TriangulateEarClipping(p_poly, &pieces)) {
		return 0;
	}

	for (PartitionPolygonList::Element *e1 = pieces.front(); e1; e1 = e1->next()) {
		PartitionPolygon &p = e1->get();
		for (int i1 = 0; i1 < p.GetNumPoints(); i1++) {
			int n1 = p.GetNumPoints();
			int i2 = (i1 + 1) % n1;
			const Vector2 d1 = p[i1];
			const Vector2 d2 = p[i2];

			// The first later piece sharing this edge, reversed.
			PartitionPolygonList::Element *e2 = e1->next();
			int i21 = 0;
			int i22 = 0;
			bool shared = false;
			for (; e2; e2 = e2->next()) {
				const PartitionPolygon &q = e2->get();
				int n2 = q.GetNumPoints();
				for (i21 = 0; i21 < n2; i21++) {
					if (!(q[i21] == d2)) {
						continue;
					}
					i22 = (i21 + 1) % n2;
					if (!(q[i22] == d1)) {
						continue;
					}
					shared = true;
					break;
				}
				if (shared) {
					break;
				}
			}
			if (!shared) {
				continue;
			}

			const PartitionPolygon &q = e2->get();
			int n2 = q.GetNumPoints();

			// Both corners of the diagonal must stay convex.
			if (!IsLeftTurn(p[i1 == 0 ? n1 - 1 : i1 - 1], p[i1], q[i22 == n2 - 1 ? 0 : i22 + 1])) {
				continue;
			}
			if (!IsLeftTurn(q[i21 == 0 ? n2 - 1 : i21 - 1], p[i2], p[i2 == n1 - 1 ? 0 : i2 + 1])) {
				continue;
			}

			PartitionPolygon merged;
			merged.Allocate(n1 + n2 - 2);
			int k = 0;
			for (int j = i2; j != i1; j = (j + 1) % n1) {
				merged[k++] = p[j];
			}
			for (int j = i22; j != i21; j = (j + 1) % n2) {
				merged[k++] = q[j];
			}

			pieces.erase(e2);
			p = merged;
			i1 = -1;
		}
	}

	for (const PartitionPolygon &piece : pieces) {
		r_parts->push_back(piece);
	}
	return 1;
}

int PolygonPartition::ConvexPartitionHertelMehlhorn(const PartitionPolygonList *p_in, PartitionPolygonList *r_parts) {
	PartitionPolygonList bridged;
	if (!BridgeHoles(p_in, &bridged)) {
		return 0;
	}
	for (const PartitionPolygon &poly : bridged) {
		if (!ConvexPartitionHertelMehlhorn(&poly, r_parts)) {
			return 0;
		}
	}
	return 1;
}

int PolygonPartition::TriangulateMinimumWeight(const PartitionPolygon *p_poly, PartitionPolygonList *r_triangles) {
	int n = p_poly->GetNumPoints();
	if (n < 3) {
		return 0;
	}
	const Vector2 *points = p_poly->GetPoints().ptr();

	// Row j (1 .. n - 1) holds the states (j, i) for i = 0 .. j - 1.
	LocalVector<WeightState> table;
	table.resize(uint32_t(int64_t(n) * (n - 1) / 2));
	auto state = [&table](int p_j, int p_i) -> WeightState & {
		return table[uint32_t(int64_t(p_j) * (p_j - 1) / 2 + p_i)];
	};

	for (int i = 0; i < n - 1; i++) {
		const Vector2 &p1 = points[i];
		for (int j = i + 1; j < n; j++) {
			WeightState &s = state(j, i);
			s.visible = true;
			s.weight = 0;
			s.best_vertex = -1;
			if (j == i + 1) {
				continue;
			}
			const Vector2 &p2 = points[j];
			if (!IsInCone(points[i == 0 ? n - 1 : i - 1], p1, points[i == n - 1 ? 0 : i + 1], p2)) {
				s.visible = false;
				continue;
			}
			if (!IsInCone(points[j == 0 ? n - 1 : j - 1], p2, points[j == n - 1 ? 0 : j + 1], p1)) {
				s.visible = false;
				continue;
			}
			for (int k = 0; k < n; k++) {
				if (SegmentsCross(p1, p2, points[k], points[k == n - 1 ? 0 : k + 1])) {
					s.visible = false;
					break;
				}
			}
		}
	}
	// The closing edge.
	WeightState &closing = state(n - 1, 0);
	closing.visible = true;
	closing.weight = 0;
	closing.best_vertex = -1;

	for (int gap = 2; gap < n; gap++) {
		for (int i = 0; i < n - gap; i++) {
			int j = i + gap;
			WeightState &s = state(j, i);
			if (!s.visible) {
				continue;
			}
			int best = -1;
			double min_weight = 0;
			for (int k = i + 1; k < j; k++) {
				const WeightState &left = state(k, i);
				const WeightState &right = state(j, k);
				if (!left.visible || !right.visible) {
					continue;
				}
				double d1 = k == i + 1 ? 0.0 : PointDistance(points[i], points[k]);
				double d2 = j == k + 1 ? 0.0 : PointDistance(points[k], points[j]);
				double weight = left.weight + right.weight + d1 + d2;
				if (best == -1 || weight < min_weight) {
					best = k;
					min_weight = weight;
				}
			}
			if (best == -1) {
				return 0;
			}
			s.best_vertex = best;
			s.weight = min_weight;
		}
	}

	// Emit breadth first from the closing edge.
	List<DiagonalRange> queue;
	queue.push_back({ 0, n - 1 });
	PartitionPolygon triangle;
	while (!queue.is_empty()) {
		DiagonalRange range = queue.front()->get();
		queue.pop_front();
		int k = state(range.index2, range.index1).best_vertex;
		if (k == -1) {
			return 0;
		}
		triangle.SetTriangle(points[range.index1], points[k], points[range.index2]);
		r_triangles->push_back(triangle);
		if (k > range.index1 + 1) {
			queue.push_back({ range.index1, k });
		}
		if (range.index2 > k + 1) {
			queue.push_back({ k, range.index2 });
		}
	}
	return 1;
}
