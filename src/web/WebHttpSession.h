/*
 * Serves the HTTP requests of a connection one at a time, until it closes or becomes a WebSocket.
 * StartHttp creates an HttpSession and Run does the TLS handshake where there is one; then
 * ReadRequest, OnRequest, Route and a handler follow, and Send writes the answer and reads the
 * next request. Pending operations hold shared pointers to the session, so it is destroyed when
 * none is left. Sessions share the server's session store, login throttle and connection count
 * without locks, so their code must run on the server's one thread.
 */
#pragma once
// The HTTP session, for any stream: the page's files, login, /status.json and the upgrade to
// the viewer WebSocket. Included by the one file that compiles it for each kind of stream.
#include <sys/stat.h>

#include <boost/asio/ssl/stream_base.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>

#include "web/HttpText.h"
#include "web/PasswordHash.h"
#include "web/WebServerImpl.h"

namespace qzt::web_internal {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

inline constexpr const char* kCookieName = "qzt_session";

// The connection count, held for as long as a session lives.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(std::size_t& count) : count_(count) { ++count_; }
  ~ConnectionSlot() { --count_; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;

 private:
  std::size_t& count_;
};

// The tcp_stream beneath any TLS layer; deadlines and the raw socket are reached there.
template <typename Stream>
auto& Lowest(Stream& stream) {
  return beast::get_lowest_layer(stream);
}

// Takes an upgraded connection over as a viewer WebSocket (WebSocketSession.h); compiled
// apart from the HTTP session, for each kind of stream.
template <typename Stream>
void StartWebSocket(WebServer::Impl& server, Stream stream, std::string peer,
                    std::shared_ptr<ConnectionSlot> slot, http::request<http::string_body> request);

template <typename Stream>
class HttpSession final : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(WebServer::Impl& server, Stream stream, std::string peer, std::string address)
      : server_(server), stream_(std::move(stream)), peer_(std::move(peer)),
        address_(std::move(address)),
        slot_(std::make_shared<ConnectionSlot>(server.connections)),
        timer_(server.ioc) {}

  // Kept out of the constructor because shared_from_this needs a shared_ptr that already owns the
  // object.
  void Run() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      ReadRequest();
    } else {
      Lowest(stream_).expires_after(std::chrono::seconds(WebLimits::kHandshakeSeconds));
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->ReadRequest();
                              });
    }
  }

 private:
  using Response = http::response<http::string_body>;

  void ReadRequest() {
    // A parser takes one message, so each request gets a fresh one; buffer_ stays, as it may
    // already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(WebLimits::kMaxHead);
    parser_->body_limit(WebLimits::kMaxBody);
    Lowest(stream_).expires_after(std::chrono::seconds(WebLimits::kIdleSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       self->OnRequest(ec);
                     });
  }

  void OnRequest(beast::error_code ec) {
    if (ec == http::error::end_of_stream) return Shutdown();
    if (ec) {
      // Oversized or malformed: this connection ends, with a 400 when the client can take one.
      if (ec.category() == http::make_error_code(http::error::bad_method).category()) {
        // No request was parsed to take the version from, so 11 (HTTP/1.1) is given;
        // keep_alive(false) makes Send shut down instead of reading on.
        auto response = Plain(http::status::bad_request, "bad request\n", 11);
        response.keep_alive(false);
        return Send(std::move(response));
      }
      return;
    }
    request_ = parser_->release();
    Route();
  }

  void Route() {
    const auto& req = request_;
    const std::string target(req.target());
    const std::string path = target.substr(0, target.find('?'));
    // Without a password the page is for this machine only: a foreign Host name (a DNS
    // name re-pointed at 127.0.0.1 by a web site) is refused.
    if (!server_.options.settings.HasPassword() &&
        !IsLoopbackHost(std::string_view(req[http::field::host]))) {
      return Send(Plain(http::status::forbidden, "forbidden\n", req.version()));
    }
    if (path == "/login") {
      if (req.method() != http::verb::post) return MethodNotAllowed();
      return Login();
    }
    if (path == "/logout") {
      if (req.method() != http::verb::post) return MethodNotAllowed();
      return Logout();
    }
    if (path == "/status.json") {
      if (req.method() != http::verb::get) return MethodNotAllowed();
      if (!LoggedIn()) return Send(Plain(http::status::unauthorized, "login first\n", req.version()));
      return Status();
    }
    if (path == "/ws") {
      if (!websocket::is_upgrade(req))
        return Send(Plain(http::status::bad_request, "WebSocket only\n", req.version()));
      if (!LoggedIn()) return Send(Plain(http::status::unauthorized, "login first\n", req.version()));
      // Browsers let a page open a WebSocket to another site, so a valid session is not enough
      // here.
      if (!OriginMatches(std::string_view(req[http::field::origin]),
                         std::string_view(req[http::field::host]), Tls()))
        return Send(Plain(http::status::forbidden, "foreign origin\n", req.version()));
      return Upgrade();
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head) return MethodNotAllowed();
    return StaticFile(path);
  }

  static constexpr bool Tls() { return !std::is_same_v<Stream, beast::tcp_stream>; }

  // Touch also renews the session, so regular /status.json requests keep a login from reaching its
  // idle limit.
  bool LoggedIn() {
    const auto id = CookieValue(std::string_view(request_[http::field::cookie]), kCookieName);
    return id && server_.sessions.Touch(*id, SessionStore::Clock::now());
  }

  bool ForeignOrigin() {
    // Form posts from another site (login forgery): refused when the browser names its origin.
    const auto origin = request_.find(http::field::origin);
    if (origin == request_.end()) return false;
    return !OriginMatches(std::string_view(origin->value()),
                          std::string_view(request_[http::field::host]), Tls());
  }

  void Login() {
    if (ForeignOrigin()) return Send(Plain(http::status::forbidden, "foreign origin\n", request_.version()));
    const auto now = LoginThrottle::Clock::now();
    // Admit reserves the slot, so it is called once per attempt: after two failures, two posts
    // arriving together are checked 1 s apart.
    const auto slot = server_.throttle.Admit(address_, now);
    if (slot <= now) return CheckPassword();
    // The answer waits on a timer; the thread goes on serving everyone else.
    timer_.expires_at(slot);
    // No read or write is pending during the wait, so the stream's deadline is lifted; Send sets a
    // new one.
    Lowest(stream_).expires_never();
    timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (!ec) self->CheckPassword();
    });
  }

  // Runs at once or from the timer; request_ is still the login post, because the next read starts
  // after the answer is written.
  void CheckPassword() {
    const auto password = FormField(request_.body(), "password");
    const WebSettings& settings = server_.options.settings;
    // Without a password set (loopback only) any login is taken.
    const bool right = !settings.HasPassword() ||
                       (password && VerifyWebPassword(settings.passwordHash, *password));
    if (!right) {
      // The clock is read again because the wait and the hash have taken time since Admit; the
      // older time would shorten the next wait.
      server_.throttle.Failed(address_, LoginThrottle::Clock::now());
      return Send(Plain(http::status::forbidden, "wrong password\n", request_.version()));
    }
    server_.throttle.Succeeded(address_);
    const std::string id = server_.sessions.Open(SessionStore::Clock::now());
    Response response{http::status::no_content, request_.version()};
    // HttpOnly hides the id from page scripts, and SameSite=Strict keeps browsers from sending it
    // with requests that other sites start.
    std::string cookie = std::string(kCookieName) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict";
    if (Tls()) cookie += "; Secure";
    response.set(http::field::set_cookie, cookie);
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request_.keep_alive());
    response.prepare_payload();
    Send(std::move(response));
  }

  // Needs no live session: an unknown or missing id still gets the answer that clears the cookie.
  void Logout() {
    if (ForeignOrigin()) return Send(Plain(http::status::forbidden, "foreign origin\n", request_.version()));
    if (auto id = CookieValue(std::string_view(request_[http::field::cookie]), kCookieName))
      server_.sessions.Close(*id);
    Response response{http::status::no_content, request_.version()};
    std::string cookie = std::string(kCookieName) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0";
    if (Tls()) cookie += "; Secure";
    response.set(http::field::set_cookie, cookie);
    response.keep_alive(request_.keep_alive());
    response.prepare_payload();
    Send(std::move(response));
  }

  // The program's answer and a 5 second timer race; the first to call Send clears statusPending_,
  // which makes the other return without writing.
  void Status() {
    if (!server_.status) return Send(Plain(http::status::service_unavailable, "no status\n", request_.version()));
    auto gate = server_.gate;
    std::weak_ptr<HttpSession> weak = this->shared_from_this();
    server_.status([gate, weak](WebStatusFacts facts) {
      // The callback may run on another thread, so the session is touched only inside the posted
      // function.
      gate->Post([weak, facts = std::move(facts)] {
        auto self = weak.lock();
        if (!self || !self->statusPending_) return;
        self->timer_.cancel();
        Response response{http::status::ok, self->request_.version()};
        response.set(http::field::content_type, "application/json");
        response.set(http::field::cache_control, "no-store");
        response.body() = StatusJson(facts);
        response.keep_alive(self->request_.keep_alive());
        response.prepare_payload();
        self->Send(std::move(response));
      });
    });
    // A program that does not answer in time (its main thread busy in a long step) gets a 503.
    Lowest(stream_).expires_never();
    statusPending_ = true;
    timer_.expires_after(std::chrono::seconds(kStatusWaitSeconds));
    timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      // A handler already queued when cancel is called still arrives without an error, so the flag
      // is tested too.
      if (ec || !self->statusPending_) return;
      self->Send(self->Plain(http::status::service_unavailable, "no answer\n", self->request_.version()));
    });
  }

  void Upgrade() {
    // The stream and the request are moved out, so this session must not use them again; the
    // shared slot_ keeps the connection counted across the handover.
    StartWebSocket(server_, std::move(stream_), peer_, slot_, std::move(request_));
  }

  void StaticFile(const std::string& path) {
    std::string file;
    // The font's path comes from the options and may lie outside the web folder, so the folder
    // checks do not apply to it.
    if (path == "/font.ttf") {
      file = server_.options.fontPath;
    } else {
      const auto relative = StaticFilePath(path);
      if (!relative || server_.rootReal.empty()) return NotFound();
      char resolved[PATH_MAX];
      const std::string wanted = server_.rootReal + "/" + *relative;
      // A symbolic link inside the folder may not lead out of it.
      if (!realpath(wanted.c_str(), resolved)) return NotFound();
      file = resolved;
      // The added slash matters: with the root /srv/web, the file /srv/web2/a.js would pass a bare
      // prefix test.
      if (file.rfind(server_.rootReal + "/", 0) != 0) return NotFound();
    }
    beast::error_code ec;
    http::file_body::value_type body;
    body.open(file.c_str(), beast::file_mode::scan, ec);
    if (ec) return NotFound();
    struct stat st{};
    // Opening a directory for reading can succeed on POSIX systems, so the file type is checked as
    // well.
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return NotFound();
    http::response<http::file_body> response{std::piecewise_construct, std::make_tuple(std::move(body)),
                                             std::make_tuple(http::status::ok, request_.version())};
    response.set(http::field::content_type, ContentTypeFor(file));
    response.set(http::field::cache_control, "no-cache");
    response.keep_alive(request_.keep_alive());
    response.prepare_payload();
    if (request_.method() == http::verb::head) {
      http::response<http::empty_body> head{http::status::ok, request_.version()};
      head.set(http::field::content_type, ContentTypeFor(file));
      // HEAD reports the length a GET would send: for a 1200-byte file, Content-Length is 1200
      // with no body. prepare_payload would count the empty body instead.
      head.content_length(response.body().size());
      head.keep_alive(request_.keep_alive());
      return Send(std::move(head));
    }
    Send(std::move(response));
  }

  void MethodNotAllowed() { Send(Plain(http::status::method_not_allowed, "method not allowed\n", request_.version())); }
  void NotFound() { Send(Plain(http::status::not_found, "not found\n", request_.version())); }

  Response Plain(http::status status, const char* text, unsigned version) {
    Response response{status, version};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.body() = text;
    response.keep_alive(request_.keep_alive());
    response.prepare_payload();
    return response;
  }

  template <typename Body>
  void Send(http::response<Body> response) {
    statusPending_ = false;
    // async_write keeps a reference to the message, so the handler owns it until the write ends; a
    // local would be gone by then.
    auto message = std::make_shared<http::response<Body>>(std::move(response));
    Lowest(stream_).expires_after(std::chrono::seconds(WebLimits::kIdleSeconds));
    http::async_write(stream_, *message,
                      [self = this->shared_from_this(), message](beast::error_code ec, std::size_t) {
                        if (ec) return;
                        if (!message->keep_alive()) return self->Shutdown();
                        self->ReadRequest();
                      });
  }

  void Shutdown() {
    beast::error_code ignored;
    // Closes the sending side alone, so the client can still read what was written; the socket
    // itself closes with the session.
    Lowest(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  WebServer::Impl& server_;
  Stream stream_;
  std::string peer_;
  std::string address_;
  std::shared_ptr<ConnectionSlot> slot_;
  // Serves both the login wait and the status wait; they do not overlap, as one request is handled
  // at a time.
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::request<http::string_body> request_;
  bool statusPending_ = false;
  static constexpr int kStatusWaitSeconds = 5;
};

template <typename Stream>
void StartHttp(WebServer::Impl& server, Stream stream, std::string peer) {
  // Read before the stream is moved away. The throttle's key has no port, so a new connection from
  // the same address does not escape its wait.
  std::string address = Lowest(stream).socket().remote_endpoint().address().to_string();
  std::make_shared<HttpSession<Stream>>(server, std::move(stream), std::move(peer), std::move(address))->Run();
}

}  // namespace qzt::web_internal
