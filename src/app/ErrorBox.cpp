#include "app/ErrorBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace trevalo {
namespace {
QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}
// The boxes open now, innermost last.
std::vector<QMessageBox*>& OpenBoxes() {
  static std::vector<QMessageBox*> boxes;
  return boxes;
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
  OpenBoxes().push_back(&box);
  box.exec();
  OpenBoxes().pop_back();
}

void CloseInnermostBox() {
  if (!OpenBoxes().empty()) OpenBoxes().back()->done(QMessageBox::Ok);
}

}  // namespace trevalo
