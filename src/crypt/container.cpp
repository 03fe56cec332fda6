// The protected file container operations of CGenCrypt: a file or a text enciphered into
// a file of the container format, and back.
#include <algorithm>
#include <optional>

#include "common/ansi.h"
#include "common/app_error.h"
#include "common/caught_error.h"
#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "crypt/container_format.h"
#include "crypt/gen_crypt.h"
#include "platform/file_identity.h"
#include "platform/file_system.h"
#include "platform/message_box.h"

namespace vlm {

namespace {

namespace mb = platform::mb;
using crypt_detail::ContainerHead;

constexpr const char* kShareTitle = "Problema di condivisione";

std::string Titled(const char* suffix) { return KorCommon::ProgramName() + suffix; }

bool InputInUseRetry() {
  return platform::ShowMessageBox("File attualmente in uso", kShareTitle, mb::RetryCancel) ==
         platform::answer::Retry;
}

bool OutputInUseRetry(const std::string& fileOut) {
  return platform::ShowMessageBox("File " + fileOut + " attualmente in uso.\r\nRiprovare finche` non si libera o " +
                                      "annullare l'operazione.",
                                  kShareTitle, mb::RetryCancel) == platform::answer::Retry;
}

void WrongPassword() {
  (void)platform::ShowMessageBox("Password non corretta", "Violazione password", mb::Ok | mb::IconExclamation);
}

void Check(int32_t rc) {
  if (rc != err::Ok) Raise(rc);
}

// The number and description of the error being handled.
AppError CurrentAppError() {
  try {
    throw;
  } catch (const AppError& e) {
    return e;
  } catch (...) {
    const CaughtError caught = CurrentError();
    return AppError(caught.number, "CGenCrypt", caught.description);
  }
}

enum class StepEnd { Done, Cancelled, Failed };

// Runs one step under a handler that offers Retry on a file in use (`inUse` tells which
// error and which prompt) and reports any other error in the general box titled `title`.
template <typename Step, typename Prompt>
StepEnd Guarded(int32_t inUse, Prompt prompt, const std::string& title, Step step) {
  for (;;) {
    try {
      step();
      return StepEnd::Done;
    } catch (...) {
      const AppError e = CurrentAppError();
      if (e.Number() == inUse) {
        if (prompt()) continue;
        return StepEnd::Cancelled;
      }
      (void)platform::ShowMessageBox(e.Description(), title, mb::Ok);
      return StepEnd::Failed;
    }
  }
}

// The input's length, refused above what a container holds (6, with its own message)
// before any of it is read.
void CheckContentLength(int64_t length) {
  if (length > crypt_detail::kMaxContentLength) throw AppError(err::Overflow, "CGenCrypt", crypt_detail::kContentTooLarge);
}

// An output being made: removed when the scope ends before it is kept, so a failure
// leaves no part of it behind. Only a file this object created is removed.
class OutputInMaking {
 public:
  explicit OutputInMaking(const std::string& path) : path_(path) {}
  OutputInMaking(const OutputInMaking&) = delete;
  OutputInMaking& operator=(const OutputInMaking&) = delete;
  ~OutputInMaking() {
    file.Close();
    if (made_ && !kept_) (void)platform::DeleteFile(path_);
  }

  // Creates the file anew, open for reading and writing (so that it can be mapped), others
  // allowed to read it only.
  void Create() {
    Check(platform::OpenFile(path_, platform::Access::ReadWrite, platform::Share::Read,
                             platform::Disposition::CreateAlways, file));
    made_ = true;
  }
  void Keep() {
    file.Close();
    kept_ = true;
  }

  platform::File file;

 private:
  std::string path_;
  bool made_ = false;
  bool kept_ = false;
};

// Bytes go from file to file through a buffer this size, which stays in the processor's
// cache.
constexpr size_t kCopyChunk = size_t{64} << 10;

// Copies `length` bytes from offset `from` of the input to the current position of `out`.
// `readChunk(offset, chunk)` fills each chunk, or returns false to stop the copy (then
// false); the chunk is then written to `out`, a failure to write raising.
template <typename ReadChunk>
bool CopyInto(platform::File& out, int64_t from, int64_t length, ReadChunk readChunk) {
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(length, kCopyChunk)));
  for (int64_t done = 0; done < length;) {
    const std::span<uint8_t> chunk(buffer.data(), static_cast<size_t>(std::min<int64_t>(length - done, kCopyChunk)));
    if (!readChunk(from + done, chunk)) return false;
    Check(out.Write(chunk));
    done += static_cast<int64_t>(chunk.size());
  }
  return true;
}

void ReadAt(platform::File& in, int64_t offset, std::span<uint8_t> chunk) {
  Check(in.Seek(offset));
  Check(in.ReadExact(chunk));
}

[[noreturn]] void InputChanged() {
  throw AppError(err::InputPastEnd, "CGenCrypt", "Il file da proteggere ha cambiato lunghezza durante la lettura");
}

// A piece of the file being protected: one that ends before it changed length while read.
void ReadPieceOfInput(platform::File& in, int64_t offset, std::span<uint8_t> piece) {
  Check(in.Seek(offset));
  const int32_t rc = in.ReadExact(piece);
  if (rc == err::InputPastEnd) InputChanged();
  Check(rc);
}

std::span<uint8_t> BytesOf(const platform::unique_file_view& view) { return {view.get().data, view.get().size}; }

// Creates `path` anew with the container: head and body written in place, no copy.
void WriteContainer(const std::string& path, const std::string& name, const std::string& header,
                    std::span<const uint8_t> body, int32_t passCheck) {
  const std::vector<uint8_t> head = crypt_detail::EncodeContainerHead(name, header, static_cast<int64_t>(body.size()), passCheck);
  platform::File file;
  Check(platform::OpenFile(path, platform::Access::Write, platform::Share::Read, platform::Disposition::CreateAlways,
                           file));
  Check(file.Write(head));
  Check(file.Write(body));
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  platform::File file;
  Check(platform::OpenFile(path, platform::Access::Write, platform::Share::Read, platform::Disposition::CreateAlways,
                           file));
  Check(file.Write(bytes));
}

// Whether the directory search sees `path` as a normal file.
bool NormalFileExists(const std::string& path) {
  std::vector<platform::DirEntry> entries;
  return platform::FindEntries(path, platform::attr::Normal, entries) == err::Ok && !entries.empty();
}

std::span<uint8_t> BytesOf(std::string& text) { return {reinterpret_cast<uint8_t*>(text.data()), text.size()}; }

}  // namespace

int32_t CGenCrypt::RemoveOutput(const std::string& path) const {
  return secureDel_ ? DestroyFile(path) : platform::DeleteFile(path);
}

bool CGenCrypt::LockFile(const std::string& FileIn, const std::string& FileOut, const std::string& PwdUt) const {
  const std::string errorTitle = Titled(":Crypt.LockFile");
  const auto inputStep = [&](auto step) { return Guarded(err::PermissionDenied, InputInUseRetry, errorTitle, step); };

  int64_t length = 0;
  if (inputStep([&] {
        Check(platform::FileLength(FileIn, length));
        CheckContentLength(length);
      }) != StepEnd::Done) {
    return true;
  }
  if (length == 0) {
    (void)platform::ShowMessageBox("Il file non contiene informazioni", Titled("-Lockfile"), mb::Ok | mb::IconInformation);
    return true;
  }
  if (IsBlank(FileOut) || IsBlank(PwdUt)) {
    (void)platform::ShowMessageBox("Mancanza parametri essenziali", Titled("-LockFile"), mb::Ok | mb::IconCritical);
    return true;
  }
  // Removing the old output first would destroy the input when both name one file.
  bool same = false;
  if (inputStep([&] { Check(platform::SameFile(FileIn, FileOut, same)); }) != StepEnd::Done) return true;
  if (same) {
    (void)platform::ShowMessageBox("Il file da proteggere e il file protetto non possono coincidere",
                                   Titled("-LockFile"), mb::Ok | mb::IconCritical);
    return true;
  }
  for (;;) {
    const int32_t rc = RemoveOutput(FileOut);
    if (rc != err::PathFileAccess) break;  // every other outcome, a missing output among them, goes on
    if (!OutputInUseRetry(FileOut)) return true;
  }
  platform::File in;
  if (inputStep([&] {
        Check(platform::OpenFile(FileIn, platform::Access::Read, platform::Share::ReadWrite,
                                 platform::Disposition::OpenExisting, in));
        Check(in.Length(length));
        CheckContentLength(length);
      }) != StepEnd::Done) {
    return true;
  }
  if (length == 0) return true;  // emptied meanwhile: nothing to encipher, as an empty header says

  // The head, with the header still to come: a name it cannot store raises here, before
  // any output exists.
  std::vector<uint8_t> head = crypt_detail::EncodeContainerHead(
      KorCommon::PathInfo(FileIn, 1), std::string(crypt_detail::kHeaderLength, '\0'), length,
      crypt_detail::PassCheckOf(PwdUt, keys_));
  std::optional<crypt_detail::CrittStream> cipher;
  if (!CrittStep([&] { cipher.emplace(static_cast<size_t>(length), PwdUt, keys_, *random_, pump_); })) return true;
  OutputInMaking out(FileOut);
  out.Create();
  Check(out.file.Write(head));
  // Piece after piece through a buffer that stays in the processor's cache, each piece
  // enciphered there before it is written: no file ever holds a plain byte, not even an
  // output left by a killed program. A failure or a cancel removes the output.
  if (!CopyInto(out.file, 0, length, [&](int64_t offset, std::span<uint8_t> piece) {
        return inputStep([&] { ReadPieceOfInput(in, offset, piece); }) == StepEnd::Done &&
               CrittStep([&] { cipher->Next(piece); });
      })) {
    return true;
  }
  // The body must be the whole input, as LastIndex says: one that grew meanwhile is refused.
  if (inputStep([&] {
        int64_t now = 0;
        Check(in.Length(now));
        if (now != length) InputChanged();
      }) != StepEnd::Done) {
    return true;
  }
  in.Close();
  const std::string header = cipher->Header();
  Check(out.file.Seek(static_cast<int64_t>(crypt_detail::HeaderOffset(head.size()))));
  Check(out.file.Write(std::span(reinterpret_cast<const uint8_t*>(header.data()), header.size())));
  out.Keep();
  return false;
}

bool CGenCrypt::UnlockFile(const std::string& FileIn, const std::string& FileOut, const std::string& PwdUt) const {
  const std::string errorTitle = Titled(":Cpypt.UnlockFile");
  const auto step = [&](auto body) {
    return Guarded(err::PermissionDenied, [&] { return OutputInUseRetry(FileOut); }, errorTitle, body);
  };

  platform::File in;
  std::optional<crypt_detail::FileByteSource> source;
  ContainerHead head;
  bool passed = false;
  if (step([&] {
        in.Close();
        Check(platform::OpenFile(FileIn, platform::Access::Read, platform::Share::ReadWrite,
                                 platform::Disposition::OpenExisting, in));
        source.emplace(in);
        head = crypt_detail::ReadContainerHead(*source);
      }) != StepEnd::Done ||
      step([&] { passed = head.passCheck == crypt_detail::PassCheckOf(PwdUt, keys_); }) != StepEnd::Done) {
    return true;
  }
  if (!passed) {
    in.Close();
    WrongPassword();
    return true;
  }
  // A damaged container is refused before the old output goes: the body's length against
  // the file, and the header against the password (deciphering no bytes checks both).
  int64_t length = 0;
  bool same = false;
  if (step([&] {
        if (head.lastIndex < 0) Raise(err::SubscriptOutOfRange);
        length = int64_t{head.lastIndex} + 1;
        if (length > source->Remaining()) Raise(err::InputPastEnd);
        Decritt({}, PwdUt, crypt_detail::CheckedHeader(head));
        Check(platform::SameFile(FileIn, FileOut, same));
      }) != StepEnd::Done) {
    return true;
  }
  if (same) {
    // The output replaces the container: the body is read whole before either goes.
    crypt_detail::RawBytes body;
    if (step([&] { body = crypt_detail::ReadContainerBody(*source, head); }) != StepEnd::Done) return true;
    in.Close();
    Decritt(body, PwdUt, head.header);
    (void)RemoveOutput(FileOut);
    return step([&] { WriteWholeFile(FileOut, body); }) != StepEnd::Done;
  }
  // Otherwise the body is copied into the new output and deciphered there, in the output's
  // own pages: held in memory once, nothing cleared or copied a second time.
  const int64_t bodyStart = source->Position();
  (void)RemoveOutput(FileOut);
  OutputInMaking out(FileOut);
  platform::unique_file_view view;  // unmapped before the output is closed or removed
  if (step([&] {
        out.Create();
        (void)CopyInto(out.file, bodyStart, length, [&](int64_t offset, std::span<uint8_t> chunk) {
          ReadAt(in, offset, chunk);
          return true;
        });
      }) != StepEnd::Done) {
    return true;
  }
  in.Close();
  if (step([&] {
        Check(out.file.MapWhole(view));
        Decritt(BytesOf(view), PwdUt, head.header);
      }) != StepEnd::Done) {
    return true;
  }
  view.reset();
  out.Keep();
  return false;
}

int32_t CGenCrypt::CrittStoFile(const std::string& ClearMsg, const std::string& Pass, const std::string& OutPath,
                                const std::string& OutFile) const {
  if (ClearMsg.empty()) return 1;
  if (IsBlank(Pass) || IsBlank(OutPath) || IsBlank(OutFile)) return 2;
  std::string path;
  std::string bytes = ClearMsg;
  std::string header;
  try {
    path = Trim(KorCommon::AddBackslash(OutPath)) + Trim(OutFile);
    if (NormalFileExists(path)) {
      if (secureDel_) {
        (void)DestroyFile(path);
      } else {
        Check(platform::DeleteFile(path));
      }
    }
    header = Critt(BytesOf(bytes), Pass);
  } catch (...) {
    return 1;
  }
  if (header.empty()) return 4;
  try {
    WriteContainer(path, OutFile, header, BytesOf(bytes), crypt_detail::PassCheckOf(Pass, keys_));
  } catch (...) {
    return 5;
  }
  return 0;
}

std::string CGenCrypt::DecFileToS(const std::string& FileIn, const std::string& PwdUt) const {
  try {
    platform::File in;
    Check(platform::OpenFile(FileIn, platform::Access::Read, platform::Share::ReadWrite,
                             platform::Disposition::OpenExisting, in));
    crypt_detail::FileByteSource source(in);
    const ContainerHead head = crypt_detail::ReadContainerHead(source);
    if (head.passCheck != crypt_detail::PassCheckOf(PwdUt, keys_)) {
      in.Close();
      WrongPassword();
      return {};
    }
    const crypt_detail::RawBytes body = crypt_detail::ReadContainerBody(source, head);
    in.Close();
    Decritt(body, PwdUt, crypt_detail::CheckedHeader(head));
    return {body.begin(), body.end()};
  } catch (...) {
    return {};
  }
}

int32_t CGenCrypt::DecStoFile(const std::string& sString, const std::string& sPass, const std::string& sFile) const {
  if (sString.empty() || sPass.empty() || sFile.empty()) return 1;
  std::string bytes = DecStoS(sString, sPass);
  if (NormalFileExists(sFile)) Check(platform::DeleteFile(sFile));
  WriteWholeFile(sFile, std::span<const uint8_t>(BytesOf(bytes)));
  return 0;
}

}  // namespace vlm
