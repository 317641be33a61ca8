/*
 * Loads Qt's Japanese texts from Qt's own translations folder.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace qzt::shell {

std::unique_ptr<QTranslator> InstallJapaneseQtTexts() {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return nullptr;
  // The application does not own the translator; destroying it removes the texts again.
  QCoreApplication::installTranslator(translator.get());
  return translator;
}

}  // namespace qzt::shell
