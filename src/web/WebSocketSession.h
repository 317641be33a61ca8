/*
 * Carries one viewer's messages between a WebSocket and the viewer hub. After the handshake the
 * session makes its link, announces it to the hub and keeps one read pending; each valid message
 * goes to the hub before the next read starts. Outgoing messages wait in a queue that is written
 * one at a time. Errors, bad messages and an overfull queue all end in Drop. The state has no
 * lock, so everything here must run on the server thread.
 */
#pragma once
// The viewer WebSocket session, for any stream. Included by the one file that compiles it
// for each kind of stream.
#include <boost/beast/websocket.hpp>
#include <deque>

#include "web/ViewerFrame.h"
#include "web/WebHttpSession.h"
#include "ui/remote/ViewerLink.h"

namespace qzt::web_internal {

// Lives through the shared pointers its pending handlers hold; the link and the server's list get
// weak ones. Once no read or write is pending, the session goes and gives up its share of the
// connection slot.
template <typename Stream>
class WsSession final : public ViewerSocket, public std::enable_shared_from_this<WsSession<Stream>> {
 public:
  WsSession(WebServer::Impl& server, Stream stream, std::string peer, std::shared_ptr<ConnectionSlot> slot)
      : server_(server), ws_(std::move(stream)), peer_(std::move(peer)), slot_(std::move(slot)) {}

  void Run(http::request<http::string_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(kMaxViewerWebSocketMessage);
    ws_.binary(true);
    // The WebSocket stream keeps its own timeouts from here on; a deadline left on the TCP stream
    // by the HTTP session would cut off a live viewer.
    Lowest(ws_).expires_never();
    ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->Opened();
    });
  }

  void Queue(std::string bytes) override {
    if (closed_) return;
    queuedBytes_ += bytes.size();
    // The count includes the message being written: with 4,000,000 bytes unsent, another 200,000
    // passes the limit of 4,194,304 and drops the viewer.
    if (queuedBytes_ > WebLimits::kMaxQueuedBytes) {
      // A viewer that does not read: dropped, without waiting for it to take a close frame.
      Drop();
      return;
    }
    queue_.push_back(std::move(bytes));
    if (!writing_) WriteNext();
  }

  void CloseFromHub() override { Drop(); }

  // May be called repeatedly: the handlers of a read and a write cut short here both come back to
  // it, and closed_ lets the hub hear of the end just once.
  void Drop() override {
    if (closed_) return;
    closed_ = true;
    beast::error_code ignored;
    Lowest(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest(ws_).close();
    queue_.clear();
    // link_ is still null before Opened, so the hub is told only of viewers it was given.
    if (link_ && server_.viewers) server_.viewers->Disconnected(link_);
  }

 private:
  void Opened() {
    link_ = MakeWebLink(server_.gate, this->weak_from_this(), peer_);
    std::erase_if(server_.viewerSockets, [](const auto& s) { return s.expired(); });
    server_.viewerSockets.push_back(this->weak_from_this());
    // Before the first read, so that the hub knows the link when its first message arrives.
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
    // async_read appends to the buffer; without this the next message would follow the old one.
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
    // The string stays at the front of the deque until OnWritten, since the write reads from its
    // memory; push_back on a deque does not move it.
    ws_.async_write(net::buffer(queue_.front()),
                    [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                      self->OnWritten(ec);
                    });
  }

  void OnWritten(beast::error_code ec) {
    writing_ = false;
    // Must come before front(): Drop has emptied the queue when closed_ is set.
    if (ec || closed_) return Drop();
    queuedBytes_ -= queue_.front().size();
    queue_.pop_front();
    if (!queue_.empty()) WriteNext();
  }

  WebServer::Impl& server_;
  // Without permessage-deflate: the viewer messages are small, and never compressed.
  websocket::stream<Stream, false> ws_;
  std::string peer_;
  std::shared_ptr<ConnectionSlot> slot_;
  std::shared_ptr<seam::ViewerLink> link_;
  beast::flat_buffer in_;
  std::deque<std::string> queue_;
  std::size_t queuedBytes_ = 0;
  bool writing_ = false;
  bool closed_ = false;
};

template <typename Stream>
void StartWebSocket(WebServer::Impl& server, Stream stream, std::string peer,
                    std::shared_ptr<ConnectionSlot> slot, http::request<http::string_body> request) {
  auto ws = std::make_shared<WsSession<Stream>>(server, std::move(stream), std::move(peer), std::move(slot));
  ws->Run(std::move(request));
}

}  // namespace qzt::web_internal
