#include "web/HttpText.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(HttpText, CookieValueFindsTheNamedCookie) {
  struct Case {
    const char* header;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"qzt_session=abc", "abc"},
      {"a=1; qzt_session=abc; b=2", "abc"},
      {"  qzt_session = abc  ", "abc"},
      {"qzt_session=\"abc\"", "abc"},
      {"qzt_session=", ""},
      {"qzt_session=first; qzt_session=second", "first"},
      {"xqzt_session=abc; qzt_sessionx=def", std::nullopt},
      {"qzt_session", std::nullopt},
      {"", std::nullopt},
      {";;; ;", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CookieValue(c.header, "qzt_session"), c.value) << c.header;
}

TEST(HttpText, FormFieldDecodesEscapes) {
  struct Case {
    const char* body;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"password=secret", "secret"},
      {"user=x&password=a+b%20c%2B%26", "a b c+&"},
      {"password=", ""},
      {"password", ""},
      {"pass%77ord=encoded-name", "encoded-name"},
      {"password=%e6%97%a5", "\xe6\x97\xa5"},
      {"password=%4", std::nullopt},
      {"password=%zz", std::nullopt},
      {"password=100%", std::nullopt},
      {"passwords=x", std::nullopt},
      {"", std::nullopt},
      {"password=%00x", std::string("\0x", 2)},
  };
  for (const Case& c : cases) EXPECT_EQ(FormField(c.body, "password"), c.value) << c.body;
}

TEST(HttpText, StaticFilePathStaysInsideTheFolder) {
  struct Case {
    const char* target;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"/", "index.html"},
      {"/index.html", "index.html"},
      {"/app.js?v=2", "app.js"},
      {"/css/screen.css", "css/screen.css"},
      {"/font-2_b.woff2", "font-2_b.woff2"},
      {"/../etc/passwd", std::nullopt},
      {"/css/../../x", std::nullopt},
      {"/..", std::nullopt},
      {"/name../x", std::nullopt},  // two dots inside a name are no page file either
      {"/./index.html", std::nullopt},
      {"//etc/passwd", std::nullopt},
      {"/css//a.css", std::nullopt},
      {"/css/", std::nullopt},
      {"/.git/config", std::nullopt},
      {"/%2e%2e/etc/passwd", std::nullopt},
      {"/a\\..\\b", std::nullopt},
      {"/a b", std::nullopt},
      {"index.html", std::nullopt},
      {"http://host/index.html", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StaticFilePath(c.target), c.path) << c.target;
  EXPECT_EQ(StaticFilePath(std::string("/a\0b", 4)), std::nullopt);
}

TEST(HttpText, OriginMustBeThePageItself) {
  struct Case {
    const char* origin;
    const char* host;
    bool tls;
    bool matches;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", "127.0.0.1:8080", false, true},
      {"http://LocalHost:8080", "localhost:8080", false, true},
      {"http://stage.example:80", "stage.example", false, true},
      {"https://stage.example", "stage.example:443", true, true},
      {"https://127.0.0.1:8443", "127.0.0.1:8443", true, true},
      {"http://[::1]:8080", "[::1]:8080", false, true},
      {"http://127.0.0.1:8080", "127.0.0.1:8080", true, false},   // scheme differs
      {"https://127.0.0.1:8080", "127.0.0.1:8080", false, false},
      {"http://evil.example:8080", "127.0.0.1:8080", false, false},
      {"http://127.0.0.1:8081", "127.0.0.1:8080", false, false},
      {"http://127.0.0.1:8080.evil.example", "127.0.0.1:8080", false, false},
      {"http://127.0.0.1", "127.0.0.1:8080", false, false},
      {"null", "127.0.0.1:8080", false, false},
      {"", "127.0.0.1:8080", false, false},
      {"http://127.0.0.1:8080", "", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OriginMatches(c.origin, c.host, c.tls), c.matches) << c.origin << " vs " << c.host;
}

TEST(HttpText, JsonStringEscapesWhatJsonForbids) {
  EXPECT_EQ(JsonString("plain"), "\"plain\"");
  EXPECT_EQ(JsonString("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
  EXPECT_EQ(JsonString("NET:OK/ 日本"), "\"NET:OK/ 日本\"");
}

TEST(HttpText, ContentTypeByExtension) {
  EXPECT_EQ(ContentTypeFor("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(ContentTypeFor("js/app.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(ContentTypeFor("/usr/share/fonts/x.ttf"), "font/ttf");
  EXPECT_EQ(ContentTypeFor("README"), "application/octet-stream");
}

}  // namespace
}  // namespace qzt

#include "web/StatusJson.h"

namespace qzt {
namespace {

TEST(StatusJson, FactsOfTheStatusLine) {
  struct Case {
    const char* line;
    const char* output;
    std::uint64_t sent, failed;
    const char* run;
    const char* schedule;
    const char* devices;
    const char* flags;
  };
  const Case cases[] = {
      {"STATUS: output running, ArtDmx sent 1234, failed 5; run: program 2 on internal clock at "
       "00:00:12.3, paused; schedule: running, table 1; devices: NET:OK/ MIDI:-; output: TI_",
       "running", 1234, 5, "program 2 on internal clock at 00:00:12.3, paused", "running, table 1",
       "NET:OK/ MIDI:-", "TI_"},
      {"STATUS: output held (HOLD), ArtDmx sent 7, failed 0; run: none; schedule: off; devices: -; output: -",
       "held", 7, 0, "none", "off", "-", "-"},
      {"STATUS: output stopped; run: none; schedule: ready, no table today; devices: A; B; output: x",
       "stopped", 0, 0, "none", "ready, no table today", "A; B", "x"},
      {"", "", 0, 0, "", "", "", ""},
  };
  for (const Case& c : cases) {
    const WebStatusFacts f = StatusFactsFromLine(c.line);
    EXPECT_EQ(f.output, c.output) << c.line;
    EXPECT_EQ(f.framesSent, c.sent) << c.line;
    EXPECT_EQ(f.sendFailures, c.failed) << c.line;
    EXPECT_EQ(f.run, c.run) << c.line;
    EXPECT_EQ(f.schedule, c.schedule) << c.line;
    EXPECT_EQ(f.devices, c.devices) << c.line;
    EXPECT_EQ(f.outputFlags, c.flags) << c.line;
    EXPECT_EQ(f.line, c.line);
  }
  const std::string json = StatusJson(StatusFactsFromLine(cases[1].line));
  EXPECT_NE(json.find("\"output\":\"held\",\"outputRunning\":true,\"framesSent\":7,"), std::string::npos) << json;
  EXPECT_NE(StatusJson(StatusFactsFromLine(cases[2].line)).find("\"outputRunning\":false"), std::string::npos);
}

}  // namespace
}  // namespace qzt
