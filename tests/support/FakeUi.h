#pragma once
// A recording stand-in for the main window in unit tests of the core.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Ui.h"

namespace trevalo::test {

class FakeUi : public AppUi {
 public:
  void SetTimerEnabled(bool enabled) override;
  bool TimerEnabled() const override { return timerEnabled; }
  void ShowWeightText(const std::string& text) override { weight = text; }
  void ShowPriceText(const std::string& text) override { price = text; }
  void ShowCostText(const std::string& text) override { cost = text; }
  std::string PriceText() const override { return price; }
  void ShowReadingTime(const std::string& text) override { readingTime = text; }
  void SetMemoText(const std::string& cp1251) override { memo = cp1251; }
  using AppUi::ShowMessage;
  void ShowMessage(const std::string& utf8, BoxSubject subject) override;
  void Delay(std::uint32_t ms) override;
  LocalTime Now() const override { return now; }

  std::string weight = "0,000", price = "0,00", cost = "0,00", readingTime, memo;
  bool timerEnabled = false;
  std::vector<std::string> messages;
  // What each message was about.
  std::vector<BoxSubject> subjects;
  // Timer switches in order: true for on, false for off.
  std::vector<bool> timerSwitches;
  // Whether Timer1 was on when each message was shown.
  std::vector<bool> timerOnAtMessage;
  std::vector<std::uint32_t> delays;
  // Runs for each Delay, e.g. to move a fake line's clock or play a click inside the wait.
  std::function<void(std::uint32_t)> onDelay;
  LocalTime now{2009, 3, 5, 14, 7, 0};
};

}  // namespace trevalo::test
