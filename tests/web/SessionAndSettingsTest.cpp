/*
 * Covers three parts behind the web login: the store of session ids, the password hash, and the
 * settings read from the INI file. Session times are passed in rather than read from a clock, so
 * expiry is tested without waiting. The settings tests work on a real file in a temporary folder
 * and read it again after a write.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "TempFolder.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "web/PasswordHash.h"
#include "web/SessionStore.h"
#include "web/WebSettings.h"

namespace qzt {
namespace {

using Clock = SessionStore::Clock;

TEST(SessionStore, IdsAreLongRandomHex) {
  SessionStore store;
  std::set<std::string> ids;
  for (int i = 0; i < 20; ++i) {
    const std::string id = store.Open(Clock::time_point{});
    // 64 hex digits stand for 32 bytes. The set below would end up smaller than 20 if an id came
    // twice.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{64}"))) << id;
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 20u);
}

TEST(SessionStore, UseKeepsASessionAliveIdlenessEndsIt) {
  SessionStore store;
  const Clock::time_point t0{};
  const std::string id = store.Open(t0);
  // One second short of the limit. The second Touch comes almost two lifetimes after Open, so it
  // succeeds only because the first one moved the time of last use.
  const auto almost = SessionStore::kIdleLifetime - std::chrono::seconds(1);
  EXPECT_TRUE(store.Touch(id, t0 + almost));
  EXPECT_TRUE(store.Touch(id, t0 + 2 * almost));
  // Idle for exactly the lifetime is already too long.
  EXPECT_FALSE(store.Touch(id, t0 + 2 * almost + SessionStore::kIdleLifetime));
  EXPECT_FALSE(store.Touch("", t0));
  const std::string other = store.Open(t0);
  store.Close(other);
  EXPECT_FALSE(store.Touch(other, t0));
}

TEST(SessionStore, TheLeastRecentlyUsedGivesWayWhenFull) {
  SessionStore store;
  Clock::time_point t{};
  const std::string first = store.Open(t);
  const std::string second = store.Open(t += std::chrono::seconds(1));
  // This use makes `second` the one unused for longest, although `first` was opened earlier.
  EXPECT_TRUE(store.Touch(first, t += std::chrono::seconds(1)));
  // Two sessions are open already and the loop adds kMaxSessions - 1, one more than fits, so
  // exactly one has to go.
  for (std::size_t i = 2; i < SessionStore::kMaxSessions + 1; ++i) store.Open(t += std::chrono::seconds(1));
  EXPECT_EQ(store.Count(), SessionStore::kMaxSessions);
  EXPECT_FALSE(store.Touch(second, t));
  EXPECT_TRUE(store.Touch(first, t));
}

TEST(WebPassword, HashVerifiesOnlyItsOwnPassword) {
  const auto hash = HashWebPassword("stage door 7");
  ASSERT_TRUE(hash);
  // rfind with position 0 looks only at the start of the string, so this is a prefix test.
  EXPECT_EQ(hash->rfind("$argon2id$", 0), 0u) << *hash;
  EXPECT_EQ(hash->find("stage door 7"), std::string::npos);
  EXPECT_TRUE(VerifyWebPassword(*hash, "stage door 7"));
  EXPECT_FALSE(VerifyWebPassword(*hash, "stage door 8"));
  EXPECT_FALSE(VerifyWebPassword(*hash, ""));
  EXPECT_NE(HashWebPassword("stage door 7"), hash);  // salted
  // A clear password or a broken line in the file logs nobody in.
  for (const std::string& stored : std::vector<std::string>{"stage door 7", "", "$argon2id$", hash->substr(0, 40)})
    EXPECT_FALSE(VerifyWebPassword(stored, "stage door 7")) << stored;
}

TEST(WebSettings, ReadFromIniWithDefaults) {
  TempFolder folder;
  ASSERT_TRUE(WriteFileAtomic(folder.Path("QZT.INI"),
                              "[General]\r\nDebugMode=0\r\n[Web]\r\nEnable=1\r\nPort=70000\r\n"
                              "CertFile=/etc/qzt/cert.pem\r\nKeyFile=/etc/qzt/key.pem\r\n"));
  IniFile ini(folder.Path("QZT.INI"));
  const WebSettings s = ReadWebSettings(ini);
  EXPECT_TRUE(s.enable);
  EXPECT_EQ(s.bind, "127.0.0.1");
  // 70000 doesn't fit a 16-bit port, so the default is used instead.
  EXPECT_EQ(s.port, 8080);  // out of range
  EXPECT_TRUE(s.Tls());
  EXPECT_FALSE(s.HasPassword());

  ASSERT_TRUE(WritePasswordHash(ini, "$argon2id$v=19$m=65536,t=2,p=1$x$y"));
  // A second IniFile reads the file from disk, which shows that the hash was really written and
  // the other keys survived.
  IniFile reread(folder.Path("QZT.INI"));
  EXPECT_EQ(ReadWebSettings(reread).passwordHash, "$argon2id$v=19$m=65536,t=2,p=1$x$y");
  EXPECT_EQ(reread.ReadString("General", "DebugMode", "?"), "0");
  EXPECT_EQ(reread.ReadString("Web", "CertFile", ""), "/etc/qzt/cert.pem");
}

TEST(WebSettings, WithoutAPasswordOnlyLoopbackIsBound) {
  struct Case {
    const char* bind;
    bool password;
    const char* effective;
    bool forced;
  };
  const Case cases[] = {
      {"0.0.0.0", false, "127.0.0.1", true},
      {"192.0.2.7", false, "127.0.0.1", true},
      {"::", false, "127.0.0.1", true},
      {"127.0.0.1", false, "127.0.0.1", false},
      {"127.0.0.2", false, "127.0.0.2", false},
      {"::1", false, "::1", false},
      {"0.0.0.0", true, "0.0.0.0", false},
      {"192.0.2.7", true, "192.0.2.7", false},
  };
  for (const Case& c : cases) {
    WebSettings s;
    s.bind = c.bind;
    if (c.password) s.passwordHash = "$argon2id$...";
    EXPECT_EQ(s.EffectiveBind(), c.effective) << c.bind;
    EXPECT_EQ(s.BindForcedToLoopback(), c.forced) << c.bind;
  }
}

}  // namespace
}  // namespace qzt
