#pragma once
// The window's narrow face for the command line: Delay sleeps (or waits for an answer of known
// length), Timer1 is a flag the session's loop follows, the texts a reading shows are kept for the
// output, and boxes are collected for the session to report.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Ui.h"

namespace trevalo::cli {

class ConsoleUi : public AppUi {
 public:
  using Clock = std::chrono::steady_clock;

  void SetTimerEnabled(bool enabled) override;
  bool TimerEnabled() const override { return timerEnabled_; }
  void ShowWeightText(const std::string& text) override { weight = text; }
  void ShowPriceText(const std::string& text) override { price = text; }
  void ShowCostText(const std::string& text) override { cost = text; }
  std::string PriceText() const override { return priceText; }
  void ShowReadingTime(const std::string& text) override;
  void SetMemoText(const std::string& cp1251) override { memo = cp1251; }
  using AppUi::ShowMessage;
  void ShowMessage(const std::string& utf8, BoxSubject) override { messages.push_back(utf8); }
  void Delay(std::uint32_t ms) override;
  LocalTime Now() const override;

  // Forgets the last step's reading and boxes.
  void StartStep();
  // When the timer was last switched on: the next tick is due a period after it.
  Clock::time_point TimerEnabledAt() const { return timerEnabledAt_; }

  // What the step showed.
  std::string weight, price, cost, memo;
  bool stamped = false;
  std::chrono::system_clock::time_point stampedAt;
  std::vector<std::string> messages;
  // The price field's text, for the price transfer.
  std::string priceText;

  // An answer of known length: while answerBytes is set, Delay ends as soon as that many bytes
  // wait at the port (bytesWaiting; nothing when the port cannot tell) or at answerDeadline,
  // without one after its own time, and at once on an interruption.
  std::uint32_t answerBytes = 0;
  std::optional<Clock::time_point> answerDeadline;
  std::function<std::optional<std::uint32_t>()> bytesWaiting;
  // One character's time on the line, which sets how often Delay looks.
  std::chrono::microseconds characterTime{1146};

 private:
  bool timerEnabled_ = false;
  Clock::time_point timerEnabledAt_ = Clock::now();
};

}  // namespace trevalo::cli
