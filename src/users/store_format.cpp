/*
 * Converts the store tables to and from the store file's bytes. In order, the file holds the
 * account count, the enciphered account text, the history line count, the enciphered history text
 * and the enciphered active-user name, each text behind a little-endian 32-bit length. StoreCodec
 * enciphers with HiCrypt and the data key, and stores the result as hex text. Both directions run
 * under TrappedResult, so a raise becomes the returned code.
 */
#include "users/store_format.h"


#include "common/trapped_result.h"
#include "users/record_text.h"

namespace vlm::users_detail {

namespace {
// Reads the layout's fields in order, never past the end of the file.
class StoreReader {
 public:
  explicit StoreReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  [[nodiscard]] int32_t Int32() {
    const std::span<const uint8_t> b = Take(4);
    // Little-endian, as AppendInt32 writes it: bytes 10 00 00 00 read 16.
    return static_cast<int32_t>(uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) |
                                (uint32_t{b[3]} << 24));
  }

  // A length field and the text it announces.
  [[nodiscard]] std::string Text() {
    const int32_t length = Int32();
    // A negative length fails the same way as a file cut short.
    if (length < 0) Raise(err::InputPastEnd);
    const std::span<const uint8_t> b = Take(static_cast<size_t>(length));
    return std::string(b.begin(), b.end());
  }

 private:
  std::span<const uint8_t> Take(size_t size) {
    // Compared against what remains, so size + pos_ is never formed and cannot wrap.
    if (size > bytes_.size() - pos_) Raise(err::InputPastEnd);
    const std::span<const uint8_t> b = bytes_.subspan(pos_, size);
    pos_ += size;
    return b;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

void AppendInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

void AppendText(std::vector<uint8_t>& out, const std::string& text) {
  AppendInt32(out, static_cast<int32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

int32_t StoreCodec::Encode(const std::string& plain, std::string& stored) const {
  int32_t lErr = 0;
  const std::string enciphered = crypt_.HiCrypt(plain, dataKey_, lErr, kStoreEnlarge, false);
  if (lErr != err::Ok) return lErr;
  stored = CGenCrypt::HexString(enciphered);
  // A stored text's length must fit its 32-bit field.
  return stored.size() > INT32_MAX ? err::Overflow : err::Ok;
}

std::string StoreCodec::Decode(const std::string& stored, int32_t& lErr) const {
  lErr = 0;
  return crypt_.HiDeCrypt(CGenCrypt::DeHexString(stored), dataKey_, lErr, kStoreEnlarge, false);
}

LoadOutcome DecodeStore(std::span<const uint8_t> file, const StoreCodec& codec, StoreTables& tables) {
  LoadOutcome outcome;
  outcome.error = TrappedResult([&] {
    StoreReader reader(file);
    // The counts are set before parsing, because parsing checks the account records against count
    // and the history lines against oldCount.
    tables.count = reader.Int32();
    const std::string accounts = reader.Text();
    tables.oldCount = reader.Int32();
    const std::string history = reader.Text();
    const std::string active = reader.Text();

    int32_t lErr = 0;
    const std::string accountText = codec.Decode(accounts, lErr);
    if (lErr != err::Ok) return lErr;
    if (const int32_t rc = ParseAccountText(accountText, tables, outcome.accountListEmpty); rc != err::Ok) return rc;
    // A history that does not decipher is damage, not an empty history: loaded as empty,
    // the next save would erase every password a user may not choose again.
    const std::string historyText = codec.Decode(history, lErr);
    if (lErr != err::Ok) return err::TypeMismatch;
    if (const int32_t rc = ParseHistoryText(historyText, tables); rc != err::Ok) return rc;
    // The active user's name only labels log lines: one that does not decipher reads empty.
    tables.activeUsr = codec.Decode(active, lErr);
    return err::Ok;
  });
  return outcome;
}

int32_t EncodeStore(const StoreTables& tables, const StoreCodec& codec, std::vector<uint8_t>& file) {
  return TrappedResult([&] {
    const std::string accountText = AccountText(tables);
    int32_t historyLines = 0;
    const std::string historyText = HistoryText(tables, &historyLines);
    // Checked after building the texts and before enciphering. file is assigned only at the end,
    // so any failure leaves it as it was.
    if (!NamesFitLayout(tables)) return err::InvalidCall;
    std::string accounts, history, active;
    if (const int32_t rc = codec.Encode(accountText, accounts); rc != err::Ok) return rc;
    if (const int32_t rc = codec.Encode(historyText, history); rc != err::Ok) return rc;
    if (const int32_t rc = codec.Encode(tables.activeUsr, active); rc != err::Ok) return rc;
    std::vector<uint8_t> out;
    // 20 bytes covers the five 4-byte fields: two counts and three lengths.
    out.reserve(20 + accounts.size() + history.size() + active.size());
    AppendInt32(out, tables.count);
    AppendText(out, accounts);
    // Writes the number of lines, not oldCount: a packed line holds several entries, and loading
    // grows the count back.
    AppendInt32(out, historyLines);
    AppendText(out, history);
    AppendText(out, active);
    file = std::move(out);
    return err::Ok;
  });
}

}  // namespace vlm::users_detail
