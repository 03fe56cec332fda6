/*
 * Tests CMappedFile, a named shared block that objects open with Create and then read and write
 * through Item and SetItem. The fixture opens a second raw mapping of the same name, which lets it
 * see the block's layout: a 4-byte length followed by the text bytes. The tests cover the empty
 * start, values seen across objects, the length limit and its error, lengths spoiled from outside,
 * and use without a mapping.
 */
#include "common/mapped_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "common/app_error.h"
#include "common/channel.h"
#include "common/kor_common.h"
#include "platform/process_test_support.h"

namespace vlm {
namespace {

// A channel of its own, and the raw bytes of its block to look at and to spoil.
class MappedFileTest : public ::testing::Test {
 protected:
  // Create must come first: the raw mapping then reports that the block already exists, which
  // shows it joined the channel's block rather than making a new one.
  void SetUp() override {
    ASSERT_EQ(channel_.Create(name_), 0);
    uint32_t error = 0;
    rawMapping_ = platform::CreateSharedMapping(name_, CMappedFile::kBlockSize, error);
    ASSERT_EQ(error, platform::kErrorAlreadyExists);
    rawView_ = platform::MapWholeView(rawMapping_, error);
    ASSERT_TRUE(rawView_.valid());
  }

  [[nodiscard]] char* Raw() const { return static_cast<char*>(rawView_.get()); }
  // The length is copied byte for byte into the first four bytes, just as CMappedFile reads it.
  void SetRawLength(int32_t length) const { std::memcpy(Raw(), &length, sizeof length); }
  [[nodiscard]] int32_t RawLength() const {
    int32_t length = 0;
    std::memcpy(&length, Raw(), sizeof length);
    return length;
  }
  // The text starts at byte 4, right after the length.
  [[nodiscard]] std::string RawText(std::size_t count) const { return std::string(Raw() + 4, count); }

  std::string name_ = test::UniqueName("vlm-chan");
  CMappedFile channel_;
  platform::unique_mapping rawMapping_;
  platform::unique_view rawView_;
};

TEST_F(MappedFileTest, AFreshBlockHoldsTheEmptyValue) {
  EXPECT_EQ(channel_.Item(), "");
  EXPECT_EQ(RawLength(), 0);
}

TEST_F(MappedFileTest, AnotherObjectSeesTheLastValueWritten) {
  CMappedFile other;
  ASSERT_EQ(other.Create(name_), 0);
  EXPECT_EQ(other.Item(), "");  // opening an existing block leaves its value alone
  channel_.SetItem(channel::kGLockCk);
  EXPECT_EQ(other.Item(), "GLockCk");
  other.SetItem(channel::kShutCk);
  EXPECT_EQ(channel_.Item(), "ShutCk");
  EXPECT_EQ(RawLength(), 6);
}

TEST_F(MappedFileTest, AShorterValueIgnoresTheOldBytesBehindIt) {
  channel_.SetItem(channel::kUnlockPlease);
  channel_.SetItem(channel::kFree);
  EXPECT_EQ(channel_.Item(), "Free");
  EXPECT_EQ(RawLength(), 4);
  // Only the length and the first four bytes change, so "Unlock-Please" overwritten by "Free"
  // leaves "Freeck-Please" in the block.
  EXPECT_EQ(RawText(13), "Freeck-Please");  // left as it was
}

TEST_F(MappedFileTest, TheEmptyTextIsStoredAsLengthZero) {
  channel_.SetItem(channel::kLockPlease);
  channel_.SetItem("");
  EXPECT_EQ(RawLength(), 0);
  EXPECT_EQ(channel_.Item(), "");
}

TEST_F(MappedFileTest, TextsKeepEveryAnsiByte) {
  const std::string text = "perch\xE9 \x80\xFF\x01";
  channel_.SetItem(text);
  EXPECT_EQ(channel_.Item(), text);
  EXPECT_EQ(RawText(text.size()), text);
}

// A refused write raises error 5 and changes nothing: the block still holds "GLockCk", followed by
// an 'x' left from the longest fill.
TEST_F(MappedFileTest, TheLongestTextFillsTheBlockAndALongerOneIsRefused) {
  const std::string longest(CMappedFile::kMaxTextLength, 'x');
  channel_.SetItem(longest);
  EXPECT_EQ(channel_.Item(), longest);

  channel_.SetItem(channel::kGLockCk);
  try {
    channel_.SetItem(std::string(CMappedFile::kMaxTextLength + 1, 'y'));
    FAIL() << "no error raised";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), 5);
    EXPECT_EQ(e.Source(), KorCommon::ProgramName() + ".VBError");
  }
  EXPECT_EQ(channel_.Item(), "GLockCk");  // untouched
  EXPECT_EQ(RawText(8), std::string("GLockCk") + 'x');
}

// Another program may leave any length in the block: reading never leaves the block.
TEST_F(MappedFileTest, AHostileLengthNeverReadsOutsideTheBlock) {
  const std::string fill(CMappedFile::kMaxTextLength, 'z');
  channel_.SetItem(fill);
  // A negative length reads as empty, and a length past the bytes left after the 4-byte length is
  // cut to those bytes.
  const std::pair<int32_t, std::size_t> cases[] = {
      {-1, 0},
      {INT32_MIN, 0},
      {65531, 65531},
      {65532, 65531},  // the bytes up to the block's end
      {INT32_MAX, 65531},
  };
  for (const auto& [length, expected] : cases) {
    SetRawLength(length);
    EXPECT_EQ(channel_.Item(), fill.substr(0, expected)) << length;
  }
}

TEST(MappedFile, WithoutAMappingReadingAndWritingRaise) {
  CMappedFile channel;
  // An empty name makes Create return -2 and leaves no mapping, so reading then raises -4 and
  // writing raises -5.
  EXPECT_EQ(channel.Create(""), -2);
  const std::string source = KorCommon::ProgramName() + ".VBError";
  // The error source is the program name plus ".VBError"; here that name is the test binary's.
  EXPECT_EQ(source, "vlm_test_common.VBError");
  try {
    (void)channel.Item();
    FAIL() << "reading raised nothing";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), -4);
    EXPECT_EQ(e.Source(), source);
  }
  try {
    channel.SetItem(channel::kFree);
    FAIL() << "writing raised nothing";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Number(), -5);
    EXPECT_EQ(e.Source(), source);
  }
}

TEST(MappedFile, ANewOpenAfterEveryHolderClosedReadsEmpty) {
  const std::string name = test::UniqueName("vlm-chan");
  {
    CMappedFile first;
    ASSERT_EQ(first.Create(name), 0);
    first.SetItem(channel::kGLockCk);
  }
  CMappedFile again;
  ASSERT_EQ(again.Create(name), 0);
  EXPECT_EQ(again.Item(), "");
}

}  // namespace
}  // namespace vlm
