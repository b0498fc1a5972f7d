// The dialog that asks where to save the decoded content, with a replaceable chooser so that
// tests answer it without showing it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace kelvaro {

class SaveDialog {
 public:
  // The chosen file name, or nothing when the user cancels; `suggested` is offered first.
  using Chooser = std::function<std::optional<QString>(QWidget* parent, const QString& suggested)>;

  Chooser chooser = AskUser;

  std::optional<QString> Execute(QWidget* parent, const QString& suggested) const {
    return chooser(parent, suggested);
  }

  // QFileDialog::getSaveFileName; an empty answer is a cancel.
  static std::optional<QString> AskUser(QWidget* parent, const QString& suggested);
};

}  // namespace kelvaro
