#pragma once
// A recording stand-in for a toolkit's window: each control's state as the table makes it, the
// boxes, dialogs, timers and posted calls, all without a display. Delay moves the scripted
// line's clock and runs what the test put inside the wait.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "form/FormView.h"

namespace trevalo::test {

struct FakeControl {
  std::string text;
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  int selected = -1;
  std::string toolTip;
  bool stale = false;
  ControlRect place;
};

struct FakeBox {
  std::string caption;
  std::string text;
  std::string detail;
};

class FakeFormView : public FormView {
 public:
  FakeFormView();

  FakeControl& At(Control control) { return controls[static_cast<std::size_t>(control)]; }
  const FakeControl& At(Control control) const {
    return controls[static_cast<std::size_t>(control)];
  }

  void SetText(Control control, const std::string& text) override { At(control).text = text; }
  std::string Text(Control control) const override { return At(control).text; }
  void SetEnabled(Control control, bool enabled) override { At(control).enabled = enabled; }
  void SetVisible(Control control, bool visible) override { At(control).visible = visible; }
  void MoveControl(Control control, int left, int top) override;
  void SetToolTip(Control control, const std::string& text) override { At(control).toolTip = text; }
  void SetStale(Control control, bool stale) override { At(control).stale = stale; }
  void SetChecked(Control control, bool checked) override { At(control).checked = checked; }
  bool Checked(Control control) const override { return At(control).checked; }
  void SetSelected(Control control, int position) override { At(control).selected = position; }
  int Selected(Control control) const override { return At(control).selected; }
  void SetMemo(const std::string& text) override { memo = text; }
  void SetLinkState(const std::string& first, const std::string& rest,
                    const std::string& tip) override {
    linkState = first + rest;
    linkTip = tip;
  }
  void SetTitle(const std::string& text) override { title = text; }
  void ShowWindow() override { shown = true; }
  WindowPlace Place() const override { return place; }
  void MoveWindow(int left, int top) override;
  std::vector<ScreenArea> Screens() const override {
    return {{0, 0, place.screenWidth, place.screenHeight}};
  }
  void Finished() override { ++finished; }
  void ShowMessageBox(const std::string& caption, const std::string& text,
                      const std::string& detail) override;
  std::string AskSaveFile(const std::string& folder, const std::string& name,
                          const std::string& filter, const std::string& defaultExt) override;
  void OpenFile(const std::string& path) override { opened.push_back(path); }
  std::string PickDevice(int serialNum) override;
  void ShowMonitor() override { ++monitorShown; }
  void SetTimer(FormTimer timer, bool running) override;
  bool TimerRunning(FormTimer timer) const override {
    return timers[static_cast<std::size_t>(timer)];
  }
  void Delay(std::uint32_t ms) override;
  void Post(std::function<void()> call) override { posted.push_back(std::move(call)); }
  void WatchDevices(int handle) override { watchedHandle = handle; }
  void CloseMessageBox() override { ++boxesClosed; }
  void CloseBoxes() override { ++allBoxesClosed; }
  void HoldSessionEnd(const std::string& reason) override { sessionHolds.push_back(reason); }

  // Runs the posted calls, as the event loop would.
  void RunPosted();

  std::array<FakeControl, kControlCount> controls;
  std::string memo, linkState, linkTip, title;
  bool shown = false;
  int finished = 0;
  int monitorShown = 0;
  WindowPlace place{100, 50, kOuterWidth, kOuterHeight, 19, 1280, 1024};
  std::vector<FakeBox> boxes;
  // CloseMessageBox calls (the fake's boxes are closed once onBox returns anyway).
  int boxesClosed = 0;
  // CloseBoxes calls, and HoldSessionEnd's reasons in order.
  int allBoxesClosed = 0;
  std::vector<std::string> sessionHolds;
  int watchedHandle = -2;
  // Runs inside each box, as a user would act while it is open.
  std::function<void(const FakeBox&)> onBox;
  // The dialog's answer ("" cancels) and what it was offered: folder, name, filter, extension.
  std::string saveAnswer;
  std::vector<std::vector<std::string>> saveOffers;
  std::vector<std::string> opened;
  std::string deviceAnswer;
  std::vector<int> devicePicks;
  std::array<bool, 3> timers{};
  // Each start of a timer's period, in order: "polling on", "reconnect off", ...
  std::vector<std::string> timerSwitches;
  std::vector<std::uint32_t> delays;
  // Runs for each Delay: e.g. move the scripted line's clock, act inside the wait.
  std::function<void(std::uint32_t)> onDelay;
  std::vector<std::function<void()>> posted;
};

}  // namespace trevalo::test
