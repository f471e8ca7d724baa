#include "core/math/transform_3d.h"

#include <Eigen/Geometry>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <random>
#include <vector>

// Applying one affine transform to a large array of points, against glm and
// Eigen doing the same work in single precision.

namespace bench_transform_3d {

struct Input {
	Transform3D transform;
	std::vector<Vector3> points;
};

Input make_input(int64_t p_count) {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> dist(-100, 100);
	Input in;
	Basis b(Vector3(1, 2, 3).normalized(), 0.7f);
	b.scale_local(Vector3(1.5f, 0.5f, 2));
	in.transform = Transform3D(b, Vector3(4, -5, 6));
	in.points.resize(p_count);
	for (Vector3 &p : in.points) {
		p = Vector3(dist(rng), dist(rng), dist(rng));
	}
	return in;
}

void BM_Transform3D_PointLoop(benchmark::State &state) {
	const Input in = make_input(state.range(0));
	std::vector<Vector3> out(in.points.size());
	for (auto _ : state) {
		for (size_t i = 0; i < in.points.size(); i++) {
			out[i] = in.transform.xform(in.points[i]);
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The array form allocates its result each time.
void BM_Transform3D_VectorArray(benchmark::State &state) {
	const Input in = make_input(state.range(0));
	Vector<Vector3> points;
	points.resize(int64_t(in.points.size()));
	for (size_t i = 0; i < in.points.size(); i++) {
		points.set(int64_t(i), in.points[i]);
	}
	for (auto _ : state) {
		Vector<Vector3> out = in.transform.xform(points);
		benchmark::DoNotOptimize(out.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Glm_PointLoop(benchmark::State &state) {
	const Input in = make_input(state.range(0));
	glm::mat4 m(1.0f);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			m[c][r] = in.transform.basis.rows[r][c];
		}
		m[3][r] = in.transform.origin[r];
	}
	std::vector<glm::vec3> points(in.points.size());
	for (size_t i = 0; i < points.size(); i++) {
		points[i] = glm::vec3(in.points[i].x, in.points[i].y, in.points[i].z);
	}
	std::vector<glm::vec3> out(points.size());
	for (auto _ : state) {
		for (size_t i = 0; i < points.size(); i++) {
			out[i] = glm::vec3(m * glm::vec4(points[i], 1.0f));
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

Eigen::Affine3f to_eigen(const Transform3D &p_t) {
	Eigen::Affine3f a = Eigen::Affine3f::Identity();
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++) {
			a.linear()(r, c) = p_t.basis.rows[r][c];
		}
		a.translation()(r) = p_t.origin[r];
	}
	return a;
}

void BM_Eigen_PointLoop(benchmark::State &state) {
	const Input in = make_input(state.range(0));
	const Eigen::Affine3f a = to_eigen(in.transform);
	std::vector<Eigen::Vector3f> points(in.points.size());
	for (size_t i = 0; i < points.size(); i++) {
		points[i] = Eigen::Vector3f(in.points[i].x, in.points[i].y, in.points[i].z);
	}
	std::vector<Eigen::Vector3f> out(points.size());
	for (auto _ : state) {
		for (size_t i = 0; i < points.size(); i++) {
			out[i] = a * points[i];
		}
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Eigen's batched form: one matrix product over a 3xN block.
void BM_Eigen_Matrix3X(benchmark::State &state) {
	const Input in = make_input(state.range(0));
	const Eigen::Affine3f a = to_eigen(in.transform);
	Eigen::Matrix3Xf points(3, in.points.size());
	for (size_t i = 0; i < in.points.size(); i++) {
		points.col(Eigen::Index(i)) = Eigen::Vector3f(in.points[i].x, in.points[i].y, in.points[i].z);
	}
	Eigen::Matrix3Xf out(3, in.points.size());
	for (auto _ : state) {
		out.noalias() = a.linear() * points;
		out.colwise() += a.translation();
		benchmark::DoNotOptimize(out.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Transform3D_PointLoop)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Transform3D_VectorArray)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Glm_PointLoop)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Eigen_PointLoop)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Eigen_Matrix3X)->Arg(1 << 10)->Arg(1 << 20);

} // namespace bench_transform_3d
