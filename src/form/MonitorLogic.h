#pragma once
// "Монитор обмена": every byte each way with its time and meaning, in rows bounded by
// MonitorBuffer, taken into the list at a steady pace; pausing, clearing, copying and saving
// the rows; switching the trace file. While the window is shown it listens to the link's tap;
// hidden, it costs nothing. A MonitorView shows it.
#include <cstdint>
#include <string>
#include <vector>

#include "form/Keys.h"
#include "form/MonitorBuffer.h"
#include "form/MonitorView.h"
#include "serial/LineTap.h"

namespace trevalo {

class TraceControl;

// A row's text colour; `standard` for the toolkit's own.
struct RowColour {
  bool standard = true;
  unsigned char red = 0, green = 0, blue = 0;
};

class MonitorLogic : private LineSink {
 public:
  // trace: the program's trace file, switched from this window.
  MonitorLogic(MonitorView& view, TraceControl& trace,
               std::size_t capacity = MonitorBuffer::kCapacity);
  ~MonitorLogic() override;
  MonitorLogic(const MonitorLogic&) = delete;
  MonitorLogic& operator=(const MonitorLogic&) = delete;

  static constexpr const char* kTitle = "Монитор обмена";
  // The window's first size, at 96 dpi, and its distance from the main window.
  static constexpr int kWidth = 1100;
  static constexpr int kHeight = 420;
  static constexpr int kGap = 8;
  // How often at most the list takes new rows in while they come: the list repaints every
  // visible row whenever rows come in.
  static constexpr std::uint32_t kRefreshMillis = 500;

  // The captions of the controls as they are made.
  static const char* Caption(MonitorControl control);
  // A column's width at first, in pixels, from the width of the digit 0 in the column's font
  // (the byte column's font is a fixed-width one).
  static int ColumnWidth(int column, int digitWidth);

  // What the user (or the toolkit) did.
  void Shown();
  void Hidden();
  void Clicked(MonitorControl control);
  void Toggled(MonitorControl control);
  // The user is done with the trace path (left the field, or pressed Enter in it).
  void PathEntered();
  void RefreshDue();
  // A key pressed anywhere in the window; whether it was handled.
  bool KeyPressed(const KeyPress& press);

  // The rows for the list.
  std::size_t RowCount() const { return rows_.Size(); }
  std::string CellText(std::size_t row, int column) const;
  RowColour Colour(std::size_t row) const;
  // Rows dropped since the last Clear.
  std::uint64_t Dropped() const { return rows_.Dropped(); }
  const LineEvent& EventAt(std::size_t row) const { return rows_.At(row); }
  bool Paused() const { return paused_; }

  // Moves the events that came in since the last update into the list now.
  void FlushPending();
  // The selected rows as text, one line each, in order.
  std::string SelectedText() const;
  // Writes every row as text (UTF-8) in place of the file in one step; false with the system's
  // reason when it cannot be written, the old file left as it was.
  bool SaveRows(const std::string& path, std::string& reason) const;
  // The save dialog's name with .txt added where it has no extension.
  static std::string WithTextExtension(const std::string& path);

 private:
  void OnLineEvent(const LineEvent& event) override;
  void ShowDropped();
  void ShowTraceState();
  void ApplyTraceChoice();
  void TakeTypedTraceFile();
  void ChooseTraceFile();
  void Copy();
  void SaveAs();
  void Clear();

  MonitorView& view_;
  TraceControl& trace_;
  MonitorBuffer rows_;
  std::vector<LineEvent> pending_;
  bool attached_ = false;
  bool paused_ = false;
  bool refreshTimerRunning_ = false;
  bool flushedOnce_ = false;
  std::uint32_t lastFlush_ = 0;
};

}  // namespace trevalo
