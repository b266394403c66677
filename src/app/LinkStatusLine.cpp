#include "app/LinkStatusLine.h"

#include "form/Controls.h"

namespace trevalo {

LinkStatusLine::LinkStatusLine(QWidget* page) : QLabel(page) {
  const ControlRect place = SpecOf(Control::lblLinkState).place;
  setGeometry(place.left, place.top, place.width, place.height);
  setFrameShape(QFrame::Box);
  setFrameShadow(QFrame::Sunken);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setContentsMargins(4, 2, 4, 2);
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void LinkStatusLine::ShowRows(const QString& first, const QString& rest, const QString& tip) {
  setToolTip(tip);
  if (first.isEmpty() && rest.isEmpty()) {
    clear();
    return;
  }
  // A long device name (a /dev/serial/by-id/ link) is cut in the middle to fit; the tip has all.
  const QString shortFirst =
      fontMetrics().elidedText(first, Qt::ElideMiddle, contentsRect().width());
  setText(shortFirst + rest);
}

}  // namespace trevalo
