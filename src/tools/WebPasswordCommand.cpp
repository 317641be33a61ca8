/*
 * Reads a password twice from stdin, checks it, hashes it and writes the hash to the INI file of
 * the given folder. ReadPassword hides what is typed on a terminal, while piped input is read
 * without prompts. The INI file is written last, so a refusal on the way leaves it as it was.
 */
#include "tools/WebPasswordCommand.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>

#include "util/FileIo.h"
#include "util/IniFile.h"
#include "web/PasswordHash.h"
#include "web/WebSettings.h"

namespace qzt {
namespace {

constexpr std::size_t kMaxPassword = 1024;

// One line from stdin, without its line end; on a terminal the typing is not shown.
std::optional<std::string> ReadPassword(const char* prompt) {
  const bool terminal = ::isatty(STDIN_FILENO);
  termios saved{};
  if (terminal) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    if (::tcgetattr(STDIN_FILENO, &saved) == 0) {
      // Clearing just the echo flag leaves line editing working. The saved copy is what puts the
      // terminal back after the read.
      termios quiet = saved;
      quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
  }
  std::string line;
  const bool got = static_cast<bool>(std::getline(std::cin, line));
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The Enter that ended the line was not echoed, so the cursor has to be moved down by hand.
    std::fprintf(stderr, "\n");
  }
  if (!got) return std::nullopt;
  // getline removes the '\n' alone; from CRLF input "abc\r" would otherwise be hashed as a
  // different password than "abc".
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int RunWebPassword(const std::string& dir) {
  if (!IsDirectory(dir)) {
    std::fprintf(stderr, "qzt-data: %s is not a folder\n", dir.c_str());
    return 1;
  }
  const auto first = ReadPassword("Web page password: ");
  const auto second = ReadPassword("The same again: ");
  if (!first || !second) {
    std::fprintf(stderr, "qzt-data: the password must be given twice\n");
    return 1;
  }
  if (first->empty()) {
    std::fprintf(stderr, "qzt-data: an empty password is refused\n");
    return 1;
  }
  // The limit counts bytes, not characters: 1024 bytes pass, 1025 are refused.
  if (first->size() > kMaxPassword) {
    std::fprintf(stderr, "qzt-data: the password is longer than %zu bytes\n", kMaxPassword);
    return 1;
  }
  if (*first != *second) {
    std::fprintf(stderr, "qzt-data: the two passwords differ; nothing was changed\n");
    return 1;
  }
  const auto hash = HashWebPassword(*first);
  if (!hash) {
    std::fprintf(stderr, "qzt-data: the password could not be hashed\n");
    return 1;
  }
  IniFile ini(WithTrailingSeparator(dir) + "QZT.INI");
  if (!WritePasswordHash(ini, *hash)) {
    std::fprintf(stderr, "qzt-data: %s cannot be written\n", ini.Path().c_str());
    return 1;
  }
  std::printf("web password set in %s\n", ini.Path().c_str());
  return 0;
}

}  // namespace qzt
