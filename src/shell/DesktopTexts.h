#pragma once
// Texts the desktop dialogs need in their own form: file filters and help page names.
#include <QString>
#include <string>
#include <string_view>

namespace qzt::shell {

// The program's UTF-8 text as a QString.
inline QString Q(std::string_view s) { return QString::fromUtf8(s.data(), int(s.size())); }

// "description (*.txt)|*.TXT|..." as Qt's "description (*.TXT);;...": the pattern after each
// '|' is the one that counts (matching ignores case).
QString QtFileFilter(std::string_view filter);

// The help page of a context: folder + "help/" + context + ".html"; context 0 is
// "help/index.html", the table of contents.
std::string HelpPagePath(const std::string& programFolder, int context);

}  // namespace qzt::shell
