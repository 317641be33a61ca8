/*
 * Both functions only build strings: one rewrites a '|' list of file filters for Qt, the other
 * joins a help path.
 */
#include "shell/DesktopTexts.h"

#include <QStringList>

namespace qzt::shell {

QString QtFileFilter(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), int(filter.size())).split(QChar('|'));
  QStringList filters;
  // Parts go in pairs, and an odd last part gets an empty pattern. "Logs (old)|*.log;*.txt"
  // becomes "Logs (*.log *.txt)".
  for (int i = 0; i < parts.size(); i += 2) {
    QString description = parts[i].trimmed();
    const QString pattern = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    if (pattern.isEmpty()) {
      if (!description.isEmpty()) filters << description;
      continue;
    }
    // Qt reads the patterns from the parentheses, so the description's own go.
    if (const qsizetype open = description.indexOf(QChar('(')); open >= 0)
      description = description.left(open).trimmed();
    QString patterns = pattern;
    patterns.replace(QChar(';'), QChar(' '));
    filters << (description.isEmpty() ? patterns : description + " (" + patterns + ")");
  }
  return filters.join(";;");
}

std::string HelpPagePath(const std::string& programFolder, int context) {
  // No separator is added, so programFolder has to end in '/'.
  return programFolder + "help/" + (context == 0 ? std::string("index") : std::to_string(context)) +
         ".html";
}

}  // namespace qzt::shell
