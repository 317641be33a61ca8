#pragma once
// The adjustment log on disk ("SNTPC.LOG"): one entry a line, CR LF, Shift-JIS. Each new
// line is appended and flushed when it happens; a trimmed or cleared log replaces the file
// in one rename, so a crash leaves either the old or the new file, never a half.
#include <optional>
#include <string>
#include <vector>

namespace qzt {

// The lines of the file; nullopt when it cannot be read. `complete` is false when the last
// line has no line end (a write cut short), so that the next append starts a line of its own.
std::optional<std::vector<std::string>> ReadSntpLogFile(const std::string& path, bool* complete);

bool AppendSntpLogLine(const std::string& path, const std::string& line);

bool WriteSntpLogFile(const std::string& path, const std::vector<std::string>& lines);

}  // namespace qzt
