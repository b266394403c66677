#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <utility>

#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "app/LinkStatusLine.h"
#include "app/LinkWatch.h"
#include "app/devices/DeviceChoice.h"
#include "app/monitor/LineMonitor.h"
#include "core/Cp1251.h"
#include "core/Models.h"
#include "serial/DeviceList.h"

namespace trevalo {

TForm1* Form1 = nullptr;

namespace {

// The typing limit of an edit field, as a Windows edit control has it: what the user types or
// pastes is held to the limit, but a text that the program sets is never cut (QLineEdit's own
// limit would cut it), and while such a text is longer the user may shorten it, not lengthen it.
void LimitTyping(QLineEdit* edit, int limit) {
  edit->setMaxLength(limit);
  edit->setProperty("typingLimit", limit);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, limit] {
    const int allowed = std::max(limit, static_cast<int>(edit->text().size()));
    if (edit->maxLength() > allowed) {
      const int cursor = edit->cursorPosition();
      edit->setMaxLength(allowed);
      edit->setCursorPosition(cursor);
    }
  });
}

// "MS Sans Serif" 8 point (11 pixels) where the machine has it; otherwise the closest
// sans-serif face at hand: one of the same widths first, so the captions fit their controls.
QFont DesignFont() {
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans",
                             "Nimbus Sans", "Helvetica"}) {
    QFont candidate = font;
    candidate.setFamilies({QString::fromLatin1(family)});
    // The face the machine really gives for the name, perhaps with its foundry: "Name [urw]".
    const QString given = QFontInfo(candidate).family();
    const QString wanted = QString::fromLatin1(family);
    if (given == wanted || given.startsWith(wanted + QStringLiteral(" ["))) return candidate;
  }
  return font;
}

QFrame* Bevel(QWidget* parent, int left, int top, int width, int height) {
  auto* frame = new QFrame(parent);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(left, top, width, height);
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  return frame;
}

QLabel* Label(QWidget* parent, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QLabel* CentredLabel(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setGeometry(left, top, width, height);
  return label;
}

QPushButton* Button(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setAutoDefault(false);
  button->setGeometry(left, top, width, height);
  return button;
}

QLineEdit* Edit(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setGeometry(left, top, width, height);
  return edit;
}

QComboBox* PickList(QWidget* parent, std::initializer_list<const char*> items, int left, int top,
                    int width, int height) {
  auto* list = new QComboBox(parent);
  list->setEditable(false);
  for (const char* item : items) list->addItem(QString::fromUtf8(item));
  list->setCurrentIndex(-1);
  list->setGeometry(left, top, width, height);
  return list;
}

QCheckBox* CheckBox(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setGeometry(left, top, width, height);
  return box;
}

// "Description|*.ext|..." into Qt's "Description (*.ext);;...".
QString QtNameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    if (description.contains(QLatin1Char('(') + patterns + QLatin1Char(')'))) {
      filters << description;
    } else {
      filters << description + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

void SetProgramText(QLineEdit* edit, const QString& text) {
  const int limit = edit->property("typingLimit").toInt();
  const int allowed = std::max(limit, static_cast<int>(text.size()));
  // Raised before the text is set, so that nothing is cut; lowered again once it is set.
  if (limit > 0 && edit->maxLength() < allowed) edit->setMaxLength(allowed);
  edit->setText(text);
}

bool TSaveDialog::Execute(QWidget* owner, const QString& currentFile) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(DefaultExt);
  dialog.setNameFilter(QtNameFilters(Filter));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // The folder of the results file in use (a relative path counts from the working folder, as
  // the file is written); the name is the last one confirmed, as the dialog keeps it.
  if (!currentFile.isEmpty()) {
    const QFileInfo current(currentFile);
    if (current.absoluteDir().exists()) dialog.setDirectory(current.absolutePath());
    dialog.selectFile(FileName.isEmpty() ? current.fileName() : QFileInfo(FileName).fileName());
  } else if (!FileName.isEmpty()) {
    dialog.selectFile(FileName);
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.first();
  return true;
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  Form1 = this;
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setFont(DesignFont());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  CreateControls();
  AddLineTools();
  NameControls();
  ConnectHandlers();
}

// The port page's tools beyond the design: what the device behind the port is, the traffic
// monitor (and F12) and the device list.
void TForm1::AddLineTools() {
  lblLinkState->SetDescriber([](const QString& device) {
    return QString::fromStdString(DescribeDevice(device.toStdString()));
  });
  Monitor = new LineMonitor(*this, *TabSheet3);
  Devices = new DeviceChoice(
      *TabSheet3, [] { return DeviceSettings.SerialNum; },
      [this](int serialNum) {
        // As if the user had picked the port: the list shows it and the port is reopened.
        cmbCOM->setCurrentIndex(serialNum - 1);
        cmbCOMChange(serialNum - 1);
      });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(8, 8, 321, 473);
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  PageControl1->addTab(TabSheet1, QString::fromUtf8("Весы"));
  PageControl1->addTab(TabSheet2, QString::fromUtf8("Настройки"));
  PageControl1->addTab(TabSheet3, QString::fromUtf8("COM порт"));
  PageControl1->setCurrentIndex(0);

  // The scale page. Frames first, so that they lie under the controls they surround.
  QWidget* page = TabSheet1;
  Bevel1 = Bevel(page, 8, 16, 297, 41);
  Bevel2 = Bevel(page, 8, 72, 297, 217);
  Bevel3 = Bevel(page, 8, 304, 297, 129);
  Label10 = Label(page, "Модель весов:", 16, 32);
  cmbModel = PickList(page, {}, 104, 24, 193, 21);
  for (std::int32_t m = 0; m < kModelCount; ++m) cmbModel->addItem(QString::fromUtf8(ModelName(m)));
  cmbModel->setCurrentIndex(-1);
  Button3 = Button(page, "CMD1", 24, 84, 121, 25);
  Button1 = Button(page, "CMD2", 24, 124, 121, 25);
  Button4 = Button(page, "CMD3", 24, 164, 121, 25);
  Button5 = Button(page, "CMD4", 24, 204, 121, 25);
  Memo1 = new QPlainTextEdit(page);
  Memo1->setGeometry(24, 84, 265, 65);
  Memo1->setReadOnly(true);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->hide();
  Label1 = Label(page, "Масса:", 180, 96);
  Edit1 = Edit(page, "0,000", 224, 88, 41, 21);
  Edit1->setReadOnly(true);
  Label2 = Label(page, "кг.", 272, 96);
  Label3 = Label(page, "Цена:", 186, 136);
  Edit2 = Edit(page, "0,00", 224, 128, 41, 21);
  LimitTyping(Edit2, 7);
  Label6 = Label(page, "грн.", 272, 136);
  Label5 = Label(page, "Стоимость:", 158, 176);
  Edit3 = Edit(page, "0,00", 224, 168, 41, 21);
  Edit3->setReadOnly(true);
  Label4 = Label(page, "грн.", 272, 176);
  Label12 = Label(page, "Дата последнего запроса:", 24, 256);
  Edit4 = Edit(page, "", 184, 248, 81, 21);
  chkSaveToFileReq = CheckBox(page, "Сохранять в файл в режиме по запросу", 40, 312, 225, 17);
  chkSaveToFileCont = CheckBox(page, "Сохранять в файл в непрерывном режиме", 40, 336, 241, 17);
  EditFname = Edit(page, "", 16, 360, 257, 21);
  LimitTyping(EditFname, 999);
  btnFileSelect = Button(page, "...", 278, 360, 21, 21);
  Button2 = Button(page, "Показать результаты", 16, 392, 281, 25);
  QWidget* order[] = {Button3, Button4,  Button1,          Edit1,         Edit2,
                      Edit3,   cmbModel, chkSaveToFileReq, btnFileSelect, EditFname,
                      Edit4,   Button2,  Button5,          Memo1,         chkSaveToFileCont};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  // The settings page.
  page = TabSheet2;
  GroupBox1 = new QGroupBox(QString::fromUtf8("Режим вывода:"), page);
  GroupBox1->setGeometry(8, 16, 297, 81);
  RadioButton1 = new QRadioButton(QString::fromUtf8("По запросу"), GroupBox1);
  RadioButton1->setGeometry(16, 24, 97, 17);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton(QString::fromUtf8("Непреывный"), GroupBox1);
  RadioButton2->setGeometry(16, 48, 89, 17);
  CheckBox1 = CheckBox(GroupBox1, "Символ контрольной суммы", 120, 32, 169, 25);
  Label17 = CentredLabel(page, "Для выбранной модели весов ", 8, 160, 297, 17);
  Label18 = CentredLabel(page, "настройки отсутствуют", 8, 176, 297, 17);

  // The port page.
  page = TabSheet3;
  Bevel4 = Bevel(page, 8, 16, 297, 185);
  Label11 = Label(page, "Выбор порта:", 64, 40);
  cmbCOM = PickList(page, {}, 144, 32, 145, 21);
  for (int n = 1; n <= 32; ++n) cmbCOM->addItem(QStringLiteral("COM%1").arg(n));
  cmbCOM->setCurrentIndex(-1);
  Label13 = Label(page, "Скорость (бит/с):", 48, 72);
  cmbBaudRate = PickList(page, {"1200", "2400", "4800", "9600"}, 144, 64, 145, 21);
  Label14 = Label(page, "Биты данных:", 64, 104);
  cmbByteSize = PickList(page, {"7", "8"}, 144, 96, 145, 21);
  Label15 = Label(page, "Стоповые биты:", 56, 136);
  cmbStop = PickList(page, {"1", "2"}, 144, 128, 145, 21);
  Label16 = Label(page, "Четность:", 88, 168);
  cmbParity = PickList(page, {"Нет", "Чет", "Нечет"}, 144, 160, 145, 21);
  lblLinkState = new LinkStatusLine(page);

  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
}

// Each control under its member's name, for tests, accessibility tools and Qt's own tools.
void TForm1::NameControls() {
  setObjectName(QStringLiteral("Form1"));
  const std::pair<QObject*, const char*> controls[] = {
      {PageControl1, "PageControl1"},
      {TabSheet1, "TabSheet1"},
      {TabSheet2, "TabSheet2"},
      {TabSheet3, "TabSheet3"},
      {Bevel1, "Bevel1"},
      {Label10, "Label10"},
      {cmbModel, "cmbModel"},
      {Bevel2, "Bevel2"},
      {Button3, "Button3"},
      {Button1, "Button1"},
      {Button4, "Button4"},
      {Button5, "Button5"},
      {Memo1, "Memo1"},
      {Label1, "Label1"},
      {Edit1, "Edit1"},
      {Label2, "Label2"},
      {Label3, "Label3"},
      {Edit2, "Edit2"},
      {Label6, "Label6"},
      {Label5, "Label5"},
      {Edit3, "Edit3"},
      {Label4, "Label4"},
      {Label12, "Label12"},
      {Edit4, "Edit4"},
      {Bevel3, "Bevel3"},
      {chkSaveToFileReq, "chkSaveToFileReq"},
      {chkSaveToFileCont, "chkSaveToFileCont"},
      {EditFname, "EditFname"},
      {btnFileSelect, "btnFileSelect"},
      {Button2, "Button2"},
      {GroupBox1, "GroupBox1"},
      {RadioButton1, "RadioButton1"},
      {RadioButton2, "RadioButton2"},
      {CheckBox1, "CheckBox1"},
      {Label17, "Label17"},
      {Label18, "Label18"},
      {Bevel4, "Bevel4"},
      {Label11, "Label11"},
      {cmbCOM, "cmbCOM"},
      {Label13, "Label13"},
      {cmbBaudRate, "cmbBaudRate"},
      {Label14, "Label14"},
      {cmbByteSize, "cmbByteSize"},
      {Label15, "Label15"},
      {cmbStop, "cmbStop"},
      {Label16, "Label16"},
      {cmbParity, "cmbParity"},
      {Timer1, "Timer1"},
      {Monitor->button, "btnMonitor"},
      {Devices->button, "btnChooseDevice"},
  };
  for (const auto& [control, name] : controls) control->setObjectName(QString::fromLatin1(name));
}

void TForm1::ConnectHandlers() {
  events_.OnPick(cmbModel, [this](int position) { cmbModelChange(position); });
  events_.OnPick(cmbCOM, [this](int position) { cmbCOMChange(position); });
  events_.OnPick(cmbBaudRate, [this](int position) { cmbBaudRateChange(position); });
  events_.OnPick(cmbByteSize, [this](int position) { cmbByteSizeChange(position); });
  events_.OnPick(cmbStop, [this](int position) { cmbStopChange(position); });
  events_.OnPick(cmbParity, [this](int position) { cmbParityChange(position); });
  events_.OnToggle(CheckBox1, [this] { CheckBox1Click(); });
  events_.OnToggle(chkSaveToFileReq, [this] { chkSaveToFileReqClick(); });
  events_.OnToggle(chkSaveToFileCont, [this] { chkSaveToFileContClick(); });
  events_.OnChecked(RadioButton1, [this] { RadioButton1Click(); });
  events_.OnChecked(RadioButton2, [this] { RadioButton2Click(); });
  events_.OnTextChange(EditFname, [this] { EditFnameChange(); });
  events_.OnClick(btnFileSelect, [this] { btnFileSelectClick(); });
  events_.OnClick(Button3, [this] { Button3Click(); });
  events_.OnClick(Button1, [this] { Button1Click(); });
  events_.OnClick(Button4, [this] { Button4Click(); });
  events_.OnClick(Button5, [this] { Button5Click(); });
  events_.OnClick(Button2, [this] { Button2Click(); });
  events_.OnClick(Devices->button, [this] { Devices->Choose(); });
  events_.ClickOnEnter(Monitor->button);
  events_.OnTimeout(Timer1, [this] { Timer1Timer(); });
  events_.OnKeyDown(Edit2, [this](int key) { Edit2KeyDown(key); });
  // A retry also runs while a box is open (the loss's own box, the start-up box, the box of a
  // retry that lost the device again), so that a program nobody attends carries on once the
  // device is back; never inside another retry's own steps.
  linkWatch_ = new LinkWatch(*this, *lblLinkState, [this] {
    if (reconnecting_ || events_.CloseRequested()) return;
    events_.RunEntry([this] {
      reconnecting_ = true;
      const std::unique_ptr<bool, void (*)(bool*)> done(&reconnecting_,
                                                        [](bool* flag) { *flag = false; });
      ReconnectPort();
    });
  });
  WatchTypedPrice();
  events_.SetFinishClose([this] {
    // Timer1 was stopped by the close and cannot be started again since.
    RunGuarded([this] { FormDestroy(); });
    if (onClosed_) onClosed_();
  });
}

void TForm1::WatchTypedPrice() {
  connect(Edit2, &QLineEdit::textEdited, this, [this] { priceTyped_ = true; });
  // Boxes and dialogs of their own, and a window that loses the activation, leave it typed.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && now->window() == this && now != Edit2 && now != Button1) {
      priceTyped_ = false;
    }
  });
}

void TForm1::StartUp() {
  events_.RunEntry([this] { FormCreate(); });
  if (Destroyed()) return;  // closed by a signal while the start-up box was open
  show();
  SetMessageOwner(this);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!events_.CloseRequested()) {
    Timer1->stop();
    linkWatch_->Stop();
    // A command inside its wait finishes on the open port first, as it would have had the
    // window stayed; the port is closed and the settings saved after it.
    events_.RequestClose();
  }
  event->accept();
}

// AppUi.

void TForm1::SetTimerEnabled(bool enabled) {
  // Enabling an idle timer restarts its period; switching to the state it has does nothing.
  // Once the window is closing no tick may start again.
  if (enabled && events_.CloseRequested()) return;
  if (enabled == Timer1->isActive()) return;
  if (enabled) {
    Timer1->start();
  } else {
    Timer1->stop();
  }
}

bool TForm1::TimerEnabled() const {
  return Timer1->isActive();
}

void TForm1::ShowWeightText(const std::string& text) {
  Edit1->setText(QString::fromUtf8(text));
}

void TForm1::ShowPriceText(const std::string& text) {
  // A price being typed is not overwritten by the scale's price every 100 ms.
  if (priceTyped_) return;
  SetProgramText(Edit2, QString::fromUtf8(text));
}

void TForm1::ShowCostText(const std::string& text) {
  Edit3->setText(QString::fromUtf8(text));
}

std::string TForm1::PriceText() const {
  return Edit2->text().toStdString();
}

void TForm1::ShowReadingTime(const std::string& text) {
  Edit4->setText(QString::fromUtf8(text));
}

void TForm1::SetMemoText(const std::string& cp1251) {
  // The text ends at its first zero byte, and CR LF ends a line, as in a Windows memo.
  std::string text = Cp1251ToUtf8(cp1251.substr(0, cp1251.find('\0')));
  QString shown = QString::fromUtf8(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo1->setPlainText(shown);
}

void TForm1::ShowMessage(const std::string& utf8) {
  ShowMessageBox(utf8);
}

void TForm1::Delay(std::uint32_t ms) {
  DelayMs(ms);
}

LocalTime TForm1::Now() const {
  return LocalNow();
}

// SettingsHost.

int TForm1::WindowLeft() const {
  return x();
}
int TForm1::WindowTop() const {
  return y();
}
void TForm1::SetWindowLeft(int left) {
  move(left, y());
}
void TForm1::SetWindowTop(int top) {
  move(x(), top);
}

int TForm1::WindowOuterWidth() const {
  // Until the window has a frame, the design's outer size.
  const QRect frame = frameGeometry();
  return frame.size() != geometry().size() ? frame.width() : kOuterWidth;
}

int TForm1::WindowOuterHeight() const {
  const QRect frame = frameGeometry();
  return frame.size() != geometry().size() ? frame.height() : kOuterHeight;
}

int TForm1::ScreenWidth() const {
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  return shown != nullptr ? shown->geometry().width() : 0;
}

int TForm1::ScreenHeight() const {
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  return shown != nullptr ? shown->geometry().height() : 0;
}

std::vector<ScreenArea> TForm1::Screens() const {
  std::vector<ScreenArea> areas;
  for (const QScreen* each : QGuiApplication::screens()) {
    const QRect area = each->geometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return areas;
}

int TForm1::TitleBarHeight() const {
  // Until the window has a frame, the classic frame's: its outer height less the client area
  // and the bottom border, as thick as each side border.
  const int top = geometry().y() - frameGeometry().y();
  return top > 0 ? top : kOuterHeight - kClientHeight - (kOuterWidth - kClientWidth) / 2;
}

}  // namespace trevalo
