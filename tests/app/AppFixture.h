#pragma once
// The real main window on Qt's offscreen platform, with the serial line scripted by the fake
// backend, the settings file in a fresh directory and the error boxes recorded.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppHooks.h"
#include "app/LinkStatusLine.h"
#include "app/MainWindow.h"
#include "serial/fake/FakeSerialPort.h"
#include "support/TempDir.h"

namespace trevalo::test {

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes "Trevalo.ini" beside the (pretended) executable.
  void WriteSettings(const std::string& text);
  std::string SettingsText() const;

  // Creates Form1 and runs the start-up as the program does.
  TForm1& Start();
  // Closes the window as the user would.
  void Close();

  // The user picks an item of a list.
  static void Pick(QComboBox* list, int position);
  static void Pick(QComboBox* list, const char* item);

  // Lets the window run (ticks, replies, boxes) until condition holds or ms have passed; false
  // when it never held.
  static bool WaitFor(const std::function<bool()>& condition, int ms = 5000);

  // First, so that the hooks are given back after everything else of the fixture is gone.
  AppHooks hooks_;
  TempDir dir_;
  std::shared_ptr<FakeLine> line_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> messages_;
  // Whether the window was visible when each message came.
  std::vector<bool> windowShownAtMessage_;
  // Whether Timer1 ran when each message came.
  std::vector<bool> timerOnAtMessage_;
  std::vector<QString> opened_;
};

}  // namespace trevalo::test
