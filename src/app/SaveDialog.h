#pragma once
// Qt's save-file dialog as the windows' logic asks for it.
#include <QString>
#include <string>

#include "form/SaveDialogRequest.h"

class QWidget;

namespace trevalo {

// "Description|*.ext|..." into Qt's "Description (*.ext);;...".
QString QtNameFilters(const QString& filter);

// The dialog over owner; the confirmed path, "" when cancelled.
std::string AskSavePath(QWidget* owner, const SaveDialogRequest& request);

}  // namespace trevalo
