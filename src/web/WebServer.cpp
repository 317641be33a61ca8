// The server on Boost.Beast (asio): one io_context run by the thread "qzt-web". Every
// session lives on that one thread, so sessions, the session store and the login throttle
// need no locks; other threads reach it only through PostGate.
#include "web/WebServer.h"

#include <pthread.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "web/HttpText.h"
#include "web/LoginThrottle.h"
#include "web/PasswordHash.h"
#include "web/SessionStore.h"
#include "web/ViewerFrame.h"
#include "ui/remote/ViewerLink.h"

namespace qzt {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

constexpr const char* kCookieName = "qzt_session";

// Hands work from other threads to the server thread; once the server stops, posts are
// dropped instead of reaching an io_context that is gone.
class PostGate {
 public:
  explicit PostGate(net::io_context::executor_type executor) : executor_(executor) {}
  template <typename F>
  void Post(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) net::post(executor_, std::forward<F>(f));
  }
  void Shut() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }

 private:
  std::mutex mutex_;
  bool open_ = true;
  net::io_context::executor_type executor_;
};

class ViewerSocket {  // what a link asks of its WebSocket session, on the server thread
 public:
  virtual ~ViewerSocket() = default;
  virtual void Queue(std::string bytes) = 0;
  virtual void CloseFromHub() = 0;
  virtual void Drop() = 0;  // closes the connection and tells the hub
};

class WebLink final : public seam::ViewerLink {
 public:
  WebLink(std::shared_ptr<PostGate> gate, std::weak_ptr<ViewerSocket> socket, std::string peer)
      : gate_(std::move(gate)), socket_(std::move(socket)), peer_(std::move(peer)) {}
  void Send(std::string bytes) override {
    gate_->Post([socket = socket_, bytes = std::move(bytes)]() mutable {
      if (auto s = socket.lock()) s->Queue(std::move(bytes));
    });
  }
  void Close() override {
    gate_->Post([socket = socket_] {
      if (auto s = socket.lock()) s->CloseFromHub();
    });
  }
  std::string PeerName() const override { return peer_; }

 private:
  std::shared_ptr<PostGate> gate_;
  std::weak_ptr<ViewerSocket> socket_;
  std::string peer_;
};

std::string PeerText(const tcp::endpoint& endpoint) {
  const auto address = endpoint.address();
  if (address.is_v6()) return "[" + address.to_string() + "]:" + std::to_string(endpoint.port());
  return address.to_string() + ":" + std::to_string(endpoint.port());
}

bool IsLoopbackHost(std::string_view host) {
  // "localhost:8080", "127.0.0.1", "[::1]:8080"
  std::string_view name = host;
  if (!name.empty() && name.front() == '[') {
    name = name.substr(0, name.find(']') + 1);
  } else {
    name = name.substr(0, name.find(':'));
  }
  if (name == "localhost" || name == "[::1]") return true;
  boost::system::error_code ec;
  const auto address = net::ip::make_address_v4(std::string(name), ec);
  return !ec && address.is_loopback();
}

}  // namespace

struct WebServer::Impl {
  WebServerOptions options;
  seam::ViewerInbox* viewers;
  WebStatusSource status;

  // Declared before the io_context, so that they outlive the sessions its destruction ends.
  std::optional<ssl::context> tls;
  std::size_t connections = 0;
  net::io_context ioc{1};
  std::shared_ptr<PostGate> gate = std::make_shared<PostGate>(ioc.get_executor());
  tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::uint16_t port = 0;
  std::string rootReal;  // the web folder, resolved

  // Server thread only.
  SessionStore sessions;
  LoginThrottle throttle;
  std::vector<std::weak_ptr<ViewerSocket>> viewerSockets;  // open viewers, told at Stop

  Impl(WebServerOptions o, seam::ViewerInbox* v, WebStatusSource s)
      : options(std::move(o)), viewers(v), status(std::move(s)) {}

  void Accept();
  template <typename Stream>
  void StartHttp(Stream stream, std::string peer);
};

namespace {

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

template <typename Stream>
auto& Lowest(Stream& stream) {
  return beast::get_lowest_layer(stream);
}

template <typename Stream>
class WsSession final : public ViewerSocket, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  WsSession(WebServer::Impl& server, Stream stream, std::string peer, std::shared_ptr<ConnectionSlot> slot)
      : server_(server), ws_(std::move(stream)), peer_(std::move(peer)), slot_(std::move(slot)) {}

  void Run(http::request<http::string_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kMaxViewerWebSocketMessage);
    ws_.binary(true);
    Lowest(ws_).expires_never();
    ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->Opened();
    });
  }

  void Queue(std::string bytes) override {
    if (closed_) return;
    queuedBytes_ += bytes.size();
    if (queuedBytes_ > WebLimits::kMaxQueuedBytes) {
      // A viewer that does not read: dropped, without waiting for it to take a close frame.
      Drop();
      return;
    }
    queue_.push_back(std::move(bytes));
    if (!writing_) WriteNext();
  }

  void CloseFromHub() override { Drop(); }

  void Drop() override {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    Lowest(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest(ws_).close();
    queue_.clear();
    if (link_ && server_.viewers) server_.viewers->Disconnected(link_);
  }

 private:
  void Opened() {
    link_ = std::make_shared<WebLink>(server_.gate, this->weak_from_this(), peer_);
    std::erase_if(server_.viewerSockets, [](const auto& s) { return s.expired(); });
    server_.viewerSockets.push_back(this->weak_from_this());
    if (server_.viewers) server_.viewers->Connected(link_);
    Read();
  }

  void Read() {
    ws_.async_read(in_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      self->OnRead(ec);
    });
  }

  void OnRead(beast::error_code ec) {
    if (ec || closed_) return Drop();
    const std::string message = beast::buffers_to_string(in_.data());
    in_.consume(in_.size());
    // Text messages and anything but exactly one well-formed viewer message end this viewer.
    auto body = ws_.got_binary() ? ViewerBodyOf(message) : std::nullopt;
    if (!body) {
      Drop();
      return;
    }
    if (server_.viewers) server_.viewers->Received(link_, std::move(*body));
    Read();
  }

  void WriteNext() {
    writing_ = true;
    ws_.async_write(net::buffer(queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      self->OnWritten(ec);
                    });
  }

  void OnWritten(beast::error_code ec) {
    writing_ = false;
    if (ec || closed_) return Drop();
    queuedBytes_ -= queue_.front().size();
    queue_.pop_front();
    if (!queue_.empty()) WriteNext();
  }

  WebServer::Impl& server_;
  websocket::stream<Stream> ws_;
  std::string peer_;
  std::shared_ptr<ConnectionSlot> slot_;
  std::shared_ptr<WebLink> link_;
  beast::flat_buffer in_;
  std::deque<std::string> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closed_ = false;
};

template <typename Stream>
class HttpSession final : public std::enable_shared_from_this<HttpSession<Stream>> {
 public:
  HttpSession(WebServer::Impl& server, Stream stream, std::string peer, std::string address)
      : server_(server), stream_(std::move(stream)), peer_(std::move(peer)),
        address_(std::move(address)),
        slot_(std::make_shared<ConnectionSlot>(server.connections)),
        timer_(server.ioc) {}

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
      if (!OriginMatches(std::string_view(req[http::field::origin]),
                         std::string_view(req[http::field::host]), Tls()))
        return Send(Plain(http::status::forbidden, "foreign origin\n", req.version()));
      return Upgrade();
    }
    if (req.method() != http::verb::get && req.method() != http::verb::head) return MethodNotAllowed();
    return StaticFile(path);
  }

  static constexpr bool Tls() { return !std::is_same_v<Stream, beast::tcp_stream>; }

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
    const auto slot = server_.throttle.Admit(address_, now);
    if (slot <= now) return CheckPassword();
    // The answer waits on a timer; the thread goes on serving everyone else.
    timer_.expires_at(slot);
    Lowest(stream_).expires_never();
    timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
      if (!ec) self->CheckPassword();
    });
  }

  void CheckPassword() {
    const auto password = FormField(request_.body(), "password");
    const WebSettings& settings = server_.options.settings;
    // Without a password set (loopback only) any login is taken.
    const bool right = !settings.HasPassword() ||
                       (password && VerifyWebPassword(settings.passwordHash, *password));
    if (!right) {
      server_.throttle.Failed(address_, LoginThrottle::Clock::now());
      return Send(Plain(http::status::forbidden, "wrong password\n", request_.version()));
    }
    server_.throttle.Succeeded(address_);
    const std::string id = server_.sessions.Open(SessionStore::Clock::now());
    Response response{http::status::no_content, request_.version()};
    std::string cookie = std::string(kCookieName) + "=" + id + "; Path=/; HttpOnly; SameSite=Strict";
    if (Tls()) cookie += "; Secure";
    response.set(http::field::set_cookie, cookie);
    response.set(http::field::cache_control, "no-store");
    response.keep_alive(request_.keep_alive());
    response.prepare_payload();
    Send(std::move(response));
  }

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

  void Status() {
    if (!server_.status) return Send(Plain(http::status::service_unavailable, "no status\n", request_.version()));
    auto gate = server_.gate;
    std::weak_ptr<HttpSession> weak = this->shared_from_this();
    server_.status([gate, weak](WebStatusFacts facts) {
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
      if (ec || !self->statusPending_) return;
      self->Send(self->Plain(http::status::service_unavailable, "no answer\n", self->request_.version()));
    });
  }

  void Upgrade() {
    auto ws = std::make_shared<WsSession<Stream>>(server_, std::move(stream_), peer_, slot_);
    ws->Run(std::move(request_));
  }

  void StaticFile(const std::string& path) {
    std::string file;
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
      if (file.rfind(server_.rootReal + "/", 0) != 0) return NotFound();
    }
    beast::error_code ec;
    http::file_body::value_type body;
    body.open(file.c_str(), beast::file_mode::scan, ec);
    if (ec) return NotFound();
    struct stat st{};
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
    Lowest(stream_).socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  WebServer::Impl& server_;
  Stream stream_;
  std::string peer_;
  std::string address_;
  std::shared_ptr<ConnectionSlot> slot_;
  net::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::request<http::string_body> request_;
  bool statusPending_ = false;
  static constexpr int kStatusWaitSeconds = 5;
};

}  // namespace

template <typename Stream>
void WebServer::Impl::StartHttp(Stream stream, std::string peer) {
  std::string address = Lowest(stream).socket().remote_endpoint().address().to_string();
  std::make_shared<HttpSession<Stream>>(*this, std::move(stream), std::move(peer), std::move(address))->Run();
}

void WebServer::Impl::Accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      beast::error_code peerError;
      const auto remote = socket.remote_endpoint(peerError);
      if (peerError || connections >= WebLimits::kMaxConnections) {
        // Full: this one is closed at once and the others go on.
        socket.close(peerError);
      } else if (tls) {
        StartHttp(beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls),
                  PeerText(remote));
      } else {
        StartHttp(beast::tcp_stream(std::move(socket)), PeerText(remote));
      }
    }
    Accept();
  });
}

WebServer::WebServer(WebServerOptions options, seam::ViewerInbox* viewers, WebStatusSource status)
    : impl_(std::make_unique<Impl>(std::move(options), viewers, std::move(status))) {}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(std::string* error) {
  Impl& s = *impl_;
  const WebSettings& settings = s.options.settings;
  if (settings.Tls()) {
    s.tls.emplace(ssl::context::tls_server);
    s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    s.tls->use_certificate_chain_file(settings.certFile, ec);
    if (!ec) s.tls->use_private_key_file(settings.keyFile, ssl::context::pem, ec);
    if (ec) {
      if (error) *error = "the certificate or key cannot be loaded: " + ec.message();
      return false;
    }
  }
  char resolved[PATH_MAX];
  if (!s.options.webRoot.empty() && realpath(s.options.webRoot.c_str(), resolved)) s.rootReal = resolved;

  beast::error_code ec;
  const auto address = net::ip::make_address(settings.EffectiveBind(), ec);
  if (ec) {
    if (error) *error = "Bind " + settings.EffectiveBind() + " is not an address";
    return false;
  }
  const tcp::endpoint endpoint(address, settings.port);
  s.acceptor.open(endpoint.protocol(), ec);
  if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = "cannot listen on " + PeerText(endpoint) + ": " + ec.message();
    s.acceptor.close(ec);
    return false;
  }
  s.port = s.acceptor.local_endpoint().port();
  s.Accept();
  s.thread = std::thread([&s] {
    pthread_setname_np(pthread_self(), "qzt-web");
    s.ioc.run();
  });
  return true;
}

void WebServer::Stop() {
  Impl& s = *impl_;
  if (!s.thread.joinable()) return;
  s.ioc.stop();
  s.thread.join();
  // The thread has ended: its viewers are closed from here, and the hub hears of each.
  for (auto& weak : s.viewerSockets)
    if (auto socket = weak.lock()) socket->Drop();
  s.viewerSockets.clear();
  // Links the viewer hub still holds may call Send later: they now post nowhere.
  s.gate->Shut();
}

std::uint16_t WebServer::Port() const { return impl_->port; }

std::string WebServer::Url() const {
  const Impl& s = *impl_;
  std::string host = s.options.settings.EffectiveBind();
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return std::string(s.options.settings.Tls() ? "https" : "http") + "://" + host + ":" +
         std::to_string(s.port) + "/";
}

}  // namespace qzt
