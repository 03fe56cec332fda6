#pragma once
// CGenCrypt: the product's own cipher and file protection. Objects built from the same
// product configuration (and customised with the same codes, if at all) read each
// other's output. The user store and the daily log are enciphered with it.
//
// Operations return or raise exactly what the product's other programs expect: raised
// errors are vlm::AppError with the run-time error number.
#include <cstdint>
#include <memory>
#include <string>

#include "common/bounded_array.h"
#include "crypt/core_cipher.h"
#include "crypt/key_tables.h"
#include "crypt/product_config.h"
#include "crypt/random_source.h"

namespace vlm {

class CGenCrypt {
 public:
  // Keys from the product configuration beside the running program.
  CGenCrypt();
  // Keys from `config` (validated here); random values from `random`, or a uniform
  // source of the object's own when none is given.
  explicit CGenCrypt(const ProductConfig& config, std::shared_ptr<RandomSource> random = nullptr);

  // --- Core string cipher and encodings ---
  // Header (4 characters) and body; empty when the password is blank. Raises 9 for an empty text.
  [[nodiscard]] std::string CrittSToS(const std::string& sString, const std::string& sPass) const;
  // Raises 9 for a text of 4 characters or fewer, 13 for a blank password, 5/9 for a bad header.
  [[nodiscard]] std::string DecStoS(const std::string& sString, const std::string& sPass) const;
  [[nodiscard]] static std::string HexString(const std::string& sString);
  // Raises 13 for a pair that is not hexadecimal; a last odd digit is ignored.
  [[nodiscard]] static std::string DeHexString(const std::string& sHexString);
  // 0, or 9 for an empty text (the vector is then left as it was).
  [[nodiscard]] static int32_t CStringToArr(const std::string& sString, BoundedArray<uint8_t>& abVector,
                                            bool fZeroBased);
  // 0, or -1 when the vector has no dimensions (the text is then left as it was).
  [[nodiscard]] static int32_t CArrToString(const BoundedArray<uint8_t>& abVector, std::string& sString);

  // --- Layered string cipher and hashes ---
  // `Lunghezza` decimal digits 0 to 8; empty for an empty text.
  [[nodiscard]] std::string Hash(const std::string& Stringa, int16_t Lunghezza) const;
  // Same length as the text; raises 6 for a text longer than 32767 characters.
  [[nodiscard]] std::string UniqueHash(const std::string& sToCritt, const std::string& sPass) const;
  // Empty for diameter 0 or an empty text.
  [[nodiscard]] static std::string ScitalaSToS(const std::string& sIn, int16_t iDiametro);
  // Raises 11 for diameter 0, 9 for an empty text.
  [[nodiscard]] static std::string DeScitalaSToS(const std::string& sIn, int16_t iDiametro);
  [[nodiscard]] std::string EnlargeS(const std::string& sString, int32_t lNumCar, int16_t iScitala) const;
  // Raises 5 when lNumCar exceeds the text's length.
  [[nodiscard]] static std::string DeEnlargeS(const std::string& sString, int32_t lNumCar, int16_t iScitala);
  // Never raise: a failure stores its error number in lErr (left alone on success) and
  // returns an empty text.
  [[nodiscard]] std::string HiCrypt(const std::string& sString, const std::string& sPass, int32_t& lErr,
                                    int32_t lStrEnlarge, bool fNoNull) const;
  [[nodiscard]] std::string HiDeCrypt(const std::string& sString, const std::string& sPass, int32_t& lErr,
                                      int32_t lStrEnlarge, bool fNoNull) const;
  // Personalises KeyB for the rest of the object's life; 0, or the error's number (5 for an empty code).
  [[nodiscard]] int32_t Customize(const std::string& sCode);

  // --- Protected file container ---
  // True when not done (failure or cancel).
  [[nodiscard]] bool LockFile(const std::string& FileIn, const std::string& FileOut, const std::string& PwdUt) const;
  [[nodiscard]] bool UnlockFile(const std::string& FileIn, const std::string& FileOut, const std::string& PwdUt) const;
  // 0 written; 1 empty text or early error; 2 blank password, folder or name; 4 nothing
  // enciphered; 5 error while writing.
  [[nodiscard]] int32_t CrittStoFile(const std::string& ClearMsg, const std::string& Pass, const std::string& OutPath,
                                     const std::string& OutFile) const;
  // The text, or an empty text when not done.
  [[nodiscard]] std::string DecFileToS(const std::string& FileIn, const std::string& PwdUt) const;
  // 0 written, 1 when an argument is empty; other errors are raised.
  [[nodiscard]] int32_t DecStoFile(const std::string& sString, const std::string& sPass,
                                   const std::string& sFile) const;

  // --- Secure deletion ---
  // 0 when overwritten with zeros and deleted, else the error's number (53 when missing).
  [[nodiscard]] static int32_t DestroyFile(const std::string& NomeFile);
  // True when destroying one of the folder's files failed.
  [[nodiscard]] static bool DestroyDir(const std::string& NomeDir);
  [[nodiscard]] bool SecureDel() const noexcept { return secureDel_; }
  // Any assignment turns secure deletion on, also that of false; nothing turns it off.
  void SecureDel(bool blnX) noexcept;

  // The tables, for tests and diagnostics.
  [[nodiscard]] const crypt_detail::KeyTables& Keys() const noexcept { return keys_; }

 private:
  // The core cipher with the class's message box on failure: an empty header when it failed.
  [[nodiscard]] std::string Critt(std::span<uint8_t> bytes, const std::string& pass) const;
  // Runs a step of the core cipher; on failure shows the class's message box and returns false.
  template <typename Step>
  [[nodiscard]] static bool CrittStep(Step step) {
    try {
      step();
      return true;
    } catch (...) {
      ReportCrittFailure();
      return false;
    }
  }
  // Called while a failure of the core cipher is being handled.
  static void ReportCrittFailure();
  void Decritt(std::span<uint8_t> bytes, const std::string& pass, const std::string& header) const;
  [[nodiscard]] std::string PasswordMaterial(const std::string& sPass) const;
  [[nodiscard]] std::string MaskedLayer(const std::string& text, const std::string& material) const;
  // Removes an old output file the way the SecureDel flag asks.
  [[nodiscard]] int32_t RemoveOutput(const std::string& path) const;

  crypt_detail::KeyTables keys_;
  std::string passSalt_;
  std::string defaultPass_;
  std::shared_ptr<RandomSource> random_;
  crypt_detail::EventPump pump_;
  bool secureDel_ = false;
};

}  // namespace vlm
