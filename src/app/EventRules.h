#pragma once
// When and how the window's handlers run, as the program's handlers were written to expect:
// a list runs its handler only on the user's pick, check boxes and radio buttons also on the
// program's own changes, every entry from the event loop runs under the error guard, and a
// close that comes while an entry runs (inside a wait or a box) is finished once it returns.
#include <QObject>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;
class QEvent;
class QLineEdit;
class QTimer;
class QWidget;

namespace trevalo {

class EventRules : public QObject {
 public:
  EventRules() = default;
  EventRules(const EventRules&) = delete;
  EventRules& operator=(const EventRules&) = delete;

  // Connections. Each handler runs through Dispatch.
  // The user's pick of an item (mouse or keyboard); a selection made by the program runs nothing.
  void OnPick(QComboBox* list, std::function<void(int position)> handler);
  // Every change of a check box's state, by the user or the program.
  void OnToggle(QAbstractButton* box, std::function<void()> handler);
  // A radio button becoming checked, by the user or the program; unchecking runs nothing.
  void OnChecked(QAbstractButton* radio, std::function<void()> handler);
  // A click (the mouse, Space, or Enter and the keypad's Enter on the focused button); one that
  // comes while the same button's handler still runs is ignored.
  void OnClick(QAbstractButton* button, std::function<void()> handler);
  // Enter and the keypad's Enter on the focused button click it, for a button clicked otherwise.
  void ClickOnEnter(QAbstractButton* button);
  // Every change of the text, typed or set by the program.
  void OnTextChange(QLineEdit* edit, std::function<void()> handler);
  void OnTimeout(QTimer* timer, std::function<void()> handler);
  // Every key pressed in the widget, before the widget's own editing, which still gets it.
  void OnKeyDown(QWidget* widget, std::function<void(int key)> handler);

  // Runs a handler set off by a control: as an entry point when the user set it off; when a
  // change made by the program (inside ProgramChange) set it off, its error belongs to the
  // code that made the change, as if the handler had been called from there.
  void Dispatch(const std::function<void()>& handler);
  // Makes a change whose handlers run nested; raises the first error they raised.
  void ProgramChange(const std::function<void()>& change);
  // Runs an entry point from the event loop under the error guard. A close requested while
  // entry points run is finished when the outermost one returns.
  void RunEntry(const std::function<void()>& step);

  // The step that ends the window (the program's shutdown); it runs once, unguarded.
  void SetFinishClose(std::function<void()> finish) { finish_ = std::move(finish); }
  // The user closed the window: finished now, or once the running entry points are done.
  void RequestClose();
  bool CloseRequested() const { return closeRequested_; }
  // The close has been finished.
  bool Closed() const { return closed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FinishClose();

  int running_ = 0;
  int programChange_ = 0;
  std::exception_ptr pendingError_;
  bool closeRequested_ = false;
  bool closed_ = false;
  std::function<void()> finish_;
  std::vector<std::pair<QObject*, std::function<void(int)>>> keyHandlers_;
  std::vector<QObject*> clickButtons_;
};

}  // namespace trevalo
