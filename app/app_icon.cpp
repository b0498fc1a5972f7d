// The icon lives in the library's resources; a static library must register them by hand.
#include "app/app_icon.h"

#include <QtGlobal>

static void RegisterIconResource() {
  Q_INIT_RESOURCE(kelvaro);
}

namespace kelvaro {

QPixmap ApplicationIconPixmap() {
  RegisterIconResource();
  return QPixmap(QStringLiteral(":/kelvaro/kelvaro.png"));
}

QIcon ApplicationIcon() {
  QIcon icon(ApplicationIconPixmap());
  for (const int size : kIconSizes) {
    if (size != 32) icon.addFile(QStringLiteral(":/kelvaro/icons/kelvaro-%1.png").arg(size));
  }
  return icon;
}

}  // namespace kelvaro
