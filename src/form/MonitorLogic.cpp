#include "form/MonitorLogic.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "form/Clock.h"
#include "form/ErrorBox.h"
#include "form/TraceControl.h"
#include "settings/ReplaceFile.h"

namespace trevalo {

using Column = MonitorBuffer::Column;

MonitorLogic::MonitorLogic(MonitorView& view, TraceControl& trace, std::size_t capacity)
    : view_(view), trace_(trace), rows_(capacity) {
  trace_.OnChanged([this] { ShowTraceState(); });
  ShowTraceState();
  ShowDropped();
}

MonitorLogic::~MonitorLogic() {
  if (attached_) DetachLineSink(this);
  trace_.OnChanged({});
}

const char* MonitorLogic::Caption(MonitorControl control) {
  switch (control) {
    case MonitorControl::kPause:
      return "Пауза";
    case MonitorControl::kClear:
      return "Очистить";
    case MonitorControl::kCopy:
      return "Копировать";
    case MonitorControl::kSave:
      return "Сохранить…";
    case MonitorControl::kTraceCheck:
      return "Записывать журнал обмена в файл:";
    case MonitorControl::kTraceChoose:
      return "…";
    default:
      return "";
  }
}

int MonitorLogic::ColumnWidth(int column, int digitWidth) {
  switch (column) {
    case Column::kTime:
      return digitWidth * 14;
    case Column::kPort:
      return digitWidth * 7;
    case Column::kDirection:
      return digitWidth * 3;
    case Column::kHex:
      // An 18-byte record whole: 18 pairs and their spaces.
      return digitWidth * 54 + 12;
    case Column::kText:
      return digitWidth * 30;
    default:
      return digitWidth * 40;
  }
}

void MonitorLogic::Shown() {
  // Listens while shown only.
  if (!attached_) AttachLineSink(this);
  attached_ = true;
}

void MonitorLogic::Hidden() {
  if (attached_) DetachLineSink(this);
  attached_ = false;
  FlushPending();
}

void MonitorLogic::Clicked(MonitorControl control) {
  switch (control) {
    case MonitorControl::kClear:
      Clear();
      break;
    case MonitorControl::kCopy:
      Copy();
      break;
    case MonitorControl::kSave:
      SaveAs();
      break;
    case MonitorControl::kTraceChoose:
      ChooseTraceFile();
      break;
    default:
      break;
  }
}

void MonitorLogic::Toggled(MonitorControl control) {
  if (control == MonitorControl::kTraceCheck) {
    ApplyTraceChoice();
    return;
  }
  if (control != MonitorControl::kPause) return;
  paused_ = view_.Checked(MonitorControl::kPause);
  // The pressed button looks much like the released one; its text tells the state.
  view_.SetText(MonitorControl::kPause, paused_ ? "Продолжить" : Caption(MonitorControl::kPause));
  if (!paused_) FlushPending();
}

void MonitorLogic::PathEntered() {
  TakeTypedTraceFile();
}

void MonitorLogic::RefreshDue() {
  refreshTimerRunning_ = false;
  FlushPending();
}

bool MonitorLogic::KeyPressed(const KeyPress& press) {
  switch (press.key) {
    case Key::kCopy:
      Copy();
      return true;
    case Key::kEscape:
      view_.Hide();
      return true;
    case Key::kEnter:
    case Key::kKeypadEnter:
      // Enter in the path field takes the path, as leaving the field does.
      if (!view_.HasFocus(MonitorControl::kTracePath)) return false;
      TakeTypedTraceFile();
      return true;
    default:
      return false;
  }
}

std::string MonitorLogic::CellText(std::size_t row, int column) const {
  if (row >= rows_.Size()) return {};
  return MonitorCellText(rows_.At(row), column);
}

RowColour MonitorLogic::Colour(std::size_t row) const {
  if (row >= rows_.Size()) return {};
  switch (rows_.At(row).direction) {
    case LineDirection::kSent:
      return {false, 0x1f, 0x4e, 0x9c};
    case LineDirection::kDiscarded:
    case LineDirection::kDropped:
      return {false, 0x80, 0x80, 0x80};
    case LineDirection::kRecord:
      return {false, 0x1a, 0x6b, 0x2a};
    case LineDirection::kEvent:
      return {false, 0xa0, 0x30, 0x00};
    case LineDirection::kReceived:
      break;
  }
  return {};
}

void MonitorLogic::OnLineEvent(const LineEvent& event) {
  pending_.push_back(event);
  // While paused the gathered events wait, within the same bound as the list.
  if (pending_.size() > rows_.Capacity()) {
    const std::size_t excess = pending_.size() - rows_.Capacity();
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(excess));
    rows_.CountDropped(excess);
  }
  if (paused_ || refreshTimerRunning_) return;
  // A lone event shows at once; events that follow within the interval wait for its end.
  const std::uint32_t since = flushedOnce_ ? TickCount() - lastFlush_ : kRefreshMillis;
  refreshTimerRunning_ = true;
  view_.StartRefreshTimer(since >= kRefreshMillis ? 0 : kRefreshMillis - since);
}

void MonitorLogic::FlushPending() {
  if (paused_ || pending_.empty()) {
    ShowDropped();
    return;
  }
  // Followed while the last row is in view.
  const bool following = view_.LastRowInView();
  std::vector<LineEvent> batch;
  batch.swap(pending_);
  const MonitorBuffer::BatchPlan plan = rows_.PlanFor(batch.size());
  rows_.Append(std::move(batch), plan);
  view_.RowsChanged(plan.dropOldest, plan.adding);
  if (following && rows_.Size() > 0) view_.ShowLastRow();
  lastFlush_ = TickCount();
  flushedOnce_ = true;
  ShowDropped();
}

void MonitorLogic::Clear() {
  pending_.clear();
  rows_.Clear();
  view_.RowsCleared();
  ShowDropped();
}

void MonitorLogic::ShowDropped() {
  const std::uint64_t dropped = rows_.Dropped();
  view_.SetText(
      MonitorControl::kDropped,
      dropped == 0 ? std::string() : "Старые события удалены: " + std::to_string(dropped));
}

std::string MonitorLogic::SelectedText() const {
  std::vector<std::size_t> selected = view_.SelectedRows();
  std::sort(selected.begin(), selected.end());
  std::string text;
  for (std::size_t row : selected) {
    if (row >= rows_.Size()) continue;
    text += MonitorRowText(rows_.At(row));
    text += '\n';
  }
  return text;
}

void MonitorLogic::Copy() {
  const std::string text = SelectedText();
  if (!text.empty()) view_.SetClipboard(text);
}

std::string MonitorLogic::WithTextExtension(const std::string& path) {
  // A name without an extension gets .txt, as the results file's dialog gives it.
  const std::size_t name = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  const bool hasExtension = dot != std::string::npos &&
                            (name == std::string::npos || dot > name + 1) && dot + 1 < path.size();
  return hasExtension ? path : path + ".txt";
}

bool MonitorLogic::SaveRows(const std::string& path, std::string& reason) const {
  std::string text;
  for (std::size_t row = 0; row < rows_.Size(); ++row) {
    text += MonitorRowText(rows_.At(row));
    text += '\n';
  }
  // A new file beside the old one, put in its place once whole: a full disk or any other
  // failure leaves the old file as it was and no partial one.
  errno = 0;
  if (ReplaceFileContents(path, text)) return true;
  reason = errno != 0 ? std::string(std::strerror(errno))
                      : "это не обычный файл, или запись в него запрещена";
  return false;
}

void MonitorLogic::SaveAs() {
  SaveDialogRequest request;
  request.title = "Сохранить обмен";
  request.filter = "Текстовые документы (*.txt)|*.txt|Все файлы (*)|*.*";
  request.defaultExt = "txt";
  // A file that exists is asked about, then replaced.
  request.confirmOverwrite = true;
  const std::string path = view_.AskSavePath(request);
  if (path.empty()) return;
  const std::string named = WithTextExtension(path);
  std::string reason;
  if (!SaveRows(named, reason)) ShowMessageBox("Не удалось сохранить " + named + ": " + reason);
}

void MonitorLogic::ShowTraceState() {
  view_.SetChecked(MonitorControl::kTraceCheck, trace_.Running());
  // A path being typed is left alone.
  if (!view_.HasFocus(MonitorControl::kTracePath) ||
      view_.Text(MonitorControl::kTracePath).empty()) {
    view_.SetText(MonitorControl::kTracePath, trace_.Settings().File);
  }
}

void MonitorLogic::ApplyTraceChoice() {
  // Both taken before either applies: applying one shows the trace's state in both.
  const bool wanted = view_.Checked(MonitorControl::kTraceCheck);
  const std::string typed = view_.Text(MonitorControl::kTracePath);
  if (!typed.empty() && typed != trace_.Settings().File) trace_.SetFile(typed);
  trace_.SetEnabled(wanted);
  ShowTraceState();
}

void MonitorLogic::TakeTypedTraceFile() {
  const std::string typed = view_.Text(MonitorControl::kTracePath);
  if (typed == trace_.Settings().File) return;
  trace_.SetFile(typed);
  ShowTraceState();
}

void MonitorLogic::ChooseTraceFile() {
  SaveDialogRequest request;
  request.title = "Журнал обмена";
  request.name = view_.Text(MonitorControl::kTracePath);
  request.filter = "Журналы (*.log)|*.log|Все файлы (*)|*.*";
  const std::string chosen = view_.AskSavePath(request);
  if (chosen.empty()) return;
  view_.SetText(MonitorControl::kTracePath, chosen);
  trace_.SetFile(chosen);
  ShowTraceState();
}

}  // namespace trevalo
