// The event handlers of Form1: start-up and shutdown, the changes of model, port, line
// settings and output mode, the results-file controls, the command buttons and the tick.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QUrl>
#include <utility>

#include "acquisition/PollingTimer.h"
#include "app/MainWindow.h"
#include "protocols/Commands.h"
#include "results/ResultsLog.h"
#include "serial/Link.h"
#include "settings/DeviceSettings.h"
#include "settings/Settings.h"

namespace trevalo {
namespace {

FileOpener& Opener() {
  static FileOpener opener;
  return opener;
}

constexpr const char* kBaudTokens[] = {kCbr1200, kCbr2400, kCbr4800, kCbr9600};
constexpr const char* kStopTokens[] = {kOneStopBit, kTwoStopBits};
constexpr const char* kParityTokens[] = {kNoParity, kEvenParity, kOddParity};

template <std::size_t N>
const char* TokenAt(const char* const (&tokens)[N], int position) {
  return position >= 0 && static_cast<std::size_t>(position) < N ? tokens[position] : "";
}

}  // namespace

FileOpener SetFileOpener(FileOpener opener) {
  return std::exchange(Opener(), std::move(opener));
}

void TForm1::FormCreate() {
  LoadSettings(-1, *this);
  OpenPort(*this);
  ApplyModelProfile();
  ReadStoredPrice(*this);
}

void TForm1::FormDestroy() {
  SaveSettings(-1, *this);
  ClosePort();
}

void TForm1::ReconfigurePort() {
  ClosePort();
  OpenPort(*this);
  ApplyModelProfile();
}

void TForm1::cmbModelChange(int position) {
  SaveSettings(position, *this);
  ClosePort();
  ModelIndex = position;
  LoadSettings(position, *this);
  OpenPort(*this);
  ApplyModelProfile();
  Memo1->clear();
}

void TForm1::cmbCOMChange(int position) {
  ClosePort();
  DeviceSettings.SerialNum = position + 1;
  OpenPort(*this);
}

void TForm1::cmbBaudRateChange(int position) {
  DeviceSettings.SerialBaudRate = TokenAt(kBaudTokens, position);
  ReconfigurePort();
}

void TForm1::cmbByteSizeChange(int position) {
  DeviceSettings.SerialByteSize = position == 0 ? 7 : 8;
  ReconfigurePort();
}

void TForm1::cmbStopChange(int position) {
  DeviceSettings.SerialStopBits = TokenAt(kStopTokens, position);
  ReconfigurePort();
}

void TForm1::cmbParityChange(int position) {
  DeviceSettings.SerialParity = TokenAt(kParityTokens, position);
  ReconfigurePort();
}

void TForm1::CheckBox1Click() {
  DeviceSettings.SettingsChkSum = CheckBox1->isChecked();
  ReconfigurePort();
}

void TForm1::RadioButton1Click() {
  if (RadioButton1->isChecked()) {
    DeviceSettings.SettingsMode = kModeRequest;
    CheckBox1->setEnabled(false);
  } else if (RadioButton2->isChecked()) {
    DeviceSettings.SettingsMode = kModeContinuous;
    CheckBox1->setEnabled(true);
  }
  ReconfigurePort();
}

void TForm1::RadioButton2Click() {
  RadioButton1Click();
}

void TForm1::Edit2KeyDown(int key) {
  // Enter, on the main keyboard or the keypad, whatever the modifiers.
  if (key == Qt::Key_Return || key == Qt::Key_Enter) Button1Click();
}

void TForm1::EditFnameChange() {
  // The field shows DataFileName decoded; while it still shows exactly that, the stored bytes
  // stay as they are (a path that is not valid UTF-8 must not be rewritten by showing it).
  const QString text = EditFname->text();
  if (text != QString::fromUtf8(DeviceSettings.DataFileName)) {
    DeviceSettings.DataFileName = text.toStdString();
  }
}

void TForm1::btnFileSelectClick() {
  SaveDialog1.Execute(this, QString::fromUtf8(DeviceSettings.DataFileName));
  // Whichever way the dialog closed, its name (the last one confirmed) is taken.
  if (!SaveDialog1.FileName.isEmpty()) {
    SetProgramText(EditFname, SaveDialog1.FileName);
    DeviceSettings.DataFileName = SaveDialog1.FileName.toStdString();
  }
}

void TForm1::chkSaveToFileReqClick() {
  DeviceSettings.DataNeedSaveReq = chkSaveToFileReq->isChecked();
}

void TForm1::chkSaveToFileContClick() {
  DeviceSettings.DataNeedSaveCont = chkSaveToFileCont->isChecked();
}

void TForm1::Button2Click() {
  EnsureDataFile();
  // The path as the file was just made: relative paths are taken from the working directory.
  const QString path = QFileInfo(QString::fromUtf8(DeviceSettings.DataFileName)).absoluteFilePath();
  if (Opener()) {
    Opener()(path);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  }
}

void TForm1::Button3Click() {
  Button3Command(*this);
}
void TForm1::Button1Click() {
  // The typed price goes out now and the field shows it as sent; a refused one stays typed.
  const bool typed = std::exchange(priceTyped_, false);
  try {
    Button1Command(*this);
  } catch (...) {
    priceTyped_ = typed;
    throw;
  }
}
void TForm1::Button4Click() {
  Button4Command(*this);
}
void TForm1::Button5Click() {
  Button5Command(*this);
}
void TForm1::ReconnectPort() {
  if (!ReopenPort(*this)) return;
  ApplyModelProfile();
  ReadStoredPrice(*this);
}

void TForm1::Timer1Timer() {
  trevalo::Timer1Timer(*this);
}

}  // namespace trevalo
