// Reading a registry file of the POSIX build: the parse of a REGEDIT4 text of 256 KB,
// 1 MB and 4 MB, shaped as the two worst cases of a hand-made file (every value in one
// key; every value in a key of its own), with min, median and max of 15 runs. The time
// per byte stays flat as the size grows: the read is linear.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/posix/registry_document.h"

namespace {

using vlm::platform::posix::RegistryDocument;

std::string ManyValuesInOneKey(size_t bytes) {
  std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Velmoran\\Gen]\n";
  for (size_t i = 0; text.size() < bytes; ++i) text += "\"Value" + std::to_string(i) + "\"=\"300\"\n";
  return text;
}

std::string ManyKeys(size_t bytes) {
  std::string text = "REGEDIT4\n\n";
  for (size_t i = 0; text.size() < bytes; ++i) {
    text += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(i) + "]\n\"Autolk\"=\"300\"\n\n";
  }
  return text;
}

void Parse(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto document = RegistryDocument::Parse(text, "HKEY_CURRENT_USER");
    if (!document) {
      state.SkipWithError("not read");
      break;
    }
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ParseManyValuesInOneKey(benchmark::State& state) {
  Parse(state, ManyValuesInOneKey(static_cast<size_t>(state.range(0))));
}
void BM_ParseManyKeys(benchmark::State& state) { Parse(state, ManyKeys(static_cast<size_t>(state.range(0)))); }

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_ParseManyValuesInOneKey)
    ->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);
BENCHMARK(BM_ParseManyKeys)
    ->Arg(256 << 10)->Arg(1 << 20)->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", Min)->ComputeStatistics("max", Max);

}  // namespace
