#include "core/math/quaternion.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

// Spherical interpolation between pairs of random unit quaternions at
// varying weights, against glm and Eigen in single precision.

namespace bench_quaternion {

constexpr int COUNT = 1024;

struct Pair {
	float from[4]; // x, y, z, w
	float to[4];
	float weight;
};

std::vector<Pair> make_pairs() {
	std::mt19937 rng(5);
	std::normal_distribution<float> normal;
	std::uniform_real_distribution<float> weight(0, 1);
	std::vector<Pair> v(COUNT);
	for (Pair &p : v) {
		for (float *q : { p.from, p.to }) {
			float len = 0;
			for (int k = 0; k < 4; k++) {
				q[k] = normal(rng);
				len += q[k] * q[k];
			}
			len = std::sqrt(len);
			for (int k = 0; k < 4; k++) {
				q[k] /= len;
			}
		}
		p.weight = weight(rng);
	}
	return v;
}

void BM_Quaternion_Slerp(benchmark::State &state) {
	const std::vector<Pair> pairs = make_pairs();
	std::vector<Quaternion> from(pairs.size()), to(pairs.size()), out(pairs.size());
	for (size_t i = 0; i < pairs.size(); i++) {
		from[i] = Quaternion(pairs[i].from[0], pairs[i].from[1], pairs[i].from[2], pairs[i].from[3]);
		to[i] = Quaternion(pairs[i].to[0], pairs[i].to[1], pairs[i].to[2], pairs[i].to[3]);
	}
	for (auto _ : state) {
		for (size_t i = 0; i < pairs.size(); i++) {
			out[i] = from[i].slerp(to[i], pairs[i].weight);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

void BM_Glm_Slerp(benchmark::State &state) {
	const std::vector<Pair> pairs = make_pairs();
	std::vector<glm::quat> from(pairs.size()), to(pairs.size()), out(pairs.size());
	for (size_t i = 0; i < pairs.size(); i++) {
		// glm's constructor takes w first.
		from[i] = glm::quat(pairs[i].from[3], pairs[i].from[0], pairs[i].from[1], pairs[i].from[2]);
		to[i] = glm::quat(pairs[i].to[3], pairs[i].to[0], pairs[i].to[1], pairs[i].to[2]);
	}
	for (auto _ : state) {
		for (size_t i = 0; i < pairs.size(); i++) {
			out[i] = glm::slerp(from[i], to[i], pairs[i].weight);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

void BM_Eigen_Slerp(benchmark::State &state) {
	const std::vector<Pair> pairs = make_pairs();
	std::vector<Eigen::Quaternionf> from(pairs.size()), to(pairs.size()), out(pairs.size());
	for (size_t i = 0; i < pairs.size(); i++) {
		// Eigen's constructor takes w first as well.
		from[i] = Eigen::Quaternionf(pairs[i].from[3], pairs[i].from[0], pairs[i].from[1], pairs[i].from[2]);
		to[i] = Eigen::Quaternionf(pairs[i].to[3], pairs[i].to[0], pairs[i].to[1], pairs[i].to[2]);
	}
	for (auto _ : state) {
		for (size_t i = 0; i < pairs.size(); i++) {
			out[i] = from[i].slerp(pairs[i].weight, to[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

BENCHMARK(BM_Quaternion_Slerp);
BENCHMARK(BM_Glm_Slerp);
BENCHMARK(BM_Eigen_Slerp);

} // namespace bench_quaternion
