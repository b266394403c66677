// FormLogic: start and close, the user's actions and the program's own changes, the link's
// state, and the window's side of the core and of the settings.
#include "form/FormLogic.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "core/Cp1251.h"
#include "form/Clock.h"
#include "form/DeviceWords.h"
#include "form/LinkTexts.h"
#include "form/ScopedRestore.h"
#include "protocols/Commands.h"
#include "protocols/FrameReading.h"
#include "protocols/RecordFeed.h"
#include "serial/LineTap.h"
#include "serial/Link.h"
#include "settings/Settings.h"

namespace trevalo {

FormLogic::FormLogic(FormView& view)
    : view_(view),
      trace_([this](std::function<void()> call) { view_.Post(std::move(call)); }),
      describer_([](const std::string& device) { return DescribeDevice(device); }) {
  outerBoxPresenter_ = SetBoxPresenter([this](const BoxMessage& box) { PresentBox(box); });
  SetFrameReader(ReadFrameOfModelInForce);
  SetRecordFeed([this](const FramedRecord& record) { feed_.Take(record); });
  trace_.Load();
  SetLinkStatusObserver([this] { OnLinkStatus(); });
  OnLinkStatus();
  events_.SetFinishClose([this] {
    // Timer1 was stopped by the close and cannot be started again since.
    RunGuarded([this] { FormDestroy(); });
    view_.Finished();
  });
  view_.WatchDevices(deviceWatch_.Handle());
}

FormLogic::~FormLogic() {
  SetRecordFeed({});
  SetLinkStatusObserver(nullptr);
  SetFrameReader({});
  SetBoxPresenter(std::move(outerBoxPresenter_));
}

void FormLogic::StartUp() {
  events_.RunEntry([this] { FormCreate(); });
  if (Destroyed()) return;  // closed by a signal while the start-up box was open
  view_.ShowWindow();
}

void FormLogic::Close(CloseCause cause) {
  if (cause == CloseCause::kSignal) SetShuttingDown(true);
  view_.CloseBoxes();
  CloseRequest();
  if (cause != CloseCause::kSessionEnd || Destroyed()) return;
  // Handlers inside their waits lie below this call and cannot return before it does; the
  // process ends soon after. The settings were saved when the session's end was asked for.
  RunGuarded([] { ClosePort(); });
}

bool FormLogic::SessionMayEnd() {
  if (Destroyed()) return true;
  std::exception_ptr failure;
  try {
    SaveSettings(-1, *this);
    return true;
  } catch (...) {
    failure = std::current_exception();
  }
  // Reported as every failed save is, with the session held while the box is open.
  view_.HoldSessionEnd(kSessionEndHeld);
  RunGuarded([&failure] { std::rethrow_exception(failure); });
  view_.HoldSessionEnd("");
  return false;
}

void FormLogic::CloseRequest() {
  if (events_.CloseRequested()) return;
  view_.SetTimer(FormTimer::kPolling, false);
  view_.SetTimer(FormTimer::kReadings, false);
  view_.SetTimer(FormTimer::kReconnect, false);
  // A command inside its wait finishes on the open port first, as it would have had the
  // window stayed; the port is closed and the settings saved after it.
  events_.RequestClose();
}

// The user's actions.

std::function<void()> FormLogic::HandlerOf(Control control) {
  switch (control) {
    case Control::Button3:
      return [this] { Button3Command(*this); };
    case Control::Button1:
      return [this] { Button1Click(); };
    case Control::Button4:
      return [this] { Button4Command(*this); };
    case Control::Button5:
      return [this] { Button5Command(*this); };
    case Control::Button2:
      return [this] { Button2Click(); };
    case Control::btnFileSelect:
      return [this] { btnFileSelectClick(); };
    case Control::btnChooseDevice:
      return [this] { ChooseDevice(); };
    case Control::CheckBox1:
      return [this] { CheckBox1Click(); };
    case Control::chkSaveToFileReq:
      return [this] { chkSaveToFileReqClick(); };
    case Control::chkSaveToFileCont:
      return [this] { chkSaveToFileContClick(); };
    case Control::RadioButton1:
    case Control::RadioButton2:
      return [this] { RadioButton1Click(); };
    case Control::EditFname:
      return [this] { EditFnameChange(); };
    default:
      return {};
  }
}

void FormLogic::Clicked(Control button) {
  if (button == Control::btnMonitor) {
    view_.ShowMonitor();
    return;
  }
  const std::function<void()> handler = HandlerOf(button);
  if (!handler) return;
  // A click on a button whose own handler is still running (inside its wait) is dropped, so a
  // quick second click cannot nest a second request inside the first; other buttons still work.
  bool& running = clicking_[static_cast<std::size_t>(button)];
  if (running) return;
  const ScopedRestore<bool> clicking(running, true);
  events_.Dispatch(handler);
}

void FormLogic::Picked(Control list, int position) {
  std::function<void(int)> handler;
  switch (list) {
    case Control::cmbModel:
      handler = [this](int p) { cmbModelChange(p); };
      break;
    case Control::cmbCOM:
      handler = [this](int p) { cmbCOMChange(p); };
      break;
    case Control::cmbBaudRate:
      handler = [this](int p) { cmbBaudRateChange(p); };
      break;
    case Control::cmbByteSize:
      handler = [this](int p) { cmbByteSizeChange(p); };
      break;
    case Control::cmbStop:
      handler = [this](int p) { cmbStopChange(p); };
      break;
    case Control::cmbParity:
      handler = [this](int p) { cmbParityChange(p); };
      break;
    default:
      return;
  }
  events_.Dispatch([&handler, position] { handler(position); });
}

void FormLogic::Toggled(Control box) {
  // A radio button that loses its check runs nothing.
  if (SpecOf(box).kind == ControlKind::kRadio && !view_.Checked(box)) return;
  if (const std::function<void()> handler = HandlerOf(box)) events_.Dispatch(handler);
}

void FormLogic::Edited(Control field) {
  if (field == Control::Edit2) {
    // Any edit, clearing included: the ticks leave the field alone from now on.
    priceTyped_ = true;
    if (readingsStale_) view_.SetStale(Control::Edit2, false);
  }
  if (field == Control::EditFname) events_.Dispatch(HandlerOf(field));
}

bool FormLogic::KeyPressed(std::optional<Control> in, const KeyPress& press) {
  if (press.key == Key::kF12) {
    // The traffic monitor, from anywhere in the window.
    view_.ShowMonitor();
    return true;
  }
  if (!IsEnter(press.key) || !in) return false;
  if (*in == Control::Edit2) {
    // Enter, on the main keyboard or the keypad, whatever the modifiers (Alt+Enter too), sends
    // the price; each press, held down or not. The field's own editing still gets the key.
    events_.RunEntry([this] { Button1Click(); });
    return false;
  }
  if (SpecOf(*in).kind == ControlKind::kButton) {
    // Enter clicks the focused button as Space does; held down, once.
    if (!press.repeat) Clicked(*in);
    return true;
  }
  return false;
}

void FormLogic::FocusMoved(std::optional<Control> to) {
  // Typed until the focus goes to any other control of the window than Edit2 and the button
  // that sends the price; boxes, dialogs and other windows leave it typed.
  if (to != Control::Edit2 && to != Control::Button1) priceTyped_ = false;
}

void FormLogic::TimerTick(FormTimer timer) {
  if (timer == FormTimer::kPolling) {
    // A tick's box or wait lets events in; a tick that came now would run inside the other.
    if (ticking_) return;
    const ScopedRestore<bool> ticking(ticking_, true);
    events_.Dispatch([this] { Timer1Timer(); });
    return;
  }
  if (timer == FormTimer::kReadings) {
    // Never inside a wait or a box of a command or tick: that step may be waiting for an answer
    // of its own on the same line. (A window of its own that a handler keeps open, a dialog,
    // lets it run: such a handler does not use the line meanwhile.)
    if (ticking_ || waiting_ > 0 || !boxesAboutLoss_.empty() || events_.CloseRequested()) return;
    RunGuarded([this] { pacer_.Tick(); });
    return;
  }
  TryReconnect();
}

void FormLogic::WantReadings(bool want) {
  readingsWanted_ = want ? readingsWanted_ + 1 : std::max(readingsWanted_ - 1, 0);
  const bool run = readingsWanted_ > 0 && !events_.CloseRequested();
  if (!run) pacer_.Reset();
  if (run != view_.TimerRunning(FormTimer::kReadings)) view_.SetTimer(FormTimer::kReadings, run);
}

void FormLogic::DevicesChanged() {
  // Taken whatever happens next, so that the view's watch is not told of it again.
  const bool arrived = deviceWatch_.Drain();
  if (!arrived || !LinkLost() || status_.serialNum <= 0 || events_.CloseRequested()) return;
  TryReconnect();
}

void FormLogic::TryReconnect() {
  // A retry also runs while a box is open (the loss's own box, the start-up box, the box of a
  // retry that lost the device again), so that a program nobody attends carries on once the
  // device is back; never inside another retry's own steps.
  if (reconnecting_ || events_.CloseRequested()) return;
  events_.RunEntry([this] {
    const ScopedRestore<bool> reconnecting(reconnecting_, true);
    ReconnectPort();
  });
}

void FormLogic::PresentBox(const BoxMessage& box) {
  // The boxes of the port's own failures (a tick's read, a command's write, an open) while the
  // link is lost are about the loss: once the reconnect has the port again they go by themselves.
  boxesAboutLoss_.push_back(box.subject == BoxSubject::kPortFailure && LinkLost());
  struct Pop {
    std::vector<bool>& boxes;
    ~Pop() { boxes.pop_back(); }
  } pop{boxesAboutLoss_};
  view_.ShowMessageBox(box.caption, box.text, box.detail);
}

// The program's own changes.

void FormLogic::SetCheckedByProgram(Control box, bool checked) {
  if (view_.Checked(box) == checked) return;
  view_.SetChecked(box, checked);
  if (SpecOf(box).kind == ControlKind::kRadio) {
    if (!checked) return;
    for (Control other : RadioGroupOf(box)) {
      if (other != box) view_.SetChecked(other, false);
    }
  }
  events_.Dispatch(HandlerOf(box));
}

void FormLogic::SetTextByProgram(Control field, const std::string& text) {
  const std::string before = view_.Text(field);
  view_.SetText(field, text);
  if (field != Control::EditFname) return;
  dataFileShown_ = ShownPath{text, view_.Text(field)};
  if (dataFileShown_->shown != before) events_.Dispatch(HandlerOf(field));
}

// The link's state.

void FormLogic::OnLinkStatus() {
  const bool wasLost = status_.condition == LinkCondition::kLost;
  status_ = CurrentLinkStatus();
  // A device that comes back is noticed at once; the folder of a mapped link too.
  if (status_.condition == LinkCondition::kLost && !status_.device.empty()) {
    deviceWatch_.WatchPath(status_.device);
  }
  if (wasLost && status_.condition != LinkCondition::kLost && !boxesAboutLoss_.empty() &&
      boxesAboutLoss_.back()) {
    view_.CloseMessageBox();
  }
  if (status_.condition != LinkCondition::kConnected && status_.serialNum > 0) {
    MarkReadings(true);
  }
  ShowLinkState();
  view_.SetTitle(WindowTitleFor(status_));
  // Each failed open starts the second again, so that a retry never follows an open at once;
  // no open has been tried before the first one (serialNum 0).
  const bool retry = status_.condition == LinkCondition::kLost && status_.serialNum > 0;
  view_.SetTimer(FormTimer::kReconnect, retry && !events_.CloseRequested());
}

void FormLogic::MarkReadings(bool stale) {
  if (stale == readingsStale_ && !stale) return;
  readingsStale_ = stale;
  const std::string why = stale ? LinkStateText(status_.condition) : std::string();
  for (Control field : {Control::Edit1, Control::Edit2, Control::Edit3}) {
    // A price the user types is no reading of the scale.
    if (stale && field == Control::Edit2 && priceTyped_) continue;
    view_.SetStale(field, stale);
    view_.SetToolTip(field, why);
  }
}

void FormLogic::SetDescriber(Describer describer) {
  describer_ = std::move(describer);
  describedDevice_.clear();
  description_.clear();
  ShowLinkState();
}

void FormLogic::ShowLinkState() {
  // The description is asked again whenever the device behind the port or the state of the
  // link changes (an adapter unplugged and plugged back in keeps its path).
  if (status_.serialNum > 0 && describer_ &&
      (status_.device != describedDevice_ || status_.condition != describedCondition_)) {
    describedDevice_ = status_.device;
    describedCondition_ = status_.condition;
    description_ = describer_(status_.device);
  }
  const LinkStateRows rows = LinkStateRowsFor(status_, description_);
  view_.SetLinkState(rows.first, rows.rest, rows.tip);
}

// AppUi.

void FormLogic::SetTimerEnabled(bool enabled) {
  // Enabling an idle timer restarts its period; switching to the state it has does nothing.
  // Once the window is closing no tick may start again.
  if (enabled && events_.CloseRequested()) return;
  if (enabled == view_.TimerRunning(FormTimer::kPolling)) return;
  view_.SetTimer(FormTimer::kPolling, enabled);
}

bool FormLogic::TimerEnabled() const {
  return view_.TimerRunning(FormTimer::kPolling);
}

void FormLogic::ShowWeightText(const std::string& text) {
  view_.SetText(Control::Edit1, text);
}

void FormLogic::ShowReadingTime(const std::string& text) {
  view_.SetText(Control::Edit4, text);
  // Every reading is stamped: the fields are current again.
  if (readingsStale_) MarkReadings(false);
}

void FormLogic::ShowPriceText(const std::string& text) {
  // A price being typed is not overwritten by the scale's price every 100 ms.
  if (priceTyped_) return;
  view_.SetText(Control::Edit2, text);
}

void FormLogic::ShowCostText(const std::string& text) {
  view_.SetText(Control::Edit3, text);
}

std::string FormLogic::PriceText() const {
  return view_.Text(Control::Edit2);
}

void FormLogic::SetMemoText(const std::string& cp1251) {
  // The text ends at its first zero byte, and CR LF ends a line, as in a Windows memo.
  std::string text = Cp1251ToUtf8(cp1251.substr(0, cp1251.find('\0')));
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown += text[i];
  }
  view_.SetMemo(shown);
}

void FormLogic::ShowMessage(const std::string& utf8, BoxSubject subject) {
  ShowMessageBox(utf8, "", subject);
}

void FormLogic::Delay(std::uint32_t ms) {
  const ScopedRestore<int> waiting(waiting_, waiting_ + 1);
  view_.Delay(ms);
}

LocalTime FormLogic::Now() const {
  return LocalNow();
}

// SettingsHost: the frame's position and outer size, and the screen's size.

int FormLogic::WindowLeft() const {
  return view_.Place().left;
}
int FormLogic::WindowTop() const {
  return view_.Place().top;
}
void FormLogic::SetWindowLeft(int left) {
  view_.MoveWindow(left, view_.Place().top);
}
void FormLogic::SetWindowTop(int top) {
  view_.MoveWindow(view_.Place().left, top);
}
int FormLogic::WindowOuterWidth() const {
  return view_.Place().outerWidth;
}
int FormLogic::WindowOuterHeight() const {
  return view_.Place().outerHeight;
}
int FormLogic::ScreenWidth() const {
  return view_.Place().screenWidth;
}
int FormLogic::ScreenHeight() const {
  return view_.Place().screenHeight;
}
std::vector<ScreenArea> FormLogic::Screens() const {
  return view_.Screens();
}
int FormLogic::TitleBarHeight() const {
  return view_.Place().titleBarHeight;
}

}  // namespace trevalo
