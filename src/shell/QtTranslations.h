#pragma once
// Qt's own dialogs (file dialogs, questions, input boxes) speak Japanese like the rest of the
// program, whatever language the desktop is set to.
#include <QTranslator>
#include <memory>

namespace qzt::shell {

// Loads Qt's Japanese texts and installs them in the application. The caller keeps the
// translator for as long as it is to apply; null when the translations are not installed.
std::unique_ptr<QTranslator> InstallJapaneseQtTexts();

}  // namespace qzt::shell
