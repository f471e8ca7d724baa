#include "core/input/motion_sensor_fusion.h"

#include "core/math/math_funcs.h"

#include <algorithm>

namespace motion_sensor_fusion_local {

// Time constants of the pull of gravity towards the measured direction.
constexpr float STEADY_CORRECTION_TIME = 0.1f;
constexpr float SHAKEN_CORRECTION_TIME = 2.0f;
// The shakiness at which the slow correction is fully in force: a deviation
// of the acceleration magnitude from gravity's, in g, plus the rotation rate
// in units of 100 degrees per second.
constexpr float FULL_SHAKE = 0.5f;
// How quickly the shakiness follows the latest sample.
constexpr float SHAKE_SMOOTHING_TIME = 0.2f;

float blend_factor(float p_delta, float p_time) {
	if (p_delta <= 0.0f) {
		return 0.0f;
	}
	return 1.0f - Math::exp(-p_delta / p_time);
}

} // namespace motion_sensor_fusion_local

void MotionSensorFusion::reset_to_defaults() {
	reset_calibration();
	calibrated_gyro = Vector3();
	gravity_estimate = Vector3();
	acceleration_estimate = Vector3();
	shakiness = 0.0f;
}

void MotionSensorFusion::reset_calibration() {
	gyro_offset_sum = Vector3();
	accel_magnitude_sum = 0.0f;
	sample_count = 0;
}

Vector3 MotionSensorFusion::get_gyro_offset() const {
	return sample_count > 0 ? gyro_offset_sum / real_t(sample_count) : Vector3();
}

void MotionSensorFusion::process_sample(const Vector3 &p_gyro, const Vector3 &p_accel, float p_delta) {
	using namespace motion_sensor_fusion_local;
	if (p_gyro == Vector3() && p_accel == Vector3()) {
		return;
	}
	const float accel_length = float(p_accel.length());
	if (calibrating) {
		gyro_offset_sum += p_gyro;
		accel_magnitude_sum += accel_length;
		sample_count++;
	}
	calibrated_gyro = p_gyro - get_gyro_offset();

	// Carry gravity along with the controller's rotation: a direction fixed
	// in the world turns the other way in the controller's frame.
	const float rate = float(calibrated_gyro.length());
	const float angle = rate * float(Math::PI / 180.0) * (p_delta > 0.0f ? p_delta : 0.0f);
	if (angle > 0.0f && gravity_estimate != Vector3()) {
		gravity_estimate = gravity_estimate.rotated(calibrated_gyro / rate, -angle);
	}

	if (accel_length > 0.0f && Math::is_finite(accel_length)) {
		const float magnitude = (sample_count > 0 && accel_magnitude_sum > 0.0f) ? accel_magnitude_sum / float(sample_count) : 1.0f;
		const Vector3 target = -p_accel / accel_length * magnitude;
		const float shake = Math::abs(accel_length - magnitude) + rate / 100.0f;
		shakiness += (shake - shakiness) * blend_factor(p_delta, SHAKE_SMOOTHING_TIME);
		if (gravity_estimate == Vector3()) {
			gravity_estimate = target;
		} else {
			const float weight = std::min(std::max(shakiness / FULL_SHAKE, 0.0f), 1.0f);
			const float correction_time = STEADY_CORRECTION_TIME + (SHAKEN_CORRECTION_TIME - STEADY_CORRECTION_TIME) * weight;
			gravity_estimate += (target - gravity_estimate) * blend_factor(p_delta, correction_time);
		}
	}
	acceleration_estimate = p_accel + gravity_estimate;
}
