// The real dialog and the translation of the classic filter into Qt's.
#include "app/open_dialog.h"

#include <QFileDialog>
#include <QStringList>

namespace kelvaro {

QString QtNameFilters(const QString& classicFilter) {
  const QStringList parts = classicFilter.split('|');
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    entries << parts[i] + QStringLiteral(" (") + patterns + ')';
  }
  return entries.join(QStringLiteral(";;"));
}

std::optional<QString> OpenDialog::AskUser(QWidget* parent, const QString& filter) {
  const QString name =
      QFileDialog::getOpenFileName(parent, QString(), QString(), QtNameFilters(filter), nullptr,
                                   QFileDialog::HideNameFilterDetails);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace kelvaro
