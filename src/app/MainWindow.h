#pragma once
// Form1, the one main window: its controls under their window names, its event handlers, the
// model profile, and the window's side of the core (AppUi) and of the settings (SettingsHost).
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/EventRules.h"
#include "core/Ui.h"
#include "settings/Settings.h"

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace trevalo {

class DeviceChoice;
class LineMonitor;
class LinkStatusLine;
class LinkWatch;

// The save-file dialog of the results file. FileName changes only when the user confirms a
// name; each opening offers the last confirmed name again.
class TSaveDialog {
 public:
  QString DefaultExt = "txt";
  QString Filter = QString::fromUtf8("Текстовые документы (*.txt)|*.txt");
  QString FileName;
  // Opens in the folder of currentFile (the results file in use) and offers the last confirmed
  // name there, or currentFile's own name before any. True when the user confirmed a name.
  bool Execute(QWidget* owner, const QString& currentFile);
};

// Sets the text of an edit field from the program: never cut by the field's typing limit.
void SetProgramText(QLineEdit* edit, const QString& text);

// Opens the results file with the desktop's associated program; tests record the path.
// Returns the opener it replaced.
using FileOpener = std::function<void(const QString& absolutePath)>;
FileOpener SetFileOpener(FileOpener opener);

class TForm1 : public QWidget, public AppUi, public SettingsHost {
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // Start-up as the program runs it: FormCreate under the error guard (its box comes before
  // the window), then the window is shown.
  void StartUp();
  // FormDestroy has run (the window was closed).
  bool Destroyed() const { return events_.Closed(); }
  // Called once FormDestroy has run; the program ends its event loop here.
  void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }

  // Handlers. Each may raise an AppError; the connections run them under the error guard.
  void FormCreate();
  void FormDestroy();
  void cmbModelChange(int position);
  void cmbCOMChange(int position);
  void cmbBaudRateChange(int position);
  void cmbByteSizeChange(int position);
  void cmbStopChange(int position);
  void cmbParityChange(int position);
  void CheckBox1Click();
  void RadioButton1Click();
  void RadioButton2Click();
  void Edit2KeyDown(int key);
  void EditFnameChange();
  void btnFileSelectClick();
  void chkSaveToFileReqClick();
  void chkSaveToFileContClick();
  void Button3Click();
  void Button1Click();
  void Button4Click();
  void Button5Click();
  void Button2Click();
  void Timer1Timer();
  // The reconnect's retry while the link is lost: the same open again; once it succeeds the
  // window is arranged for the model and models 0 and 3 read the stored price, as at start.
  void ReconnectPort();

  // Brings the window into line with ModelIndex and DeviceSettings.
  void ApplyModelProfile();

  // AppUi.
  void SetTimerEnabled(bool enabled) override;
  bool TimerEnabled() const override;
  void ShowWeightText(const std::string& text) override;
  void ShowPriceText(const std::string& text) override;
  void ShowCostText(const std::string& text) override;
  std::string PriceText() const override;
  void ShowReadingTime(const std::string& text) override;
  void SetMemoText(const std::string& cp1251) override;
  void ShowMessage(const std::string& utf8) override;
  void Delay(std::uint32_t ms) override;
  LocalTime Now() const override;

  // SettingsHost: the frame's position and outer size, and the screen's size.
  int WindowLeft() const override;
  int WindowTop() const override;
  void SetWindowLeft(int left) override;
  void SetWindowTop(int top) override;
  int WindowOuterWidth() const override;
  int WindowOuterHeight() const override;
  int ScreenWidth() const override;
  int ScreenHeight() const override;
  std::vector<ScreenArea> Screens() const override;
  int TitleBarHeight() const override;

  // Controls.
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabSheet1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QWidget* TabSheet3 = nullptr;

  QFrame* Bevel1 = nullptr;
  QLabel* Label10 = nullptr;
  QComboBox* cmbModel = nullptr;
  QFrame* Bevel2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label12 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QFrame* Bevel3 = nullptr;
  QCheckBox* chkSaveToFileReq = nullptr;
  QCheckBox* chkSaveToFileCont = nullptr;
  QLineEdit* EditFname = nullptr;
  QPushButton* btnFileSelect = nullptr;
  QPushButton* Button2 = nullptr;

  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QLabel* Label17 = nullptr;
  QLabel* Label18 = nullptr;

  QFrame* Bevel4 = nullptr;
  QLabel* Label11 = nullptr;
  QComboBox* cmbCOM = nullptr;
  QLabel* Label13 = nullptr;
  QComboBox* cmbBaudRate = nullptr;
  QLabel* Label14 = nullptr;
  QComboBox* cmbByteSize = nullptr;
  QLabel* Label15 = nullptr;
  QComboBox* cmbStop = nullptr;
  QLabel* Label16 = nullptr;
  QComboBox* cmbParity = nullptr;
  // Below the line settings: the device behind the port and the state of the link.
  LinkStatusLine* lblLinkState = nullptr;

  TSaveDialog SaveDialog1;
  QTimer* Timer1 = nullptr;

  // The port page's tools: the traffic monitor with the trace file, and the device list.
  LineMonitor* Monitor = nullptr;
  DeviceChoice* Devices = nullptr;

  // The design's outer size of the window and the client area inside the classic frame.
  static constexpr int kOuterWidth = 345;
  static constexpr int kOuterHeight = 516;
  static constexpr int kClientWidth = 337;
  static constexpr int kClientHeight = 489;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void AddLineTools();
  void NameControls();
  void ConnectHandlers();
  void ReconfigurePort();
  // A change made by the program whose handlers run nested; raises the first error they raised.
  void ProgramChange(const std::function<void()>& change) { events_.ProgramChange(change); }
  // Keeps priceTyped_: set by the user's typing in Edit2, cleared when the focus goes to any
  // other control of the window than Edit2 and the button that sends the price.
  void WatchTypedPrice();

  EventRules events_;
  LinkWatch* linkWatch_ = nullptr;
  bool reconnecting_ = false;
  std::function<void()> onClosed_;
  // The user has typed into Edit2 and not yet sent or left it: ticks leave the field alone.
  bool priceTyped_ = false;
};

// The one instance while it exists.
extern TForm1* Form1;

}  // namespace trevalo
