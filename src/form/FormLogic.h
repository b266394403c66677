#pragma once
// Form1's behaviour without a toolkit: the handlers, the model profile, the rules of when
// handlers run, the reconnect, the link's state texts and title, the typed price, the start and
// close order, the trace switch and the device choice. It is the window's side of the core
// (AppUi) and of the settings (SettingsHost); a FormView shows it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Ui.h"
#include "form/Controls.h"
#include "form/ErrorBox.h"
#include "form/EventRules.h"
#include "form/FormView.h"
#include "form/Keys.h"
#include "form/ReadingPacer.h"
#include "form/TraceControl.h"
#include "form/WeightFeed.h"
#include "serial/DeviceWatch.h"
#include "serial/LinkState.h"
#include "settings/Settings.h"

namespace trevalo {

// Who closes the window.
enum class CloseCause {
  // Its close button or keys, or another program (which may close it while boxes are open).
  kWindow,
  // SIGTERM, SIGINT or SIGHUP: nobody may be there to answer a box, so texts go to standard
  // error from now on.
  kSignal,
  // Windows: the session ends once this returns, and the process with it.
  kSessionEnd,
};

class FormLogic : public AppUi, public SettingsHost {
 public:
  // The view's controls exist, as the table makes them. Takes over the link's status, the
  // frame reader of the line's tap, the boxes, and the trace file (read from the settings).
  explicit FormLogic(FormView& view);
  ~FormLogic() override;
  FormLogic(const FormLogic&) = delete;
  FormLogic& operator=(const FormLogic&) = delete;

  // Start-up as the program runs it: FormCreate under the error guard (its box comes before
  // the window), then the window is shown unless it was closed meanwhile.
  void StartUp();
  // FormDestroy has run (the window was closed).
  bool Destroyed() const { return events_.Closed(); }
  bool CloseRequested() const { return events_.CloseRequested(); }

  // What the user did. A click on a button whose handler still runs is ignored.
  void Clicked(Control button);
  // A list's item picked by the user (mouse or keyboard).
  void Picked(Control list, int position);
  // A check box changed or a radio button became checked by the user.
  void Toggled(Control box);
  // The user changed a field's text (typing, pasting).
  void Edited(Control field);
  // A key pressed while the keyboard is in control in (none: a part of the window that is no
  // control of the table). Whether the key is used up: then the control does not get it.
  bool KeyPressed(std::optional<Control> in, const KeyPress& press);
  // The keyboard's focus went to a control of the window (none: to a part of the window that
  // is no control of the table).
  void FocusMoved(std::optional<Control> to);
  void TimerTick(FormTimer timer);
  // A device may have come (FormView::WatchDevices): a lost link is tried again now.
  void DevicesChanged();
  // The window closes: every open box and dialog goes (the handlers waiting on them return), a
  // step inside its wait finishes first, then the settings are saved and the port closed. At
  // the session's end the port is closed at once, below any handler still waiting.
  void Close(CloseCause cause);
  // The session is about to end (Windows asks first): the settings are saved now, while a box
  // can still be answered. False when they cannot be: the session's end is held with
  // kSessionEndHeld while the box says why.
  bool SessionMayEnd();
  static constexpr const char* kSessionEndHeld = "Настройки программы не сохранены";

  // Brings the window into line with ModelIndex and DeviceSettings.
  void ApplyModelProfile();
  // What picking path in the device list does.
  void ApplyDeviceChoice(const std::string& path);
  // Tells what the system calls a device, shown after its path on the state line; "" for none.
  using Describer = std::function<std::string(const std::string& device)>;
  void SetDescriber(Describer describer);
  // The save dialog's last confirmed name ("" before any).
  const std::string& SaveDialogFileName() const { return saveDialogFileName_; }
  TraceControl& Trace() { return trace_; }

  // The weight readings of the session (WeightFeed): every reading the polling tick frames
  // (Wildcat and Kingbird in continuous mode, ICS NT, ICS AW), Tiger 15's answers to the
  // information request, and while a window wants readings, Tiger 15's answers to the
  // pacer's requests. Reports give none.
  WeightSeries& Series() { return feed_.Series(); }
  // A window that shows or uses readings as they come says so while it does (true when it
  // opens, false when it closes; each true is matched by one false): Tiger 15 is then asked
  // for them at the pacer's pace. The main window's fields and the results file are not
  // touched by it.
  void WantReadings(bool want);
  bool ReadingsWanted() const { return readingsWanted_ > 0; }
  // Called after each reading is appended, inside the tick that framed it: the listener must
  // be quick and show no box. Returns its id for RemoveSampleListener.
  int AddSampleListener(WeightFeed::Listener listener) {
    return feed_.AddListener(std::move(listener));
  }
  void RemoveSampleListener(int id) { feed_.RemoveListener(id); }
  // The program's stability rule for readings without the scale's own flag (WeightFeed).
  void SetStabilityRule(std::optional<double> interval,
                        std::int64_t holdMillis = StabilityJudge::kDefaultHoldMillis) {
    feed_.SetStabilityRule(interval, holdMillis);
  }
  // Tests: the model-0 pacer.
  const ReadingPacer& Pacer() const { return pacer_; }

  // The filter and default extension of the results file's save dialog.
  static constexpr const char* kSaveFilter = "Текстовые документы (*.txt)|*.txt";
  static constexpr const char* kSaveDefaultExt = "txt";
  static constexpr int kRetryMs = 1000;
  static constexpr int kReadingsMs = ReadingPacer::kTickMillis;
  // The tool tip of a command button the model has no command for.
  static constexpr const char* kNoSuchCommand = "У этих весов нет такой команды";

  // AppUi.
  void SetTimerEnabled(bool enabled) override;
  bool TimerEnabled() const override;
  void ShowWeightText(const std::string& text) override;
  void ShowPriceText(const std::string& text) override;
  void ShowCostText(const std::string& text) override;
  std::string PriceText() const override;
  void ShowReadingTime(const std::string& text) override;
  void SetMemoText(const std::string& cp1251) override;
  using AppUi::ShowMessage;
  void ShowMessage(const std::string& utf8, BoxSubject subject) override;
  void Delay(std::uint32_t ms) override;
  LocalTime Now() const override;

  // SettingsHost.
  int WindowLeft() const override;
  int WindowTop() const override;
  void SetWindowLeft(int left) override;
  void SetWindowTop(int top) override;
  int WindowOuterWidth() const override;
  int WindowOuterHeight() const override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  std::vector<ScreenArea> Screens() const override;
  int TitleBarHeight() const override;

 private:
  // Handlers; each may raise an AppError.
  void FormCreate();
  void FormDestroy();
  void cmbModelChange(int position);
  void cmbCOMChange(int position);
  void cmbBaudRateChange(int position);
  void cmbByteSizeChange(int position);
  void cmbStopChange(int position);
  void cmbParityChange(int position);
  void CheckBox1Click();
  void RadioButton1Click();
  void EditFnameChange();
  void btnFileSelectClick();
  void chkSaveToFileReqClick();
  void chkSaveToFileContClick();
  void Button1Click();
  void Button2Click();
  void ChooseDevice();
  void Timer1Timer();
  // The reconnect's retry while the link is lost: the same open again; once it succeeds the
  // window is arranged for the model and models 0 and 3 read the stored price, as at start.
  void ReconnectPort();
  void ReconfigurePort();
  // The close asked for: finished now, or once the running step returns.
  void CloseRequest();

  // The handler a user's action or the program's change of the control sets off.
  std::function<void()> HandlerOf(Control control);
  // Changes made by the program; the handlers they set off run as the control's would.
  void ProgramChange(const std::function<void()>& change) { events_.ProgramChange(change); }
  void SetCheckedByProgram(Control box, bool checked);
  void SetTextByProgram(Control field, const std::string& text);
  // The link's status changed: the state line, the title and the reconnect follow it.
  void OnLinkStatus();
  void ShowLinkState();
  // The weight, price and cost are marked old while the scale is silent or the link lost,
  // until a reading comes.
  void MarkReadings(bool stale);
  // The reconnect's try, from its second or from the device watch.
  void TryReconnect();
  // Shows a box for the error routing; a box about the lost port closes when it is back.
  void PresentBox(const BoxMessage& box);

  FormView& view_;
  EventRules events_;
  TraceControl trace_;
  // Buttons whose click handler runs now.
  std::array<bool, kControlCount> clicking_{};
  // The user has typed into Edit2 and not yet sent or left it: ticks leave the field alone.
  bool priceTyped_ = false;
  bool reconnecting_ = false;
  // A tick runs (inside its wait or its box): no other tick may start inside it.
  bool ticking_ = false;
  // Waits (Delay) under way, of commands and ticks.
  int waiting_ = 0;
  // For each box open now, innermost last: whether it is about the lost port (it closes once
  // the reconnect has the port again).
  std::vector<bool> boxesAboutLoss_;
  bool readingsStale_ = false;
  DeviceWatch deviceWatch_;
  // What EditFname was last set to show: the DataFileName path and the text the field made of
  // it (a path that is not UTF-8 shows otherwise). None before the first.
  struct ShownPath {
    std::string path;
    std::string shown;
  };
  std::optional<ShownPath> dataFileShown_;
  std::string saveDialogFileName_;
  LinkStatus status_;
  Describer describer_;
  std::string describedDevice_;
  LinkCondition describedCondition_ = LinkCondition::kLost;
  std::string description_;
  // The box presenter this window's replaced, given back when it goes.
  BoxPresenter outerBoxPresenter_;
  WeightFeed feed_;
  ReadingPacer pacer_;
  int readingsWanted_ = 0;
};

}  // namespace trevalo
