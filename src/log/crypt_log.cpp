#include "log/crypt_log.h"

#include <array>

#include "common/app_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "common/trapped_result.h"
#include "log/log_file_name.h"
#include "platform/file_system.h"

namespace vlm {

namespace {
constexpr char kLineEnd[] = "\r\n";

const ProductConfig& ConfigOf(const CCryptLog::Setup& setup) {
  return setup.config != nullptr ? *setup.config : ProductConfiguration();
}

// The largest day file read: some hundred thousand window events, far beyond a working
// day's. A larger one is refused before it is read (7), not taken into memory whole.
constexpr int64_t kMaxDayFileSize = 64 << 20;

int32_t ReadWhole(platform::File& file, std::string& content) {
  int64_t length = 0;
  if (const int32_t rc = file.Length(length); rc != err::Ok) return rc;
  if (length > kMaxDayFileSize) return err::OutOfMemory;
  std::array<uint8_t, 64 * 1024> buffer{};
  for (;;) {
    size_t got = 0;
    if (const int32_t rc = file.Read(buffer, got); rc != err::Ok) return rc;
    if (got == 0) return err::Ok;
    // Grown while it was read: still no more than the bound.
    if (content.size() + got > static_cast<size_t>(kMaxDayFileSize)) return err::OutOfMemory;
    content.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
}

int32_t WriteText(platform::File& file, const std::string& text) {
  return file.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// The lines of a file's text: ended by CR LF, a lone CR or a lone LF; a last line
// without an end counts too.
std::vector<std::string> SplitLines(const std::string& content) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < content.size()) {
    const size_t end = content.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start));
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + ((content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n') ? 2 : 1);
  }
  return lines;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
}  // namespace

CCryptLog::CCryptLog() : CCryptLog(Setup{}) {}

CCryptLog::CCryptLog(Setup setup)
    : clock_(setup.clock != nullptr ? setup.clock : &DefaultClock()),
      crypt_(std::make_unique<CGenCrypt>(ConfigOf(setup))),
      dataKey_(ConfigOf(setup).dataKey) {}

int32_t CCryptLog::Constructor(const std::string& sLogDir, int32_t lMaxDays, bool fCrypt,
                               const std::string& sFileExt) {
  return TrappedResult([&] {
    const std::string folder = KorCommon::AddBackslash(sLogDir);
    if (KorCommon::DirMissing(folder) != 0 && KorCommon::MakePath(folder) != err::Ok) return err::RequestRefused;
    std::string prefix = fCrypt ? log_detail::kCryptPrefix : log_detail::kPlainPrefix;
    std::string logFile = log_detail::DayFileName(folder, prefix, clock_->Now(), sFileExt);
    // Members change together, only once nothing can fail any more.
    logDir_ = folder;
    prefix_ = std::move(prefix);
    fileExt_ = sFileExt;
    maxDays_ = lMaxDays;
    fCrypt_ = fCrypt;
    logFile_ = std::move(logFile);
    return err::Ok;
  });
}

std::string CCryptLog::LineOf(const std::string& sText) const {
  if (!fCrypt_) return sText + kLineEnd;
  const std::string cipher = crypt_->CrittSToS(sText, dataKey_);
  // The cipher has told the user already; a blank line would only be unreadable later.
  if (cipher.empty()) Raise(err::InvalidCall);
  return CGenCrypt::HexString(cipher) + kLineEnd;
}

int32_t CCryptLog::Add(const std::string& sText) {
  return TrappedResult([&] {
    // The line is made first, so the file is touched by exactly one open, write and close.
    const std::string line = LineOf(sText);
    return platform::AppendToFile(logFile_, {reinterpret_cast<const uint8_t*>(line.data()), line.size()},
                                  platform::Visibility::OwnerOnly);
  });
}

int32_t CCryptLog::DelLog(std::vector<std::string>* foreign) {
  return TrappedResult([&] {
    // A negative number of days has no day to compare with.
    if (maxDays_ < 0) return err::TypeMismatch;
    const int64_t limit = log_detail::LeadingDigitsValue(FormatYYMMDD(AddDays(clock_->Now(), -maxDays_)));
    BoundedArray<std::string> files;
    BoundedArray<std::string> folders;
    int64_t total = 0;
    int32_t folderCount = 0;
    int32_t fileCount = 0;
    if (const int32_t rc = KorCommon::ListTree(logDir_, files, folders, total, false, folderCount, fileCount);
        rc != err::Ok) {
      return rc;
    }
    for (int32_t i = 1; i <= fileCount; ++i) {
      const std::string base = KorCommon::PathInfo(files[i], 3);
      if (!log_detail::IsLogName(base)) {
        if (foreign != nullptr) foreign->push_back(files[i]);
        continue;
      }
      if (log_detail::LeadingDigitsValue(base.substr(1)) < limit) (void)KorCommon::KillFile(files[i], false);
    }
    return err::Ok;
  });
}

int32_t CCryptLog::GetAllDates(BoundedArray<Date>& dtDates, int32_t& lTot) {
  return TrappedResult([&] {
    BoundedArray<std::string> names;
    const int32_t found = KorCommon::ListFiles(logDir_ + prefix_ + "??????." + fileExt_, platform::attr::Normal, names);
    // A '?' stands for exactly one character; some searches let it match none before the dot.
    const size_t nameLength = prefix_.size() + log_detail::kDayDigits + 1 + fileExt_.size();
    std::vector<std::string> matching;
    for (int32_t i = 1; i <= found; ++i) {
      if (names[i].size() == nameLength) matching.push_back(names[i]);
    }
    dtDates.ReDim(0, static_cast<int64_t>(matching.size()));
    for (size_t i = 0; i < matching.size(); ++i) {
      const auto day = log_detail::DayOfDigits(matching[i].substr(prefix_.size(), log_detail::kDayDigits));
      if (!day) return err::TypeMismatch;
      dtDates[static_cast<int64_t>(i) + 1] = *day;
    }
    lTot = static_cast<int32_t>(matching.size());
    return err::Ok;
  });
}

bool CCryptLog::Decipher(const std::string& line, std::string& plain) const {
  // A whole enciphered line is an even number of hexadecimal digits; anything else was
  // cut short or is no line of this log.
  if (line.size() % 2 != 0) return false;
  for (char c : line) {
    if (!IsHexDigit(c)) return false;
  }
  try {
    plain = crypt_->DecStoS(CGenCrypt::DeHexString(line), dataKey_);
    return true;
  } catch (const AppError&) {
    return false;
  }
}

std::string CCryptLog::PlainText(const std::string& source, CopyLogReport& report) const {
  std::string plain;
  const bool enciphered = prefix_ == log_detail::kCryptPrefix;
  for (const std::string& line : SplitLines(source)) {
    ++report.lines;
    std::string text;
    if (!enciphered) {
      text = line;
    } else if (!Decipher(line, text)) {
      report.undecodable.push_back(report.lines);
      text = line;
    }
    plain += text;
    plain += kLineEnd;
  }
  return plain;
}

int32_t CCryptLog::CopyLog(Date dtDate, const std::string& sPathName, CopyLogReport* report, bool fReplace) {
  CopyLogReport local;
  CopyLogReport& seen = report != nullptr ? *report : local;
  seen = {};
  return TrappedResult([&] {
    const std::string dayFile = log_detail::DayFileName(logDir_, prefix_, dtDate, fileExt_);
    // The day is read whole before the copy is created, so a copy aimed at the day's own
    // file cannot empty it before it was read.
    std::string content;
    platform::File in;
    int32_t readResult = platform::OpenFile(dayFile, platform::Access::Read, platform::Share::ReadWrite,
                                            platform::Disposition::OpenExisting, in);
    if (readResult == err::Ok) readResult = ReadWhole(in, content);
    in.Close();
    // A day that cannot be read leaves the target alone: a copy that does not exist must
    // not cost an existing file its content.
    if (readResult != err::Ok) return readResult;

    platform::File out;
    if (const int32_t rc = platform::OpenFile(sPathName, platform::Access::Write, platform::Share::Read,
                                              fReplace ? platform::Disposition::CreateAlways
                                                       : platform::Disposition::CreateNew,
                                              out, platform::Visibility::OwnerOnly);
        rc != err::Ok) {
      return rc;
    }
    return WriteText(out, PlainText(content, seen));
  });
}

}  // namespace vlm
