#include "core/math/basis.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>
#include <glm/mat3x3.hpp>

#include <random>
#include <vector>

// 3x3 products and inverses over a batch of random rotation-and-scale
// matrices, against glm and Eigen in single precision.

namespace bench_basis {

constexpr int COUNT = 1024;

std::vector<Basis> make_bases() {
	std::mt19937 rng(11);
	std::uniform_real_distribution<float> unit(-1, 1);
	std::uniform_real_distribution<float> scale(0.5f, 2);
	std::vector<Basis> v(COUNT);
	for (Basis &b : v) {
		Vector3 axis(unit(rng), unit(rng), unit(rng));
		if (axis.length() < 0.1f) {
			axis = Vector3(0, 1, 0);
		}
		b = Basis(axis.normalized(), unit(rng) * 3);
		b.scale_local(Vector3(scale(rng), scale(rng), scale(rng)));
	}
	return v;
}

std::vector<glm::mat3> to_glm(const std::vector<Basis> &p_bases) {
	std::vector<glm::mat3> v(p_bases.size());
	for (size_t i = 0; i < v.size(); i++) {
		for (int r = 0; r < 3; r++) {
			for (int c = 0; c < 3; c++) {
				v[i][c][r] = p_bases[i].rows[r][c];
			}
		}
	}
	return v;
}

std::vector<Eigen::Matrix3f> to_eigen(const std::vector<Basis> &p_bases) {
	std::vector<Eigen::Matrix3f> v(p_bases.size());
	for (size_t i = 0; i < v.size(); i++) {
		for (int r = 0; r < 3; r++) {
			for (int c = 0; c < 3; c++) {
				v[i](r, c) = p_bases[i].rows[r][c];
			}
		}
	}
	return v;
}

// Each matrix times its successor.
template <typename M>
void multiply(benchmark::State &state, const std::vector<M> &p_in) {
	std::vector<M> out(p_in.size());
	for (auto _ : state) {
		for (size_t i = 0; i < p_in.size(); i++) {
			out[i] = p_in[i] * p_in[(i + 1) % p_in.size()];
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_in.size()));
}

void BM_Basis_Multiply(benchmark::State &state) { multiply(state, make_bases()); }
void BM_Glm_Multiply(benchmark::State &state) { multiply(state, to_glm(make_bases())); }
void BM_Eigen_Multiply(benchmark::State &state) { multiply(state, to_eigen(make_bases())); }

void BM_Basis_Inverse(benchmark::State &state) {
	const std::vector<Basis> in = make_bases();
	std::vector<Basis> out(in.size());
	for (auto _ : state) {
		for (size_t i = 0; i < in.size(); i++) {
			out[i] = in[i].inverse();
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_Glm_Inverse(benchmark::State &state) {
	const std::vector<glm::mat3> in = to_glm(make_bases());
	std::vector<glm::mat3> out(in.size());
	for (auto _ : state) {
		for (size_t i = 0; i < in.size(); i++) {
			out[i] = glm::inverse(in[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

void BM_Eigen_Inverse(benchmark::State &state) {
	const std::vector<Eigen::Matrix3f> in = to_eigen(make_bases());
	std::vector<Eigen::Matrix3f> out(in.size());
	for (auto _ : state) {
		for (size_t i = 0; i < in.size(); i++) {
			out[i] = in[i].inverse();
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * int64_t(in.size()));
}

BENCHMARK(BM_Basis_Multiply);
BENCHMARK(BM_Glm_Multiply);
BENCHMARK(BM_Eigen_Multiply);
BENCHMARK(BM_Basis_Inverse);
BENCHMARK(BM_Glm_Inverse);
BENCHMARK(BM_Eigen_Inverse);

} // namespace bench_basis
