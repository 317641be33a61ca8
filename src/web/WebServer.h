#pragma once
// The program's web server: the page's files, login, /status.json and the viewer WebSocket,
// over HTTP or HTTPS, on its own thread "qzt-web". The thread sleeps in its event loop until
// a client connects: no timers run while no page is open.
//
// The HTTP library stays inside the server's own files: nothing that includes this header
// compiles it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "web/StatusJson.h"
#include "web/WebSettings.h"

namespace qzt {

namespace seam {
class ViewerInbox;
}

// Asks the program for its status; `reply` may be called later, from any thread.
using WebStatusSource = std::function<void(std::function<void(WebStatusFacts)> reply)>;

struct WebServerOptions {
  WebSettings settings;   // port 0 takes any free port (tests)
  std::string webRoot;    // the page's files
  std::string fontPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";  // GET /font.ttf
};

struct WebLimits {
  static constexpr std::size_t kMaxHead = 8 * 1024;
  static constexpr std::size_t kMaxBody = 4 * 1024;
  static constexpr std::size_t kMaxConnections = 64;
  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;  // per viewer, unsent
  static constexpr int kIdleSeconds = 30;       // an HTTP connection with no request
  static constexpr int kHandshakeSeconds = 10;  // TLS handshake
};

class WebServer {
 public:
  WebServer(WebServerOptions options, seam::ViewerInbox* viewers, WebStatusSource status);
  ~WebServer();  // stops
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Binds and starts the thread. False, with `error` set, when the address cannot be bound
  // or the certificate or key cannot be loaded.
  bool Start(std::string* error);
  void Stop();

  std::uint16_t Port() const;  // the bound port
  // "http://127.0.0.1:8080/" as the log shows it.
  std::string Url() const;

  struct Impl;  // the server's state, known to WebServer.cpp alone

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace qzt
