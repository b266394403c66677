#pragma once
// Every global hook of the program, the window's included, taken over for one fixture: on
// entry the program's own behaviour is in place (the real clocks, modal boxes with no owner,
// the desktop's file opener, the platform's serial backend); on leaving, each hook is given
// back as it was.
#include <QString>
#include <cstdint>
#include <functional>

#include "app/ErrorBox.h"
#include "app/MainWindow.h"
#include "core/Ui.h"
#include "support/ScopedHooks.h"

class QWidget;

namespace trevalo::test {

class AppHooks {
 public:
  AppHooks();
  ~AppHooks();
  AppHooks(const AppHooks&) = delete;
  AppHooks& operator=(const AppHooks&) = delete;

 private:
  ScopedHooks belowTheWindow_;
  std::uint32_t tickOffset_;
  std::function<LocalTime()> localClock_;
  MessageSink messageSink_;
  QWidget* messageOwner_;
  bool shuttingDown_;
  FileOpener fileOpener_;
};

}  // namespace trevalo::test
