#include "app/ErrorBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <utility>

#include "core/Errors.h"

namespace trevalo {
namespace {
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}
QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}
bool shuttingDownNow = false;

void ModalBox(const std::string& text) {
  QWidget* owner = Owner();
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                  QString::fromUtf8(text), QMessageBox::Ok, owner);
  box.exec();
}
}  // namespace

MessageSink SetMessageSink(MessageSink sink) {
  return std::exchange(Sink(), std::move(sink));
}

QWidget* SetMessageOwner(QWidget* owner) {
  QWidget* previous = Owner();
  Owner() = owner;
  return previous;
}

bool SetShuttingDown(bool shuttingDown) {
  return std::exchange(shuttingDownNow, shuttingDown);
}

void ShowErrorBox(const std::string& text) {
  ShowMessageBox(WithFullStop(text));
}

void ShowMessageBox(const std::string& text) {
  if (Sink()) {
    Sink()(text);
  } else if (shuttingDownNow) {
    std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
  } else {
    ModalBox(text);
  }
}

void RunGuarded(const std::function<void()>& step) {
  // The box is shown outside the catch blocks: a box runs a nested event loop, and the next
  // handler it lets in must not run while this exception is still being handled.
  std::string message;
  try {
    step();
    return;
  } catch (const AppError& error) {
    message = error.what();
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "Unknown error";
  }
  try {
    ShowErrorBox(message);
  } catch (...) {
    // A failing sink must not let an exception into Qt's event loop either.
  }
}

}  // namespace trevalo
