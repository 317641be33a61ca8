// The server on asio and Boost.Beast: one io_context run by the thread "qzt-web". Every
// session lives on that one thread, so sessions, the session store and the login throttle
// need no locks; other threads reach it only through PostGate. This file listens and
// accepts; the sessions are in WebHttpSession.h and WebSocketSession.h, compiled for plain TCP
// and for TLS in files of their own.
#include "web/WebServer.h"

#include <pthread.h>

#include <climits>
#include <cstdlib>

#include "web/WebServerImpl.h"
#include "ui/remote/ViewerLink.h"

namespace qzt {
namespace web_internal {
namespace {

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

}  // namespace

std::shared_ptr<seam::ViewerLink> MakeWebLink(std::shared_ptr<PostGate> gate,
                                              std::weak_ptr<ViewerSocket> socket, std::string peer) {
  return std::make_shared<WebLink>(std::move(gate), std::move(socket), std::move(peer));
}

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

}  // namespace web_internal

void WebServer::Impl::Accept() {
  using namespace web_internal;
  acceptor.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      boost::system::error_code peerError;
      const auto remote = socket.remote_endpoint(peerError);
      if (peerError || connections >= WebLimits::kMaxConnections) {
        // Full: this one is closed at once and the others go on.
        socket.close(peerError);
      } else if (tls) {
        StartTlsSession(*this, std::move(socket), PeerText(remote));
      } else {
        StartPlainSession(*this, std::move(socket), PeerText(remote));
      }
    }
    Accept();
  });
}

WebServer::WebServer(WebServerOptions options, seam::ViewerInbox* viewers, WebStatusSource status)
    : impl_(std::make_unique<Impl>(std::move(options), viewers, std::move(status))) {}

WebServer::~WebServer() { Stop(); }

bool WebServer::Start(std::string* error) {
  using namespace web_internal;
  Impl& s = *impl_;
  const WebSettings& settings = s.options.settings;
  if (settings.Tls()) {
    s.tls.emplace(ssl::context::tls_server);
    s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    boost::system::error_code ec;
    s.tls->use_certificate_chain_file(settings.certFile, ec);
    if (!ec) s.tls->use_private_key_file(settings.keyFile, ssl::context::pem, ec);
    if (ec) {
      if (error) *error = "the certificate or key cannot be loaded: " + ec.message();
      return false;
    }
  }
  char resolved[PATH_MAX];
  if (!s.options.webRoot.empty() && realpath(s.options.webRoot.c_str(), resolved)) s.rootReal = resolved;

  boost::system::error_code ec;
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
