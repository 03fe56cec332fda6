#pragma once
// CCryptLog: the product's activity log, one text file per day in a log folder. Each
// entry is one line ended by CR LF; in enciphered mode every line is enciphered on its
// own under the product's data key and written as hexadecimal digits. The class also
// removes old days, lists the days that have a file and writes a plain copy of one day.
//
// Results: 0, -2 (Constructor: the folder cannot be made) or a run-time error number.
// No file stays open between calls: every entry costs one open, one write and one close,
// so nothing is lost when the program ends abruptly, and other processes may read the
// day's file at any time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/bounded_array.h"
#include "common/clock.h"
#include "common/datetime.h"
#include "crypt/gen_crypt.h"

namespace vlm {

// What CopyLog met in an enciphered day: lines that did not decipher are copied as they
// stand (nothing is lost) and listed here, so the caller can say so.
struct CopyLogReport {
  int32_t lines = 0;                 // lines read from the day's file
  std::vector<int32_t> undecodable;  // their numbers, counted from 1
};

class CCryptLog {
 public:
  // What a program may change about an object; the defaults are the product's.
  struct Setup {
    const Clock* clock = nullptr;           // "now" (DefaultClock() when null)
    const ProductConfig* config = nullptr;  // data key and cipher (the configuration beside the program when null)
  };

  // Creates the cipher object. Raises AppError when the product configuration cannot be had.
  CCryptLog();
  explicit CCryptLog(Setup setup);
  CCryptLog(const CCryptLog&) = delete;
  CCryptLog& operator=(const CCryptLog&) = delete;

  // Fixes the folder (made with every missing parent), the mode, the extension, the days
  // to keep and the file of the current day, which Add keeps appending to until the next
  // Constructor. 0; -2 when the folder is missing and cannot be made (members unchanged).
  [[nodiscard]] int32_t Constructor(const std::string& sLogDir, int32_t lMaxDays, bool fCrypt = true,
                                    const std::string& sFileExt = "txt");

  // Appends one line to LogFile. 0, or the error number (the entry is then lost).
  [[nodiscard]] int32_t Add(const std::string& sText);

  // Deletes the log files of the folder tree (names "L" or "F", then six digits of a day,
  // any extension) dated before the day MaxDays days ago; files that cannot be deleted are
  // skipped. Every other file stays, and is named in `foreign` when given: the tree may
  // hold what is no log of this product. 0, 13 for a negative MaxDays (nothing deleted),
  // or the error number.
  [[nodiscard]] int32_t DelLog(std::vector<std::string>* foreign = nullptr);

  // The days that have a file of this object's mode and extension in this object's
  // folder: entries 1..lTot in listing order (not sorted), entry 0 the zero date; a single
  // entry 0 and lTot 0 when there is none. 13 when a name's digits are no date (lTot is
  // then not set).
  [[nodiscard]] int32_t GetAllDates(BoundedArray<Date>& dtDates, int32_t& lTot);

  // Writes the day's file as plain text to sPathName: 0, or the error number. Nothing is
  // created or emptied unless the day's file was read whole (53 for a day without one);
  // an existing sPathName is replaced only with fReplace (58 otherwise). Lines that do
  // not decipher are copied unchanged and listed in `report` when given.
  [[nodiscard]] int32_t CopyLog(Date dtDate, const std::string& sPathName, CopyLogReport* report = nullptr,
                                bool fReplace = true);

  // Days kept by the next DelLog.
  [[nodiscard]] int32_t MaxDays() const noexcept { return maxDays_; }
  void MaxDays(int32_t lNew) noexcept { maxDays_ = lNew; }

  [[nodiscard]] const std::string& LogDir() const noexcept { return logDir_; }
  [[nodiscard]] const std::string& Prefix() const noexcept { return prefix_; }
  [[nodiscard]] const std::string& FileExt() const noexcept { return fileExt_; }
  [[nodiscard]] bool Crypt() const noexcept { return fCrypt_; }
  [[nodiscard]] const std::string& LogFile() const noexcept { return logFile_; }

 private:
  [[nodiscard]] std::string LineOf(const std::string& sText) const;
  // The copy's text of a day's content; lines that do not decipher stay as they are.
  [[nodiscard]] std::string PlainText(const std::string& source, CopyLogReport& report) const;
  [[nodiscard]] bool Decipher(const std::string& line, std::string& plain) const;

  const Clock* clock_;
  std::unique_ptr<CGenCrypt> crypt_;
  std::string dataKey_;

  std::string logDir_;
  std::string prefix_;
  std::string fileExt_;
  int32_t maxDays_ = 0;
  bool fCrypt_ = false;
  std::string logFile_;
};

}  // namespace vlm
