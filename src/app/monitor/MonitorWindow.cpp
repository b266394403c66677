#include "app/monitor/MonitorWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>

#include "app/ErrorBox.h"
#include "app/monitor/MonitorCellPainter.h"
#include "form/TraceControl.h"
#include "settings/ReplaceFile.h"

namespace trevalo {

MonitorWindow::MonitorWindow(TraceControl* trace, QWidget* parent, std::size_t capacity)
    : QWidget(parent, Qt::Window), trace_(trace), model_(capacity) {
  setWindowTitle(QString::fromUtf8("Монитор обмена"));
  resize(1100, 420);

  pauseButton = new QPushButton(QString::fromUtf8("Пауза"));
  pauseButton->setCheckable(true);
  clearButton = new QPushButton(QString::fromUtf8("Очистить"));
  copyButton = new QPushButton(QString::fromUtf8("Копировать"));
  saveButton = new QPushButton(QString::fromUtf8("Сохранить…"));
  droppedLabel = new QLabel;
  for (QPushButton* b : {pauseButton, clearButton, copyButton, saveButton})
    b->setAutoDefault(false);

  auto* tools = new QHBoxLayout;
  tools->addWidget(pauseButton);
  tools->addWidget(clearButton);
  tools->addWidget(copyButton);
  tools->addWidget(saveButton);
  tools->addStretch(1);
  tools->addWidget(droppedLabel);

  table = new QTableView;
  table->setModel(&model_);
  table->setItemDelegate(new MonitorCellPainter(table));
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->setAlternatingRowColors(true);
  table->verticalHeader()->hide();
  // Fixed row heights and column widths: the view never measures the rows' contents, which
  // would cost a pass over every row at each update.
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
  QHeaderView* header = table->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(true);
  const int digit = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const int hexDigit = QFontMetrics(QFontDatabase::systemFont(QFontDatabase::FixedFont))
                           .horizontalAdvance(QLatin1Char('0'));
  table->setColumnWidth(MonitorModel::kTime, digit * 14);
  table->setColumnWidth(MonitorModel::kPort, digit * 7);
  table->setColumnWidth(MonitorModel::kDirection, digit * 3);
  // An 18-byte record whole: 18 pairs and their spaces.
  table->setColumnWidth(MonitorModel::kHex, hexDigit * 54 + 12);
  table->setColumnWidth(MonitorModel::kText, digit * 30);

  traceCheck = new QCheckBox(QString::fromUtf8("Записывать журнал обмена в файл:"));
  tracePath = new QLineEdit;
  traceChoose = new QPushButton(QString::fromUtf8("…"));
  traceChoose->setAutoDefault(false);
  traceChoose->setFixedWidth(traceChoose->fontMetrics().horizontalAdvance(QStringLiteral("……")) +
                             12);
  auto* traceRow = new QHBoxLayout;
  traceRow->addWidget(traceCheck);
  traceRow->addWidget(tracePath, 1);
  traceRow->addWidget(traceChoose);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(table, 1);
  layout->addLayout(traceRow);

  flushTimer_ = new QTimer(this);
  flushTimer_->setSingleShot(true);
  connect(flushTimer_, &QTimer::timeout, this, [this] { FlushPending(); });

  // Following the tail: on while the view is scrolled to the bottom, off once the user
  // scrolls up, on again when he comes back down.
  QScrollBar* bar = table->verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this,
          [this, bar](int value) { followTail_ = value >= bar->maximum(); });
  connect(&model_, &QAbstractItemModel::rowsInserted, this, [this] {
    if (followTail_) table->scrollToBottom();
  });

  connect(pauseButton, &QPushButton::toggled, this, [this](bool paused) {
    // The pressed button looks much like the released one; its text tells the state.
    pauseButton->setText(QString::fromUtf8(paused ? "Продолжить" : "Пауза"));
    if (!paused) FlushPending();
  });
  connect(clearButton, &QPushButton::clicked, this, [this] {
    pending_.clear();
    model_.Clear();
    followTail_ = true;
    ShowDropped();
  });
  connect(copyButton, &QPushButton::clicked, this, [this] { CopySelection(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { SaveAs(); });

  if (trace_) {
    connect(traceCheck, &QCheckBox::clicked, this, [this] { ApplyTraceChoice(); });
    connect(tracePath, &QLineEdit::editingFinished, this, [this] {
      trace_->SetFile(tracePath->text().toStdString());
      ShowTraceState();
    });
    connect(traceChoose, &QPushButton::clicked, this, [this] {
      const QString chosen =
          QFileDialog::getSaveFileName(this, QString::fromUtf8("Журнал обмена"), tracePath->text(),
                                       QString::fromUtf8("Журналы (*.log);;Все файлы (*)"), nullptr,
                                       QFileDialog::DontConfirmOverwrite);
      if (chosen.isEmpty()) return;
      tracePath->setText(chosen);
      trace_->SetFile(chosen.toStdString());
      ShowTraceState();
    });
    trace_->OnChanged([this] { ShowTraceState(); });
  } else {
    for (QWidget* w : std::initializer_list<QWidget*>{traceCheck, tracePath, traceChoose}) {
      w->setEnabled(false);
    }
  }
  ShowTraceState();
  ShowDropped();
}

MonitorWindow::~MonitorWindow() {
  DetachLineSink(this);
  if (trace_) trace_->OnChanged({});
}

void MonitorWindow::showEvent(QShowEvent* event) {
  AttachLineSink(this);
  QWidget::showEvent(event);
}

void MonitorWindow::hideEvent(QHideEvent* event) {
  DetachLineSink(this);
  FlushPending();
  QWidget::hideEvent(event);
}

void MonitorWindow::OnLineEvent(const LineEvent& event) {
  pending_.push_back(event);
  // While paused the gathered events wait, within the same bound as the table.
  if (pending_.size() > model_.Capacity()) {
    const std::size_t excess = pending_.size() - model_.Capacity();
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(excess));
    model_.CountDropped(excess);
  }
  if (Paused() || flushTimer_->isActive()) return;
  // A lone event shows at once; events that follow within the interval wait for its end.
  const qint64 since = lastFlush_.isValid() ? lastFlush_.elapsed() : kRefreshMillis;
  flushTimer_->start(static_cast<int>(std::max<qint64>(0, kRefreshMillis - since)));
}

bool MonitorWindow::Paused() const {
  return pauseButton->isChecked();
}

void MonitorWindow::FlushPending() {
  if (Paused() || pending_.empty()) {
    ShowDropped();
    return;
  }
  std::vector<LineEvent> batch;
  batch.swap(pending_);
  model_.Append(std::move(batch));
  lastFlush_.start();
  ShowDropped();
}

void MonitorWindow::ShowDropped() {
  const std::uint64_t dropped = model_.Dropped();
  droppedLabel->setText(
      dropped == 0
          ? QString()
          : QString::fromUtf8("Старые события удалены: %1").arg(static_cast<qulonglong>(dropped)));
}

QString MonitorWindow::SelectedText() const {
  QModelIndexList rows = table->selectionModel()->selectedRows();
  std::sort(rows.begin(), rows.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  QString text;
  for (const QModelIndex& index : rows) text += model_.RowText(index.row()) + QLatin1Char('\n');
  return text;
}

void MonitorWindow::CopySelection() {
  const QString text = SelectedText();
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

QString MonitorWindow::WithTextExtension(const QString& path) {
  // A name without an extension gets .txt, as the results file's dialog gives it.
  return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".txt") : path;
}

bool MonitorWindow::SaveRows(const QString& path, QString& reason) const {
  QByteArray text;
  for (int row = 0; row < model_.rowCount(); ++row) {
    text += (model_.RowText(row) + QLatin1Char('\n')).toUtf8();
  }
  // A new file beside the old one, put in its place once whole: a full disk or any other
  // failure leaves the old file as it was and no partial one.
  errno = 0;
  if (ReplaceFileContents(QFile::encodeName(path).toStdString(), text.toStdString())) return true;
  reason = errno != 0 ? qt_error_string(errno)
                      : QString::fromUtf8("это не обычный файл, или запись в него запрещена");
  return false;
}

void MonitorWindow::SaveAs() {
  const QString path =
      QFileDialog::getSaveFileName(this, QString::fromUtf8("Сохранить обмен"), QString(),
                                   QString::fromUtf8("Текстовые документы (*.txt);;Все файлы (*)"));
  if (path.isEmpty()) return;
  const QString named = WithTextExtension(path);
  QString reason;
  if (!SaveRows(named, reason)) {
    ShowMessageBox(("Не удалось сохранить " + named + ": " + reason).toStdString());
  }
}

void MonitorWindow::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MonitorWindow::ShowTraceState() {
  if (!trace_) return;
  traceCheck->setChecked(trace_->Running());
  const QString path = QString::fromStdString(trace_->Settings().File);
  if (!tracePath->hasFocus() || tracePath->text().isEmpty()) tracePath->setText(path);
}

void MonitorWindow::ApplyTraceChoice() {
  // Both taken before either applies: applying one shows the trace's state in both.
  const bool wanted = traceCheck->isChecked();
  const std::string typed = tracePath->text().toStdString();
  if (!typed.empty() && typed != trace_->Settings().File) trace_->SetFile(typed);
  trace_->SetEnabled(wanted);
  ShowTraceState();
}

}  // namespace trevalo
