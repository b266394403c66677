#include "app/EventRules.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "app/ErrorBox.h"

namespace trevalo {

void EventRules::OnPick(QComboBox* list, std::function<void(int)> handler) {
  // activated, not currentIndexChanged: setCurrentIndex from the program must stay silent.
  connect(list, &QComboBox::activated, this, [this, handler = std::move(handler)](int position) {
    Dispatch([&handler, position] { handler(position); });
  });
}

void EventRules::OnToggle(QAbstractButton* box, std::function<void()> handler) {
  connect(box, &QAbstractButton::toggled, this,
          [this, handler = std::move(handler)] { Dispatch(handler); });
}

void EventRules::OnChecked(QAbstractButton* radio, std::function<void()> handler) {
  connect(radio, &QAbstractButton::toggled, this, [this, handler = std::move(handler)](bool on) {
    if (on) Dispatch(handler);
  });
}

void EventRules::OnClick(QAbstractButton* button, std::function<void()> handler) {
  // A click on a button whose own handler is still running (inside its wait) is dropped, so a
  // quick second click cannot nest a second request inside the first; other buttons still work.
  auto running = std::make_shared<bool>(false);
  connect(button, &QAbstractButton::clicked, this, [this, running, handler = std::move(handler)] {
    if (*running) return;
    // Held here too: the flag outlives the connection should the handler end it.
    const std::shared_ptr<bool> flag = running;
    *flag = true;
    const std::unique_ptr<bool, void (*)(bool*)> done(flag.get(), [](bool* f) { *f = false; });
    Dispatch(handler);
  });
  ClickOnEnter(button);
}

void EventRules::ClickOnEnter(QAbstractButton* button) {
  clickButtons_.push_back(button);
  button->installEventFilter(this);
}

void EventRules::OnTextChange(QLineEdit* edit, std::function<void()> handler) {
  connect(edit, &QLineEdit::textChanged, this,
          [this, handler = std::move(handler)] { Dispatch(handler); });
}

void EventRules::OnTimeout(QTimer* timer, std::function<void()> handler) {
  connect(timer, &QTimer::timeout, this,
          [this, handler = std::move(handler)] { Dispatch(handler); });
}

void EventRules::OnKeyDown(QWidget* widget, std::function<void(int)> handler) {
  keyHandlers_.emplace_back(widget, std::move(handler));
  widget->installEventFilter(this);
}

bool EventRules::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* press = static_cast<QKeyEvent*>(event);
    const int key = press->key();
    // Enter and the keypad's Enter click the focused button, as Space does; held down, once.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        std::find(clickButtons_.begin(), clickButtons_.end(), watched) != clickButtons_.end()) {
      if (!press->isAutoRepeat()) static_cast<QAbstractButton*>(watched)->click();
      return true;
    }
    for (const auto& [widget, handler] : keyHandlers_) {
      if (widget == watched) RunEntry([&handler, key] { handler(key); });
    }
  }
  // Every key, Enter included, goes on to the widget's own editing.
  return QObject::eventFilter(watched, event);
}

void EventRules::Dispatch(const std::function<void()>& handler) {
  if (programChange_ == 0) {
    RunEntry(handler);
    return;
  }
  try {
    handler();
  } catch (...) {
    if (!pendingError_) pendingError_ = std::current_exception();
  }
}

void EventRules::ProgramChange(const std::function<void()>& change) {
  ++programChange_;
  try {
    change();
  } catch (...) {
    --programChange_;
    throw;
  }
  --programChange_;
  if (pendingError_) {
    std::exception_ptr error = pendingError_;
    pendingError_ = nullptr;
    std::rethrow_exception(error);
  }
}

void EventRules::RunEntry(const std::function<void()>& step) {
  ++running_;
  RunGuarded(step);
  --running_;
  if (running_ == 0 && closeRequested_ && !closed_) FinishClose();
}

void EventRules::RequestClose() {
  if (closeRequested_) return;
  closeRequested_ = true;
  // An entry inside its wait finishes first, as it would have had the window stayed.
  if (running_ == 0) FinishClose();
}

void EventRules::FinishClose() {
  closed_ = true;
  if (finish_) finish_();
}

}  // namespace trevalo
