// The link's state in the window: the texts, the state line, the title, the cause below the
// open error's box, and the reconnect's retries.
#include <string>
#include <vector>

#include "FormFixture.h"
#include "form/DeviceWords.h"
#include "form/LinkTexts.h"
#include "serial/LinkState.h"

namespace trevalo::test {
namespace {

const PortError kNoPermission{PortErrorKind::kNoPermission, "Permission denied", "/dev/ttyUSB0",
                              13};

TEST(LinkTexts, TheTextsOfEachStateAndCause) {
  EXPECT_EQ(LinkStateText(LinkCondition::kConnected), "подключено");
  EXPECT_EQ(LinkStateText(LinkCondition::kSilent), "весы не отвечают");
  EXPECT_EQ(LinkStateText(LinkCondition::kUnframed), "данные без пауз — записи не разделить");
  EXPECT_EQ(LinkStateText(LinkCondition::kNoRecords),
            "данные приходят, но записей весов в них нет");
  EXPECT_EQ(LinkStateText(LinkCondition::kLost), "нет связи — повторное подключение…");
  const std::pair<PortErrorKind, const char*> causes[] = {
      {PortErrorKind::kNone, ""},
      {PortErrorKind::kNotFound, "устройство не найдено"},
#ifdef _WIN32
      {PortErrorKind::kNoPermission, "нет доступа"},
#else
      {PortErrorKind::kNoPermission, "нет доступа (добавьте пользователя в группу dialout)"},
#endif
      {PortErrorKind::kBusy, "порт занят другой программой"},
      {PortErrorKind::kNotSerial, "не последовательный порт"},
      {PortErrorKind::kHungUp, "устройство отключено"},
      {PortErrorKind::kConsole, "системная консоль — не открывается"},
      {PortErrorKind::kStranger,
       "под этим именем теперь другое устройство — выберите его заново, если нужно оно"},
      {PortErrorKind::kOther, "the system's words"},
  };
  for (const auto& [kind, text] : causes) {
    EXPECT_EQ(LinkCauseText({kind, "the system's words", "/dev/x", 1}), text);
  }
  EXPECT_EQ(WindowTitleFor({LinkCondition::kConnected, 3, "/dev/ttyUSB0", {}}), "Trevalo1401");
  EXPECT_EQ(WindowTitleFor({LinkCondition::kLost, 0, "", {}}), "Trevalo1401");
  EXPECT_EQ(WindowTitleFor({LinkCondition::kLost, 3, "/dev/ttyUSB0", {}}),
            "Trevalo1401 — COM3: нет связи");
  EXPECT_EQ(WindowTitleFor({LinkCondition::kSilent, 12, "/dev/ttyUSB0", {}}),
            "Trevalo1401 — COM12: весы не отвечают");
  EXPECT_EQ(WindowTitleFor({LinkCondition::kNoRecords, 1, "/dev/ttyUSB0", {}}),
            "Trevalo1401 — COM1: данные приходят, но записей весов в них нет");
#ifndef _WIN32
  EXPECT_EQ(PortErrorDetail(kNoPermission),
            "/dev/ttyUSB0: Permission denied — добавьте пользователя в группу dialout и войдите "
            "снова.");
#endif
  EXPECT_EQ(PortErrorDetail({PortErrorKind::kOther, "", "", 5}), "");
  EXPECT_EQ(PortErrorDetail({}), "");
}

TEST(DeviceWords, EachKindOfDeviceInTheUsersWords) {
  DeviceFacts usb;
  usb.kind = DeviceKind::kUsb;
  EXPECT_EQ(DeviceDescription(usb), "USB") << "nothing known of the USB device";
  usb.usbFound = true;
  usb.usbVendorId = "067b";
  usb.usbProductId = "2303";
  EXPECT_EQ(DeviceDescription(usb), "USB 067b:2303");
  usb.usbProduct = "Scale CDC";
  usb.serialNumber = "17";
  EXPECT_EQ(DeviceDescription(usb), "Scale CDC, 17");
  usb.usbVendor = "FTDI";
  EXPECT_EQ(DeviceDescription(usb), "FTDI Scale CDC, 17");
  DeviceFacts port;
  port.kind = DeviceKind::kWindowsPort;
  port.friendlyName = "USB Serial Port (COM3)";
  EXPECT_EQ(DeviceDescription(port), "USB Serial Port (COM3)");
  const std::pair<DeviceKind, const char*> kinds[] = {
      {DeviceKind::kAbsent, "нет устройства"},
      {DeviceKind::kUart, "встроенный порт"},
      {DeviceKind::kPseudoTerminal, "псевдотерминал"},
      {DeviceKind::kOther, ""},
  };
  for (const auto& [kind, text] : kinds) {
    DeviceFacts facts;
    facts.kind = kind;
    EXPECT_EQ(DeviceDescription(facts), text);
  }
}

using LinkStateTest = FormTest;

TEST_F(LinkStateTest, TheStateLineAsksForADescriptionOnceADevice) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  std::vector<std::string> asked;
  form_ = std::make_unique<FormLogic>(view_);
  EXPECT_EQ(view_.linkState, "") << "no port opened yet";
  EXPECT_EQ(view_.title, "Trevalo1401");
  form_->SetDescriber([&asked](const std::string& device) {
    asked.push_back(device);
    return std::string("FT232R USB UART");
  });
  form_->StartUp();
  const std::string com1 = DeviceBehindPort(1);
  EXPECT_EQ(view_.linkState, "COM1: " + com1 + " (FT232R USB UART)\nподключено");
  form_->TimerTick(FormTimer::kPolling);
  Pick(Control::cmbCOM, 2);
  const std::string com3 = DeviceBehindPort(3);
  EXPECT_EQ(view_.linkState, "COM3: " + com3 + " (FT232R USB UART)\nподключено");
  EXPECT_EQ(asked, (std::vector<std::string>{com1, com3}));
}

TEST_F(LinkStateTest, AFailedOpenSaysWhyAndIsRetriedQuietlyUntilItSucceeds) {
  WriteSettings("[Device]\r\nModelIndex=3\r\n");
  line_->failOpen = true;
  line_->failure = kNoPermission;
  Start();
  ASSERT_EQ(view_.boxes.size(), 1u);
  EXPECT_EQ(view_.boxes[0].caption, "Trevalo1401");
  EXPECT_EQ(view_.boxes[0].text, "Ошибка инициализации порта COM1.");
  EXPECT_EQ(view_.boxes[0].detail, PortErrorDetail(kNoPermission));
  EXPECT_EQ(view_.title, "Trevalo1401 — COM1: нет связи");
  EXPECT_EQ(view_.linkState,
            "COM1: /dev/ttyUSB0 (нет устройства)\nнет связи — повторное подключение…\n" +
                LinkCauseText(kNoPermission));
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kReconnect));
  EXPECT_FALSE(view_.TimerRunning(FormTimer::kPolling));

  // A failed retry says nothing and the retries go on.
  const long opens = Opens();
  form_->TimerTick(FormTimer::kReconnect);
  EXPECT_EQ(Opens(), opens + 1);
  EXPECT_EQ(view_.boxes.size(), 1u);
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kReconnect));

  // Back: arranged for the model, the stored price asked for, polling on, retries over.
  line_->failOpen = false;
  line_->written.clear();
  form_->TimerTick(FormTimer::kReconnect);
  EXPECT_TRUE(line_->open);
  EXPECT_EQ(view_.At(Control::Button1).text, "Передача цены");
  EXPECT_EQ(line_->written, std::string("\0\0\x03", 3));
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kPolling));
  EXPECT_FALSE(view_.TimerRunning(FormTimer::kReconnect));
  EXPECT_EQ(view_.title, "Trevalo1401");
  EXPECT_EQ(view_.boxes.size(), 1u);
}

TEST_F(LinkStateTest, ARetryNeverRunsInsideAnotherNorAfterTheClose) {
  line_->failOpen = true;
  Start();
  line_->failOpen = false;
  // A tick of the next second inside the retry's own steps (its price request) does nothing.
  long opensInside = -1;
  line_->onWrite = [&](FakeLine&, const std::string&) {
    if (opensInside < 0) {
      const long before = Opens();
      form_->TimerTick(FormTimer::kReconnect);
      opensInside = Opens() - before;
    }
  };
  form_->TimerTick(FormTimer::kReconnect);
  EXPECT_EQ(opensInside, 0);
  EXPECT_TRUE(line_->open);

  // Lost again, then closed: the reconnect stops for good.
  line_->failOpen = true;
  Pick(Control::cmbCOM, 1);
  EXPECT_TRUE(view_.TimerRunning(FormTimer::kReconnect));
  form_->Close(CloseCause::kWindow);
  EXPECT_FALSE(view_.TimerRunning(FormTimer::kReconnect));
  const long opens = Opens();
  form_->TimerTick(FormTimer::kReconnect);
  EXPECT_EQ(Opens(), opens);
}

}  // namespace
}  // namespace trevalo::test
