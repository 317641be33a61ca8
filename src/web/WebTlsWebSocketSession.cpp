// The viewer WebSocket session over TLS, on the connection the TLS HTTP session upgraded.
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include "web/WebSocketSession.h"

namespace qzt::web_internal {

using TlsStream = beast::ssl_stream<beast::tcp_stream>;

template class WsSession<TlsStream>;
template void StartWebSocket<TlsStream>(WebServer::Impl& server, TlsStream stream, std::string peer,
                                        std::shared_ptr<ConnectionSlot> slot,
                                        http::request<http::string_body> request);

}  // namespace qzt::web_internal
