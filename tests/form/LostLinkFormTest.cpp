// The window through a lost link: the loss box goes when the link returns and no tick runs
// inside it, the readings are marked old until a new one comes, a typed price (cleared ones
// too) is left alone by the ticks and by the reconnect, and a device's return is taken up as
// soon as the watch tells of it.
#include <filesystem>
#include <string>

#include "FormFixture.h"
#include "form/LinkTexts.h"
#include "serial/LinkState.h"
#include "support/TempDir.h"

namespace trevalo::test {
namespace {

constexpr const char* kRecord = "521000432100451000";  // 0.125 kg, 12.34, 1.54
const std::string kDataRequest("\0\0\x03", 3);

class LostLinkFormTest : public FormTest {
 protected:
  LostLinkFormTest() {
    // ICS NT: polled digit records; the stored price is asked for at start and on reconnect.
    WriteSettings("[Device]\r\nModelIndex=3\r\n");
    line_->onWrite = [](FakeLine& line, const std::string& written) {
      if (written == kDataRequest) line.Arrive(kRecord);
    };
  }
  // A tick that gets a record: the record is sent after the tick's purge, within its wait.
  // A record after a pause, and the ticks of the next 200 ms: a tick on a quiet line takes one
  // look and returns, the next one reads the record.
  void TickWithRecord() {
    const std::uint64_t start = line_->Now();
    line_->ArriveAt(start + 50, kRecord);
    for (std::uint64_t tick = start; tick <= start + 200; tick += 100) {
      if (line_->Now() < tick) line_->Advance(tick - line_->Now());
      form_->TimerTick(FormTimer::kPolling);
    }
  }
  const FakeControl& At(Control control) const { return view_.At(control); }
};

TEST_F(LostLinkFormTest, TheLossBoxClosesWhenTheLinkReturnsAndNoTickRunsInsideIt) {
  Start();
  ASSERT_TRUE(line_->open);
  line_->HangUp();
  int callsOfTicksInside = -1;
  bool lostInside = false;
  view_.onBox = [&](const FakeBox&) {
    lostInside = LinkLost();
    const std::size_t before = line_->calls.size();
    form_->TimerTick(FormTimer::kPolling);  // the loss box of a tick is open
    line_->hungUp = false;
    form_->TimerTick(FormTimer::kReconnect);  // back: the box is told to close
    EXPECT_EQ(view_.boxesClosed, 1);
    EXPECT_TRUE(view_.TimerRunning(FormTimer::kPolling)) << "the open switches the timer on";
    const std::size_t afterReconnect = line_->calls.size();
    form_->TimerTick(FormTimer::kPolling);  // still inside the tick whose box it is
    callsOfTicksInside = static_cast<int>(line_->calls.size() - afterReconnect);
    EXPECT_GT(afterReconnect, before) << "the reconnect ran inside the box";
  };
  form_->TimerTick(FormTimer::kPolling);
  EXPECT_TRUE(lostInside);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Ошибка чтения из порта COM1"}));
  EXPECT_EQ(callsOfTicksInside, 0);
  EXPECT_EQ(view_.title, "Trevalo1401");
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kPolling));

  // A box of another kind stays for the user, also when a link returns meanwhile.
  view_.onBox = [&](const FakeBox&) { form_->TimerTick(FormTimer::kReconnect); };
  Type(Control::Edit2, "1000");
  form_->KeyPressed(Control::Edit2, {Key::kEnter});
  EXPECT_EQ(view_.boxes.size(), 2u);
  EXPECT_EQ(view_.boxesClosed, 1);
}

TEST_F(LostLinkFormTest, ReadingsAreMarkedOldWhileTheLinkIsLostUntilANewOneComes) {
  Start();
  TickWithRecord();
  ASSERT_EQ(At(Control::Edit1).text, "0,125");
  EXPECT_FALSE(At(Control::Edit1).stale);
  line_->HangUp();
  form_->TimerTick(FormTimer::kPolling);
  for (Control field : {Control::Edit1, Control::Edit2, Control::Edit3}) {
    EXPECT_TRUE(At(field).stale) << ControlName(field);
    EXPECT_EQ(At(field).toolTip, LinkStateText(LinkCondition::kLost)) << ControlName(field);
  }
  EXPECT_EQ(At(Control::Edit1).text, "0,125") << "the last reading stays, marked";
  line_->hungUp = false;
  form_->TimerTick(FormTimer::kReconnect);
  ASSERT_FALSE(LinkLost());
  // The reconnect's own answer (the stored price) is a reading of the price only; the weight
  // is still the old one until a tick's record.
  TickWithRecord();
  for (Control field : {Control::Edit1, Control::Edit2, Control::Edit3}) {
    EXPECT_FALSE(At(field).stale) << ControlName(field);
    EXPECT_EQ(At(field).toolTip, "") << ControlName(field);
  }
}

TEST_F(LostLinkFormTest, ATypedPriceClearedOrNotIsLeftAloneByTicksAndTheReconnect) {
  Start();
  // Cleared first (Ctrl+A, Backspace): the ticks between that and the typing leave it empty.
  Type(Control::Edit2, "");
  TickWithRecord();
  EXPECT_EQ(At(Control::Edit2).text, "");
  Type(Control::Edit2, "5");
  TickWithRecord();
  EXPECT_EQ(At(Control::Edit2).text, "5");
  // The reconnect reads the stored price as the start does, but not over a typed one.
  line_->HangUp();
  form_->TimerTick(FormTimer::kPolling);
  line_->hungUp = false;
  line_->written.clear();
  form_->TimerTick(FormTimer::kReconnect);
  EXPECT_EQ(line_->written, kDataRequest) << "the stored price was asked for";
  EXPECT_EQ(At(Control::Edit2).text, "5");
  EXPECT_FALSE(At(Control::Edit2).stale) << "what the user types is no old reading";
  // Not typed: the reconnect shows the stored price.
  form_->FocusMoved(Control::Button3);
  line_->HangUp();
  form_->TimerTick(FormTimer::kPolling);
  line_->hungUp = false;
  form_->TimerTick(FormTimer::kReconnect);
  EXPECT_EQ(At(Control::Edit2).text, "12,34");
}

#ifndef _WIN32
TEST_F(LostLinkFormTest, TheDeviceWatchStartsTheReconnectAtOnce) {
  // The port leads to a name in a folder of its own, as a by-id link does.
  const std::string scale = dir_.File("scale");
  WriteSettings("[Device]\r\nModelIndex=3\r\n[Ports]\r\nCOM1=" + scale + "\r\n");
  Start();
  EXPECT_GE(view_.watchedHandle, 0);
  line_->HangUp();
  form_->TimerTick(FormTimer::kPolling);
  ASSERT_TRUE(LinkLost());
  line_->hungUp = false;
  const long opens = Opens();
  // Something else in the folder: no open is tried before the reconnect's second.
  WriteFileBytes(dir_.File("other"), "");
  form_->DevicesChanged();
  EXPECT_EQ(Opens(), opens);
  // The name is back: taken up at once.
  WriteFileBytes(scale, "");
  form_->DevicesChanged();
  EXPECT_EQ(Opens(), opens + 1);
  EXPECT_FALSE(LinkLost());
  // Once connected, news of devices opens nothing.
  std::filesystem::remove(scale);
  WriteFileBytes(scale, "");
  form_->DevicesChanged();
  EXPECT_EQ(Opens(), opens + 1);
}
#else
TEST_F(LostLinkFormTest, TheDeviceArrivalMessageStartsTheReconnectAtOnce) {
  // Windows tells the window of an arrival (WM_DEVICECHANGE); the view passes it on.
  Start();
  line_->HangUp();
  form_->TimerTick(FormTimer::kPolling);
  ASSERT_TRUE(LinkLost());
  line_->hungUp = false;
  const long opens = Opens();
  form_->DevicesChanged();
  EXPECT_EQ(Opens(), opens + 1);
  EXPECT_FALSE(LinkLost());
  // Once connected, news of devices opens nothing.
  form_->DevicesChanged();
  EXPECT_EQ(Opens(), opens + 1);
}
#endif

}  // namespace
}  // namespace trevalo::test
