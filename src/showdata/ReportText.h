#pragma once
// Line collector shared by the report builders: Shift-JIS lines ended by CR LF.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace qzt {

class ReportText {
 public:
  // Appends one line of Shift-JIS bytes and the line end.
  void Line(std::string_view sjis);
  // Appends a line given in UTF-8 (fixed titles and headers).
  void Utf8Line(std::string_view utf8);
  void Rule(std::size_t length);  // a line of `length` hyphen-minus characters
  void EmptyLine();
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

// A fixed text of the reports, written in UTF-8 in the source, as Shift-JIS bytes.
std::string Sjis(std::string_view utf8);

}  // namespace qzt
