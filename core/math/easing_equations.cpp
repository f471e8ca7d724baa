#include "core/math/easing_equations.h"

namespace Easing {

const EaseFunc table[TRANSITION_COUNT][EASE_COUNT] = {
	{ &Linear::in, &Linear::in, &Linear::in, &Linear::in },
	{ &Sine::in, &Sine::out, &Sine::in_out, &Sine::out_in },
	{ &Quint::in, &Quint::out, &Quint::in_out, &Quint::out_in },
	{ &Quart::in, &Quart::out, &Quart::in_out, &Quart::out_in },
	{ &Quad::in, &Quad::out, &Quad::in_out, &Quad::out_in },
	{ &Expo::in, &Expo::out, &Expo::in_out, &Expo::out_in },
	{ &Elastic::in, &Elastic::out, &Elastic::in_out, &Elastic::out_in },
	{ &Cubic::in, &Cubic::out, &Cubic::in_out, &Cubic::out_in },
	{ &Circ::in, &Circ::out, &Circ::in_out, &Circ::out_in },
	{ &Bounce::in, &Bounce::out, &Bounce::in_out, &Bounce::out_in },
	{ &Back::in, &Back::out, &Back::in_out, &Back::out_in },
	{ &Spring::in, &Spring::out, &Spring::in_out, &Spring::out_in },
};

} // namespace Easing
