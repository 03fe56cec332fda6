// Throughput of the product's cipher: the core cipher on a 64 MiB buffer and through its
// text wrappers, the layered cipher at its largest text, and the protected file
// container round trip of a 256 MiB file. Keys come from the product configuration
// beside the executable. Native builds only.
//
// Figures are CPU time of the process (the machine may be shared); "peak_rss_MiB" is the
// process's peak resident memory so far, meaningful when one benchmark runs alone
// (--benchmark_filter). BM_FreshCopy is the floor any text-to-text call pays for a new
// result of that size (allocation and first touch of its pages).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crypt/core_cipher.h"
#include "crypt/gen_crypt.h"
#include "platform/file_system.h"

namespace {

using vlm::CGenCrypt;

constexpr size_t kMiB = 1024 * 1024;
constexpr const char* kPass = "Benchmark-Password";
// The t steps of the long path repeat after a period that depends on the password: 64516
// bytes for kPass, about 8 MB for this one (among the longest), so its 64 MiB figures
// show the cost of the bytes stepped one by one.
constexpr const char* kLongPeriodPass = "Segreto-di-prova";

// Pseudo-random filler; `x` carries on from one piece to the next.
std::string Filler(size_t length, uint32_t& x) {
  std::string text(length, '\0');
  for (char& ch : text) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    ch = static_cast<char>(x);
  }
  return text;
}

std::string Filler(size_t length) {
  uint32_t x = 2463534242u;
  return Filler(length, x);
}

CGenCrypt& Cipher() {
  static CGenCrypt cipher;
  return cipher;
}

void NoEvents() {}

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_FreshCopy(benchmark::State& state) {
  const std::string source = Filler(64 * kMiB);
  for (auto _ : state) {
    std::string copy(source.size(), '\0');
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_FreshCopy)->Unit(benchmark::kMillisecond);

using vlm::crypt_detail::CipherPath;

// The long path's kernels by the benchmark's argument: -1 the best this CPU has (what the
// product runs), 2 AVX-512, 0 scalar. False (the benchmark skipped) where the CPU
// lacks them.
bool ForcePath(benchmark::State& state, int64_t which) {
  if (which < 0) {
    vlm::crypt_detail::UseCipherPath(std::nullopt);
    return true;
  }
  const CipherPath path = which == 2 ? CipherPath::Avx512 : CipherPath::Scalar;
  if (!vlm::crypt_detail::CipherPathAvailable(path)) {
    state.SkipWithError("this CPU lacks the vector unit");
    return false;
  }
  vlm::crypt_detail::UseCipherPath(path);
  return true;
}

// Critt of `length` bytes in place through the path `which` (see ForcePath).
void CrittInPlace(benchmark::State& state, size_t length, int64_t which, const char* pass = kPass) {
  const vlm::crypt_detail::KeyTables& keys = Cipher().Keys();
  if (!ForcePath(state, which)) return;
  std::vector<uint8_t> bytes(length, 0x5A);
  vlm::UniformRandomSource random;
  for (auto _ : state) {
    std::string header = vlm::crypt_detail::Critt(bytes, pass, keys, random, &NoEvents);
    benchmark::DoNotOptimize(header);
    benchmark::ClobberMemory();
  }
  vlm::crypt_detail::UseCipherPath(std::nullopt);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}

// Time per byte across the lengths, around the switch to the long path (3072 with a vector
// unit, 16384 without) and its first cycles: no length may cost more per byte than the
// one below the switch. The second argument picks the path (see ForcePath).
void BM_CrittLength(benchmark::State& state) {
  CrittInPlace(state, static_cast<size_t>(state.range(0)), state.range(1));
  state.counters["ns_per_byte"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrittLength)
    ->ArgsProduct({{64, 1024, 2048, 3071, 3072, 4096, 8192, 16383, 16384, 32768, 65536, 262144, 1048576}, {-1, 0}})
    ->Unit(benchmark::kMicrosecond);

// The bare byte cipher on a vector, enciphered in place (the unit of every other figure).
// The argument picks the path (see ForcePath).
void BM_CrittVector(benchmark::State& state) { CrittInPlace(state, 64 * kMiB, state.range(0)); }
BENCHMARK(BM_CrittVector)->Arg(-1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void DecrittInPlace(benchmark::State& state, int64_t which, const char* pass) {
  const vlm::crypt_detail::KeyTables& keys = Cipher().Keys();
  if (!ForcePath(state, which)) return;
  std::vector<uint8_t> bytes(64 * kMiB, 0x5A);
  const std::string header = "\x01\x02\x03\x04";
  for (auto _ : state) {
    vlm::crypt_detail::Decritt(bytes, pass, header, keys, &NoEvents);
    benchmark::ClobberMemory();
  }
  vlm::crypt_detail::UseCipherPath(std::nullopt);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_DecrittVector(benchmark::State& state) { DecrittInPlace(state, state.range(0), kPass); }
BENCHMARK(BM_DecrittVector)->Arg(-1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CrittVectorLongPeriod(benchmark::State& state) { CrittInPlace(state, 64 * kMiB, state.range(0), kLongPeriodPass); }
BENCHMARK(BM_CrittVectorLongPeriod)->Arg(-1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_DecrittVectorLongPeriod(benchmark::State& state) { DecrittInPlace(state, state.range(0), kLongPeriodPass); }
BENCHMARK(BM_DecrittVectorLongPeriod)->Arg(-1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_CrittSToS(benchmark::State& state) {
  const std::string plain = Filler(64 * kMiB);
  for (auto _ : state) {
    std::string cipher = Cipher().CrittSToS(plain, kPass);
    benchmark::DoNotOptimize(cipher);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_CrittSToS)->Unit(benchmark::kMillisecond);

void BM_DecStoS(benchmark::State& state) {
  const std::string cipher = Cipher().CrittSToS(Filler(64 * kMiB), kPass);
  for (auto _ : state) {
    std::string plain = Cipher().DecStoS(cipher, kPass);
    benchmark::DoNotOptimize(plain);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cipher.size() - 4));
}
BENCHMARK(BM_DecStoS)->Unit(benchmark::kMillisecond);

// The largest text the layered cipher accepts: plain text plus enlargement 32767.
constexpr int32_t kEnlarge = 100;
constexpr size_t kLargestLayered = 32767 - kEnlarge;

void BM_HiCrypt(benchmark::State& state) {
  const std::string plain = Filler(kLargestLayered);
  for (auto _ : state) {
    int32_t lErr = 0;
    std::string cipher = Cipher().HiCrypt(plain, kPass, lErr, kEnlarge, false);
    benchmark::DoNotOptimize(cipher);
    if (lErr != 0) state.SkipWithError("HiCrypt failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_HiCrypt)->Unit(benchmark::kMicrosecond);

void BM_HiDeCrypt(benchmark::State& state) {
  int32_t lErr = 0;
  const std::string cipher = Cipher().HiCrypt(Filler(kLargestLayered), kPass, lErr, kEnlarge, false);
  for (auto _ : state) {
    std::string plain = Cipher().HiDeCrypt(cipher, kPass, lErr, kEnlarge, false);
    benchmark::DoNotOptimize(plain);
    if (lErr != 0) state.SkipWithError("HiDeCrypt failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kLargestLayered));
}
BENCHMARK(BM_HiDeCrypt)->Unit(benchmark::kMicrosecond);

// A scratch folder under $TMPDIR (default /tmp) with a 256 MiB input file, written a
// mebibyte at a time so that the peak memory of the process is the benchmark's own.
class ContainerFiles {
 public:
  ContainerFiles() {
    const char* base = std::getenv("TMPDIR");
    folder_ = std::string(base != nullptr ? base : "/tmp") + "/vlm-crypt-bench-" + std::to_string(::getpid());
    (void)vlm::platform::CreateFolder(folder_);
    vlm::platform::File file;
    if (vlm::platform::OpenFile(Plain(), vlm::platform::Access::Write, vlm::platform::Share::Read,
                                vlm::platform::Disposition::CreateAlways, file) != 0) {
      std::abort();
    }
    uint32_t x = 2463534242u;
    for (size_t done = 0; done < kSize; done += kMiB) {
      const std::string piece = Filler(kMiB, x);
      if (file.Write(std::span(reinterpret_cast<const uint8_t*>(piece.data()), piece.size())) != 0) std::abort();
    }
  }
  ~ContainerFiles() {
    for (const std::string& path : {Plain(), Locked(), Unlocked()}) (void)vlm::platform::DeleteFile(path);
    (void)vlm::platform::RemoveFolder(folder_);
  }
  ContainerFiles(const ContainerFiles&) = delete;
  ContainerFiles& operator=(const ContainerFiles&) = delete;

  static constexpr size_t kSize = 256 * kMiB;
  [[nodiscard]] std::string Plain() const { return folder_ + "/plain.bin"; }
  [[nodiscard]] std::string Locked() const { return folder_ + "/locked.vlm"; }
  [[nodiscard]] std::string Unlocked() const { return folder_ + "/unlocked.bin"; }

 private:
  std::string folder_;
};

// The floor of a container round trip: the same file read whole into memory and written
// whole, without the cipher.
void BM_FileCopy(benchmark::State& state) {
  const ContainerFiles files;
  for (auto _ : state) {
    vlm::platform::File in, out;
    int64_t length = 0;
    if (vlm::platform::OpenFile(files.Plain(), vlm::platform::Access::Read, vlm::platform::Share::ReadWrite,
                                vlm::platform::Disposition::OpenExisting, in) != 0 ||
        in.Length(length) != 0) {
      state.SkipWithError("cannot read");
      break;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (in.ReadExact(bytes) != 0 ||
        vlm::platform::OpenFile(files.Unlocked(), vlm::platform::Access::Write, vlm::platform::Share::Read,
                                vlm::platform::Disposition::CreateAlways, out) != 0 ||
        out.Write(bytes) != 0) {
      state.SkipWithError("cannot copy");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ContainerFiles::kSize));
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_FileCopy)->Unit(benchmark::kMillisecond);

void BM_LockFile(benchmark::State& state) {
  const ContainerFiles files;
  for (auto _ : state) {
    if (Cipher().LockFile(files.Plain(), files.Locked(), kPass)) state.SkipWithError("LockFile failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ContainerFiles::kSize));
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_LockFile)->Unit(benchmark::kMillisecond);

void BM_UnlockFile(benchmark::State& state) {
  const ContainerFiles files;
  if (Cipher().LockFile(files.Plain(), files.Locked(), kPass)) state.SkipWithError("LockFile failed");
  for (auto _ : state) {
    if (Cipher().UnlockFile(files.Locked(), files.Unlocked(), kPass)) state.SkipWithError("UnlockFile failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(ContainerFiles::kSize));
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_UnlockFile)->Unit(benchmark::kMillisecond);

}  // namespace
