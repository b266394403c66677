#pragma once
// The error boxes in Qt: the modal QMessageBox the window shows for FormLogic, and its owner.
// Where texts go and how raised errors become boxes is form/ErrorBox.h.
#include <string>

#include "form/ErrorBox.h"

class QWidget;

namespace trevalo {

// The owner of the boxes while it is visible; nullptr before the window is shown.
QWidget* SetMessageOwner(QWidget* owner);

// A modal QMessageBox: the caption, the error icon, text, detail as its informative text, and
// an OK button.
void ShowModalBox(const std::string& caption, const std::string& text, const std::string& detail);
// Closes the innermost box ShowModalBox has open, as its OK button would.
void CloseInnermostBox();

}  // namespace trevalo
