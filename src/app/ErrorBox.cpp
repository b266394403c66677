#include "app/ErrorBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace trevalo {
namespace {
QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}
}  // namespace

QWidget* SetMessageOwner(QWidget* owner) {
  QWidget* previous = Owner();
  Owner() = owner;
  return previous;
}

void ShowModalBox(const std::string& caption, const std::string& text, const std::string& detail) {
  QWidget* owner = Owner();
  if (owner != nullptr && !owner->isVisible()) owner = nullptr;
  QMessageBox box(QMessageBox::Critical, QString::fromUtf8(caption), QString::fromUtf8(text),
                  QMessageBox::Ok, owner);
  box.setInformativeText(QString::fromUtf8(detail));
  box.exec();
}

}  // namespace trevalo
