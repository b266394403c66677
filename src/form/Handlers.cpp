// The event handlers of Form1: start-up and shutdown, the changes of model, port, line
// settings and output mode, the results-file controls, the command buttons and the tick.
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "acquisition/PollingTimer.h"
#include "form/DeviceChoice.h"
#include "form/FormLogic.h"
#include "protocols/Commands.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"

namespace trevalo {

void FormLogic::FormCreate() {
  LoadSettings(-1, *this);
  OpenPort(*this);
  ApplyModelProfile();
  ReadStoredPrice(*this);
}

void FormLogic::FormDestroy() {
  SaveSettings(-1, *this);
  ClosePort();
}

void FormLogic::ReconfigurePort() {
  ClosePort();
  OpenPort(*this);
  ApplyModelProfile();
}

void FormLogic::cmbModelChange(int position) {
  SaveSettings(position, *this);
  ClosePort();
  ModelIndex = position;
  LoadSettings(position, *this);
  OpenPort(*this);
  ApplyModelProfile();
  view_.SetMemo("");
}

void FormLogic::cmbCOMChange(int position) {
  ClosePort();
  DeviceSettings.SerialNum = position + 1;
  OpenPort(*this);
}

void FormLogic::cmbBaudRateChange(int position) {
  DeviceSettings.SerialBaudRate = TokenAt(Control::cmbBaudRate, position);
  ReconfigurePort();
}

void FormLogic::cmbByteSizeChange(int position) {
  DeviceSettings.SerialByteSize = std::atoi(TokenAt(Control::cmbByteSize, position));
  ReconfigurePort();
}

void FormLogic::cmbStopChange(int position) {
  DeviceSettings.SerialStopBits = TokenAt(Control::cmbStop, position);
  ReconfigurePort();
}

void FormLogic::cmbParityChange(int position) {
  DeviceSettings.SerialParity = TokenAt(Control::cmbParity, position);
  ReconfigurePort();
}

void FormLogic::CheckBox1Click() {
  DeviceSettings.SettingsChkSum = view_.Checked(Control::CheckBox1);
  ReconfigurePort();
}

// Also RadioButton2's handler.
void FormLogic::RadioButton1Click() {
  if (view_.Checked(Control::RadioButton1)) {
    DeviceSettings.SettingsMode = kModeRequest;
    view_.SetEnabled(Control::CheckBox1, false);
  } else if (view_.Checked(Control::RadioButton2)) {
    DeviceSettings.SettingsMode = kModeContinuous;
    view_.SetEnabled(Control::CheckBox1, true);
  }
  ReconfigurePort();
}

void FormLogic::EditFnameChange() {
  // The field shows DataFileName decoded; while it still shows exactly that, the stored bytes
  // stay as they are (a path that is not valid UTF-8 must not be rewritten by showing it).
  const std::string text = view_.Text(Control::EditFname);
  const std::string& stored = DeviceSettings.DataFileName;
  const bool shown = dataFileShown_ && stored == dataFileShown_->path
                         ? text == dataFileShown_->shown
                         : text == stored;
  if (!shown) DeviceSettings.DataFileName = text;
}

void FormLogic::btnFileSelectClick() {
  // Opens in the folder of the results file in use (a relative path counts from the working
  // folder, as the file is written) and offers the last confirmed name there, or the file's own
  // name before any.
  namespace fs = std::filesystem;
  const std::string& current = DeviceSettings.DataFileName;
  std::string folder;
  std::string name = saveDialogFileName_;
  if (!current.empty()) {
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(current), error).lexically_normal();
    const fs::path parent = absolute.parent_path();
    if (!error && fs::is_directory(parent, error)) folder = parent.string();
    name =
        fs::path(saveDialogFileName_.empty() ? current : saveDialogFileName_).filename().string();
  }
  const std::string chosen = view_.AskSaveFile(folder, name, kSaveFilter, kSaveDefaultExt);
  if (!chosen.empty()) saveDialogFileName_ = chosen;
  // Whichever way the dialog closed, its name (the last one confirmed) is taken.
  if (!saveDialogFileName_.empty()) {
    SetTextByProgram(Control::EditFname, saveDialogFileName_);
    DeviceSettings.DataFileName = saveDialogFileName_;
  }
}

void FormLogic::chkSaveToFileReqClick() {
  DeviceSettings.DataNeedSaveReq = view_.Checked(Control::chkSaveToFileReq);
}

void FormLogic::chkSaveToFileContClick() {
  DeviceSettings.DataNeedSaveCont = view_.Checked(Control::chkSaveToFileCont);
}

void FormLogic::Button2Click() {
  EnsureDataFile();
  // The path as the file was just made: relative paths are taken from the working directory.
  view_.OpenFile(DeviceSettings.DataFileName);
}

void FormLogic::Button1Click() {
  // The typed price goes out now and the field shows it as sent; a refused one stays typed.
  const bool typed = std::exchange(priceTyped_, false);
  try {
    Button1Command(*this);
  } catch (...) {
    priceTyped_ = typed;
    throw;
  }
}

void FormLogic::ChooseDevice() {
  const int port = DeviceSettings.SerialNum;
  const std::string path = view_.PickDevice(port > 0 ? port : 1);
  if (path.empty()) return;
  ApplyDeviceChoice(path);
}

void FormLogic::ApplyDeviceChoice(const std::string& path) {
  RunGuarded([&] {
    const int port = DeviceSettings.SerialNum;
    const int open = MapPortToDevice(port > 0 ? port : 1, path);
    if (open < 1 || open > kPortCount) return;
    // As if the user had picked the port: the list shows it and the port is reopened.
    view_.SetSelected(Control::cmbCOM, open - 1);
    cmbCOMChange(open - 1);
  });
}

void FormLogic::ReconnectPort() {
  if (!ReopenPort(*this)) return;
  ApplyModelProfile();
  ReadStoredPrice(*this);
}

void FormLogic::Timer1Timer() {
  trevalo::Timer1Timer(*this);
}

}  // namespace trevalo
