#pragma once

// What the point-graph and the grid searches share, for their sources only:
// the open-list order and the call of a cost override that a script or a
// native extension supplies.

#include "core/object/object.h"
#include "core/object/overridable_method.h"
#include "core/object/property_info.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"

namespace a_star_common {

// Open-list order over points with f_score and g_score: true when p_a is
// worse than p_b (a higher f_score, or the same f_score nearer the start).
// The heap keeps a point that nothing is better than on top.
template <typename P>
struct WorsePoint {
	QUARN_FORCE_INLINE bool operator()(const P *p_a, const P *p_b) const {
		if (p_a->f_score > p_b->f_score) {
			return true;
		}
		if (p_a->f_score < p_b->f_score) {
			return false;
		}
		return p_a->g_score < p_b->g_score;
	}
};

// The open list of one search over points P (g_score, f_score, reach_cost,
// remaining_estimate, came_from and the pass marks), kept as a heap with the
// best point on top.
template <typename P>
class OpenList {
	LocalVector<P *> points;
	SortArray<P *, WorsePoint<P>> sorter;
	const uint64_t pass;

public:
	explicit OpenList(uint64_t p_pass) :
			pass(p_pass) {}

	bool is_empty() const { return points.is_empty(); }
	P *best() const { return points[0]; }

	// The first point, with its two estimates to the end (the searches ask
	// the cost function twice, and an override may answer apart).
	void start(P *p_begin, real_t p_f_score, real_t p_remaining_estimate) {
		p_begin->g_score = 0;
		p_begin->f_score = p_f_score;
		p_begin->reach_cost = 0;
		p_begin->remaining_estimate = p_remaining_estimate;
		points.push_back(p_begin);
	}

	// Takes the best point off the list and closes it for this pass.
	void close_best() {
		P *p = points[0];
		sorter.pop_heap(0, points.size(), points.ptr());
		points.remove_at(points.size() - 1);
		p->closed_in_pass = pass;
	}

	// Offers p_to the route through p_from at cost p_tentative: a point not
	// met in this pass joins the list; a better route replaces the old one and
	// lifts the point in the heap; a route no better is dropped. p_estimate()
	// gives p_to's estimate to the end, asked only for a route taken.
	template <typename E>
	void offer(P *p_from, P *p_to, real_t p_tentative, const E &p_estimate) {
		bool new_point = false;
		if (p_to->opened_in_pass != pass) {
			p_to->opened_in_pass = pass;
			points.push_back(p_to);
			new_point = true;
		} else if (p_tentative >= p_to->g_score) {
			return;
		}

		p_to->came_from = p_from;
		p_to->g_score = p_tentative;
		p_to->reach_cost = p_tentative;
		p_to->f_score = p_tentative + p_estimate();
		p_to->remaining_estimate = p_to->f_score - p_to->g_score;

		if (new_point) {
			sorter.push_heap(0, points.size(), points.ptr());
		} else {
			int64_t index = 0;
			while (points[index] != p_to) {
				index++;
			}
			sorter.push_heap(0, index, 0, p_to, points.ptr());
		}
	}
};

// Makes p the closest point reached so far when it lies nearer the end than
// r_closest, or as near but reached more cheaply.
template <typename P>
QUARN_FORCE_INLINE void note_closest(P *&r_closest, P *p) {
	if (r_closest == nullptr || r_closest->remaining_estimate > p->remaining_estimate || (r_closest->remaining_estimate == p->remaining_estimate && r_closest->reach_cost > p->reach_cost)) {
		r_closest = p;
	}
}

// The signature hash of an override taking two arguments of p_arg_type.
inline uint32_t override_hash(const char *p_name, Variant::Type p_arg_type, Variant::Type p_return_type, const char *p_arg_a, const char *p_arg_b) {
	MethodInfo info(p_name);
	info.flags = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
	info.return_value = PropertyInfo(p_return_type, "");
	info.arguments.push_back(PropertyInfo(p_arg_type, p_arg_a));
	info.arguments.push_back(PropertyInfo(p_arg_type, p_arg_b));
	return info.signature_hash();
}

// The answer of a script or extension override of p_name with the two
// arguments: true with r_result set when one answered. An object with
// neither a script nor an extension costs two tests.
template <typename R, typename A>
bool call_override(const Object *p_object, const char *p_name, void *&r_function, uint32_t (*p_hash)(), const A &p_a, const A &p_b, R &r_result) {
	if (p_object->get_script_instance() == nullptr && p_object->_get_extension() == nullptr) {
		return false;
	}
	const StringName name(p_name);
	const Variant args[2] = { Variant(p_a), Variant(p_b) };
	const Variant *arg_pointers[2] = { &args[0], &args[1] };
	Variant ret;
	if (OverridableMethod::call_script(p_object, name, arg_pointers, 2, ret)) {
		r_result = R(ret);
		return true;
	}
	if (p_object->_get_extension() == nullptr) {
		return false;
	}
	const void *native_args[2] = { &p_a, &p_b };
	if constexpr (std::is_same_v<R, bool>) {
		uint8_t native = 0;
		if (OverridableMethod::call_extension(p_object, r_function, name, p_hash(), native_args, &native)) {
			r_result = native != 0;
			return true;
		}
	} else {
		double native = 0;
		if (OverridableMethod::call_extension(p_object, r_function, name, p_hash(), native_args, &native)) {
			r_result = R(native);
			return true;
		}
	}
	return false;
}

} // namespace a_star_common
