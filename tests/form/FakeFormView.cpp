#include "FakeFormView.h"

#include <utility>

namespace trevalo::test {

FakeFormView::FakeFormView() {
  for (const ControlSpec& spec : ControlTable()) {
    FakeControl& control = At(spec.id);
    control.text = spec.text;
    control.place = spec.place;
    control.checked = spec.checked;
    control.visible = spec.kind != ControlKind::kMemo;
  }
}

void FakeFormView::MoveControl(Control control, int left, int top) {
  At(control).place.left = left;
  At(control).place.top = top;
}

void FakeFormView::MoveWindow(int left, int top) {
  place.left = left;
  place.top = top;
}

void FakeFormView::ShowMessageBox(const std::string& caption, const std::string& text,
                                  const std::string& detail) {
  boxes.push_back({caption, text, detail});
  if (onBox) onBox(boxes.back());
}

std::string FakeFormView::AskSaveFile(const std::string& folder, const std::string& name,
                                      const std::string& filter, const std::string& defaultExt) {
  saveOffers.push_back({folder, name, filter, defaultExt});
  return saveAnswer;
}

std::string FakeFormView::PickDevice(int serialNum) {
  devicePicks.push_back(serialNum);
  return deviceAnswer;
}

void FakeFormView::SetTimer(FormTimer timer, bool running) {
  timers[static_cast<std::size_t>(timer)] = running;
  const char* names[] = {"polling", "reconnect", "readings"};
  timerSwitches.push_back(std::string(names[static_cast<std::size_t>(timer)]) +
                          (running ? " on" : " off"));
}

void FakeFormView::Delay(std::uint32_t ms) {
  delays.push_back(ms);
  if (onDelay) onDelay(ms);
}

void FakeFormView::RunPosted() {
  while (!posted.empty()) {
    std::function<void()> call = std::move(posted.front());
    posted.erase(posted.begin());
    call();
  }
}

}  // namespace trevalo::test
