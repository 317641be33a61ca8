#include "showdata/ReportText.h"

#include "util/ShiftJis.h"

namespace qzt {

void ReportText::Line(std::string_view sjis) {
  bytes_.append(sjis);
  bytes_.append("\r\n");
}

void ReportText::Utf8Line(std::string_view utf8) { Line(Utf8ToSjis(utf8)); }

void ReportText::Rule(std::size_t length) { Line(std::string(length, '-')); }

void ReportText::EmptyLine() { Line({}); }

std::string Sjis(std::string_view utf8) { return Utf8ToSjis(utf8); }

}  // namespace qzt
