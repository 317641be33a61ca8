// qzt-data web-password, run as the operator runs it, with the password lines on stdin.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "ChildExit.h"
#include "TempFolder.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "web/PasswordHash.h"
#include "web/WebSettings.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace qzt {
namespace {

// Runs `qzt-data web-password DIR` with `input` as its stdin; returns the exit code.
int RunWebPassword(const TempFolder& scratch, const std::string& dir, const std::string& input,
                   std::string* err) {
  // The folder of the built tools comes from the environment; without it the current folder is
  // used.
  const char* tools = std::getenv("QZT_TEST_TOOLS");
  std::string program = std::string(tools ? tools : ".") + "/qzt-data";
  // A file as stdin ends after the given lines, so a tool that wants more input meets the end of
  // the file instead of waiting.
  EXPECT_TRUE(WriteFileAtomic(scratch.Path("stdin"), input));
  std::string command = "web-password", folder = dir;
  // argv takes writable char pointers, hence the local strings, which must live until the spawn
  // call returns. The null pointer ends the list.
  char* argv[] = {program.data(), command.data(), folder.data(), nullptr};
  const std::string in = scratch.Path("stdin"), errPath = scratch.Path("stderr");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  // The path is used as given, with no search through PATH. A failure comes back as a nonzero
  // error number, not through errno.
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program;
    return -1;
  }
  // The child must have ended before its stderr file is read, or the text could be incomplete.
  const int code = WaitForExitOrKill(pid, std::chrono::seconds(60));
  *err = ReadWholeFile(errPath).value_or("");
  return code;
}

TEST(WebPasswordTool, StoresOnlyTheHashAndKeepsTheRestOfTheFile) {
  TempFolder scratch, show;
  // The comment line, the other section and the other [Web] keys are there to show that they
  // outlive the rewrite.
  const std::string before = "; venue notes\r\n[General]\r\nDebugMode=1\r\n[Web]\r\nEnable=1\r\nPort=8443\r\n";
  ASSERT_TRUE(WriteFileAtomic(show.Path("QZT.INI"), before));
  std::string err;
  ASSERT_EQ(RunWebPassword(scratch, show.path(), "house lights\nhouse lights\n", &err), 0) << err;
  const std::string after = ReadWholeFile(show.Path("QZT.INI")).value_or("");
  EXPECT_EQ(after.find("house lights"), std::string::npos);
  EXPECT_NE(after.find("; venue notes"), std::string::npos);
  IniFile ini(show.Path("QZT.INI"));
  const WebSettings settings = ReadWebSettings(ini);
  EXPECT_TRUE(settings.enable);
  EXPECT_EQ(settings.port, 8443);
  EXPECT_EQ(ini.ReadInteger("General", "DebugMode", 0), 1);
  EXPECT_TRUE(VerifyWebPassword(settings.passwordHash, "house lights"));

  // Set again (a line end from another system included): the new one replaces the old.
  ASSERT_EQ(RunWebPassword(scratch, show.path(), "spot two\r\nspot two\r\n", &err), 0) << err;
  // The earlier IniFile was read before the second run, so a fresh one is needed to see the new
  // hash.
  IniFile reread(show.Path("QZT.INI"));
  const std::string hash = ReadWebSettings(reread).passwordHash;
  EXPECT_TRUE(VerifyWebPassword(hash, "spot two"));
  EXPECT_FALSE(VerifyWebPassword(hash, "house lights"));
}

TEST(WebPasswordTool, RefusesAndChangesNothing) {
  struct Case {
    const char* what;
    std::string input;
  };
  // The two overlong lines match each other, so only their length of 1025 can be the reason for
  // refusing them.
  const Case cases[] = {
      {"mismatch", "house lights\nhouse light\n"},
      {"empty", "\n\n"},
      {"given once", "house lights\n"},
      {"nothing", ""},
      {"too long", std::string(1025, 'p') + "\n" + std::string(1025, 'p') + "\n"},
  };
  TempFolder scratch, show;
  // An old hash is already stored, so a refused run that cleared or replaced it would show up in
  // the byte-for-byte comparison below.
  const std::string before = "[Web]\r\nPasswordHash=$argon2id$old\r\n";
  ASSERT_TRUE(WriteFileAtomic(show.Path("QZT.INI"), before));
  for (const Case& c : cases) {
    std::string err;
    EXPECT_EQ(RunWebPassword(scratch, show.path(), c.input, &err), 1) << c.what;
    EXPECT_FALSE(err.empty()) << c.what;
    EXPECT_EQ(ReadWholeFile(show.Path("QZT.INI")).value_or(""), before) << c.what;
  }
  std::string err;
  // The input is acceptable here; the folder is what's missing.
  EXPECT_EQ(RunWebPassword(scratch, show.Path("missing"), "a\na\n", &err), 1);
}

}  // namespace
}  // namespace qzt
