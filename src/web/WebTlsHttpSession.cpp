// The HTTP session over TLS: the handshake first, with the server's context.
#include <boost/beast/ssl.hpp>

#include "web/WebHttpSession.h"

namespace qzt::web_internal {

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

template class HttpSession<TlsStream>;

void StartTlsSession(WebServer::Impl& server, tcp::socket socket, std::string peer) {
  StartHttp(server, TlsStream(beast::tcp_stream(std::move(socket)), *server.tls), std::move(peer));
}

}  // namespace qzt::web_internal
