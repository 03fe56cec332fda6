// The user store reader on hostile input. The first byte chooses what the rest is:
//   0: a whole store file, read as loading reads it;
//   1: the two plain texts (accounts, then history after the first zero byte), parsed,
//      written back and parsed again, which must give the same records;
//   2: the same plain texts enciphered into a valid store file and read back;
//   3: a password hash text.
// The product configuration must lie beside the fuzzer, as beside every program.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "common/app_error.h"
#include "fuzz_support.h"
#include "users/password_hash.h"
#include "users/record_text.h"
#include "users/store_format.h"

namespace {

using vlm::users_detail::StoreCodec;
using vlm::users_detail::StoreTables;

const StoreCodec& Codec() {
  static const StoreCodec codec(vlm::fuzz::Cipher(), vlm::ProductConfiguration().dataKey);
  return codec;
}

void Split(std::span<const uint8_t> rest, std::string& accounts, std::string& history) {
  const std::string all(rest.begin(), rest.end());
  const size_t zero = all.find('\0');
  accounts = all.substr(0, zero);
  history = zero == std::string::npos ? std::string() : all.substr(zero + 1);
}

// Parsed records written back parse to the same records.
void RoundTrip(const std::string& accounts, const std::string& history) {
  StoreTables first;
  bool empty = false;
  if (vlm::users_detail::ParseAccountText(accounts, first, empty) != 0) return;
  if (vlm::users_detail::ParseHistoryText(history, first) != 0) return;
  first.count = static_cast<int32_t>(std::count(accounts.begin(), accounts.end(), '\r'));
  first.oldCount = static_cast<int32_t>(std::count(history.begin(), history.end(), '\r'));
  if (!vlm::users_detail::NamesFitLayout(first)) return;
  std::string accountText, historyText;
  try {
    accountText = vlm::users_detail::AccountText(first);
    historyText = vlm::users_detail::HistoryText(first);
  } catch (const vlm::AppError&) {
    return;  // a date the text cannot be written for
  }
  StoreTables second;
  vlm::fuzz::Require(vlm::users_detail::ParseAccountText(accountText, second, empty) == 0);
  vlm::fuzz::Require(vlm::users_detail::ParseHistoryText(historyText, second) == 0);
  for (int32_t n = 1; n <= first.count; ++n) {
    vlm::fuzz::Require(first.users[static_cast<size_t>(n)] == second.users[static_cast<size_t>(n)]);
  }
  for (int32_t n = 1; n <= first.oldCount; ++n) {
    vlm::fuzz::Require(first.oldPass[static_cast<size_t>(n)] == second.oldPass[static_cast<size_t>(n)]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> rest(data + 1, size - 1);
  std::string accounts, history;
  switch (data[0] % 4) {
    case 0: {
      StoreTables tables;
      (void)vlm::users_detail::DecodeStore(rest, Codec(), tables);
      break;
    }
    case 1:
      Split(rest, accounts, history);
      RoundTrip(accounts, history);
      break;
    case 2: {
      // Short texts keep the two cipher runs cheap; length is what case 0 explores.
      if (rest.size() > 1024) break;
      Split(rest, accounts, history);
      std::string a, h, u;
      if (Codec().Encode(accounts, a) != 0 || Codec().Encode(history, h) != 0 || Codec().Encode("", u) != 0) break;
      std::string file;
      const auto put = [&](int32_t v) {
        for (int s = 0; s < 32; s += 8) file += static_cast<char>((static_cast<uint32_t>(v) >> s) & 0xFF);
      };
      put(7);
      put(static_cast<int32_t>(a.size()));
      file += a;
      put(3);
      put(static_cast<int32_t>(h.size()));
      file += h;
      put(static_cast<int32_t>(u.size()));
      file += u;
      StoreTables tables;
      const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
      const vlm::users_detail::LoadOutcome outcome = vlm::users_detail::DecodeStore(bytes, Codec(), tables);
      // What a valid store holds must decipher: only the parsing may refuse it.
      const int32_t e = outcome.error;
      vlm::fuzz::Require(e == 0 || e == 6 || e == 9 || e == 13);
      break;
    }
    default:
      (void)vlm::IsPasswordHashText(std::string(rest.begin(), rest.end()));
      break;
  }
  return 0;
}
