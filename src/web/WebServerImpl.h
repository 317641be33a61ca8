#pragma once
// The web server's state and the pieces its files share; known to src/web alone. The
// sessions are compiled once per kind of stream, in files of their own that build in parallel
// (WebPlainSessions.cpp, WebTlsHttpSession.cpp, WebTlsWebSocketSession.cpp); WebServer.cpp
// accepts the connections and hands each to one of them.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "web/LoginThrottle.h"
#include "web/SessionStore.h"
#include "web/WebServer.h"

namespace qzt {

namespace seam {
class ViewerLink;
}

namespace web_internal {

namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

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

// The viewer hub's handle on a WebSocket session; usable from any thread.
std::shared_ptr<seam::ViewerLink> MakeWebLink(std::shared_ptr<PostGate> gate,
                                              std::weak_ptr<ViewerSocket> socket, std::string peer);

std::string PeerText(const tcp::endpoint& endpoint);
bool IsLoopbackHost(std::string_view host);

}  // namespace web_internal

struct WebServer::Impl {
  WebServerOptions options;
  seam::ViewerInbox* viewers;
  WebStatusSource status;

  // Declared before the io_context, so that they outlive the sessions its destruction ends.
  std::optional<web_internal::net::ssl::context> tls;
  std::size_t connections = 0;
  web_internal::net::io_context ioc{1};
  std::shared_ptr<web_internal::PostGate> gate =
      std::make_shared<web_internal::PostGate>(ioc.get_executor());
  web_internal::tcp::acceptor acceptor{ioc};
  std::thread thread;
  std::uint16_t port = 0;
  std::string rootReal;  // the web folder, resolved

  // Server thread only.
  SessionStore sessions;
  LoginThrottle throttle;
  std::vector<std::weak_ptr<web_internal::ViewerSocket>> viewerSockets;  // open viewers, told at Stop

  Impl(WebServerOptions o, seam::ViewerInbox* v, WebStatusSource s)
      : options(std::move(o)), viewers(v), status(std::move(s)) {}

  void Accept();
};

namespace web_internal {

// An accepted connection's HTTP session, over plain TCP or TLS (`server.tls`).
void StartPlainSession(WebServer::Impl& server, tcp::socket socket, std::string peer);
void StartTlsSession(WebServer::Impl& server, tcp::socket socket, std::string peer);

}  // namespace web_internal
}  // namespace qzt
