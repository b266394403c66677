#include "form/MonitorBuffer.h"

#include <algorithm>

#include "serial/LineText.h"

namespace trevalo {

using Column = MonitorBuffer::Column;

const char* DirectionSymbol(LineDirection direction) {
  switch (direction) {
    case LineDirection::kSent:
      return "→";
    case LineDirection::kReceived:
      return "←";
    case LineDirection::kDiscarded:
      return "✕";
    case LineDirection::kRecord:
      return "⇐";
    case LineDirection::kDropped:
      return "⊘";
    case LineDirection::kEvent:
      break;
  }
  return "!";
}

std::string MonitorCellText(const LineEvent& event, int column) {
  const bool isEvent = event.direction == LineDirection::kEvent;
  switch (column) {
    case Column::kTime:
      return FormatEventTime(event.time);
    case Column::kPort:
      return "COM" + std::to_string(event.port);
    case Column::kDirection:
      return DirectionSymbol(event.direction);
    case Column::kHex:
      return isEvent ? std::string() : HexBytes(event.bytes);
    case Column::kText:
      return isEvent ? event.text : LineBytesText(event.bytes);
    case Column::kReading:
      return LineEventMeaning(event);
    default:
      return {};
  }
}

std::string MonitorRowText(const LineEvent& event) {
  std::vector<std::string> cells;
  for (int column = 0; column < Column::kColumnCount; ++column) {
    cells.push_back(MonitorCellText(event, column));
  }
  while (!cells.empty() && cells.back().empty()) cells.pop_back();
  std::string row;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) row += '\t';
    row += cells[i];
  }
  return row;
}

const char* MonitorColumnCaption(int column) {
  static const char* const kCaptions[Column::kColumnCount] = {"Время", "Порт",  "",
                                                              "Байты", "Текст", "Значение"};
  return column >= 0 && column < Column::kColumnCount ? kCaptions[column] : "";
}

MonitorBuffer::MonitorBuffer(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {}

MonitorBuffer::BatchPlan MonitorBuffer::PlanFor(std::size_t batchSize) const {
  BatchPlan plan;
  if (batchSize > capacity_) plan.skip = batchSize - capacity_;
  plan.adding = batchSize - plan.skip;
  if (rows_.size() + plan.adding > capacity_)
    plan.dropOldest = rows_.size() + plan.adding - capacity_;
  return plan;
}

void MonitorBuffer::Append(LineEvent&& event) {
  if (Full()) DropOldest(1);
  rows_.push_back(std::move(event));
}

void MonitorBuffer::Append(std::vector<LineEvent>&& batch, const BatchPlan& plan) {
  dropped_ += plan.skip;
  DropOldest(plan.dropOldest);
  for (std::size_t i = plan.skip; i < batch.size(); ++i) rows_.push_back(std::move(batch[i]));
}

void MonitorBuffer::DropOldest(std::size_t count) {
  if (count == 0) return;
  rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count));
  dropped_ += count;
}

void MonitorBuffer::Clear() {
  rows_.clear();
  dropped_ = 0;
}

}  // namespace trevalo
