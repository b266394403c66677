// The message loop's nested waits under a steady stream of messages: each message handled
// posts the next, as the reader's and the monitor's messages can come faster than they go.
// A wait must still see its own end between two of them.
#include <gtest/gtest.h>

#include "win32view/MessagePump.h"

namespace trevalo::win32 {
namespace {

constexpr UINT kStream = WM_APP + 7;

class MessagePumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MSG first;
    ::PeekMessageW(&first, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    SetMessageFilter([this](MSG& message) {
      if (message.message != kStream) return false;
      ++handled_;
      if (handled_ < dryAfter_) ::PostThreadMessageW(::GetCurrentThreadId(), kStream, 0, 0);
      return true;
    });
    ::PostThreadMessageW(::GetCurrentThreadId(), kStream, 0, 0);
  }
  void TearDown() override {
    SetMessageFilter({});
    MSG message;
    while (::PeekMessageW(&message, nullptr, kStream, kStream, PM_REMOVE)) {
    }
  }

  // The stream's length: reaching it in a wait with an end of its own means the wait ran
  // until the stream dried up.
  int dryAfter_ = 1000;
  int handled_ = 0;
};

TEST_F(MessagePumpTest, DispatchingStopsAfterTheMessageThatEndsTheWait) {
  EXPECT_TRUE(DispatchWaiting([this] { return handled_ >= 3; }));
  EXPECT_EQ(handled_, 3);
  // Without an end of its own it handles all that waits, the stream to its end.
  EXPECT_TRUE(DispatchWaiting());
  EXPECT_EQ(handled_, dryAfter_);
}

TEST_F(MessagePumpTest, PumpingForAWhileEndsThoughMessagesKeepComing) {
  dryAfter_ = 200000;
  const DWORD start = ::GetTickCount();
  PumpFor(50);
  EXPECT_GE(::GetTickCount() - start, 50u);
  EXPECT_GT(handled_, 0);
  EXPECT_LT(handled_, dryAfter_);
}

}  // namespace
}  // namespace trevalo::win32
