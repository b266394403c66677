#pragma once
// The narrow face of the main window that the core (port link, protocols, polling, results
// log) talks to. TForm1 implements it; unit tests use a recording fake.
#include <cstdint>
#include <string>

namespace trevalo {

struct LocalTime {
  int year = 2000;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;
  int second = 0;
};

// What a box is about, where the window treats it apart: a failure of the port's own calls (an
// open, a write, a read) shown while the link is lost goes by itself once the port is back.
enum class BoxSubject { kOther, kPortFailure };

// Timer1: the 100 ms polling timer that belongs to the window.
class TimerSwitch {
 public:
  virtual ~TimerSwitch() = default;
  virtual void SetTimerEnabled(bool enabled) = 0;
  virtual bool TimerEnabled() const = 0;
};

class AppUi : public TimerSwitch {
 public:
  // Edit1, Edit2, Edit3: weight, unit price and cost texts.
  virtual void ShowWeightText(const std::string& text) = 0;
  virtual void ShowPriceText(const std::string& text) = 0;
  virtual void ShowCostText(const std::string& text) = 0;
  // What the user typed into Edit2 (UTF-8).
  virtual std::string PriceText() const = 0;
  // Edit4: the time of the last reading.
  virtual void ShowReadingTime(const std::string& text) = 0;
  // Memo1, whole text replaced; bytes in Windows-1251 with CR LF line ends ("" clears it).
  virtual void SetMemoText(const std::string& cp1251) = 0;
  // A modal box with the application title as caption, showing the text exactly as given.
  virtual void ShowMessage(const std::string& utf8, BoxSubject subject) = 0;
  void ShowMessage(const std::string& utf8) { ShowMessage(utf8, BoxSubject::kOther); }
  // Waits at least ms milliseconds while window events go on being handled.
  virtual void Delay(std::uint32_t ms) = 0;
  // The local wall clock.
  virtual LocalTime Now() const = 0;
};

}  // namespace trevalo
