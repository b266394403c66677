#pragma once
// When and how the window's handlers run, as the program's handlers were written to expect:
// every entry from the event loop runs under the error guard; a handler set off by a change the
// program itself made runs nested, its error belonging to the code that made the change; and a
// close that comes while an entry runs (inside a wait or a box) is finished once it returns.
#include <exception>
#include <functional>
#include <utility>

namespace trevalo {

class EventRules {
 public:
  EventRules() = default;
  EventRules(const EventRules&) = delete;
  EventRules& operator=(const EventRules&) = delete;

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

 private:
  void FinishClose();

  int running_ = 0;
  int programChange_ = 0;
  std::exception_ptr pendingError_;
  bool closeRequested_ = false;
  bool closed_ = false;
  std::function<void()> finish_;
};

}  // namespace trevalo
