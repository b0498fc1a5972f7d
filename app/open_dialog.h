// The Open dialog of the main window: the picture filter in its classic "name|patterns|..." form,
// and a replaceable chooser so that tests answer the dialog without showing it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kelvaro {

// PNG comes last so that the first choice, selected at first, is still "All".
inline constexpr char kPictureFilter[] =
    "All (*.jpg;*.jpeg;*.bmp;*.gif;*.png)|*.jpg;*.jpeg;*.bmp;*.gif;*.png|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "Gif (*.gif)|*.gif|PNG Image File (*.png)|*.png";

// Qt's name filters for a classic filter: one entry per name, the first selected at first. Qt
// takes an entry's patterns from its last parenthesis, so each name is followed by its patterns
// in Qt's space-separated form, which the dialog hides, and the name is shown as written.
QString QtNameFilters(const QString& classicFilter);

class OpenDialog {
 public:
  // The chosen file name, or nothing when the user cancels.
  using Chooser = std::function<std::optional<QString>(QWidget* parent, const QString& filter)>;

  QString filter = QString::fromUtf8(kPictureFilter);
  Chooser chooser = AskUser;

  std::optional<QString> Execute(QWidget* parent) const { return chooser(parent, filter); }

  // QFileDialog::getOpenFileName with the filter; an empty answer is a cancel.
  static std::optional<QString> AskUser(QWidget* parent, const QString& filter);
};

}  // namespace kelvaro
