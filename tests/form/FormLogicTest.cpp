// Form1's behaviour on the recording view: the model profiles and their nested cycles, the
// handlers of the lists, boxes and buttons, one request per click, a close inside a wait, the
// typed price, the results-file controls and the device choice.
#include <filesystem>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "core/Models.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"

namespace trevalo::test {
namespace {

constexpr const char* kRecord = "521000432100451000";  // 0.125 kg, 12.34, 1.54
const std::string kDataRequest("\0\0\x03", 3);
const std::string kInformationRequest("\0\0\x03", 3);

std::string PriceFrame(const char* digits) {
  return std::string("\0\0\x02", 3) + digits;
}

class FormLogicTest : public FormTest {
 protected:
  FormLogicTest() {
    // A price scale answers every data request with one record.
    line_->onWrite = [](FakeLine& line, const std::string& written) {
      if (written == kDataRequest) line.Arrive(kRecord);
    };
  }
  bool Shown(Control control) const { return view_.At(control).visible; }
  bool Enabled(Control control) const { return view_.At(control).enabled; }
  const std::string& Text(Control control) const { return view_.At(control).text; }
  int Selected(Control control) const { return view_.At(control).selected; }
  ControlRect Place(Control control) const { return view_.At(control).place; }
  // The start-up again, from a fresh program with the settings file as given.
  void Restart(const std::string& settings) {
    form_.reset();
    ResetLink();
    ModelIndex = 0;
    ResetDeviceSettings();
    line_->opens = 0;
    view_ = FakeFormView();
    view_.onDelay = [this](std::uint32_t ms) { line_->Advance(ms); };
    WriteSettings(settings);
    Start();
  }
};

// Settings files carry only the model; the defaults of each section apply.
struct ProfileCase {
  int model;
  const char* button1;
  const char* button5;
  bool button3On, button1On, button4On, button5On, button5Shown;
  bool column;  // Button3, Button1, Button4, Button5 in one column (else two under the memo)
  bool baudOn, lineOn;
  int baud, byteSize, stop, parity;  // positions in the lists
  bool fields, group, notice, contOn;
};

const ProfileCase kProfiles[] = {
    {0, "Передача цены", "", true, true, true, true, false, true, false, false, 2, 1, 0, 1, true,
     false, true, false},
    {1, "Очистить", "Обнуление", true, true, true, true, true, false, true, true, 3, 0, 1, 1, false,
     true, false, true},
    {2, "Очистить", "Обнуление", false, false, false, false, true, false, true, true, 3, 0, 1, 1,
     false, true, false, true},
    {3, "Передача цены", "", true, true, true, true, false, true, false, false, 2, 1, 0, 1, true,
     false, true, false},
    {4, "Очистить", "Обнуление", false, false, true, false, true, false, true, false, 3, 1, 0, 0,
     false, false, true, false},
    {5, "Очистить", "Обнуление", true, false, true, false, true, false, true, false, 2, 1, 0, 1,
     false, false, true, false},
};

TEST_F(FormLogicTest, EachModelsProfile) {
  for (const ProfileCase& c : kProfiles) {
    SCOPED_TRACE(ModelName(c.model));
    Restart("[Device]\r\nModelIndex=" + std::to_string(c.model) + "\r\n");
    EXPECT_TRUE(view_.boxes.empty());
    EXPECT_TRUE(view_.shown);
    EXPECT_EQ(Selected(Control::cmbModel), c.model);
    EXPECT_EQ(Selected(Control::cmbCOM), 0);
    EXPECT_EQ(Text(Control::Button3), "Тарировать");
    EXPECT_EQ(Text(Control::Button1), c.button1);
    EXPECT_EQ(Text(Control::Button4), "Запрос информации");
    EXPECT_EQ(Text(Control::Button5), c.button5);
    EXPECT_EQ(Enabled(Control::Button3), c.button3On);
    EXPECT_EQ(Enabled(Control::Button1), c.button1On);
    EXPECT_EQ(Enabled(Control::Button4), c.button4On);
    EXPECT_EQ(Enabled(Control::Button5), c.button5On);
    EXPECT_EQ(Shown(Control::Button5), c.button5Shown);
    // A button the scale has no command for says so (Kingbird's four).
    const std::pair<Control, bool> commands[] = {{Control::Button3, c.button3On},
                                                 {Control::Button1, c.button1On},
                                                 {Control::Button4, c.button4On},
                                                 {Control::Button5, c.button5On}};
    for (const auto& [button, on] : commands) {
      EXPECT_EQ(view_.At(button).toolTip, on ? "" : FormLogic::kNoSuchCommand)
          << ControlName(button);
    }
    const ControlRect* places = c.column ? kColumnPlaces : kTwoColumnPlaces;
    const Control buttons[] = {Control::Button3, Control::Button1, Control::Button4,
                               Control::Button5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Place(buttons[i]), places[i]) << i;
    EXPECT_EQ(Enabled(Control::cmbBaudRate), c.baudOn);
    for (Control list : {Control::cmbByteSize, Control::cmbStop, Control::cmbParity}) {
      EXPECT_EQ(Enabled(list), c.lineOn);
    }
    EXPECT_EQ(Selected(Control::cmbBaudRate), c.baud);
    EXPECT_EQ(Selected(Control::cmbByteSize), c.byteSize);
    EXPECT_EQ(Selected(Control::cmbStop), c.stop);
    EXPECT_EQ(Selected(Control::cmbParity), c.parity);
    for (Control field :
         {Control::Label1, Control::Label2, Control::Label3, Control::Label4, Control::Label5,
          Control::Label6, Control::Edit1, Control::Edit2, Control::Edit3}) {
      EXPECT_EQ(Shown(field), c.fields) << ControlName(field);
    }
    EXPECT_EQ(Shown(Control::Memo1), !c.fields);
    EXPECT_EQ(Shown(Control::GroupBox1), c.group);
    EXPECT_EQ(Shown(Control::Label17), c.notice);
    EXPECT_EQ(Shown(Control::Label18), c.notice);
    EXPECT_EQ(Enabled(Control::chkSaveToFileCont), c.contOn);
    EXPECT_EQ(Text(Control::EditFname), dir_.Path() + DefaultDataFileName(c.model));
    EXPECT_EQ(view_.TimerRunning(FormTimer::kPolling), c.model != 0);
  }
}

struct ModeCase {
  int model;
  const char* mode;
  bool chkSum;
  // After the profile:
  bool request;  // RadioButton1 checked (else RadioButton2)
  bool boxEnabled, boxChecked;
  bool button4On;
  int opens;  // the start's open and one per nested reconfigure cycle
};

const ModeCase kModes[] = {
    {1, "REQUEST", false, true, false, false, true, 1},
    {1, "REQUEST", true, true, false, true, true, 2},
    {1, "CONTINUOUS", false, false, true, false, false, 2},
    {1, "CONTINUOUS", true, false, true, true, false, 3},
    {1, "Request", true, true, true, true, false, 2},  // unknown: radio and enabling untouched
    {2, "REQUEST", false, true, false, false, false, 1},
    {2, "REQUEST", true, true, false, false, false, 3},
    {2, "CONTINUOUS", false, false, false, false, false, 2},
    {2, "CONTINUOUS", true, false, false, false, false, 4},
    {2, "", true, true, true, true, false, 2},
};

TEST_F(FormLogicTest, OutputModeAndChecksumOfModels1And2WithTheirNestedCycles) {
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(std::to_string(c.model) + " " + c.mode + " " + std::to_string(c.chkSum));
    const std::string section = "[Device" + std::to_string(c.model) + "]\r\n";
    Restart("[Device]\r\nModelIndex=" + std::to_string(c.model) + "\r\n" + section +
            "SettingsMode=" + c.mode + "\r\nSettingsChkSum=" + (c.chkSum ? "1" : "0") + "\r\n");
    EXPECT_TRUE(view_.boxes.empty());
    EXPECT_EQ(view_.Checked(Control::RadioButton1), c.request);
    EXPECT_EQ(view_.Checked(Control::RadioButton2), !c.request);
    EXPECT_EQ(Enabled(Control::CheckBox1), c.boxEnabled);
    EXPECT_EQ(view_.Checked(Control::CheckBox1), c.boxChecked);
    EXPECT_EQ(DeviceSettings.SettingsChkSum, c.boxChecked);
    EXPECT_EQ(Enabled(Control::Button4), c.button4On);
    EXPECT_EQ(line_->opens, c.opens);
    EXPECT_TRUE(line_->open);
  }
}

TEST_F(FormLogicTest, TheUsersModeAndChecksumChangesReconfigure) {
  Restart("[Device]\r\nModelIndex=1\r\n[Device1]\r\nSettingsMode=CONTINUOUS\r\n");
  ASSERT_FALSE(Enabled(Control::Button4));
  const int opens = line_->opens;
  Toggle(Control::RadioButton1);
  EXPECT_EQ(DeviceSettings.SettingsMode, "REQUEST");
  EXPECT_FALSE(Enabled(Control::CheckBox1));
  EXPECT_TRUE(Enabled(Control::Button4));
  EXPECT_EQ(line_->opens, opens + 1);
  // A radio button that loses its check runs nothing.
  view_.At(Control::RadioButton2).checked = false;
  form_->Toggled(Control::RadioButton2);
  EXPECT_EQ(line_->opens, opens + 1);
  Toggle(Control::RadioButton2);
  const bool checked = view_.Checked(Control::CheckBox1);
  Toggle(Control::CheckBox1);
  EXPECT_EQ(DeviceSettings.SettingsMode, "CONTINUOUS");
  EXPECT_EQ(DeviceSettings.SettingsChkSum, !checked);
  EXPECT_EQ(line_->opens, opens + 3);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(FormLogicTest, ListsChangeTheModelPortAndLineSettings) {
  Restart("[Device]\r\nModelIndex=2\r\n");
  Pick(Control::cmbBaudRate, 3);
  EXPECT_EQ(DeviceSettings.SerialBaudRate, "CBR_9600");
  Pick(Control::cmbParity, 0);
  EXPECT_EQ(DeviceSettings.SerialParity, "NOPARITY");
  Pick(Control::cmbCOM, 4);
  EXPECT_EQ(DeviceSettings.SerialNum, 5);
  EXPECT_EQ(line_->openedPath, "//./COM5");
  // The model's change keeps the old model's settings and arranges the window for the new one.
  view_.SetMemo("old");
  Pick(Control::cmbModel, 0);
  const std::string saved = SettingsText();
  const std::string section = saved.substr(saved.find("[Device2]"));
  for (const char* key :
       {"SerialNum=5\r\n", "SerialBaudRate=CBR_9600\r\n", "SerialParity=NOPARITY\r\n"}) {
    EXPECT_NE(section.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(ModelIndex, 0);
  EXPECT_EQ(view_.memo, "");
  EXPECT_FALSE(Shown(Control::Memo1));
  EXPECT_EQ(Place(Control::Button3), kColumnPlaces[0]);
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(FormLogicTest, ButtonsSendTheirCommandsAndOneClickRunsOnce) {
  Start();
  ASSERT_EQ(line_->written, kDataRequest) << "the stored price asked for at start";
  line_->written.clear();
  // A second click of the same button inside its wait is dropped.
  int clicksInside = 0;
  view_.onDelay = [&](std::uint32_t ms) {
    if (clicksInside++ == 0) Click(Control::Button4);
    line_->Advance(ms);
  };
  Click(Control::Button4);
  EXPECT_GT(clicksInside, 0);
  EXPECT_EQ(line_->written, kInformationRequest);
  EXPECT_EQ(Text(Control::Edit1), "0,125");
  // Done: the button works again.
  line_->written.clear();
  Click(Control::Button4);
  EXPECT_EQ(line_->written, kInformationRequest);
  EXPECT_TRUE(view_.boxes.empty());
}

// What each key does, wherever the window's toolkit: a view passes the key and where it was.
TEST_F(FormLogicTest, KeysAreDecidedOnceEnterSendsThePriceOrClicksAndF12OpensTheMonitor) {
  Start();
  line_->written.clear();
  // Enter and the keypad's Enter in the price field (Alt+Enter is Enter) send the price, each
  // press, held down or not; the field still gets the key.
  Type(Control::Edit2, "5,5");
  for (const KeyPress press :
       {KeyPress{Key::kEnter}, KeyPress{Key::kKeypadEnter}, KeyPress{Key::kEnter, true}}) {
    line_->written.clear();
    EXPECT_FALSE(form_->KeyPressed(Control::Edit2, press));
    EXPECT_EQ(line_->written, PriceFrame("055000"));
  }
  // On a focused button Enter clicks it, once while held.
  line_->written.clear();
  EXPECT_TRUE(form_->KeyPressed(Control::Button4, {Key::kKeypadEnter}));
  EXPECT_EQ(line_->written, kInformationRequest);
  line_->written.clear();
  EXPECT_TRUE(form_->KeyPressed(Control::Button4, {Key::kEnter, true}));
  EXPECT_EQ(line_->written, "");
  // F12 anywhere opens the monitor.
  for (const std::optional<Control> in :
       {std::optional<Control>(Control::cmbModel), std::optional<Control>()}) {
    EXPECT_TRUE(form_->KeyPressed(in, {Key::kF12}));
  }
  EXPECT_EQ(view_.monitorShown, 2);
  // The rest is the controls' own: Escape (the window is no dialog), Enter elsewhere.
  line_->written.clear();
  EXPECT_FALSE(form_->KeyPressed(Control::Edit2, {Key::kEscape}));
  EXPECT_FALSE(form_->KeyPressed(Control::chkSaveToFileReq, {Key::kEnter}));
  EXPECT_FALSE(form_->KeyPressed(std::nullopt, {Key::kEnter}));
  EXPECT_FALSE(form_->KeyPressed(Control::Button4, {Key::kOther}));
  EXPECT_EQ(line_->written, "");
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(FormLogicTest, ACloseInsideAWaitClosesOnceTheWaitingStepIsDone) {
  Start();
  view_.onDelay = [&](std::uint32_t ms) {
    form_->Close(CloseCause::kWindow);
    EXPECT_FALSE(form_->Destroyed()) << "still inside the request";
    EXPECT_TRUE(line_->open);
    line_->Advance(ms);
  };
  Click(Control::Button4);
  EXPECT_EQ(Text(Control::Edit1), "0,125");
  EXPECT_TRUE(form_->Destroyed());
  EXPECT_EQ(view_.finished, 1);
  EXPECT_FALSE(line_->open);
  EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
  // No tick starts after the close.
  form_->SetTimerEnabled(true);
  EXPECT_FALSE(view_.TimerRunning(FormTimer::kPolling));
  form_->Close(CloseCause::kWindow);
  EXPECT_EQ(view_.finished, 1);
}

// Every close comes through one call: the window's own, another program's, a signal's, the end
// of a Windows session.
TEST_F(FormLogicTest, EveryCloseClosesTheOpenBoxesSavesAndClosesThePort) {
  for (const CloseCause cause : {CloseCause::kWindow, CloseCause::kSignal}) {
    Restart("[Device]\r\nModelIndex=0\r\n");
    const bool shuttingDown = SetShuttingDown(false);
    form_->Close(cause);
    EXPECT_EQ(view_.allBoxesClosed, 1);
    EXPECT_TRUE(form_->Destroyed());
    EXPECT_FALSE(line_->open);
    EXPECT_NE(SettingsText().find("[Device0]"), std::string::npos);
    // After a signal nobody may be there to answer a box: its text goes to standard error.
    ShowMessageBox("после закрытия");
    EXPECT_EQ(view_.boxes.empty(), cause == CloseCause::kSignal);
    SetShuttingDown(shuttingDown);
  }
}

TEST_F(FormLogicTest, TheSessionsEndSavesFirstThenClosesThePortBelowAWaitingStep) {
  Start();
  Toggle(Control::chkSaveToFileReq);
  // Asked while a command waits for its answer: saved now, the session may end.
  bool ended = false;
  view_.onDelay = [&](std::uint32_t ms) {
    if (!ended) {
      ended = true;
      EXPECT_TRUE(form_->SessionMayEnd());
      EXPECT_NE(SettingsText().find("DataNeedSave=1\r\n"), std::string::npos) << SettingsText();
      // The session ends: the port is closed now, though the step still waits.
      form_->Close(CloseCause::kSessionEnd);
      EXPECT_FALSE(line_->open);
      EXPECT_FALSE(form_->Destroyed());
    }
    line_->Advance(ms);
  };
  Click(Control::Button4);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(view_.sessionHolds.empty());
}

TEST_F(FormLogicTest, ASessionEndWhoseSaveFailsIsHeldWhileTheBoxSaysWhy) {
  Start();
  // A folder where the settings file should be: the kernel refuses to replace it.
  const std::string settings = dir_.File("Trevalo.ini");
  std::filesystem::remove(settings);
  ASSERT_TRUE(std::filesystem::create_directory(settings));
  std::vector<std::string> holdsAtBox;
  view_.onBox = [&](const FakeBox&) { holdsAtBox = view_.sessionHolds; };
  EXPECT_FALSE(form_->SessionMayEnd());
  ASSERT_EQ(BoxTexts().size(), 1u);
  EXPECT_EQ(BoxTexts()[0], "Unable to write to " + settings + ".");
  EXPECT_EQ(holdsAtBox, std::vector<std::string>{FormLogic::kSessionEndHeld});
  EXPECT_EQ(view_.sessionHolds, (std::vector<std::string>{FormLogic::kSessionEndHeld, ""}));
  EXPECT_FALSE(form_->Destroyed());
  EXPECT_TRUE(line_->open);
}

TEST_F(FormLogicTest, TimerSwitchRestartsOnlyWhenItWasOff) {
  Start();
  view_.timerSwitches.clear();
  form_->SetTimerEnabled(true);
  form_->SetTimerEnabled(true);
  form_->SetTimerEnabled(false);
  form_->SetTimerEnabled(false);
  EXPECT_EQ(view_.timerSwitches, (std::vector<std::string>{"polling on", "polling off"}));
}

TEST_F(FormLogicTest, TypedPriceSurvivesTheTicksUntilSentOrLeft) {
  Start();
  line_->written.clear();
  Type(Control::Edit2, "5,5");
  form_->ShowPriceText("12,34");
  EXPECT_EQ(Text(Control::Edit2), "5,5");
  // Focus on the button that sends it keeps it typed; Enter sends it.
  form_->FocusMoved(Control::Button1);
  form_->FocusMoved(Control::Edit2);
  form_->ShowPriceText("12,34");
  EXPECT_EQ(Text(Control::Edit2), "5,5");
  form_->KeyPressed(Control::Edit2, {Key::kEnter});
  EXPECT_EQ(line_->written, PriceFrame("055000"));
  EXPECT_EQ(Text(Control::Edit2), "5,50");
  form_->ShowPriceText("12,34");
  EXPECT_EQ(Text(Control::Edit2), "12,34");

  // Typed and left for another control (or a part of the window that is none): not kept.
  for (const std::optional<Control> to :
       {std::optional<Control>(Control::Button3), std::optional<Control>()}) {
    Type(Control::Edit2, "7");
    form_->ShowPriceText("12,34");
    EXPECT_EQ(Text(Control::Edit2), "7");
    form_->FocusMoved(to);
    form_->ShowPriceText("12,34");
    EXPECT_EQ(Text(Control::Edit2), "12,34");
  }

  // A refused price stays typed.
  Type(Control::Edit2, "1000");
  form_->KeyPressed(Control::Edit2, {Key::kEnter});
  ASSERT_EQ(view_.boxes.size(), 1u);
  form_->ShowPriceText("12,34");
  EXPECT_EQ(Text(Control::Edit2), "1000");
}

TEST_F(FormLogicTest, ResultsControlsBecomeTheSettings) {
  Start();
  Type(Control::EditFname, "/tmp/results");
  EXPECT_EQ(DeviceSettings.DataFileName, "/tmp/results");
  Toggle(Control::chkSaveToFileReq);
  EXPECT_TRUE(DeviceSettings.DataNeedSaveReq);
  Toggle(Control::chkSaveToFileCont);
  EXPECT_TRUE(DeviceSettings.DataNeedSaveCont);

  // A path that is not UTF-8 is kept byte for byte while the field shows it.
  const std::string latin1Path = dir_.Path() + "r\xe9sultats.txt";
  DeviceSettings.DataFileName = latin1Path;
  view_.SetText(Control::EditFname, "shown otherwise");
  form_->ApplyModelProfile();
  EXPECT_EQ(Text(Control::EditFname), latin1Path);
  view_.At(Control::EditFname).text = "r?sultats.txt";  // as a toolkit decodes it
  form_->ApplyModelProfile();
  EXPECT_EQ(DeviceSettings.DataFileName, latin1Path);
}

TEST_F(FormLogicTest, TheSaveDialogOffersTheFolderAndKeepsTheLastConfirmedName) {
  Start();
  const std::string file = dir_.Path() + DefaultDataFileName(0);
  // Cancelled before any confirmation: nothing changes.
  Click(Control::btnFileSelect);
  ASSERT_EQ(view_.saveOffers.size(), 1u);
  std::string folder = dir_.Path();
  if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  EXPECT_EQ(view_.saveOffers[0],
            (std::vector<std::string>{folder, DefaultDataFileName(0),
                                      "Текстовые документы (*.txt)|*.txt", "txt"}));
  EXPECT_EQ(DeviceSettings.DataFileName, file);

  view_.saveAnswer = dir_.File("chosen.txt");
  Click(Control::btnFileSelect);
  EXPECT_EQ(DeviceSettings.DataFileName, dir_.File("chosen.txt"));
  EXPECT_EQ(Text(Control::EditFname), dir_.File("chosen.txt"));
  // A path typed in between is replaced by the earlier choice when the dialog is cancelled.
  Type(Control::EditFname, "/elsewhere/typed.txt");
  view_.saveAnswer.clear();
  Click(Control::btnFileSelect);
  EXPECT_EQ(view_.saveOffers.back()[1], "chosen.txt");
  EXPECT_EQ(DeviceSettings.DataFileName, dir_.File("chosen.txt"));
  EXPECT_EQ(form_->SaveDialogFileName(), dir_.File("chosen.txt"));

  // "Показать результаты" makes the file and has it opened.
  Click(Control::Button2);
  EXPECT_EQ(view_.opened, std::vector<std::string>{dir_.File("chosen.txt")});
  EXPECT_EQ(ReadFileBytes(dir_.File("chosen.txt")), "");
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(FormLogicTest, MemoShowsWindows1251TextUpToItsFirstZeroByte) {
  Start();
  form_->SetMemoText(std::string("\xcd\xe5\xf2\xf2\xee\r\n0,125 kg\r\r\n\0tail", 22));
  EXPECT_EQ(view_.memo, "Нетто\n0,125 kg\r\n");
  form_->SetMemoText("");
  EXPECT_EQ(view_.memo, "");
}

TEST_F(FormLogicTest, TheMonitorButtonOpensTheMonitorAndTheDeviceListMapsThePort) {
  Start();
  // The state line's tip ends with where the settings (and the Ports mapping) are kept.
  const std::string settingsRow = "\nФайл настроек: " + dir_.File("Trevalo.ini");
  EXPECT_EQ(view_.linkTip, view_.linkState + settingsRow);
  Click(Control::btnMonitor);
  EXPECT_EQ(view_.monitorShown, 1);
  // Nothing picked: nothing happens.
  Click(Control::btnChooseDevice);
  EXPECT_EQ(view_.devicePicks, std::vector<int>{1});
  Pick(Control::cmbCOM, 2);
#ifdef _WIN32
  view_.deviceAnswer = "COM3";
#else
  view_.deviceAnswer = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
#endif
  const long opens = Opens();
  Click(Control::btnChooseDevice);
  EXPECT_EQ(view_.devicePicks.back(), 3);
  EXPECT_EQ(Opens(), opens + 1);
  EXPECT_EQ(Selected(Control::cmbCOM), 2);
#ifndef _WIN32
  EXPECT_NE(SettingsText().find("COM3=" + view_.deviceAnswer + "\r\n"), std::string::npos);
#endif
}

}  // namespace
}  // namespace trevalo::test
