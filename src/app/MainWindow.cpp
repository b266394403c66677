#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <type_traits>
#include <utility>

#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "app/LinkStatusLine.h"
#include "app/devices/DevicePicker.h"
#include "app/monitor/LineMonitor.h"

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

FileOpener& Opener() {
  static FileOpener opener;
  return opener;
}

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

void SetProgramText(QLineEdit* edit, const QString& text) {
  const int limit = edit->property("typingLimit").toInt();
  const int allowed = std::max(limit, static_cast<int>(text.size()));
  // Raised before the text is set, so that nothing is cut; lowered again once it is set.
  if (limit > 0 && edit->maxLength() < allowed) edit->setMaxLength(allowed);
  edit->setText(text);
}

FileOpener SetFileOpener(FileOpener opener) {
  return std::exchange(Opener(), std::move(opener));
}

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  Form1 = this;
  setWindowTitle(Q(kApplicationTitle));
  setFont(DesignFont());
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Button));
  setPalette(colours);
  setAutoFillBackground(true);
  resize(kClientWidth, kClientHeight);
  CreateControls();
  retryTimer_ = new QTimer(this);
  retryTimer_->setInterval(FormLogic::kRetryMs);
  readingsTimer_ = new QTimer(this);
  readingsTimer_->setInterval(FormLogic::kReadingsMs);
  logic_ = std::make_unique<FormLogic>(*this);
  Monitor = new LineMonitor(*this, logic_->Trace());
  ConnectControls();
}

TForm1::~TForm1() {
  // The monitor window shows the trace, which goes with the logic.
  delete Monitor;
  Monitor = nullptr;
  logic_.reset();
  if (Form1 == this) Form1 = nullptr;
}

// Every control of the table, in its order, under its name.
void TForm1::CreateControls() {
  setObjectName(QStringLiteral("Form1"));
  for (const ControlSpec& spec : ControlTable()) {
    QWidget* parent = spec.parent ? Widget(*spec.parent) : this;
    const ControlRect& at = spec.place;
    const QString text = Q(spec.text);
    QWidget* widget = nullptr;
    switch (spec.kind) {
      case ControlKind::kPages:
        widget = new QTabWidget(parent);
        widget->setGeometry(at.left, at.top, at.width, at.height);
        break;
      case ControlKind::kPage:
        widget = new QWidget;
        static_cast<QTabWidget*>(parent)->addTab(widget, text);
        break;
      case ControlKind::kBevel: {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setGeometry(at.left, at.top, at.width, at.height);
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = frame;
        break;
      }
      case ControlKind::kLabel: {
        auto* label = new QLabel(text, parent);
        label->move(at.left, at.top);
        label->adjustSize();
        widget = label;
        break;
      }
      case ControlKind::kCentredLabel: {
        auto* label = new QLabel(text, parent);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(at.left, at.top, at.width, at.height);
        widget = label;
        break;
      }
      case ControlKind::kPickList: {
        auto* list = new QComboBox(parent);
        list->setEditable(false);
        for (const std::string& item : ControlItems(spec.id)) {
          list->addItem(QString::fromStdString(item));
        }
        list->setCurrentIndex(-1);
        list->setGeometry(at.left, at.top, at.width, at.height);
        widget = list;
        break;
      }
      case ControlKind::kButton: {
        auto* button = new QPushButton(text, parent);
        button->setAutoDefault(false);
        button->setGeometry(at.left, at.top, at.width, at.height);
        widget = button;
        break;
      }
      case ControlKind::kMemo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setGeometry(at.left, at.top, at.width, at.height);
        memo->setReadOnly(true);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->hide();
        widget = memo;
        break;
      }
      case ControlKind::kEdit:
      case ControlKind::kReadOnly: {
        auto* edit = new QLineEdit(text, parent);
        edit->setGeometry(at.left, at.top, at.width, at.height);
        if (spec.kind == ControlKind::kReadOnly) edit->setReadOnly(true);
        if (spec.typingLimit > 0) LimitTyping(edit, spec.typingLimit);
        widget = edit;
        break;
      }
      case ControlKind::kCheckBox:
        widget = new QCheckBox(text, parent);
        widget->setGeometry(at.left, at.top, at.width, at.height);
        break;
      case ControlKind::kGroup:
        widget = new QGroupBox(text, parent);
        widget->setGeometry(at.left, at.top, at.width, at.height);
        break;
      case ControlKind::kRadio: {
        auto* radio = new QRadioButton(text, parent);
        radio->setGeometry(at.left, at.top, at.width, at.height);
        if (spec.checked) radio->setChecked(true);
        widget = radio;
        break;
      }
      case ControlKind::kStateLine:
        widget = new LinkStatusLine(parent);
        break;
      case ControlKind::kTimer:
        Timer1 = new QTimer(this);
        Timer1->setInterval(kTimer1Millis);
        Timer1->setObjectName(QString::fromLatin1(spec.name));
        continue;
    }
    widget->setObjectName(QString::fromLatin1(spec.name));
    widgets_[static_cast<std::size_t>(spec.id)] = widget;
  }
  // The typed members, for the view's own code and the window tests.
  const auto Take = [this](auto*& member, Control control) {
    member = static_cast<std::remove_reference_t<decltype(member)>>(Widget(control));
  };
  Take(PageControl1, Control::PageControl1);
  Take(TabSheet1, Control::TabSheet1);
  Take(TabSheet2, Control::TabSheet2);
  Take(TabSheet3, Control::TabSheet3);
  Take(Bevel1, Control::Bevel1);
  Take(Bevel2, Control::Bevel2);
  Take(Bevel3, Control::Bevel3);
  Take(Label10, Control::Label10);
  Take(cmbModel, Control::cmbModel);
  Take(Button3, Control::Button3);
  Take(Button1, Control::Button1);
  Take(Button4, Control::Button4);
  Take(Button5, Control::Button5);
  Take(Memo1, Control::Memo1);
  Take(Label1, Control::Label1);
  Take(Edit1, Control::Edit1);
  Take(Label2, Control::Label2);
  Take(Label3, Control::Label3);
  Take(Edit2, Control::Edit2);
  Take(Label6, Control::Label6);
  Take(Label5, Control::Label5);
  Take(Edit3, Control::Edit3);
  Take(Label4, Control::Label4);
  Take(Label12, Control::Label12);
  Take(Edit4, Control::Edit4);
  Take(chkSaveToFileReq, Control::chkSaveToFileReq);
  Take(chkSaveToFileCont, Control::chkSaveToFileCont);
  Take(EditFname, Control::EditFname);
  Take(btnFileSelect, Control::btnFileSelect);
  Take(Button2, Control::Button2);
  Take(GroupBox1, Control::GroupBox1);
  Take(RadioButton1, Control::RadioButton1);
  Take(RadioButton2, Control::RadioButton2);
  Take(CheckBox1, Control::CheckBox1);
  Take(Label17, Control::Label17);
  Take(Label18, Control::Label18);
  Take(Bevel4, Control::Bevel4);
  Take(Label11, Control::Label11);
  Take(cmbCOM, Control::cmbCOM);
  Take(Label13, Control::Label13);
  Take(cmbBaudRate, Control::cmbBaudRate);
  Take(Label14, Control::Label14);
  Take(cmbByteSize, Control::cmbByteSize);
  Take(Label15, Control::Label15);
  Take(cmbStop, Control::cmbStop);
  Take(Label16, Control::Label16);
  Take(cmbParity, Control::cmbParity);
  Take(lblLinkState, Control::lblLinkState);
  Take(btnMonitor, Control::btnMonitor);
  Take(btnChooseDevice, Control::btnChooseDevice);
  PageControl1->setCurrentIndex(0);
  const auto order = ScalePageTabOrder();
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    setTabOrder(Widget(order[i]), Widget(order[i + 1]));
  }
}

void TForm1::ConnectControls() {
  for (const ControlSpec& spec : ControlTable()) {
    const Control id = spec.id;
    QWidget* widget = Widget(id);
    switch (spec.kind) {
      case ControlKind::kPickList:
        // activated, not currentIndexChanged: the user's pick only.
        connect(static_cast<QComboBox*>(widget), &QComboBox::activated, this,
                [this, id](int position) { logic_->Picked(id, position); });
        break;
      case ControlKind::kCheckBox:
      case ControlKind::kRadio:
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::toggled, this, [this, id] {
          if (!programSetting_) logic_->Toggled(id);
        });
        break;
      case ControlKind::kButton:
        connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, this,
                [this, id] { logic_->Clicked(id); });
        // Enter and the keypad's Enter click the focused button, as Space does.
        widget->installEventFilter(this);
        break;
      default:
        break;
    }
  }
  connect(EditFname, &QLineEdit::textChanged, this, [this] {
    if (!programSetting_) logic_->Edited(Control::EditFname);
  });
  connect(Edit2, &QLineEdit::textEdited, this, [this] { logic_->Edited(Control::Edit2); });
  Edit2->installEventFilter(this);
  connect(Timer1, &QTimer::timeout, this, [this] { logic_->TimerTick(FormTimer::kPolling); });
  connect(retryTimer_, &QTimer::timeout, this,
          [this] { logic_->TimerTick(FormTimer::kReconnect); });
  connect(readingsTimer_, &QTimer::timeout, this,
          [this] { logic_->TimerTick(FormTimer::kReadings); });
  // Boxes and dialogs of their own, and a window that loses the activation, say nothing.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now != nullptr && now->window() == this) logic_->FocusMoved(ControlOf(now));
  });
}

std::optional<Control> TForm1::ControlOf(const QWidget* widget) const {
  const auto found = std::find(widgets_.begin(), widgets_.end(), widget);
  if (found == widgets_.end()) return std::nullopt;
  return static_cast<Control>(found - widgets_.begin());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (enter && watched == Edit2) {
      // Enter, on the main keyboard or the keypad, whatever the modifiers; the field's own
      // editing still gets the key.
      logic_->EnterPressed(Control::Edit2);
    } else if (enter && watched != Edit2) {
      // Held down, once.
      if (!press->isAutoRepeat()) static_cast<QAbstractButton*>(watched)->click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  logic_->CloseRequest();
  event->accept();
}

// FormView.

void TForm1::SetText(Control control, const std::string& text) {
  const QScopedValueRollback<bool> quiet(programSetting_, true);
  QWidget* widget = Widget(control);
  const QString shown = QString::fromUtf8(text);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    SetProgramText(edit, shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(shown);
  }
}

std::string TForm1::Text(Control control) const {
  QWidget* widget = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  if (auto* list = qobject_cast<QComboBox*>(widget)) return list->currentText().toStdString();
  return {};
}

void TForm1::SetEnabled(Control control, bool enabled) {
  Widget(control)->setEnabled(enabled);
}

void TForm1::SetVisible(Control control, bool visible) {
  Widget(control)->setVisible(visible);
}

void TForm1::MoveControl(Control control, int left, int top) {
  Widget(control)->move(left, top);
}

void TForm1::SetToolTip(Control control, const std::string& text) {
  Widget(control)->setToolTip(QString::fromUtf8(text));
}

void TForm1::SetStale(Control control, bool stale) {
  // Greyed as a disabled field's text, while the field stays usable.
  QWidget* widget = Widget(control);
  QPalette colours = widget->palette();
  const QPalette usual = QApplication::palette(widget);
  for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText}) {
    colours.setColor(
        QPalette::Active, role,
        stale ? usual.color(QPalette::Disabled, role) : usual.color(QPalette::Active, role));
    colours.setColor(
        QPalette::Inactive, role,
        stale ? usual.color(QPalette::Disabled, role) : usual.color(QPalette::Inactive, role));
  }
  widget->setPalette(colours);
  widget->setProperty("stale", stale);
}

void TForm1::SetChecked(Control control, bool checked) {
  const QScopedValueRollback<bool> quiet(programSetting_, true);
  static_cast<QAbstractButton*>(Widget(control))->setChecked(checked);
}

bool TForm1::Checked(Control control) const {
  return static_cast<QAbstractButton*>(Widget(control))->isChecked();
}

void TForm1::SetSelected(Control control, int position) {
  static_cast<QComboBox*>(Widget(control))->setCurrentIndex(position);
}

int TForm1::Selected(Control control) const {
  return static_cast<QComboBox*>(Widget(control))->currentIndex();
}

void TForm1::SetMemo(const std::string& text) {
  Memo1->setPlainText(QString::fromUtf8(text));
}

void TForm1::SetLinkState(const std::string& first, const std::string& rest) {
  lblLinkState->ShowRows(QString::fromStdString(first), QString::fromStdString(rest));
}

void TForm1::SetTitle(const std::string& title) {
  setWindowTitle(QString::fromUtf8(title));
}

void TForm1::ShowWindow() {
  show();
  SetMessageOwner(this);
}

WindowPlace TForm1::Place() const {
  WindowPlace place;
  place.left = x();
  place.top = y();
  // Until the window has a frame, the design's outer size and the classic frame's title bar:
  // its outer height less the client area and the bottom border, as thick as each side border.
  const QRect frame = frameGeometry();
  if (frame.size() != geometry().size()) {
    place.outerWidth = frame.width();
    place.outerHeight = frame.height();
  }
  const int top = geometry().y() - frame.y();
  place.titleBarHeight =
      top > 0 ? top : kOuterHeight - kClientHeight - (kOuterWidth - kClientWidth) / 2;
  const QScreen* shown = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (shown != nullptr) {
    place.screenWidth = shown->geometry().width();
    place.screenHeight = shown->geometry().height();
  }
  return place;
}

void TForm1::MoveWindow(int left, int top) {
  move(left, top);
}

std::vector<ScreenArea> TForm1::Screens() const {
  std::vector<ScreenArea> areas;
  for (const QScreen* each : QGuiApplication::screens()) {
    const QRect area = each->geometry();
    areas.push_back({area.x(), area.y(), area.width(), area.height()});
  }
  return areas;
}

void TForm1::Finished() {
  if (onClosed_) onClosed_();
}

void TForm1::ShowMessageBox(const std::string& caption, const std::string& text,
                            const std::string& detail) {
  ShowModalBox(caption, text, detail);
}

std::string TForm1::AskSaveFile(const std::string& folder, const std::string& name,
                                const std::string& filter, const std::string& defaultExt) {
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromUtf8(defaultExt));
  dialog.setNameFilter(QtNameFilters(QString::fromUtf8(filter)));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!folder.empty()) dialog.setDirectory(QString::fromUtf8(folder));
  if (!name.empty()) dialog.selectFile(QString::fromUtf8(name));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? std::string() : chosen.first().toStdString();
}

void TForm1::OpenFile(const std::string& path) {
  // A relative path counts from the working directory, as the file was made.
  const QString absolute = QFileInfo(QString::fromUtf8(path)).absoluteFilePath();
  if (Opener()) {
    Opener()(absolute);
  } else {
    QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
  }
}

std::string TForm1::PickDevice(int serialNum) {
  DevicePicker picker(serialNum, this);
  if (picker.exec() != QDialog::Accepted) return {};
  return picker.ChosenPath();
}

void TForm1::ShowMonitor() {
  Monitor->Show();
}

QTimer* TForm1::TimerOf(FormTimer timer) const {
  switch (timer) {
    case FormTimer::kPolling:
      return Timer1;
    case FormTimer::kReconnect:
      return retryTimer_;
    case FormTimer::kReadings:
      break;
  }
  return readingsTimer_;
}

void TForm1::SetTimer(FormTimer timer, bool running) {
  QTimer* which = TimerOf(timer);
  if (running) {
    which->start();
  } else {
    which->stop();
  }
}

bool TForm1::TimerRunning(FormTimer timer) const {
  return TimerOf(timer)->isActive();
}

void TForm1::Delay(std::uint32_t ms) {
  DelayMs(ms);
}

void TForm1::Post(std::function<void()> call) {
  QTimer::singleShot(0, this, std::move(call));
}

void TForm1::WatchDevices(int handle) {
  if (handle < 0) return;
  auto* notifier = new QSocketNotifier(handle, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] { logic_->DevicesChanged(); });
}

void TForm1::CloseMessageBox() {
  CloseInnermostBox();
}

}  // namespace trevalo
