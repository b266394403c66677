#include "app/monitor/MonitorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "app/SaveDialog.h"
#include "app/monitor/MonitorCellPainter.h"
#include "form/WindowPlacement.h"

namespace trevalo {
namespace {

ScreenRect Rect(const QRect& rect) {
  return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

MonitorWindow::MonitorWindow(TraceControl& trace, std::size_t capacity)
    : QWidget(nullptr, Qt::Window) {
  setWindowTitle(QString::fromUtf8(MonitorLogic::kTitle));
  resize(MonitorLogic::kWidth, MonitorLogic::kHeight);

  const auto caption = [](MonitorControl control) {
    return QString::fromUtf8(MonitorLogic::Caption(control));
  };
  auto* pause = new QPushButton(caption(MonitorControl::kPause));
  pause->setCheckable(true);
  auto* tools = new QHBoxLayout;
  for (MonitorControl control : {MonitorControl::kPause, MonitorControl::kClear,
                                 MonitorControl::kCopy, MonitorControl::kSave}) {
    auto* button = control == MonitorControl::kPause ? pause : new QPushButton(caption(control));
    button->setAutoDefault(false);
    tools->addWidget(button);
    widgets_[static_cast<std::size_t>(control)] = button;
  }
  auto* dropped = new QLabel;
  tools->addStretch(1);
  tools->addWidget(dropped);
  widgets_[static_cast<std::size_t>(MonitorControl::kDropped)] = dropped;

  table_ = new QTableView;
  widgets_[static_cast<std::size_t>(MonitorControl::kList)] = table_;
  table_->setModel(&model_);
  table_->setItemDelegate(new MonitorCellPainter(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setAlternatingRowColors(true);
  table_->verticalHeader()->hide();
  // Fixed row heights and column widths: the view never measures the rows' contents, which
  // would cost a pass over every row at each update.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  QHeaderView* header = table_->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(true);
  const int digit = table_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const int hexDigit = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                           .horizontalAdvance(QLatin1Char('0'));
  for (int column = 0; column + 1 < MonitorBuffer::kColumnCount; ++column) {
    table_->setColumnWidth(column, MonitorLogic::ColumnWidth(
                                       column, column == MonitorBuffer::kHex ? hexDigit : digit));
  }

  auto* traceCheck = new QCheckBox(caption(MonitorControl::kTraceCheck));
  auto* tracePath = new QLineEdit;
  auto* traceChoose = new QPushButton(caption(MonitorControl::kTraceChoose));
  traceChoose->setAutoDefault(false);
  traceChoose->setFixedWidth(traceChoose->fontMetrics().horizontalAdvance(QStringLiteral("……")) +
                             12);
  widgets_[static_cast<std::size_t>(MonitorControl::kTraceCheck)] = traceCheck;
  widgets_[static_cast<std::size_t>(MonitorControl::kTracePath)] = tracePath;
  widgets_[static_cast<std::size_t>(MonitorControl::kTraceChoose)] = traceChoose;
  auto* traceRow = new QHBoxLayout;
  traceRow->addWidget(traceCheck);
  traceRow->addWidget(tracePath, 1);
  traceRow->addWidget(traceChoose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(table_, 1);
  layout->addLayout(traceRow);

  refreshTimer_ = new QTimer(this);
  refreshTimer_->setSingleShot(true);

  logic_ = std::make_unique<MonitorLogic>(*this, trace, capacity);
  model_.SetLogic(logic_.get());
  table_->installEventFilter(this);
  connect(refreshTimer_, &QTimer::timeout, this, [this] { logic_->RefreshDue(); });
  for (MonitorControl control : {MonitorControl::kClear, MonitorControl::kCopy,
                                 MonitorControl::kSave, MonitorControl::kTraceChoose}) {
    connect(static_cast<QPushButton*>(Widget(control)), &QPushButton::clicked, this,
            [this, control] { logic_->Clicked(control); });
  }
  connect(pause, &QPushButton::toggled, this, [this] { logic_->Toggled(MonitorControl::kPause); });
  connect(traceCheck, &QCheckBox::clicked, this,
          [this] { logic_->Toggled(MonitorControl::kTraceCheck); });
  connect(tracePath, &QLineEdit::editingFinished, this, [this] {
    if (!programSetting_) logic_->PathEntered();
  });
}

MonitorWindow::~MonitorWindow() {
  // The logic stops listening before the widgets it tells go.
  model_.SetLogic(nullptr);
  logic_.reset();
}

void MonitorWindow::Open(const QWidget& form) {
  if (!placed_) {
    placed_ = true;
    PlaceBesideForm(form);
  }
  show();
  raise();
  activateWindow();
}

void MonitorWindow::PlaceBesideForm(const QWidget& form) {
  // A window of its own (not a child of the form), so that it can sit beside or behind it.
  setFont(form.font());
  const QScreen* screen =
      form.screen() != nullptr ? form.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const ScreenRect area = Rect(screen->availableGeometry());
  const ScreenRect place =
      PlaceBeside(Rect(form.frameGeometry()), width(), height(), area, MonitorLogic::kGap);
  resize(place.width, place.height);
  move(place.left, place.top);
  show();
  // The frame is known once shown: it too stays on the screen.
  const QRect frame = frameGeometry();
  const ScreenRect kept = KeptInside(Rect(frame), area);
  if (kept == Rect(frame)) return;
  const QSize border = frame.size() - size();
  resize(kept.width - border.width(), kept.height - border.height());
  move(kept.left, kept.top);
}

void MonitorWindow::SetText(MonitorControl control, const std::string& text) {
  const QScopedValueRollback<bool> quiet(programSetting_, true);
  const QString shown = QString::fromStdString(text);
  QWidget* widget = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(shown);
  }
}

std::string MonitorWindow::Text(MonitorControl control) const {
  QWidget* widget = Widget(control);
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text().toStdString();
  return {};
}

void MonitorWindow::SetChecked(MonitorControl control, bool checked) {
  // Only the trace box is set so; its clicked signal is the user's alone.
  static_cast<QAbstractButton*>(Widget(control))->setChecked(checked);
}

bool MonitorWindow::Checked(MonitorControl control) const {
  return static_cast<QAbstractButton*>(Widget(control))->isChecked();
}

bool MonitorWindow::HasFocus(MonitorControl control) const {
  return Widget(control)->hasFocus();
}

void MonitorWindow::RowsChanged(std::size_t dropped, std::size_t added) {
  model_.RowsChanged(dropped, added);
}

void MonitorWindow::RowsCleared() {
  model_.RowsCleared();
}

bool MonitorWindow::LastRowInView() const {
  const QScrollBar* bar = table_->verticalScrollBar();
  return bar->value() >= bar->maximum();
}

void MonitorWindow::ShowLastRow() {
  table_->scrollToBottom();
}

std::vector<std::size_t> MonitorWindow::SelectedRows() const {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    rows.push_back(static_cast<std::size_t>(index.row()));
  }
  return rows;
}

void MonitorWindow::SetClipboard(const std::string& text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string MonitorWindow::AskSavePath(const SaveDialogRequest& request) {
  return trevalo::AskSavePath(this, request);
}

void MonitorWindow::StartRefreshTimer(std::uint32_t ms) {
  refreshTimer_->start(static_cast<int>(ms));
}

void MonitorWindow::Hide() {
  hide();
}

void MonitorWindow::showEvent(QShowEvent* event) {
  logic_->Shown();
  QWidget::showEvent(event);
}

void MonitorWindow::hideEvent(QHideEvent* event) {
  logic_->Hidden();
  QWidget::hideEvent(event);
}

KeyPress MonitorWindow::Pressed(const QKeyEvent& event) {
  KeyPress press;
  press.repeat = event.isAutoRepeat();
  if (event.matches(QKeySequence::Copy)) {
    press.key = Key::kCopy;
  } else if (event.key() == Qt::Key_Escape) {
    press.key = Key::kEscape;
  }
  return press;
}

void MonitorWindow::keyPressEvent(QKeyEvent* event) {
  const KeyPress press = Pressed(*event);
  if (press.key != Key::kOther && logic_->KeyPressed(press)) return;
  QWidget::keyPressEvent(event);
}

bool MonitorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const KeyPress press = Pressed(*static_cast<QKeyEvent*>(event));
    if (press.key == Key::kCopy && logic_->KeyPressed(press)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace trevalo
