// The picture area of the main window: holds the opened picture at its own size and paints it
// scaled to fill the whole area, its proportions not kept.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace kelvaro {

class StretchedImage : public QWidget {
 public:
  using QWidget::QWidget;

  bool HasPicture() const { return !picture_.isNull(); }
  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);
  void ClearPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QPixmap shown_;  // the picture scaled to the area, made once rather than at every paint
};

}  // namespace kelvaro
