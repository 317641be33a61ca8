// The web page's server in the program: started from QZT.INI [Web], the status of the
// running program at /status.json, and a browser's WebSocket served by the program's own
// viewer hub.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sstream>

#include "app/HeadlessProgramFixture.h"
#include "app/viewers/WebFrontEnd.h"
#include "ui/remote/SeamMessages.h"
#include "util/IniFile.h"
#include "web/PasswordHash.h"
#include "web/RawClient.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kPort = 18080;  // the test's own network namespace: no one else's

class WebProgramTest : public HeadlessProgramFixture {
 protected:
  void Start(bool enable, bool password) {
    const AppOptions options = TestProgramOptions(dir_.path());
    IniFile ini(dir_.Path("QZT.INI"));
    ini.WriteInteger("Web", "Enable", enable ? 1 : 0);
    ini.WriteInteger("Web", "Port", kPort);
    ini.WriteString("Web", "Bind", "0.0.0.0");
    if (password) ini.WriteString("Web", "PasswordHash", *HashWebPassword("house left"));
    StartProgram(options, [this] {
      web_ = std::make_unique<WebFrontEnd>(*hub_, *app_);
      web_->Start(dir_.path(), [this](const std::string& line) { log_ += line + "\n"; });
    });
  }

  void TearDown() override {
    HeadlessProgramFixture::TearDown();
    if (web_) web_->Stop();
  }

  // Runs the program's loop while `client` talks to the server from a thread of its own.
  template <typename T>
  T WhileRunning(std::function<T()> client) {
    auto result = std::async(std::launch::async, client);
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (result.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < end)
      loop_->Step();
    return result.get();
  }

  std::string Request(RawClient& client, const std::string& text) {
    if (!client.Write(text)) return {};
    return client.Response().value_or("");
  }

  std::string log_;
  std::string cookie_;
  std::unique_ptr<WebFrontEnd> web_;
};

TEST_F(WebProgramTest, StatusAndTheScreenReachALoggedInBrowser) {
  Start(true, true);
  ASSERT_TRUE(web_->Running()) << log_;
  EXPECT_NE(log_.find("web page at http://0.0.0.0:18080/"), std::string::npos) << log_;
  const std::string host = "Host: 127.0.0.1:18080\r\n";

  const std::string status = WhileRunning<std::string>([&] {
    RawClient client(kPort);
    const std::string login = Request(client, "POST /login HTTP/1.1\r\n" + host +
                                                  "Content-Length: 19\r\n\r\npassword=house+left");
    const std::size_t at = login.find("qzt_session=");
    if (at == std::string::npos) return "login failed: " + login;
    cookie_ = "Cookie: " + login.substr(at, login.find(';', at) - at) + "\r\n";
    return Request(client, "GET /status.json HTTP/1.1\r\n" + host + cookie_ + "\r\n");
  });
  ASSERT_EQ(status.rfind("HTTP/1.1 200", 0), 0u) << status;
  // The same facts as STATUS: no Art-Net node in this test, no run, the schedule's state.
  EXPECT_NE(status.find("\"output\":\"stopped\""), std::string::npos) << status;
  EXPECT_NE(status.find("\"run\":\"none\""), std::string::npos) << status;
  EXPECT_NE(status.find("\"status\":\"STATUS: output stopped"), std::string::npos) << status;

  // A browser's WebSocket is a viewer of the hub: it says Hello and gets the screen.
  std::vector<seam::ServerMessage> got = WhileRunning<std::vector<seam::ServerMessage>>([&] {
    std::vector<seam::ServerMessage> messages;
    RawClient ws(kPort);
    ws.Write("GET /ws HTTP/1.1\r\n" + host + cookie_ +
             "Origin: http://127.0.0.1:18080\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    if (!ws.ReadUntil([](const std::string& in) { return in.find("\r\n\r\n") != std::string::npos; }))
      return messages;
    ws.Received().erase(0, ws.Received().find("\r\n\r\n") + 4);
    ws.Write(ClientFrame(seam::Encode(seam::ViewerMessage{seam::ViewerHello{1, "browser", true}})));
    // Up to the first Cells message: the full frame is under way.
    while (messages.empty() || !std::holds_alternative<seam::Cells>(messages.back())) {
      const auto frame = ReadMessage(ws);
      if (!frame || frame->payload.size() < 5) break;
      auto decoded = seam::DecodeServerMessage(std::string_view(frame->payload).substr(4));
      if (!decoded.message) break;
      messages.push_back(*decoded.message);
    }
    return messages;
  });
  std::string types;
  for (const auto& m : got) types += std::to_string(m.index() + 1) + " ";
  ASSERT_FALSE(got.empty());
  ASSERT_TRUE(std::holds_alternative<seam::Hello>(got.front()));
  EXPECT_EQ(std::get<seam::Hello>(got.front()).gridColumns, 128);
  EXPECT_TRUE(std::holds_alternative<seam::Cells>(got.back())) << "message types: " << types;
}

TEST_F(WebProgramTest, OffByDefaultAndLoopbackOnlyWithoutAPassword) {
  Start(false, false);
  EXPECT_FALSE(web_->Running());
  EXPECT_TRUE(log_.empty()) << log_;
  web_->Stop();
  log_.clear();
  web_->Start(dir_.path(), [this](const std::string& line) { log_ += line + "\n"; });
  EXPECT_FALSE(web_->Running());

  IniFile(dir_.Path("QZT.INI")).WriteInteger("Web", "Enable", 1);
  web_->Start(dir_.path(), [this](const std::string& line) { log_ += line + "\n"; });
  ASSERT_TRUE(web_->Running()) << log_;
  EXPECT_NE(log_.find("only this machine may connect: Bind 0.0.0.0 ignored"), std::string::npos) << log_;
  EXPECT_NE(log_.find("web page at http://127.0.0.1:18080/"), std::string::npos) << log_;
}

}  // namespace
}  // namespace qzt
