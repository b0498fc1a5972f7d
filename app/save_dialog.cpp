// The real save dialog.
#include "app/save_dialog.h"

#include <QFileDialog>

namespace kelvaro {

std::optional<QString> SaveDialog::AskUser(QWidget* parent, const QString& suggested) {
  const QString name = QFileDialog::getSaveFileName(parent, QString(), suggested);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace kelvaro
