#pragma once
// Timings reported as a spread: one timed run per repetition, with min, median and max
// (and the mean and standard deviation Google Benchmark adds).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace vlm::bench {

inline double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
inline double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

inline benchmark::internal::Benchmark* Spread(benchmark::internal::Benchmark* b, int repetitions = 15) {
  return b->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->ComputeStatistics("min", Min)
      ->ComputeStatistics("max", Max)
      ->ReportAggregatesOnly(true);
}

}  // namespace vlm::bench
