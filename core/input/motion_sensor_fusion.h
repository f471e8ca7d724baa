#pragma once

// The motion state of one joypad with motion sensors: the gyroscope offset
// calibration, the calibrated rotation rate and estimates of gravity and of
// the acceleration without gravity, all in the controller's frame.
//
// Units: degrees per second for rotation, standard gravities (g) for
// acceleration, seconds for time. Samples arrive with the accelerometer's
// sign flipped, so a controller lying still reads gravity's direction;
// `gravity_estimate` then points the other way, and `acceleration_estimate`
// (reading plus gravity) is near zero.
//
// Gravity is carried along with the rotation the gyroscope measures and
// pulled, at every sample, towards the reversed accelerometer direction
// scaled to the mean calibrated acceleration magnitude (1 g without a
// calibration): quickly while the controller is steady, slowly while it is
// shaken. Gyroscope offsets are learnt only in manual calibration mode.

#include "core/math/vector3.h"

#include <cstdint>

class MotionSensorFusion {
public:
	// Sum of the gyroscope readings taken while calibrating, or an offset
	// set directly; the offset in force is the sum over `sample_count`.
	Vector3 gyro_offset_sum;
	// Sum of the accelerometer magnitudes taken while calibrating.
	float accel_magnitude_sum = 0.0f;
	int32_t sample_count = 0;
	// Manual calibration mode: while set, every sample not entirely zero
	// is added to the sums.
	bool calibrating = false;

	Vector3 calibrated_gyro;
	Vector3 gravity_estimate;
	Vector3 acceleration_estimate;

	// Empties the sums and zeroes the outputs and the smoothing state;
	// leaves `calibrating` unchanged.
	void reset_to_defaults();
	// Empties the three sums only.
	void reset_calibration();
	// One sample: the gyroscope in degrees per second, the accelerometer
	// in g (sign flipped), the time since the last sample in seconds. A
	// sample whose six components are all exactly zero changes nothing.
	void process_sample(const Vector3 &p_gyro, const Vector3 &p_accel, float p_delta);

	// The offset in force; zero without samples.
	Vector3 get_gyro_offset() const;

private:
	// How shaken the controller is, smoothed over recent samples: 0 when
	// steady.
	float shakiness = 0.0f;
};
