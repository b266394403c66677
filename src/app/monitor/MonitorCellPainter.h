#pragma once
// How the monitor's cells are painted: the text of each cell laid out once and kept, so that a
// repaint of the visible rows (the view repaints them all whenever rows come or go) draws
// cached glyph runs instead of shaping every cell's text again, as the style's own item
// painting does several times per cell.
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace trevalo {

class MonitorCellPainter : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // Texts kept at most; the cache starts again when full (a screenful holds a few hundred).
  static constexpr int kCachedTexts = 4096;

 private:
  const QStaticText& Laid(const QString& text, const QFont& font, int width) const;

  struct Key {
    QString text;
    QFont font;
    int width;  // the width the text was cut to with an ellipsis, or -1 for the whole text
    bool operator==(const Key& other) const {
      return width == other.width && text == other.text && font == other.font;
    }
  };
  friend size_t qHash(const Key& key, size_t seed) {
    // The font is compared, not hashed: a view shows a font or two.
    return qHashMulti(seed, key.text, key.width);
  }
  mutable QHash<Key, QStaticText> cache_;
};

}  // namespace trevalo
