// The picture area of the main window: holds the opened picture at its own size and paints it
// scaled to fill the whole area, its proportions not kept, with the outlines of read symbols.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <array>
#include <vector>

namespace kelvaro {

// Four corners going round a symbol, in the picture's own coordinates (origin at its top-left
// corner, y down, pixel centres at +0.5).
using SymbolOutline = std::array<QPointF, 4>;

inline const QColor kOutlineColour{255, 0, 200};

class StretchedImage : public QWidget {
 public:
  using QWidget::QWidget;

  bool HasPicture() const { return !picture_.isNull(); }
  const QImage& Picture() const { return picture_; }
  // A new picture, or none, also drops the outlines.
  void SetPicture(const QImage& picture);
  void ClearPicture();

  // One a symbol, drawn over the picture, which itself stays as it is.
  void SetOutlines(std::vector<SymbolOutline> outlines);
  void ClearOutlines();
  const std::vector<SymbolOutline>& Outlines() const { return outlines_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QPixmap shown_;  // the picture scaled to the area, made once rather than at every paint
  std::vector<SymbolOutline> outlines_;
};

}  // namespace kelvaro
