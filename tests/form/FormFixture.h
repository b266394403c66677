#pragma once
// FormLogic on the recording view: the scripted line, the settings file in a fresh folder, the
// program's state and hooks as a fresh start has them and given back afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "FakeFormView.h"
#include "form/ErrorBox.h"
#include "form/FormLogic.h"
#include "serial/fake/FakeSerialPort.h"
#include "support/ScopedHooks.h"
#include "support/TempDir.h"

namespace trevalo::test {

class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  void WriteSettings(const std::string& text);
  std::string SettingsText() const;

  // Makes the logic on the view and runs the start-up as the program does.
  FormLogic& Start();

  // The user's actions, as a toolkit reports them after changing the control.
  void Click(Control button) { form_->Clicked(button); }
  void Pick(Control list, int position);
  // Clicks a check box (its state flips) or a radio button (it becomes the checked one).
  void Toggle(Control box);
  void Type(Control field, const std::string& text);

  // The texts of the boxes shown so far.
  std::vector<std::string> BoxTexts() const;
  long Opens() const;

  ScopedHooks hooks_;
  MessageSink sink_;
  bool shuttingDown_;
  TempDir dir_;
  std::shared_ptr<FakeLine> line_;
  FakeFormView view_;
  std::unique_ptr<FormLogic> form_;
};

}  // namespace trevalo::test
