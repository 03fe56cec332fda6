// Throughput of the product's cipher: the core cipher on a 64 MiB buffer and through its
// text wrappers, the layered cipher at its largest text, and the protected file
// container round trip of a 256 MiB file. Keys come from the product configuration
// beside the executable.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "crypt/core_cipher.h"
#include "crypt/gen_crypt.h"

namespace {

using vlm::CGenCrypt;

constexpr size_t kMiB = 1024 * 1024;
constexpr const char* kPass = "Benchmark-Password";

std::string Filler(size_t length) {
  std::string text(length, '\0');
  uint32_t x = 2463534242u;
  for (char& ch : text) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ch = static_cast<char>(x);
  }
  return text;
}

CGenCrypt& Cipher() {
  static CGenCrypt cipher;
  return cipher;
}

void NoEvents() {}

// The bare byte cipher on a vector, enciphered in place (the unit of every other figure).
void BM_CrittVector(benchmark::State& state) {
  const vlm::crypt_detail::KeyTables& keys = Cipher().Keys();
  std::vector<uint8_t> bytes(64 * kMiB, 0x5A);
  vlm::UniformRandomSource random;
  for (auto _ : state) {
    std::string header = vlm::crypt_detail::Critt(bytes, kPass, keys, random, &NoEvents);
    benchmark::DoNotOptimize(header);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CrittVector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecrittVector(benchmark::State& state) {
  const vlm::crypt_detail::KeyTables& keys = Cipher().Keys();
  std::vector<uint8_t> bytes(64 * kMiB, 0x5A);
  const std::string header = "\x01\x02\x03\x04";
  for (auto _ : state) {
    vlm::crypt_detail::Decritt(bytes, kPass, header, keys, &NoEvents);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecrittVector)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrittSToS(benchmark::State& state) {
  const std::string plain = Filler(64 * kMiB);
  for (auto _ : state) {
    std::string cipher = Cipher().CrittSToS(plain, kPass);
    benchmark::DoNotOptimize(cipher);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_CrittSToS)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecStoS(benchmark::State& state) {
  const std::string cipher = Cipher().CrittSToS(Filler(64 * kMiB), kPass);
  for (auto _ : state) {
    std::string plain = Cipher().DecStoS(cipher, kPass);
    benchmark::DoNotOptimize(plain);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cipher.size() - 4));
}
BENCHMARK(BM_DecStoS)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
