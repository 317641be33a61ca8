// The HTTP and WebSocket sessions over plain TCP.
#include "web/WebHttpSession.h"
#include "web/WebSocketSession.h"

namespace qzt::web_internal {

template class HttpSession<beast::tcp_stream>;
template class WsSession<beast::tcp_stream>;

void StartPlainSession(WebServer::Impl& server, tcp::socket socket, std::string peer) {
  StartHttp(server, beast::tcp_stream(std::move(socket)), std::move(peer));
}

}  // namespace qzt::web_internal
