#pragma once
// A settings file with the classic INI rules the stored files were written with:
// section and key names ignore case, every write reaches the disk at once, lines this
// class does not understand (comments, blank lines, stray text) stay where they are.
// The file is Shift-JIS on disk and UTF-8 here.
//
// Every call looks at the file first and reads it again when it changed on disk (another
// program, or a data set copied over it), so reads always see the file as it is now.
// A file that is there but cannot be read (no permission, a folder, a FIFO) reads as empty
// and is never written: Problem() tells why.
// Not thread-safe: use one object from one thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/FileIo.h"

namespace qzt {

class IniFile {
 public:
  explicit IniFile(std::string path);  // reads the file if it exists

  const std::string& Path() const;
  // Why the file could not be read as it is now: Kind::None when it was read or does not
  // exist yet.
  FileProblem Problem() const;

  // A missing file, section or key gives `def`.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Decimal with an optional sign, or hexadecimal as "0x..." or "$..."; anything else
  // (empty, trailing text, out of range) gives `def`.
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  // Stored as an integer: non-zero is true.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  // Each write rewrites the whole file (temporary file + rename). False when the file
  // cannot be written or could not be read, or when a name or value would break the line structure (a line
  // break anywhere, '=' in a key, ']' in a section name, an empty key or section).
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool WriteInteger(std::string_view section, std::string_view key, int value);
  bool WriteBool(std::string_view section, std::string_view key, bool value);  // "1"/"0"

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;

  // Writes the whole file again.
  bool Flush();

 private:
  struct Line {
    std::string text;     // the line as it stands in the file (UTF-8, no line end)
    std::string section;  // for a section header: its name
    std::string key;      // for a key line: its name; empty for any other line
    bool isSection = false;
  };
  struct DiskState {
    bool exists = false;  // something is there under the name, readable or not
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeSec = 0, mtimeNsec = 0;
    bool operator==(const DiskState&) const = default;
  };

  void RefreshIfChanged(bool force = false) const;
  void Parse(std::string_view utf8) const;
  DiskState StatFile() const;
  // Index of the section header line, or -1.
  int FindSection(std::string_view section) const;
  // Index of the key's line inside the section that starts at `header`, or -1.
  int FindKey(int header, std::string_view key) const;
  // Index one past the section's last line that is not blank.
  int SectionInsertPoint(int header) const;
  const Line* FindValueLine(std::string_view section, std::string_view key) const;

  std::string path_;
  mutable std::vector<Line> lines_;
  mutable DiskState known_;
  mutable FileProblem problem_;
};

}  // namespace qzt
