#include "hooks/sub_class.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vlm {
namespace {

using platform::WindowHandle;

constexpr uint32_t kFirst = platform::kWmUser + 20;
constexpr uint32_t kSecond = platform::kWmUser + 21;
constexpr std::intptr_t kWindowAnswer = 7000;

// Messages of the test range that reached the window's own procedure, in order.
std::vector<uint32_t>& WindowSaw() {
  static std::vector<uint32_t> seen;
  return seen;
}

// The window's own procedure: notes the test's messages and answers 7000 + wParam.
std::intptr_t WindowProc(WindowHandle hWnd, uint32_t uMsg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (uMsg >= kFirst && uMsg <= kSecond) {
    WindowSaw().push_back(uMsg);
    return kWindowAnswer + static_cast<std::intptr_t>(wParam);
  }
  return platform::DefWindowProc(hWnd, uMsg, wParam, lParam);
}

std::string HandleName(WindowHandle hWnd) { return std::to_string(hWnd); }

class SubClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WindowSaw().clear();
    ASSERT_EQ(platform::CreateHiddenWindow("subclassed", &WindowProc, 0, window_), 0);
    hWnd_ = window_.get();
    original_ = platform::GetWindowProc(hWnd_);
  }

  // A subscriber that notes the test's messages; `onMessage` runs inside its handler.
  std::unique_ptr<CSubClass> Subscriber(std::vector<uint32_t>& seen,
                                        std::function<void(CSubClass&, uint32_t)> onMessage = {}) {
    auto self = std::make_shared<CSubClass*>(nullptr);
    auto subscriber =
        std::make_unique<CSubClass>([&seen, self, onMessage](WindowHandle, uint32_t iMsg, std::uintptr_t, std::intptr_t) {
          if (iMsg < kFirst || iMsg > kSecond) return;
          seen.push_back(iMsg);
          if (onMessage) onMessage(**self, iMsg);
        });
    *self = subscriber.get();
    return subscriber;
  }

  void ExpectNoBookkeeping() {
    EXPECT_EQ(platform::GetWindowProc(hWnd_), original_);
    EXPECT_EQ(platform::GetProp(hWnd_, "Count"), 0);
    EXPECT_EQ(platform::GetProp(hWnd_, HandleName(hWnd_)), 0);
    EXPECT_EQ(platform::GetProp(hWnd_, "Obj#1"), 0);
    EXPECT_EQ(platform::GetProp(hWnd_, "Obj#2"), 0);
  }

  platform::unique_window window_;
  WindowHandle hWnd_ = 0;
  std::intptr_t original_ = 0;
};

TEST_F(SubClassTest, EveryMessageRaisesProcMsgOnceAndThenReachesTheWindow) {
  std::vector<uint32_t> seen;
  CSubClass subscriber([&](WindowHandle hWnd, uint32_t iMsg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (iMsg != kFirst && iMsg != kSecond) return;
    EXPECT_EQ(hWnd, hWnd_);
    EXPECT_EQ(wParam, 5u);
    EXPECT_EQ(lParam, -9);
    EXPECT_TRUE(WindowSaw().empty() || WindowSaw().size() == seen.size());  // before the window's procedure
    seen.push_back(iMsg);
  });
  subscriber.SubClass(hWnd_);
  EXPECT_TRUE(subscriber.Attached());
  EXPECT_EQ(subscriber.TargetWnd(), hWnd_);

  // The bookkeeping on the window.
  EXPECT_EQ(platform::GetProp(hWnd_, "Count"), 1);
  EXPECT_EQ(platform::GetProp(hWnd_, HandleName(hWnd_)), original_);
  EXPECT_EQ(platform::GetProp(hWnd_, "Obj#1"), reinterpret_cast<std::intptr_t>(&subscriber));
  EXPECT_EQ(platform::GetWindowProc(hWnd_), platform::ProcValue(&MSubclass::SubclassWndProc));

  // The very first message is passed on like the next ones, with the window's answer.
  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 5, -9), kWindowAnswer + 5);
  EXPECT_EQ(platform::SendMessage(hWnd_, kSecond, 5, -9), kWindowAnswer + 5);
  EXPECT_EQ(seen, (std::vector<uint32_t>{kFirst, kSecond}));
  EXPECT_EQ(WindowSaw(), (std::vector<uint32_t>{kFirst, kSecond}));
}

TEST_F(SubClassTest, ClearingCallDefSwallowsThatMessageOnly) {
  std::vector<uint32_t> seen;
  auto subscriber = Subscriber(seen, [](CSubClass& self, uint32_t iMsg) {
    if (iMsg == kFirst) self.CallDef(false);
  });
  subscriber->SubClass(hWnd_);

  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 1, 0), 0);
  EXPECT_TRUE(subscriber->CallDef());  // back to true for the next message
  EXPECT_EQ(platform::SendMessage(hWnd_, kSecond, 1, 0), kWindowAnswer + 1);
  EXPECT_EQ(seen, (std::vector<uint32_t>{kFirst, kSecond}));
  EXPECT_EQ(WindowSaw(), (std::vector<uint32_t>{kSecond}));
}

TEST_F(SubClassTest, ReleasingTheObjectRestoresTheWindowAndRemovesTheBookkeeping) {
  std::vector<uint32_t> seen;
  auto subscriber = Subscriber(seen);
  subscriber->SubClass(hWnd_);
  subscriber.reset();
  ExpectNoBookkeeping();
  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 2, 0), kWindowAnswer + 2);
  EXPECT_EQ(WindowSaw(), (std::vector<uint32_t>{kFirst}));

  // UnSubClass does the same, and a second one changes nothing.
  auto again = Subscriber(seen);
  again->SubClass(hWnd_);
  again->UnSubClass();
  again->UnSubClass();
  EXPECT_FALSE(again->Attached());
  ExpectNoBookkeeping();
  EXPECT_TRUE(seen.empty());
}

TEST_F(SubClassTest, DetachingWhatIsNotAttachedChangesNothing) {
  std::vector<uint32_t> seen;
  auto stranger = Subscriber(seen);
  MSubclass::DetachSubclass(stranger.get(), hWnd_);  // no subscribers at all
  ExpectNoBookkeeping();

  // A window with a subscriber keeps it when another object detaches.
  auto attached = Subscriber(seen);
  attached->SubClass(hWnd_);
  MSubclass::DetachSubclass(stranger.get(), hWnd_);
  EXPECT_EQ(platform::GetProp(hWnd_, "Count"), 1);
  EXPECT_EQ(platform::GetProp(hWnd_, "Obj#1"), reinterpret_cast<std::intptr_t>(attached.get()));
  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 0, 0), kWindowAnswer);
  EXPECT_EQ(seen, std::vector<uint32_t>{kFirst});
}

TEST_F(SubClassTest, AWindowWhoseProcedureCannotBeReplacedLeavesTheObjectDetached) {
  std::vector<uint32_t> seen;
  auto subscriber = Subscriber(seen);
  const WindowHandle gone = hWnd_;
  window_.reset();
  subscriber->SubClass(gone);
  EXPECT_FALSE(subscriber->Attached());
  EXPECT_EQ(platform::GetProp(gone, "Count"), 0);
  subscriber.reset();  // nothing to detach
}

TEST_F(SubClassTest, SubclassingTheSameWindowAgainAttachesOnce) {
  std::vector<uint32_t> seen;
  auto subscriber = Subscriber(seen);
  subscriber->SubClass(hWnd_);
  subscriber->SubClass(hWnd_);
  EXPECT_EQ(platform::GetProp(hWnd_, "Count"), 1);
  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 0, 0), kWindowAnswer);
  EXPECT_EQ(seen, std::vector<uint32_t>{kFirst});
  subscriber.reset();
  ExpectNoBookkeeping();
}

TEST_F(SubClassTest, AHandlerThatThrowsOrReleasesItsObjectLeavesTheMessageToTheWindow) {
  std::vector<uint32_t> seen;
  auto thrower = Subscriber(seen, [](CSubClass&, uint32_t) { throw std::runtime_error("handler failed"); });
  thrower->SubClass(hWnd_);
  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 3, 0), kWindowAnswer + 3);
  EXPECT_EQ(platform::SendMessage(hWnd_, kSecond, 3, 0), kWindowAnswer + 3);
  EXPECT_EQ(WindowSaw(), (std::vector<uint32_t>{kFirst, kSecond}));
  thrower.reset();

  std::unique_ptr<CSubClass> leaver;
  leaver = Subscriber(seen, [&leaver](CSubClass& self, uint32_t) {
    self.CallDef(false);
    leaver.reset();  // the object goes while its own handler runs
  });
  leaver->SubClass(hWnd_);
  WindowSaw().clear();
  EXPECT_EQ(platform::SendMessage(hWnd_, kSecond, 4, 0), kWindowAnswer + 4);
  EXPECT_EQ(leaver, nullptr);
  EXPECT_EQ(WindowSaw(), std::vector<uint32_t>{kSecond});
  ExpectNoBookkeeping();
}

TEST_F(SubClassTest, SeveralSubscribersEachSeeTheMessageAndLeaveInAnyOrder) {
  std::vector<uint32_t> firstSaw;
  std::vector<uint32_t> secondSaw;
  std::vector<uint32_t> thirdSaw;
  auto first = Subscriber(firstSaw);
  auto second = Subscriber(secondSaw);
  auto third = Subscriber(thirdSaw);
  first->SubClass(hWnd_);
  second->SubClass(hWnd_);
  third->SubClass(hWnd_);
  EXPECT_EQ(platform::GetProp(hWnd_, "Count"), 3);

  // The previous procedure answers once per subscriber that lets the message go on.
  EXPECT_EQ(platform::SendMessage(hWnd_, kFirst, 0, 0), kWindowAnswer);
  EXPECT_EQ(WindowSaw().size(), 3u);

  // Leaving from the middle keeps the others numbered 1..Count.
  first.reset();
  EXPECT_EQ(platform::GetProp(hWnd_, "Count"), 2);
  EXPECT_EQ(platform::GetProp(hWnd_, "Obj#1"), reinterpret_cast<std::intptr_t>(third.get()));
  EXPECT_EQ(platform::GetProp(hWnd_, "Obj#2"), reinterpret_cast<std::intptr_t>(second.get()));
  EXPECT_EQ(platform::GetProp(hWnd_, "Obj#3"), 0);
  (void)platform::SendMessage(hWnd_, kSecond, 0, 0);
  EXPECT_EQ(firstSaw, std::vector<uint32_t>{kFirst});
  EXPECT_EQ(secondSaw, (std::vector<uint32_t>{kFirst, kSecond}));
  EXPECT_EQ(thirdSaw, (std::vector<uint32_t>{kFirst, kSecond}));

  third.reset();
  EXPECT_EQ(platform::GetWindowProc(hWnd_), platform::ProcValue(&MSubclass::SubclassWndProc));
  second.reset();
  ExpectNoBookkeeping();
}

}  // namespace
}  // namespace vlm
