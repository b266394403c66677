#include "app/monitor/MonitorCellPainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace trevalo {
namespace {
// The gap between a cell's edge and its text, as the style leaves it.
constexpr int kMargin = 3;
}  // namespace

const QStaticText& MonitorCellPainter::Laid(const QString& text, const QFont& font,
                                            int width) const {
  Key key{text, font, width};
  auto found = cache_.constFind(key);
  if (found != cache_.constEnd()) return *found;
  if (cache_.size() >= kCachedTexts) cache_.clear();
  QStaticText laid(width < 0 ? text : QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
  laid.setTextFormat(Qt::PlainText);
  laid.setPerformanceHint(QStaticText::AggressiveCaching);
  laid.prepare(QTransform(), font);
  return *cache_.insert(std::move(key), std::move(laid));
}

void MonitorCellPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const QPalette::ColorGroup group =
      option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  if (selected) {
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
  } else if (option.features.testFlag(QStyleOptionViewItem::Alternate)) {
    painter->fillRect(option.rect, option.palette.brush(group, QPalette::AlternateBase));
  }

  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return;
  const QVariant fontData = index.data(Qt::FontRole);
  const QFont font = fontData.isValid() ? qvariant_cast<QFont>(fontData) : option.font;
  const QRect area = option.rect.adjusted(kMargin, 0, -kMargin, 0);
  if (area.width() <= 0) return;

  const QStaticText* laid = &Laid(text, font, -1);
  if (laid->size().width() > area.width()) laid = &Laid(text, font, area.width());

  QColor color = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  if (!selected) {
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QBrush>()) color = qvariant_cast<QBrush>(foreground).color();
  }
  painter->save();
  painter->setClipRect(option.rect);
  painter->setFont(font);
  painter->setPen(color);
  const int top = area.top() + (area.height() - QFontMetrics(font).height()) / 2;
  painter->drawStaticText(QPoint(area.left(), top), *laid);
  painter->restore();
}

}  // namespace trevalo
