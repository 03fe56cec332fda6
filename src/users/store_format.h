#pragma once
// The store file's layout and its enciphering. Little-endian signed 32-bit integers and
// three texts, each enciphered under the data key and written as hexadecimal digits:
//
//   Count, L1, account text, OldCount, L2, history text, L3, active-user text
//
// Bytes after the active-user text are ignored.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "crypt/gen_crypt.h"
#include "users/user_records.h"

namespace vlm::users_detail {

// The layered cipher's enlargement of each of the store's texts.
inline constexpr int32_t kStoreEnlarge = 100;
// The longest plain text the layered cipher takes with that enlargement (its lengths are
// 16-bit: text and enlargement together at most 32767 characters).
inline constexpr size_t kMaxStoredPlainText = 32767 - kStoreEnlarge;
// The largest store file the product can write: five integers and three texts, each at
// most the cipher's 32767 characters written as two hexadecimal digits apiece. (The tail
// an older content leaves behind is no longer than that either.) A larger file is no
// store, and is refused before anything is allocated for it.
inline constexpr int64_t kMaxStoreFileSize = 5 * 4 + 3 * 2 * 32767;

// Enciphers and deciphers the store's texts under the data key.
class StoreCodec {
 public:
  StoreCodec(const CGenCrypt& crypt, std::string dataKey) : crypt_(crypt), dataKey_(std::move(dataKey)) {}

  // The text enciphered and hex-encoded; 0 or the cipher's error number.
  [[nodiscard]] int32_t Encode(const std::string& plain, std::string& stored) const;
  // The plain text of a stored text; `lErr` receives the cipher's error number (0 when it
  // deciphered). Raises 13 when the text is not hexadecimal.
  [[nodiscard]] std::string Decode(const std::string& stored, int32_t& lErr) const;

 private:
  const CGenCrypt& crypt_;
  std::string dataKey_;
};

// What loading found besides the tables.
struct LoadOutcome {
  int32_t error = 0;              // 0 or the number of the first failure
  bool accountListEmpty = false;  // the account text deciphered to an empty list
};

// Loads the store's bytes into `tables`, in file order (a history text that does not
// decipher fails with 13): the counts take the file's values
// as they are read, accounts and history entries are filled as they parse, and what came
// before a failure stays. A length or count field that the file does not hold in full
// fails with 62 (input past end of file) before anything is allocated for it.
[[nodiscard]] LoadOutcome DecodeStore(std::span<const uint8_t> file, const StoreCodec& codec, StoreTables& tables);

// The store's bytes for `tables`; 0 or the failure's number (9 for a count beyond the
// tables, 5 for a name holding a record separator, the cipher's number for a text it
// refuses). Nothing is produced on a failure.
[[nodiscard]] int32_t EncodeStore(const StoreTables& tables, const StoreCodec& codec, std::vector<uint8_t>& file);

}  // namespace vlm::users_detail
