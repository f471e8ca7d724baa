#pragma once

// Pairs of benchmarks that do the same work, ours against a peer library, and
// a main that prints the ratio of every pair once the run is over.
//
//   BENCHMARK(ours)->Arg(1000);
//   BENCHMARK(peer)->Arg(1000);
//   QUARN_BENCH_PAIR(ours, peer, 1.2);
//   QUARN_BENCH_PAIRS_MAIN();
//
// Runs of the two sides are matched by their arguments. With
// --benchmark_repetitions the median is used. The ratio is CPU time per
// iteration, ours over the peer (wall time for benchmarks that use real
// time); the limit is the ratio the pair should stay under (0: none) and is
// only printed, never enforced.
//
// Benchmarks that set up engine state (the name table, the value-type
// tables, singletons) hand its release to `release_at_end`; the main runs
// those releases once every benchmark is over, so that the program ends with
// nothing of the engine's pools still in use. Programs without pairs use the
// same main.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bench_pairs {

struct Pair {
	std::string ours;
	std::string peer;
	double limit;
};

inline std::vector<Pair> &pairs() {
	static std::vector<Pair> registered;
	return registered;
}

inline int add(const char *p_ours, const char *p_peer, double p_limit) {
	pairs().push_back(Pair { p_ours, p_peer, p_limit });
	return 0;
}

inline std::vector<std::function<void()>> &releases() {
	static std::vector<std::function<void()>> registered;
	return registered;
}

// Runs p_release once the benchmarks are over, before the program ends; the
// last one registered runs first.
inline void release_at_end(std::function<void()> p_release) {
	releases().push_back(std::move(p_release));
}

// The one T of the program, made on first use and deleted at the end with
// the other releases.
template <typename T>
T &until_end() {
	static T *instance = []() {
		T *made = new T;
		release_at_end([made]() { delete made; });
		return made;
	}();
	return *instance;
}

inline void run_releases() {
	std::vector<std::function<void()>> &list = releases();
	while (!list.empty()) {
		std::function<void()> release = std::move(list.back());
		list.pop_back();
		release();
	}
}

// Nanoseconds of CPU time per iteration, by function name and arguments.
struct Timings {
	std::vector<std::pair<std::string, std::string>> order; // As run.
	std::set<std::pair<std::string, std::string>> seen;
	std::map<std::pair<std::string, std::string>, double> plain;
	std::map<std::pair<std::string, std::string>, double> median;

	bool get(const std::string &p_function, const std::string &p_args, double &r_ns) const {
		const auto key = std::make_pair(p_function, p_args);
		auto it = median.find(key);
		if (it != median.end()) {
			r_ns = it->second;
			return true;
		}
		it = plain.find(key);
		if (it != plain.end()) {
			r_ns = it->second;
			return true;
		}
		return false;
	}
};

class Reporter : public benchmark::ConsoleReporter {
public:
	Timings timings;

	void ReportRuns(const std::vector<Run> &p_reports) override {
		for (const Run &run : p_reports) {
			if (run.error_occurred) {
				continue;
			}
			// Work spread over other threads is timed by the wall clock
			// (UseRealTime); the waiting thread's CPU time says nothing.
			const double time = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
			const double ns = time * (1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit));
			const auto key = std::make_pair(run.run_name.function_name, run.run_name.args);
			// With --benchmark_report_aggregates_only only the aggregates come.
			if (timings.seen.insert(key).second) {
				timings.order.push_back(key);
			}
			if (run.run_type == Run::RT_Aggregate) {
				if (run.aggregate_name == "median") {
					timings.median[key] = ns;
				}
			} else {
				timings.plain[key] = ns;
			}
		}
		ConsoleReporter::ReportRuns(p_reports);
	}
};

inline std::string format_ns(double p_ns) {
	char buffer[32];
	if (p_ns >= 1e6) {
		snprintf(buffer, sizeof(buffer), "%.2f ms", p_ns / 1e6);
	} else if (p_ns >= 1e3) {
		snprintf(buffer, sizeof(buffer), "%.2f us", p_ns / 1e3);
	} else {
		snprintf(buffer, sizeof(buffer), "%.2f ns", p_ns);
	}
	return buffer;
}

// The function name without its namespace.
inline std::string short_name(const std::string &p_name) {
	const size_t colon = p_name.rfind("::");
	return colon == std::string::npos ? p_name : p_name.substr(colon + 2);
}

inline void print_table(const Timings &p_timings) {
	// Every argument set run by the ours side of a pair.
	std::vector<std::vector<std::string>> rows;
	size_t width[6] = { 9, 4, 4, 5, 5, 0 };
	rows.push_back({ "operation", "ours", "peer", "ratio", "limit", "" });
	for (const Pair &pair : pairs()) {
		for (const auto &key : p_timings.order) {
			if (key.first != pair.ours) {
				continue;
			}
			const std::string &args = key.second;
			double ours = 0;
			double peer = 0;
			if (!p_timings.get(pair.ours, args, ours) || !p_timings.get(pair.peer, args, peer) || peer <= 0) {
				continue;
			}
			const double ratio = ours / peer;
			char ratio_text[32];
			char limit_text[32];
			snprintf(ratio_text, sizeof(ratio_text), "%.2f", ratio);
			snprintf(limit_text, sizeof(limit_text), pair.limit > 0 ? "%.2f" : "-", pair.limit);
			std::string name = short_name(pair.ours) + " vs " + short_name(pair.peer);
			if (!args.empty()) {
				name += " /" + args;
			}
			rows.push_back({ name, format_ns(ours), format_ns(peer), ratio_text, limit_text, pair.limit <= 0 || ratio <= pair.limit ? "" : "over" });
		}
	}
	if (rows.size() == 1) {
		return;
	}
	for (const auto &row : rows) {
		for (size_t i = 0; i < 6; i++) {
			width[i] = row[i].size() > width[i] ? row[i].size() : width[i];
		}
	}
	printf("\nPairs (CPU time per iteration, wall time where measured in real time; ratio = ours / peer):\n");
	for (const auto &row : rows) {
		printf("%-*s  %*s  %*s  %*s  %*s  %s\n", int(width[0]), row[0].c_str(), int(width[1]), row[1].c_str(), int(width[2]), row[2].c_str(),
				int(width[3]), row[3].c_str(), int(width[4]), row[4].c_str(), row[5].c_str());
	}
}

inline int run_main(int argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		return 1;
	}
	Reporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	benchmark::Shutdown();
	fflush(stdout);
	print_table(reporter.timings);
	fflush(stdout);
	run_releases();
	return 0;
}

} // namespace bench_pairs

#define QUARN_BENCH_PAIR_CAT2(m_a, m_b) m_a##m_b
#define QUARN_BENCH_PAIR_CAT(m_a, m_b) QUARN_BENCH_PAIR_CAT2(m_a, m_b)
#define QUARN_BENCH_PAIR(m_ours, m_peer, m_limit) \
	static const int QUARN_BENCH_PAIR_CAT(bench_pair_, __LINE__) = bench_pairs::add(#m_ours, #m_peer, (m_limit))

#define QUARN_BENCH_PAIRS_MAIN()                  \
	int main(int argc, char **argv) {             \
		return bench_pairs::run_main(argc, argv); \
	}                                             \
	static_assert(true, "")
