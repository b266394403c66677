#include "FormFixture.h"

#include <algorithm>

#include "core/AppPaths.h"
#include "serial/Link.h"
#include "support/ProgramState.h"

namespace trevalo::test {

FormTest::FormTest() : sink_(SetMessageSink({})), shuttingDown_(SetShuttingDown(false)) {
  ResetProgramState();
  line_ = InstallFakeSerial();
  SetExecutableDirectory(dir_.Path());
  // Each wait moves the line's clock, so that answers arrive within it.
  view_.onDelay = [this](std::uint32_t ms) { line_->Advance(ms); };
}

FormTest::~FormTest() {
  form_.reset();
  ResetLink();
  ResetProgramState();
  SetShuttingDown(shuttingDown_);
  SetMessageSink(std::move(sink_));
}

void FormTest::WriteSettings(const std::string& text) {
  WriteFileBytes(dir_.File("Trevalo.ini"), text);
}

std::string FormTest::SettingsText() const {
  return ReadFileBytes(dir_.File("Trevalo.ini"));
}

FormLogic& FormTest::Start() {
  form_ = std::make_unique<FormLogic>(view_);
  form_->StartUp();
  return *form_;
}

void FormTest::Pick(Control list, int position) {
  view_.SetSelected(list, position);
  form_->Picked(list, position);
}

void FormTest::Toggle(Control box) {
  if (SpecOf(box).kind == ControlKind::kRadio) {
    for (Control radio : RadioGroupOf(box)) {
      view_.At(radio).checked = radio == box;
    }
  } else {
    view_.At(box).checked = !view_.At(box).checked;
  }
  form_->Toggled(box);
}

void FormTest::Type(Control field, const std::string& text) {
  view_.At(field).text = text;
  form_->Edited(field);
}

std::vector<std::string> FormTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const FakeBox& box : view_.boxes) texts.push_back(box.text);
  return texts;
}

long FormTest::Opens() const {
  return std::count_if(line_->calls.begin(), line_->calls.end(),
                       [](const std::string& call) { return call.rfind("Open ", 0) == 0; });
}

}  // namespace trevalo::test
