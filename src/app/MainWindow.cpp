#include "app/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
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
#include <QShortcut>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "app/Clock.h"
#include "app/ErrorBox.h"
#include "app/LinkStatusLine.h"
#include "app/SaveDialog.h"
#include "app/devices/DevicePicker.h"
#include "app/monitor/MonitorWindow.h"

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
  auto* retry = new QTimer(this);
  retry->setInterval(FormLogic::kRetryMs);
  timers_[static_cast<std::size_t>(FormTimer::kReconnect)] = retry;
  auto* readings = new QTimer(this);
  readings->setInterval(FormLogic::kReadingsMs);
  timers_[static_cast<std::size_t>(FormTimer::kReadings)] = readings;
  logic_ = std::make_unique<FormLogic>(*this);
  ConnectControls();
}

TForm1::~TForm1() {
  // The monitor window shows the trace, which goes with the logic.
  monitor_.reset();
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
      case ControlKind::kTimer: {
        auto* timer = new QTimer(this);
        timer->setInterval(kTimer1Millis);
        timer->setObjectName(QString::fromLatin1(spec.name));
        timers_[static_cast<std::size_t>(FormTimer::kPolling)] = timer;
        continue;
      }
    }
    widget->setObjectName(QString::fromLatin1(spec.name));
    widgets_[static_cast<std::size_t>(spec.id)] = widget;
  }
  Get<QTabWidget>(Control::PageControl1)->setCurrentIndex(0);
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
  // F12 anywhere in the window.
  auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
  f12->setContext(Qt::WindowShortcut);
  connect(f12, &QShortcut::activated, this,
          [this] { logic_->KeyPressed(FocusedControl(), {Key::kF12}); });
  connect(Get<QLineEdit>(Control::EditFname), &QLineEdit::textChanged, this, [this] {
    if (!programSetting_) logic_->Edited(Control::EditFname);
  });
  QLineEdit* price = Get<QLineEdit>(Control::Edit2);
  connect(price, &QLineEdit::textEdited, this, [this] { logic_->Edited(Control::Edit2); });
  price->installEventFilter(this);
  for (const FormTimer timer : {FormTimer::kPolling, FormTimer::kReconnect, FormTimer::kReadings}) {
    connect(Timer(timer), &QTimer::timeout, this, [this, timer] { logic_->TimerTick(timer); });
  }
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

std::optional<Control> TForm1::FocusedControl() const {
  return ControlOf(QApplication::focusWidget());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* pressed = static_cast<QKeyEvent*>(event);
    KeyPress press;
    press.repeat = pressed->isAutoRepeat();
    if (pressed->key() == Qt::Key_Return) press.key = Key::kEnter;
    if (pressed->key() == Qt::Key_Enter) press.key = Key::kKeypadEnter;
    if (press.key != Key::kOther &&
        logic_->KeyPressed(ControlOf(static_cast<QWidget*>(watched)), press)) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  logic_->Close(CloseCause::kWindow);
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
  Get<QPlainTextEdit>(Control::Memo1)->setPlainText(QString::fromUtf8(text));
}

void TForm1::SetLinkState(const std::string& first, const std::string& rest,
                          const std::string& tip) {
  Get<LinkStatusLine>(Control::lblLinkState)
      ->ShowRows(QString::fromStdString(first), QString::fromStdString(rest),
                 QString::fromStdString(tip));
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
  SaveDialogRequest request;
  request.folder = folder;
  request.name = name;
  request.filter = filter;
  request.defaultExt = defaultExt;
  return AskSavePath(this, request);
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
  return picker.Logic().ChosenPath();
}

void TForm1::ShowMonitor() {
  if (!monitor_) monitor_ = std::make_unique<MonitorWindow>(logic_->Trace());
  monitor_->Open(*this);
}

void TForm1::SetTimer(FormTimer timer, bool running) {
  if (running) {
    Timer(timer)->start();
  } else {
    Timer(timer)->stop();
  }
}

bool TForm1::TimerRunning(FormTimer timer) const {
  return Timer(timer)->isActive();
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

void TForm1::CloseBoxes() {
  // Each box runs its own event loop inside the handler that opened it: closing the boxes lets
  // those handlers return. All of them, however deeply nested: one left open would keep its
  // handler waiting.
  for (;;) {
    QDialog* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) box = dialog;
      }
    }
    if (box == nullptr) break;
    box->reject();
    // A dialog that will not be hidden must not hold the loop.
    if (box->isVisible()) box->hide();
  }
}

void TForm1::HoldSessionEnd(const std::string&) {
  // The desktop session ends the program with a signal: nothing to hold here.
}

}  // namespace trevalo
