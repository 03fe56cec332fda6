// The protected file container: files and texts to containers and back, the prompts of
// files in use, wrong passwords, and damaged or hostile containers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/error_numbers.h"
#include "common/kor_common.h"
#include "crypt/container_format.h"
#include "crypt/gen_crypt.h"
#include "crypt_test_support.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "support/test_support.h"

namespace vlm {
namespace {

using test::RaisedBy;
using test::EveryByte;
namespace mb = platform::mb;

// Password used by most cases. The check digits asserted in the layout test (757871) belong to
// this value, so changing it changes that expectation too.
constexpr const char* kPass = "Segreto1";
// Ending of the prompt shown when an output file is in use. The tests put "File " and the output
// path in front of it, and the unlock test expects the output to be named, not the container.
constexpr const char* kOutputInUseTail = " attualmente in uso.\r\nRiprovare finche` non si libera o annullare l'operazione.";

// Reads a signed 32-bit little-endian integer at offset. The loop starts at the highest byte, so
// each shift moves the earlier bytes up: 01 00 00 00 gives 1 and FF FF FF FF gives -1. The caller
// must keep offset + 4 within the string.
int32_t Le32(const std::string& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
  return static_cast<int32_t>(v);
}

// Inverse of Le32: byte i holds bits 8i to 8i+7 of the value. So 8 gives 08 00 00 00 and -1 gives
// four 0xFF bytes.
std::string Le32Bytes(int32_t value) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  return out;
}

// Holds a file open the way another program would, until released.
struct Holder {
  // The open handle. While it is open the file stays held with the chosen sharing; Close() or
  // destruction releases it.
  platform::File file;
  // Returns the platform result, which the tests expect to be zero on success. The file must
  // already exist.
  int32_t Open(const std::string& path, platform::Access access, platform::Share share) {
    return platform::OpenFile(path, access, share, platform::Disposition::OpenExisting, file);
  }
};

// Each test gets its own temporary folder, a recorder of message boxes with queued answers, and a
// cipher built from the committed configuration.
class Container : public ::testing::Test {
 protected:
  // Box titles are the program name followed by a suffix. Each test compares the suffix exactly as
  // written there.
  std::string Title(const std::string& suffix) const { return KorCommon::ProgramName() + suffix; }

  // A container of `content` stored under the name "dati.bin".
  std::string MakeContainer(const std::string& content, const std::string& pass = kPass) {
    // The input and output names are always the same, so a later call replaces the earlier
    // container. The stored name has 8 characters, which fixes the head at 26 bytes.
    const std::string in = dir_ / "dati.bin";
    test::WriteFileBytes(in, content);
    const std::string out = dir_ / "dati.vlm";
    // LockFile returns false on success, as every test here reads it.
    EXPECT_FALSE(cipher_.LockFile(in, out, pass));
    return out;
  }

  test::TempDir dir_;
  test::MessageBoxRecorder boxes_;
  CGenCrypt cipher_{test::CommittedConfig()};
};

TEST_F(Container, LockAndUnlockRoundTripEveryByteValue) {
  // The lengths straddle the 1000-byte event marks and the 65536-byte pieces, including several
  // full pieces plus a remainder.
  for (size_t length : {1, 2, 255, 1000, 1001, 1002, 2004, 70001, 65535, 65536, 65537, 3 * 65536 + 1001}) {
    const std::string content = EveryByte(length, static_cast<uint8_t>(length));
    const std::string in = dir_ / "dati.bin";
    const std::string out = dir_ / "dati.vlm";
    const std::string back = dir_ / "ritorno.bin";
    test::WriteFileBytes(in, content);
    ASSERT_FALSE(cipher_.LockFile(in, out, kPass)) << length;
    const std::string container = test::ReadFileBytes(out);
    // A container is the 18 fixed head bytes, then the stored name, then one body byte per content
    // byte. One byte of content gives 18 + 8 + 1 = 27.
    EXPECT_EQ(container.size(), 18 + std::string("dati.bin").size() + length);
    // Locking leaves the input file as it was.
    EXPECT_EQ(test::ReadFileBytes(in), content);
    ASSERT_FALSE(cipher_.UnlockFile(out, back, kPass)) << length;
    ASSERT_TRUE(test::ReadFileBytes(back) == content) << length;
    EXPECT_TRUE(test::ReadFileBytes(out) == container);  // the container stays
  }
  // No length may have shown a box, a prompt or an error.
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(Container, LayoutIsTheDocumentedOne) {
  const std::string content = "contenuto riservato";
  const std::string container = test::ReadFileBytes(MakeContainer(content));
  // Offset 0 holds the number 1 as a 32-bit integer.
  EXPECT_EQ(Le32(container, 0), 1);
  // Offset 4 is the one-byte name length. Every offset below assumes the 8 of "dati.bin".
  ASSERT_EQ(static_cast<uint8_t>(container[4]), 8);
  std::string name = container.substr(5, 8);
  // Each stored name byte is the original plus 10, wrapping in char arithmetic, so subtracting 10
  // recovers the name.
  for (char& ch : name) ch = static_cast<char>(ch - 10);
  EXPECT_EQ(name, "dati.bin");
  // Offset 13 is the header length byte, 4 here, and the header fills offsets 14 to 17.
  EXPECT_EQ(static_cast<uint8_t>(container[13]), 4);
  const std::string header = container.substr(14, 4);
  // LastIndex at offset 18 is the content length minus one: the 19 characters give 18.
  EXPECT_EQ(Le32(container, 18), static_cast<int32_t>(content.size()) - 1);
  EXPECT_EQ(Le32(container, 22), 757871);  // the six check digits of kPass
  // The body is what the core cipher made of the content under that header.
  EXPECT_EQ(cipher_.DecStoS(header + container.substr(26), kPass), content);
  // Its first two header positions depend only on the password and the length.
  EXPECT_EQ(header.substr(0, 2), cipher_.CrittSToS(EveryByte(content.size()), kPass).substr(0, 2));
}

// LockFile enciphers the file piece after piece: its container holds exactly what the
// core cipher makes of the whole content in one call, on every path, wherever the pieces end.
TEST_F(Container, LockFileEnciphersAsOneWholeCall) {
  // The scalar path always runs; the AVX-512 path runs only where the CPU offers it. UseCipherPath
  // forces each path in turn.
  for (const crypt_detail::CipherPath path : {crypt_detail::CipherPath::Scalar, crypt_detail::CipherPath::Avx512}) {
    if (!crypt_detail::CipherPathAvailable(path)) continue;  // not a skip: the scalar path always runs
    crypt_detail::UseCipherPath(path);
    for (size_t length : {1, 3071, 3072, 65535, 65536, 65537, 2 * 65536 + 3072, 5 * 65536 + 1}) {
      // A fresh queued source for each length, so the two starts drawn by LockFile can be given
      // again to CrittSToS below.
      const auto random = std::make_shared<test::SequenceRandomSource>();
      const CGenCrypt cipher(test::CommittedConfig(), random);
      const std::string content = EveryByte(length, 9);
      const std::string in = dir_ / "dati.bin";
      const std::string out = dir_ / "dati.vlm";
      test::WriteFileBytes(in, content);
      // Taking the length modulo 251 and 241 varies the starts across lengths. Queuing the same
      // pair before each call makes both draws equal, which the byte comparison needs.
      random->Queue(static_cast<uint8_t>(length % 251));
      random->Queue(static_cast<uint8_t>(length % 241));
      ASSERT_FALSE(cipher.LockFile(in, out, kPass)) << length;
      random->Queue(static_cast<uint8_t>(length % 251));
      random->Queue(static_cast<uint8_t>(length % 241));
      const std::string whole = cipher.CrittSToS(content, kPass);
      const std::string container = test::ReadFileBytes(out);
      // 26 head bytes for the 8-character name, then one body byte per content byte.
      ASSERT_EQ(container.size(), 26 + length);
      EXPECT_EQ(Le32(container, 18), static_cast<int32_t>(length) - 1);
      // CrittSToS returns the 4 header characters followed by the body. So the container's header
      // plus its body must equal that string.
      EXPECT_TRUE(container.substr(14, 4) + container.substr(26) == whole) << length;
    }
  }
  // Clears the forced path so later tests use the default choice again.
  crypt_detail::UseCipherPath(std::nullopt);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

// While the container is being made, the output holds nothing but the head and enciphered
// bytes: looked at between pieces, its body is a beginning of the finished body. An input
// that changes length meanwhile is refused with a message, and the output goes.
TEST_F(Container, LockFileWritesOnlyEncipheredBytesAndRemovesAnUnfinishedOutput) {
  // Six full 65536-byte pieces plus 5 bytes, so the pump sees partial outputs both before and
  // after the change at three pieces.
  const size_t length = 6 * 65536 + 5;
  const std::string content = EveryByte(length, 1);
  const std::string in = dir_ / "dati.bin";
  const std::string out = dir_ / "dati.vlm";
  // The expected body is computed once, before any lock. The comparisons hold only if this source
  // gives LockFile, in every case, the same starts it gave this call.
  const auto random = std::make_shared<test::SequenceRandomSource>(std::vector<uint8_t>{}, 77);
  const CGenCrypt cipher(test::CommittedConfig(), random);
  test::WriteFileBytes(in, content);
  const std::string whole = cipher.CrittSToS(content, kPass);

  struct Case {
    const char* change;  // what happens to the input half-way: nothing, cut or grown
    // Whether LockFile should succeed: only when the input keeps its length.
    bool done;
  };
  for (const Case& c : std::vector<Case>{{"", true}, {"cut", false}, {"grown", false}}) {
    // Rewrites the full content each round, because the cut and grown cases leave the input
    // changed.
    test::WriteFileBytes(in, content);
    boxes_.Clear();
    size_t looks = 0, seenBody = 0;
    bool changed = false;
    // The pump runs while LockFile works. It inspects the output each time the body has grown, and
    // in the change cases it alters the input once.
    platform::SetEventPump([&] {
      int64_t size = 0;
      // Returns early when the length cannot be read, when no more than the 26-byte head exists,
      // or when the body has not grown since the last look. So each look sees new bytes.
      if (platform::FileLength(out, size) != 0 || size <= 26 || static_cast<size_t>(size) - 26 == seenBody) return;
      const std::string now = test::ReadFileBytes(out);
      ++looks;
      const std::string body = now.substr(26);
      seenBody = std::max(seenBody, body.size());
      // Whatever body exists so far must equal the same-length prefix of the whole-call body,
      // which begins after its 4 header characters.
      EXPECT_TRUE(body == whole.substr(4, body.size())) << "after " << body.size() << " bytes";
      // The input is changed only once, and only after three pieces are written, so the refusal
      // comes from a length change during reading.
      if (*c.change == '\0' || changed || body.size() < 3 * 65536) return;
      changed = true;
      platform::File file;
      // Opens the input for writing while sharing read and write, so the open is not blocked by
      // the handle LockFile holds.
      ASSERT_EQ(platform::OpenFile(in, platform::Access::Write, platform::Share::ReadWrite,
                                   platform::Disposition::OpenExisting, file),
                0);
      if (std::string(c.change) == "cut") {
        // Cuts the input to four pieces, below the length LockFile measured at the start.
        ASSERT_EQ(file.Seek(4 * 65536), 0);
        ASSERT_EQ(file.Truncate(), 0);
      } else {
        ASSERT_EQ(file.SeekToEnd(), 0);
        // Adds 10 bytes at the end, above the measured length.
        ASSERT_EQ(file.Write(std::vector<uint8_t>(10, 1)), 0);
      }
    });
    const bool notDone = cipher.LockFile(in, out, kPass);
    // Removes the pump so it cannot run after this test, since it refers to this frame's locals.
    platform::SetEventPump({});
    // At least three looks and three pieces of body show the pump ran while writing, not only at
    // the end.
    EXPECT_GE(looks, 3u) << c.change;
    EXPECT_GE(seenBody, 3u * 65536) << c.change;
    EXPECT_EQ(notDone, !c.done) << c.change;
    if (c.done) {
      EXPECT_TRUE(boxes_.Boxes().empty());
      const std::string container = test::ReadFileBytes(out);
      EXPECT_TRUE(container.substr(14, 4) + container.substr(26) == whole);
    } else {
      ASSERT_EQ(boxes_.Boxes().size(), 1u) << c.change;
      EXPECT_EQ(boxes_.Boxes()[0].text, "Il file da proteggere ha cambiato lunghezza durante la lettura");
      EXPECT_EQ(boxes_.Boxes()[0].title, Title(":Crypt.LockFile"));
      EXPECT_EQ(boxes_.Boxes()[0].style, mb::Ok);
      // A refused lock deletes its partial output.
      EXPECT_FALSE(test::PathExists(out)) << c.change;
    }
  }
}

// Each refusal returns true, shows exactly one box and leaves the old output "vecchio" untouched.
TEST_F(Container, LockFileRefusals) {
  const std::string out = dir_ / "uscita.vlm";
  test::WriteFileBytes(out, "vecchio");
  const std::string empty = dir_ / "vuoto.txt";
  test::WriteFileBytes(empty, "");
  const std::string in = dir_ / "dati.txt";
  test::WriteFileBytes(in, "dati");
  struct Case {
    std::string in, out, pass, text, title;
    uint32_t style;
  };
  // The cases are: an empty input file, an empty or blank password, a blank output name, a missing
  // input, and an empty input name whose text is not checked. The first title is "-Lockfile", as
  // the code gives it.
  const std::vector<Case> cases = {
      {empty, out, kPass, "Il file non contiene informazioni", Title("-Lockfile"), mb::Ok | mb::IconInformation},
      {in, out, "", "Mancanza parametri essenziali", Title("-LockFile"), mb::Ok | mb::IconCritical},
      {in, out, "   ", "Mancanza parametri essenziali", Title("-LockFile"), mb::Ok | mb::IconCritical},
      {in, "  ", kPass, "Mancanza parametri essenziali", Title("-LockFile"), mb::Ok | mb::IconCritical},
      {dir_ / "manca.txt", out, kPass, err::Description(53), Title(":Crypt.LockFile"), mb::Ok},
      {"", out, kPass, "", Title(":Crypt.LockFile"), mb::Ok},
  };
  for (const Case& c : cases) {
    boxes_.Clear();
    EXPECT_TRUE(cipher_.LockFile(c.in, c.out, c.pass)) << c.text;
    ASSERT_EQ(boxes_.Boxes().size(), 1u) << c.text;
    // An empty expected text means only the title and style are checked.
    if (!c.text.empty()) {
      EXPECT_EQ(boxes_.Boxes()[0].text, c.text);
    }
    EXPECT_EQ(boxes_.Boxes()[0].title, c.title);
    EXPECT_EQ(boxes_.Boxes()[0].style, c.style);
    // Always reads the shared old output. Every case names it or gives a blank output, so it must
    // survive all of them.
    EXPECT_EQ(test::ReadFileBytes(out), "vecchio") << c.text;
  }
}

TEST_F(Container, LockFileNeverWritesOverItsOwnInput) {
  const std::string in = dir_ / "dati.txt";
  test::WriteFileBytes(in, "da non perdere");
  // Secure deletion is on, so an output taken to be the input would have been destroyed. The
  // unchanged content shows none was.
  cipher_.SecureDel(true);
  // The folder must exist for the "sub/.." spelling to resolve to the input.
  ASSERT_EQ(platform::CreateFolder(dir_ / "sub"), 0);
  // The same file, named directly, through "." and through "sub/..". Each must be recognised as
  // the input and refused.
  for (const std::string& out : std::vector<std::string>{in, dir_ / "./dati.txt", dir_ / "sub/../dati.txt"}) {
    boxes_.Clear();
    EXPECT_TRUE(cipher_.LockFile(in, out, kPass)) << out;
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].title, Title("-LockFile"));
    EXPECT_EQ(boxes_.Boxes()[0].style, mb::Ok | mb::IconCritical);
    EXPECT_EQ(test::ReadFileBytes(in), "da non perdere");
  }
}

// Another program holds the input (denying reads) or the old output (denying its
// deletion): the prompt offers Retry and Cancel; Retry once the file is free goes on.
TEST_F(Container, LockFileFilesInUseOfferRetry) {
  const std::string in = dir_ / "dati.txt";
  const std::string out = dir_ / "dati.vlm";
  struct Case {
    std::string held, prompt;
    platform::Access access;
    platform::Share share;
  };
  // The first case holds the input with no sharing, which blocks LockFile's read. The second holds
  // the old output, sharing read and write but not deletion.
  for (const Case& c : std::vector<Case>{
           {in, "File attualmente in uso", platform::Access::ReadWrite, platform::Share::None},
           {out, "File " + out + kOutputInUseTail, platform::Access::Read, platform::Share::ReadWrite}}) {
    test::WriteFileBytes(in, "nuovi dati");
    test::WriteFileBytes(out, "vecchio contenitore");
    Holder holder;
    ASSERT_EQ(holder.Open(c.held, c.access, c.share), 0);

    boxes_.Clear();
    // The queued Cancel answers the sharing prompt, so LockFile gives up and returns true.
    boxes_.QueueAnswer(platform::answer::Cancel);
    EXPECT_TRUE(cipher_.LockFile(in, out, kPass));
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, c.prompt);
    EXPECT_EQ(boxes_.Boxes()[0].title, "Problema di condivisione");
    EXPECT_EQ(boxes_.Boxes()[0].style, mb::RetryCancel);
    // The old output goes before the input is read; a held output stays.
    EXPECT_EQ(test::PathExists(out), c.held == out);

    // The handler frees the held file and answers Retry, so the second call goes past the prompt
    // and succeeds. The previous handler is restored afterwards.
    const auto previous = platform::SetMessageBoxHandler([&holder](const platform::MessageBoxRequest&) {
      holder.file.Close();
      return platform::answer::Retry;
    });
    EXPECT_FALSE(cipher_.LockFile(in, out, kPass));
    platform::SetMessageBoxHandler(previous);
    // The new container deciphers to the new input, so the old container was replaced.
    EXPECT_EQ(cipher_.DecFileToS(out, kPass), "nuovi dati");
  }
}

TEST_F(Container, SecureDelDestroysTheOldOutputWhateverIsAssigned) {
  const std::string in = dir_ / "dati.txt";
  const std::string out = dir_ / "dati.vlm";
  test::WriteFileBytes(in, "nuovi dati");
  test::WriteFileBytes(out, "vecchio contenitore");
  // Another opener lets the file be written but not deleted: destroying zeroes it.
  Holder holder;
  // The holder shares read and write but not deletion. Removing the old output fails, and the
  // secure path overwrites it in place instead.
  ASSERT_EQ(holder.Open(out, platform::Access::Read, platform::Share::ReadWrite), 0);
  // Secure deletion is off by default.
  EXPECT_FALSE(cipher_.SecureDel());
  cipher_.SecureDel(false);
  // After any assignment, false included, the getter reports true.
  EXPECT_TRUE(cipher_.SecureDel());
  boxes_.QueueAnswer(platform::answer::Cancel);
  EXPECT_TRUE(cipher_.LockFile(in, out, kPass));
  // The 19 characters of "vecchio contenitore" became 19 zero bytes: the output was destroyed in
  // place, not deleted, and LockFile stopped at the Cancel answer.
  EXPECT_EQ(test::ReadFileBytes(out), std::string(19, '\0'));
}

TEST_F(Container, UnlockFileWithAWrongPasswordTouchesNothing) {
  const std::string container = MakeContainer("segreto");
  const std::string out = dir_ / "chiaro.txt";
  // A wrong password fails with its own box and no output.
  EXPECT_TRUE(cipher_.UnlockFile(container, out, "Sbagliata"));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Password non corretta");
  EXPECT_EQ(boxes_.Boxes()[0].title, "Violazione password");
  EXPECT_EQ(boxes_.Boxes()[0].style, mb::Ok | mb::IconExclamation);
  EXPECT_FALSE(test::PathExists(out));
  // The container was closed: nothing holds it now.
  Holder exclusive;
  // An exclusive open succeeds only if UnlockFile released the container.
  EXPECT_EQ(exclusive.Open(container, platform::Access::ReadWrite, platform::Share::None), 0);
  exclusive.file.Close();
  // DecFileToS answers a wrong password with an empty string and shows the same password box.
  EXPECT_EQ(cipher_.DecFileToS(container, "Sbagliata"), "");
  EXPECT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_EQ(boxes_.Boxes()[1].text, "Password non corretta");
}

TEST_F(Container, UnlockFileMayReplaceTheContainerByThePlainFile) {
  const std::string container = MakeContainer(EveryByte(3000));
  cipher_.SecureDel(true);
  // Input and output name the same file. With secure deletion on, the container is replaced by its
  // 3000 plain bytes.
  EXPECT_FALSE(cipher_.UnlockFile(container, container, kPass));
  EXPECT_TRUE(test::ReadFileBytes(container) == EveryByte(3000));
}

TEST_F(Container, UnlockFileWithAnEmptyPasswordShowsTheGeneralBox) {
  const std::string container = MakeContainer("x");
  // An empty password leads to the general error box, not the password box.
  EXPECT_TRUE(cipher_.UnlockFile(container, dir_ / "out.txt", ""));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, err::Description(5));
  EXPECT_EQ(boxes_.Boxes()[0].title, Title(":Cpypt.UnlockFile"));
  EXPECT_EQ(boxes_.Boxes()[0].style, mb::Ok);
  boxes_.Clear();
  // DecFileToS with an empty password returns an empty string and shows no box.
  EXPECT_EQ(cipher_.DecFileToS(container, ""), "");
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(Container, UnlockFileOfAContainerInUseOffersRetryNamingTheOutput) {
  const std::string container = MakeContainer("dati");
  const std::string out = dir_ / "chiaro.txt";
  Holder holder;
  // The container is held with no sharing, so UnlockFile cannot read it. The prompt still names
  // the output path.
  ASSERT_EQ(holder.Open(container, platform::Access::ReadWrite, platform::Share::None), 0);
  boxes_.QueueAnswer(platform::answer::Cancel);
  EXPECT_TRUE(cipher_.UnlockFile(container, out, kPass));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "File " + out + kOutputInUseTail);
  EXPECT_EQ(boxes_.Boxes()[0].style, mb::RetryCancel);
  EXPECT_FALSE(test::PathExists(out));
}

// Damaged and hostile containers take the error path: the general box, no output, and
// no read or allocation beyond the file.
TEST_F(Container, DamagedContainersAreRefused) {
  // A valid container for 8 bytes of content. Each case damages one part of it.
  const std::string good = test::ReadFileBytes(MakeContainer("abcdefgh"));
  // The name ends at offset 13 (5 plus the 8 characters of "dati.bin"), which is where the header
  // length byte sits. LastIndex is at nameEnd + 5, offset 18.
  const size_t nameEnd = 5 + 8;
  std::vector<std::pair<std::string, std::string>> cases;
  // Every proper prefix of the container, from empty to one byte short.
  for (size_t length = 0; length < good.size(); ++length) {
    cases.emplace_back("truncated to " + std::to_string(length), good.substr(0, length));
  }
  const auto withInt = [&](size_t offset, int32_t value) {
    std::string damaged = good;
    damaged.replace(offset, 4, Le32Bytes(value));
    return damaged;
  };
  const auto withByte = [&](size_t offset, uint8_t value) {
    std::string damaged = good;
    damaged[offset] = static_cast<char>(value);
    return damaged;
  };
  // LastIndex values that are negative or reach past the 8 body bytes; 8 is one past the last
  // index, 7.
  cases.emplace_back("LastIndex -1", withInt(nameEnd + 5, -1));
  cases.emplace_back("LastIndex very negative", withInt(nameEnd + 5, INT32_MIN));
  cases.emplace_back("LastIndex one past the end", withInt(nameEnd + 5, 8));
  cases.emplace_back("LastIndex far past the end", withInt(nameEnd + 5, INT32_MAX));
  // Headers of other lengths, the fields after them in place.
  for (size_t headerLength : {0, 3, 5, 255}) {
    // The third argument is the content length (8, stored as LastIndex 7) and 757871 is the
    // password check. So only the header length differs from the good container, and the good body
    // follows.
    const std::vector<uint8_t> head =
        crypt_detail::EncodeContainerHead("dati.bin", std::string(headerLength, '\x01'), 8, 757871);
    cases.emplace_back("HeaderLength " + std::to_string(headerLength),
                       std::string(head.begin(), head.end()) + good.substr(good.size() - 8));
  }
  // 255 header bytes cannot fit in the 34-byte file.
  cases.emplace_back("HeaderLength beyond the end", withByte(nameEnd, 255));
  // A name length of 255 runs past the end of the file.
  cases.emplace_back("NameLength past the end", withByte(4, 255));
  // A first header position of 254, a value the Decritt tests refuse with error 9.
  cases.emplace_back("header position out of its wheel", withByte(nameEnd + 1, 254));

  const std::string damaged = dir_ / "danneggiato.vlm";
  const std::string out = dir_ / "chiaro.txt";
  for (const auto& [what, bytes] : cases) {
    test::WriteFileBytes(damaged, bytes);
    boxes_.Clear();
    // Each case fails, shows one box under the general unlock title, and creates no output.
    EXPECT_TRUE(cipher_.UnlockFile(damaged, out, kPass)) << what;
    ASSERT_EQ(boxes_.Boxes().size(), 1u) << what;
    EXPECT_EQ(boxes_.Boxes()[0].title, Title(":Cpypt.UnlockFile")) << what;
    EXPECT_FALSE(test::PathExists(out)) << what;
    // Refused before the old output is removed: an older plain file stays as it was.
    test::WriteFileBytes(out, "vecchio");
    boxes_.Clear();
    EXPECT_TRUE(cipher_.UnlockFile(damaged, out, kPass)) << what;
    EXPECT_EQ(test::ReadFileBytes(out), "vecchio") << what;
    (void)platform::DeleteFile(out);
    boxes_.Clear();
    // DecFileToS refuses the same bytes silently, with an empty string.
    EXPECT_EQ(cipher_.DecFileToS(damaged, kPass), "") << what;
    EXPECT_TRUE(boxes_.Boxes().empty()) << what;
  }
}

TEST_F(Container, TextContainers) {
  const std::string folder = dir_.Path();
  struct Case {
    std::string text, pass, path, file;
    int32_t code;
  };
  // Return codes: 1 for empty text; 2 for a blank password, folder or name; 5 for a 256-character
  // name or one containing the byte 0xF6. None of these cases writes t.vlm.
  for (const Case& c : std::vector<Case>{{"", kPass, folder, "t.vlm", 1},
                                         {"testo", "", folder, "t.vlm", 2},
                                         {"testo", "  ", folder, "t.vlm", 2},
                                         {"testo", kPass, " ", "t.vlm", 2},
                                         {"testo", kPass, folder, "  ", 2},
                                         {"testo", kPass, folder, std::string(256, 'n'), 5},
                                         {"testo", kPass, folder, "nome\xF6.vlm", 5}}) {
    EXPECT_EQ(cipher_.CrittStoFile(c.text, c.pass, c.path, c.file), c.code) << c.file.size();
  }
  EXPECT_FALSE(test::PathExists(dir_ / "t.vlm"));

  const std::string text = EveryByte(2500, 9);
  // An existing file longer than the new container. The exact size check below shows it is
  // replaced, not partly overwritten.
  test::WriteFileBytes(dir_ / "t.vlm", "un file precedente, piu' lungo del nuovo contenitore" + std::string(5000, 'x'));
  // Blanks around the folder and the name are trimmed (after the separator is added).
  ASSERT_EQ(cipher_.CrittStoFile(text, kPass, "  " + folder, " t.vlm "), 0);
  const std::string container = test::ReadFileBytes(dir_ / "t.vlm");
  // 18 + 7 + 2500 = 2525 bytes.
  EXPECT_EQ(container.size(), 18 + 7 + text.size());  // the stored name is " t.vlm ", untrimmed
  EXPECT_EQ(cipher_.DecFileToS(dir_ / "t.vlm", kPass), text);
  // UnlockFile writes the plain text back under a new name.
  ASSERT_FALSE(cipher_.UnlockFile(dir_ / "t.vlm", dir_ / "t.bin", kPass));
  EXPECT_EQ(test::ReadFileBytes(dir_ / "t.bin"), text);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(Container, DecStoFileWritesThePlainBytes) {
  const std::string out = dir_ / "chiaro.bin";
  const std::string enciphered = cipher_.CrittSToS(EveryByte(1500), kPass);
  // Empty content, an empty password or an empty path each return 1 and write nothing.
  EXPECT_EQ(cipher_.DecStoFile("", kPass, out), 1);
  EXPECT_EQ(cipher_.DecStoFile(enciphered, "", out), 1);
  EXPECT_EQ(cipher_.DecStoFile(enciphered, kPass, ""), 1);
  EXPECT_FALSE(test::PathExists(out));
  test::WriteFileBytes(out, std::string(4000, 'v'));
  // An existing 4000-byte file is replaced by exactly the 1500 plain bytes.
  EXPECT_EQ(cipher_.DecStoFile(enciphered, kPass, out), 0);
  EXPECT_TRUE(test::ReadFileBytes(out) == EveryByte(1500));
  // A four-character input raises 9. A password of blanks raises 13, while the empty one above
  // returns 1.
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.DecStoFile("abcd", kPass, out); }), 9);
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.DecStoFile(enciphered, "   ", out); }), 13);
}

TEST_F(Container, LockFileRaisesForANameItCannotStore) {
  // The byte 0xF8 in the input name makes LockFile raise 5, before the input is changed or any
  // output is created.
  const std::string in = dir_ / "dati\xF8.bin";
  test::WriteFileBytes(in, "x");
  EXPECT_EQ(RaisedBy([&] { (void)cipher_.LockFile(in, dir_ / "out.vlm", kPass); }), 5);
  EXPECT_EQ(test::ReadFileBytes(in), "x");
  EXPECT_FALSE(test::PathExists(dir_ / "out.vlm"));
}

// A file larger than a container can hold (its LastIndex is 32-bit) is refused before
// any of it is read and before the old output goes. The file is sparse: nothing is written.
TEST_F(Container, LockFileRefusesAFileAboveWhatAContainerHolds) {
  const std::string in = dir_ / "enorme.bin";
  const std::string out = dir_ / "enorme.vlm";
  {
    // Truncating at a position past the end extends the file, so its length becomes
    // kMaxContentLength + 1.
    platform::File file;
    ASSERT_EQ(platform::OpenFile(in, platform::Access::Write, platform::Share::None,
                                 platform::Disposition::CreateAlways, file),
              0);
    ASSERT_EQ(file.Seek(crypt_detail::kMaxContentLength + 1), 0);
    ASSERT_EQ(file.Truncate(), 0);
  }
  test::WriteFileBytes(out, "vecchio");
  // The refusal shows one box, and the old output stays as it was.
  EXPECT_TRUE(cipher_.LockFile(in, out, kPass));
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_EQ(boxes_.Boxes()[0].text, "Il file supera 2 GiB, il massimo che un file protetto pu\xF2 contenere");
  EXPECT_EQ(boxes_.Boxes()[0].title, Title(":Crypt.LockFile"));
  EXPECT_EQ(boxes_.Boxes()[0].style, mb::Ok);
  EXPECT_EQ(test::ReadFileBytes(out), "vecchio");
}

TEST(ContainerFormat, ReaderStopsAtTheEndOfItsSource) {
  // A head for the name "n", a 4-byte header, content length 3 and password check 42.
  const std::vector<uint8_t> head = crypt_detail::EncodeContainerHead("n", "\x01\x02\x03\x04", 3, 42);
  std::vector<uint8_t> bytes = head;
  bytes.insert(bytes.end(), {7, 8, 9});
  crypt_detail::SpanByteSource source(bytes);
  const crypt_detail::ContainerHead read = crypt_detail::ReadContainerHead(source);
  EXPECT_EQ(read.name, "n");
  // LastIndex is the content length minus one: 3 gives 2.
  EXPECT_EQ(read.lastIndex, 2);
  EXPECT_EQ(read.passCheck, 42);
  const crypt_detail::RawBytes body = crypt_detail::ReadContainerBody(source, read);
  EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.end()), (std::vector<uint8_t>{7, 8, 9}));
  // Reading the body took exactly the 3 bytes after the head and left nothing.
  EXPECT_EQ(source.Remaining(), 0);
  // A 256-character name cannot fit its one-byte length, so encoding raises 5.
  EXPECT_EQ(RaisedBy([] { (void)crypt_detail::EncodeContainerHead(std::string(256, 'a'), "1234", 1, 0); }), 5);
  // Of the two single-byte names, 0xF6 is refused with 5 and 0xF5 is accepted.
  EXPECT_EQ(RaisedBy([] { (void)crypt_detail::EncodeContainerHead("\xF6", "1234", 1, 0); }), 5);
  EXPECT_EQ(RaisedBy([] { (void)crypt_detail::EncodeContainerHead("\xF5", "1234", 1, 0); }), 0);
}

}  // namespace
}  // namespace vlm
