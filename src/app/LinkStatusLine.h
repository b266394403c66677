#pragma once
// The state of the link without a box: a read-only line on the "COM порт" page below the line
// settings. FormLogic says what it reads (form/LinkTexts.h).
#include <QLabel>
#include <QString>

#include "form/LinkTexts.h"

namespace trevalo {

class LinkStatusLine : public QLabel {
 public:
  explicit LinkStatusLine(QWidget* page);

  // Shows first, cut in the middle to fit, then rest; the tool tip is tip. Both empty: clear.
  void ShowRows(const QString& first, const QString& rest, const QString& tip);
};

}  // namespace trevalo
