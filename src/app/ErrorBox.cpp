#include "app/ErrorBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <utility>

#include "app/LinkStatusLine.h"
#include "core/Errors.h"
#include "serial/PortError.h"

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

void ModalBox(const std::string& text, const QString& detail) {
  QWidget* owner = Owner();
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                  QString::fromUtf8(text), QMessageBox::Ok, owner);
  box.setInformativeText(detail);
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

void ShowErrorBox(const std::string& text, const std::string& detail) {
  ShowMessageBox(WithFullStop(text), detail);
}

void ShowMessageBox(const std::string& text, const std::string& detail) {
  if (Sink()) {
    Sink()(text);
  } else if (shuttingDownNow) {
    std::fprintf(stderr, "%s: %s\n", kApplicationTitle, text.c_str());
    if (!detail.empty()) std::fprintf(stderr, "%s: %s\n", kApplicationTitle, detail.c_str());
  } else {
    ModalBox(text, QString::fromUtf8(detail));
  }
}

void RunGuarded(const std::function<void()>& step) {
  // The box is shown outside the catch blocks: a box runs a nested event loop, and the next
  // handler it lets in must not run while this exception is still being handled.
  std::string message;
  std::string detail;
  try {
    step();
    return;
  } catch (const EPortError& error) {
    // The port's failures say what the system said and about which device, below the text.
    message = error.what();
    detail = PortErrorDetail(error.Cause()).toStdString();
  } catch (const AppError& error) {
    message = error.what();
  } catch (const std::exception& error) {
    message = error.what();
  } catch (...) {
    message = "Unknown error";
  }
  try {
    ShowErrorBox(message, detail);
  } catch (...) {
    // A failing sink must not let an exception into Qt's event loop either.
  }
}

}  // namespace trevalo
