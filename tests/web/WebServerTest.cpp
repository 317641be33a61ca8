// The server on a loopback port of the test's own network namespace, driven by a bare TCP
// client that writes exactly the bytes each test gives.
#include "web/WebServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "RawClient.h"
#include "TempFolder.h"
#include "util/FileIo.h"
#include "web/PasswordHash.h"
#include "ui/remote/ViewerLink.h"

namespace qzt {
namespace {

using namespace std::chrono_literals;

// The space is deliberate: a form sends it as '+', so each login with this password also tests the
// form decoding.
constexpr const char* kPassword = "follow spot";

// The viewer hub's stand-in: it greets each viewer as the hub does and keeps what came.
class FakeViewers : public seam::ViewerInbox {
 public:
  void Connected(std::shared_ptr<seam::ViewerLink> link) override {
    // The greeting is sent before the link is stored, so no test can get the link through Link and
    // send something ahead of it. It's also sent without holding the mutex.
    link->Send(Hello());
    std::lock_guard<std::mutex> lock(mutex_);
    links_.push_back(std::move(link));
    ++version_;
    changed_.notify_all();
  }
  void Received(const std::shared_ptr<seam::ViewerLink>& link, std::string body) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // The raw pointer only tells which viewer sent the body; it is compared, not followed.
    received_.push_back({link.get(), std::move(body)});
    ++version_;
    changed_.notify_all();
  }
  void Disconnected(const std::shared_ptr<seam::ViewerLink>& link) override {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_.push_back(link.get());
    ++version_;
    changed_.notify_all();
  }

  // The explicit length of 6 keeps the zero bytes, where a plain C string would end after the
  // first byte. Framed adds the type, so the length prefix says 7.
  static std::string Hello() { return Framed(1, std::string("\x01\x00\x07\x00\x80\x40", 6)); }

  // `pred` may use the accessors below: it runs without the lock, again after each change.
  template <typename Pred>
  bool WaitFor(Pred pred, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      std::unique_lock<std::mutex> lock(mutex_);
      // The version is noted before `pred` runs. A change that arrives while `pred` is looking
      // makes the version differ, so the wait below returns at once and no change is missed.
      const std::uint64_t seen = version_;
      lock.unlock();
      // The lock is released here because the accessors take the same mutex, which can't be locked
      // twice by one thread.
      if (pred()) return true;
      lock.lock();
      if (!changed_.wait_until(lock, deadline, [&] { return version_ != seen; })) return false;
    }
  }
  std::shared_ptr<seam::ViewerLink> Link(std::size_t i) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Index 0 is the viewer whose Connected call came first. Null means that no such viewer has
    // been stored yet.
    return i < links_.size() ? links_[i] : nullptr;
  }
  std::size_t Links() {
    std::lock_guard<std::mutex> lock(mutex_);
    return links_.size();
  }
  bool WasClosed(seam::ViewerLink* link) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(closed_.begin(), closed_.end(), link) != closed_.end();
  }
  // Returns a copy, so a test can look through it while callbacks go on adding entries.
  std::vector<std::pair<seam::ViewerLink*, std::string>> Received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }

 private:
  // Guards all the members below. The callbacks and the test body may run on different threads.
  std::mutex mutex_;
  std::condition_variable changed_;
  // Raised by each callback under the lock; WaitFor compares it to notice that something happened,
  // whatever it was.
  std::uint64_t version_ = 0;
  // Links stay here after they disconnect. That keeps the objects alive, so an address in closed_
  // or received_ can't be reused by a later viewer.
  std::vector<std::shared_ptr<seam::ViewerLink>> links_;
  std::vector<std::pair<seam::ViewerLink*, std::string>> received_;
  std::vector<seam::ViewerLink*> closed_;
};

// Finds a header by its exact spelling and returns its value, or an empty string when it's absent.
// The search includes the line end before the name, so a name inside another header's value
// doesn't match. The 4 added below covers that line end and the colon with its space.
std::string Header(const std::string& response, const std::string& name) {
  const std::size_t at = response.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const std::size_t start = at + name.size() + 4;
  return response.substr(start, response.find("\r\n", start) - start);
}

// Needs a response with the blank line after its head, which is the only kind that
// RawClient::Response returns.
std::string Body(const std::string& response) { return response.substr(response.find("\r\n\r\n") + 4); }

// Reads the three digits after "HTTP/1.1 ", which is nine characters long. No answer, or one too
// short, gives 0, which no test expects as a status, so a lost connection shows up as a plain
// mismatch.
int StatusCode(const std::optional<std::string>& response) {
  if (!response || response->size() < 12) return 0;
  return std::stoi(response->substr(9, 3));
}

class WebServerTest : public ::testing::Test {
 protected:
  // Argon2 is slow by design, so the hash is made once and shared by the tests, which only read
  // it.
  static void SetUpTestSuite() { hash_ = new std::string(*HashWebPassword(kPassword)); }
  static void TearDownTestSuite() { delete hash_; }

  void SetUp() override {
    // Only web/ is given to the server as its root. The secret lies beside it, and the link inside
    // web/ points at that secret, so both ways out of the folder can be tried.
    std::filesystem::create_directories(folder_.Path("web/js"));
    ASSERT_TRUE(WriteFileAtomic(folder_.Path("web/index.html"), "<!doctype html><title>QZT</title>"));
    ASSERT_TRUE(WriteFileAtomic(folder_.Path("web/js/app.js"), "console.log(1);"));
    ASSERT_TRUE(WriteFileAtomic(folder_.Path("secret.txt"), "not for the page"));
    ASSERT_TRUE(WriteFileAtomic(folder_.Path("font.ttf"), "font bytes"));
    ASSERT_EQ(::symlink(folder_.Path("secret.txt").c_str(), folder_.Path("web/leak.txt").c_str()), 0);
  }

  void StartServer(bool password = true, bool tls = false) {
    WebServerOptions options;
    options.settings.enable = true;
    // Port 0 lets the system pick a free port, so runs side by side don't collide. The real number
    // is known only after Start, which is why port_ is set last.
    options.settings.port = 0;
    if (password) options.settings.passwordHash = *hash_;
    if (tls) {
      options.settings.certFile = folder_.Path("cert.pem");
      options.settings.keyFile = folder_.Path("key.pem");
    }
    options.webRoot = folder_.Path("web");
    options.fontPath = folder_.Path("font.ttf");
    // The status callback answers straight away with fixed facts, which the status test looks for
    // in the JSON.
    server_ = std::make_unique<WebServer>(options, &viewers_, [](auto reply) {
      WebStatusFacts facts;
      facts.output = "running";
      facts.framesSent = 1234;
      facts.devices = "NET:OK/";
      facts.line = "STATUS: output running";
      reply(facts);
    });
    std::string error;
    ASSERT_TRUE(server_->Start(&error)) << error;
    port_ = server_->Port();
  }

  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

  // Sends one request on a connection the caller keeps. Each line in `headers` must end with its
  // own line end, because the blank line that closes the head is added right after them.
  std::optional<std::string> Request(RawClient& client, const std::string& method, const std::string& target,
                                     const std::string& headers = "", const std::string& body = "") {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: " + Host() + "\r\n" + headers;
    // A POST states its length even when the body is empty, so the server knows that nothing
    // follows.
    if (!body.empty() || method == "POST") request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    if (!client.Write(request)) return std::nullopt;
    return client.Response();
  }

  // The same on a new connection, which closes when the call returns.
  std::optional<std::string> Request(const std::string& method, const std::string& target,
                                     const std::string& headers = "", const std::string& body = "") {
    RawClient client(port_);
    return Request(client, method, target, headers, body);
  }

  // The password goes into the body as given, so callers must pass it form-encoded: "follow+spot"
  // for "follow spot".
  std::optional<std::string> LoginWith(const std::string& password) {
    return Request("POST", "/login", "Content-Type: application/x-www-form-urlencoded\r\n",
                   "password=" + password);
  }

  // The Cookie header of a logged-in browser.
  std::string LoggedInCookie() {
    const auto response = LoginWith("follow+spot");
    EXPECT_EQ(StatusCode(response), 204);
    const std::string cookie = response ? Header(*response, "Set-Cookie") : "";
    // A browser sends back only the name and value, so everything from the first semicolon on is
    // cut off. The line end is included, ready to be joined with other headers.
    return "Cookie: " + cookie.substr(0, cookie.find(';')) + "\r\n";
  }

  // `extra` holds whole header lines with their line ends. The key is fixed, as the tests look at
  // the status of the answer and not at the accept value computed from the key.
  std::string Upgrade(const std::string& extra) {
    return "GET /ws HTTP/1.1\r\nHost: " + Host() +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
           extra + "\r\n";
  }
  // Matches the Host header that Upgrade sends, port included, and fits only a server without TLS.
  std::string OwnOrigin() const { return "Origin: http://" + Host() + "\r\n"; }

  // An accepted viewer connection: the 101 answer has been read.
  std::unique_ptr<RawClient> OpenViewer(const std::string& cookie, int receiveBuffer = 0) {
    auto client = std::make_unique<RawClient>(port_, receiveBuffer);
    EXPECT_TRUE(client->Write(Upgrade(cookie + OwnOrigin())));
    const bool upgraded = client->ReadUntil(
        [](const std::string& in) { return in.find("\r\n\r\n") != std::string::npos; });
    EXPECT_TRUE(upgraded);
    const std::string head = client->Received().substr(0, client->Received().find("\r\n\r\n") + 4);
    EXPECT_EQ(head.rfind("HTTP/1.1 101", 0), 0u) << head;
    // Only the head is removed. The server's first frame may have arrived in the same read, and it
    // must stay for ReadFrame, which expects the buffer to start at a frame.
    client->Received().erase(0, head.size());
    return client;
  }

  static std::string* hash_;
  TempFolder folder_;
  FakeViewers viewers_;
  // Declared after viewers_ and folder_, so it's destroyed before them. The server holds a pointer
  // to viewers_ and mustn't outlive it.
  std::unique_ptr<WebServer> server_;
  std::uint16_t port_ = 0;
};

std::string* WebServerTest::hash_ = nullptr;

TEST_F(WebServerTest, ServesThePageFilesAndNothingOutsideThem) {
  StartServer();
  struct Case {
    const char* target;
    int status;
    const char* type;
    const char* body;
  };
  // The targets go out exactly as written, since RawClient doesn't tidy paths as a browser would.
  // The font lies outside the web folder and is reached only through its own option. A query such
  // as "?v=3" plays no part in finding the file.
  const Case cases[] = {
      {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>QZT</title>"},
      {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html><title>QZT</title>"},
      {"/js/app.js?v=3", 200, "text/javascript; charset=utf-8", "console.log(1);"},
      {"/font.ttf", 200, "font/ttf", "font bytes"},
      {"/../secret.txt", 404, nullptr, nullptr},
      {"/js/../../secret.txt", 404, nullptr, nullptr},
      {"/%2e%2e/secret.txt", 404, nullptr, nullptr},
      {"/leak.txt", 404, nullptr, nullptr},  // a link leading out of the folder
      {"/js", 404, nullptr, nullptr},        // a folder
      {"/missing.css", 404, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto response = Request("GET", c.target);
    // This must be an ASSERT: the lines below dereference the response.
    ASSERT_EQ(StatusCode(response), c.status) << c.target;
    if (c.type) {
      EXPECT_EQ(Header(*response, "Content-Type"), c.type) << c.target;
    }
    if (c.body) {
      EXPECT_EQ(Body(*response), c.body) << c.target;
    }
    EXPECT_EQ(response->find("not for the page"), std::string::npos) << c.target;
  }
  // A known path with the wrong method gets 405, not 404.
  EXPECT_EQ(StatusCode(Request("DELETE", "/index.html")), 405);
  EXPECT_EQ(StatusCode(Request("GET", "/login")), 405);
}

TEST_F(WebServerTest, LoginGivesAStrictSessionCookieThatOpensTheStatus) {
  StartServer();
  EXPECT_EQ(StatusCode(Request("GET", "/status.json")), 401);
  // A cookie of the right name with an id that was never handed out counts as no login.
  EXPECT_EQ(StatusCode(Request("GET", "/status.json", "Cookie: qzt_session=00ff\r\n")), 401);
  EXPECT_EQ(StatusCode(LoginWith("wrong")), 403);

  const auto login = LoginWith("follow+spot");
  ASSERT_EQ(StatusCode(login), 204) << login.value_or("");
  const std::string cookie = Header(*login, "Set-Cookie");
  // The whole value has to match, so an extra attribute fails too. Secure is absent because this
  // server speaks plain HTTP.
  EXPECT_TRUE(std::regex_match(cookie, std::regex("qzt_session=[0-9a-f]{64}; Path=/; HttpOnly; SameSite=Strict")))
      << cookie;

  // Another cookie comes first, so the server has to find its own in the list.
  const std::string cookieHeader = "Cookie: other=1; " + cookie.substr(0, cookie.find(';')) + "\r\n";
  const auto status = Request("GET", "/status.json", cookieHeader);
  ASSERT_EQ(StatusCode(status), 200) << status.value_or("");
  EXPECT_EQ(Header(*status, "Content-Type"), "application/json");
  EXPECT_NE(Body(*status).find("\"framesSent\":1234"), std::string::npos) << Body(*status);
  EXPECT_NE(Body(*status).find("\"devices\":\"NET:OK/\""), std::string::npos) << Body(*status);

  // A login form posted from another site is refused.
  EXPECT_EQ(StatusCode(Request("POST", "/login", "Origin: http://evil.example\r\n", "password=follow+spot")), 403);

  EXPECT_EQ(StatusCode(Request("POST", "/logout", cookieHeader)), 204);
  // The client sends the same cookie as before, which shows that logout ends the session on the
  // server and not just in the browser.
  EXPECT_EQ(StatusCode(Request("GET", "/status.json", cookieHeader)), 401);
}

TEST_F(WebServerTest, WrongPasswordsAreSlowedWithoutHoldingUpOthers) {
  StartServer();
  // This failure is what makes the next check from the same address wait 500 ms.
  ASSERT_EQ(StatusCode(LoginWith("guess1")), 403);
  // The second guess waits its turn; meanwhile the server answers everyone else.
  RawClient guesser(port_);
  const auto sent = std::chrono::steady_clock::now();
  // "password=" is 9 bytes and "guess2" is 6, hence the length of 15. The answer isn't read yet,
  // so the guess is still pending while the page is fetched.
  ASSERT_TRUE(guesser.Write("POST /login HTTP/1.1\r\nHost: " + Host() +
                            "\r\nContent-Length: 15\r\n\r\npassword=guess2"));
  const auto page = Request("GET", "/");
  const auto pageAt = std::chrono::steady_clock::now();
  EXPECT_EQ(StatusCode(page), 200);
  const auto refused = guesser.Response();
  const auto refusedAt = std::chrono::steady_clock::now();
  EXPECT_EQ(StatusCode(refused), 403);
  EXPECT_GE(refusedAt - sent, 500ms);
  // Had the wait blocked the server, the page would have come after the refusal.
  EXPECT_LT(pageAt, refusedAt);
  // The right password still logs in after its wait, and clears the slate.
  EXPECT_EQ(StatusCode(LoginWith("follow+spot")), 204);
}

TEST_F(WebServerTest, WebSocketNeedsTheCookieAndThePagesOwnOrigin) {
  StartServer();
  const std::string cookie = LoggedInCookie();
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  // Each case spoils one thing and keeps the rest right. A missing or unknown session gives 401. A
  // wrong or absent Origin gives 403 even with a valid cookie, and scheme, host and port all have
  // to match.
  const Case cases[] = {
      {"no cookie", OwnOrigin(), 401},
      {"unknown cookie", "Cookie: qzt_session=" + std::string(64, 'a') + "\r\n" + OwnOrigin(), 401},
      {"foreign origin", cookie + "Origin: http://evil.example\r\n", 403},
      {"other port", cookie + "Origin: http://127.0.0.1:1\r\n", 403},
      {"https origin on http", cookie + "Origin: https://" + Host() + "\r\n", 403},
      {"no origin", cookie, 403},
  };
  for (const Case& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(client.Write(Upgrade(c.headers)));
    EXPECT_EQ(StatusCode(client.Response()), c.status) << c.what;
  }
  // None of the refused requests got as far as the hub.
  EXPECT_EQ(viewers_.Links(), 0u);

  auto viewer = OpenViewer(cookie);
  const auto hello = viewer->ReadFrame();
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->opcode, 2);  // binary
  EXPECT_EQ(hello->payload, FakeViewers::Hello());
  EXPECT_EQ(viewers_.Link(0)->PeerName().rfind("127.0.0.1:", 0), 0u) << viewers_.Link(0)->PeerName();

  const std::string key = Framed(65, std::string("\x0d\x00\x00", 3));
  ASSERT_TRUE(viewer->Write(ClientFrame(key)));
  ASSERT_TRUE(viewers_.WaitFor([&] { return !viewers_.Received().empty(); }));
  // Framed puts a four-byte length in front. The server checks and removes it, so the hub sees the
  // type byte and the payload.
  EXPECT_EQ(viewers_.Received()[0].second, key.substr(4));  // the body, as the hub takes it
}

TEST_F(WebServerTest, AMalformedMessageClosesOnlyItsOwnViewer) {
  StartServer();
  const std::string cookie = LoggedInCookie();
  auto steady = OpenViewer(cookie);
  ASSERT_TRUE(steady->ReadFrame());
  // A dialog answer whose text makes the body (type + payload) `size` bytes long.
  auto answer = [](std::size_t size) {
    // The 12 bytes besides the text are 1 for the type, 9 fixed bytes and 2 for the text length. A
    // size of 4096 leaves 4084 bytes of text, written low byte first as F4 0F.
    const std::size_t text = size - 12;
    std::string payload("\x05\x00\x00\x00\x01\x00\x00\x00\x00", 9);
    payload += static_cast<char>(text & 0xff);
    payload += static_cast<char>(text >> 8);
    return Framed(68, payload + std::string(text, 'x'));
  };
  // One byte over the longest body allowed; 4096 itself is sent successfully at the end of the
  // test.
  const std::string tooLong = answer(4097);
  std::string unmasked = ClientFrame(Framed(67, ""));
  // Clears the mask bit, then drops the four mask bytes that follow the two-byte header. That
  // offset is right only for payloads under 126 bytes, whose length fits in the second byte.
  unmasked[1] = static_cast<char>(unmasked[1] & 0x7f);
  unmasked.erase(2, 4);
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The cases break different layers: the frame itself (mask, opcode), the length prefix inside
  // it, and the content of the message. In the prefix cases one byte follows a prefix that claims
  // 9 or 0.
  const Case cases[] = {
      {"text message", ClientFrame(Framed(67, ""), 1)},
      {"length prefix too long", ClientFrame(std::string("\x09\x00\x00\x00\x43", 5))},
      {"length prefix zero", ClientFrame(std::string("\x00\x00\x00\x00\x43", 5))},
      {"two messages in one", ClientFrame(Framed(67, "") + Framed(67, ""))},
      {"shorter than a prefix", ClientFrame("\x01")},
      {"over 4 KiB", ClientFrame(tooLong)},
      {"unmasked frame", unmasked},
      {"reserved opcode", ClientFrame(Framed(67, ""), 3)},
      {"unknown message type", ClientFrame(Framed(99, ""))},
      {"key with a byte missing", ClientFrame(Framed(65, std::string("\x0d\x00", 2)))},
      {"viewer name not UTF-8", ClientFrame(Framed(64, std::string("\x01\x00\x02\x00\xff\xfe\x00", 7)))},
  };
  for (const Case& c : cases) {
    // Each case gets a new connection under the same cookie, so closing one viewer must not end
    // the session that the others use.
    auto bad = OpenViewer(cookie);
    ASSERT_TRUE(bad->ReadFrame()) << c.what;
    ASSERT_TRUE(bad->Write(c.bytes)) << c.what;
    EXPECT_TRUE(bad->WaitClosed()) << c.what;
  }
  // Not one of the bad messages was passed on, not even the first of the two sent in one frame.
  EXPECT_TRUE(viewers_.Received().empty());
  // The first viewer never noticed: it still sends (the longest message allowed) and receives.
  ASSERT_TRUE(steady->Write(ClientFrame(answer(4096))));
  ASSERT_TRUE(viewers_.WaitFor([&] { return viewers_.Received().size() == 1; }));
  // The steady viewer connected first, so it is link 0.
  EXPECT_EQ(viewers_.Received()[0].first, viewers_.Link(0).get());
  EXPECT_EQ(viewers_.Received()[0].second.size(), 4096u);
  viewers_.Link(0)->Send(Framed(12, "still here"));
  const auto notice = steady->ReadFrame();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->payload, Framed(12, "still here"));
  EXPECT_FALSE(viewers_.WasClosed(viewers_.Link(0).get()));
}

TEST_F(WebServerTest, OversizedOrBrokenRequestsEndOnlyTheirConnection) {
  StartServer();
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The sizes lie clearly over the limits: 9000 bytes of padding against 8192, and a body of 5000
  // against 4096.
  const Case cases[] = {
      {"head over 8 KiB", "GET / HTTP/1.1\r\nHost: " + Host() + "\r\nX-Pad: " + std::string(9000, 'a') + "\r\n\r\n"},
      {"body over 4 KiB", "POST /login HTTP/1.1\r\nHost: " + Host() + "\r\nContent-Length: 5000\r\n\r\n" +
                              std::string(5000, 'a')},
      {"not HTTP", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11)},
      {"bad content length", "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"},
  };
  for (const Case& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(client.Write(c.bytes)) << c.what;
    EXPECT_TRUE(client.WaitClosed()) << c.what;
    // An error answer before the close is fine, and so is a close without one; only a success
    // status would be wrong.
    EXPECT_EQ(client.Received().find("HTTP/1.1 2"), std::string::npos) << c.what;
  }
  EXPECT_EQ(StatusCode(Request("GET", "/")), 200);
}

TEST_F(WebServerTest, AViewerThatNeverReadsIsDroppedAndTheOthersGoOn) {
  StartServer();
  const std::string cookie = LoggedInCookie();
  // The small receive buffer lets the system take in little on the client's behalf, so unsent data
  // soon piles up at the server.
  auto sleeper = OpenViewer(cookie, 4096);
  auto reader = OpenViewer(cookie);
  // Having read the 101 answer doesn't prove that the hub has been told. Waiting for both links
  // makes sure that Link(0) and Link(1) exist; the sleeper was opened first and is link 0.
  ASSERT_TRUE(viewers_.WaitFor([&] { return viewers_.Links() == 2; }));
  seam::ViewerLink* stuck = viewers_.Link(0).get();
  // Each message is 60005 bytes with its prefix and type, so 200 of them come to about 12 MB. The
  // loop stops early once the viewer is dropped.
  const std::string cells = Framed(3, std::string(60000, 'c'));
  // More than the queue may hold, sent as the hub would: without waiting.
  for (int i = 0; i < 200 && !viewers_.WasClosed(stuck); ++i) viewers_.Link(0)->Send(cells);
  EXPECT_TRUE(viewers_.WaitFor([&] { return viewers_.WasClosed(stuck); }));
  viewers_.Link(1)->Send(Framed(12, "go on"));
  ASSERT_TRUE(reader->ReadFrame());  // the Hello
  const auto notice = reader->ReadFrame();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->payload, Framed(12, "go on"));
}

TEST_F(WebServerTest, AFloodOfConnectionsIsCappedAndPassesOver) {
  StartServer();
  std::vector<std::unique_ptr<RawClient>> flood;
  // Goes 20 past the cap. The clients are kept in the vector because each closes its socket when
  // destroyed, which would free its slot.
  for (std::size_t i = 0; i < WebLimits::kMaxConnections + 20; ++i) flood.push_back(std::make_unique<RawClient>(port_));
  // Past the cap the server closes new connections at once.
  auto extra = std::make_unique<RawClient>(port_);
  EXPECT_TRUE(extra->WaitClosed());
  flood.clear();
  extra.reset();
  std::optional<std::string> page;
  // An unset page has status 0, so the loop runs at least once. It pauses 50 ms after a failed
  // try, for up to 100 tries, because the server needs a moment to notice the closed sockets.
  for (int i = 0; i < 100 && StatusCode(page) != 200; ++i) {
    page = Request("GET", "/");
    if (StatusCode(page) != 200) std::this_thread::sleep_for(50ms);  // slots free as closes arrive
  }
  EXPECT_EQ(StatusCode(page), 200);
}

TEST_F(WebServerTest, WithoutAPasswordOnlyThisMachinesNamesGetIn) {
  StartServer(false);
  // With no password set, an empty one logs in.
  const auto login = Request("POST", "/login", "", "password=");
  EXPECT_EQ(StatusCode(login), 204);
  // A web site that points its own name at 127.0.0.1 reaches the port, but not the page.
  struct Case {
    const char* host;
    int status;
  };
  const Case cases[] = {{"localhost:8080", 200}, {"127.0.0.1", 200}, {"[::1]:8080", 200},
                        {"evil.example:8080", 403}, {"127.0.0.1.evil.example", 403}, {"", 403}};
  for (const Case& c : cases) {
    RawClient client(port_);
    ASSERT_TRUE(client.Write(std::string("GET / HTTP/1.1\r\nHost: ") + c.host + "\r\n\r\n"));
    EXPECT_EQ(StatusCode(client.Response()), c.status) << c.host;
  }
}

// Runs a shell command to its end and returns its standard output. The exit status is dropped and
// a command that can't be started gives an empty string, so callers must judge by the output or by
// files left behind.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

TEST_F(WebServerTest, HttpsWithACertificateMadeHere) {
  // The certificate signs itself and names localhost as its alternative name, which TLS clients
  // check. -nodes leaves the key unencrypted, so nothing asks for a passphrase.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext subjectAltName=DNS:localhost -keyout " +
                           folder_.Path("key.pem") + " -out " + folder_.Path("cert.pem") + " 2>&1";
  RunCommand(make);
  ASSERT_TRUE(FileExists(folder_.Path("cert.pem")));
  // Has to come after the files are made, as Start reads them.
  StartServer(true, true);
  EXPECT_EQ(server_->Url(), "https://127.0.0.1:" + std::to_string(port_) + "/");
  const std::string base = "curl -s -i --max-time 20 --cacert " + folder_.Path("cert.pem") +
                           " https://localhost:" + std::to_string(port_);
  const std::string page = RunCommand(base + "/");
  EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
  EXPECT_NE(page.find("<title>QZT</title>"), std::string::npos);
  const std::string login = RunCommand(base + "/login --data-urlencode 'password=follow spot'");
  EXPECT_EQ(login.rfind("HTTP/1.1 204", 0), 0u) << login;
  // Secure appears only with TLS; the cookie check over plain HTTP expects the same attributes
  // without it.
  EXPECT_NE(login.find("; HttpOnly; SameSite=Strict; Secure\r\n"), std::string::npos) << login;
  // The viewer WebSocket over TLS: upgraded, and the hub hears of the viewer.
  const std::string cookie = Header(login, "Set-Cookie");
  // The upgrade header belongs to HTTP/1.1, so curl is held to that version. An upgraded
  // connection stays open, so the later --max-time of 3 seconds, which replaces the 20 in `base`,
  // is what ends the command.
  const std::string upgrade =
      RunCommand(base + "/ws --http1.1 --max-time 3 -H 'Connection: Upgrade' -H 'Upgrade: websocket'"
                 " -H 'Sec-WebSocket-Version: 13' -H 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ=='"
                 " -H 'Origin: https://localhost:" + std::to_string(port_) + "' -b '" +
                 cookie.substr(0, cookie.find(';')) + "'");
  EXPECT_EQ(upgrade.rfind("HTTP/1.1 101", 0), 0u) << upgrade;
  EXPECT_TRUE(viewers_.WaitFor([&] { return viewers_.Links() == 1; }));
  // Plain HTTP on the TLS port gets no page.
  RawClient plain(port_);
  ASSERT_TRUE(plain.Write("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"));
  // The result is ignored on purpose: what counts is that no page came, however the connection
  // ends.
  plain.WaitClosed();
  EXPECT_EQ(plain.Received().find("QZT"), std::string::npos);
}

TEST_F(WebServerTest, ABrokenCertificateIsReportedAtStart) {
  ASSERT_TRUE(WriteFileAtomic(folder_.Path("cert.pem"), "not a certificate"));
  ASSERT_TRUE(WriteFileAtomic(folder_.Path("key.pem"), "not a key"));
  // Builds its own server instead of calling StartServer, which asserts that the start succeeds.
  // The hub and the status callback can be null because Start is expected to fail before there is
  // anyone to serve.
  WebServerOptions options;
  options.settings.port = 0;
  options.settings.certFile = folder_.Path("cert.pem");
  options.settings.keyFile = folder_.Path("key.pem");
  WebServer server(options, nullptr, nullptr);
  std::string error;
  EXPECT_FALSE(server.Start(&error));
  // The message must point the operator to the certificate, not just say that the start failed.
  EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

}  // namespace
}  // namespace qzt
