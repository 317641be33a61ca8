#include "io/ola/OlaLink.h"

#include <ola/Callback.h>
#include <ola/Clock.h>
#include <ola/DmxBuffer.h>
#include <ola/Logging.h>
#include <ola/client/ClientArgs.h>
#include <ola/client/ClientTypes.h>
#include <ola/client/OlaClient.h>
#include <ola/client/Result.h>
#include <ola/io/SelectServer.h>
#include <ola/network/IPV4Address.h>
#include <ola/network/SocketAddress.h>
#include <ola/network/TCPSocket.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace qzt {
namespace {

// libola logs to standard error by default; the program reports the link's state itself.
void QuietLibola() {
  static std::once_flag once;
  std::call_once(once, [] { ola::InitLogging(ola::OLA_LOG_NONE, ola::OLA_LOG_NULL); });
}

}  // namespace

struct LibolaLink::Session {
  ola::io::SelectServer server;
  std::unique_ptr<ola::network::TCPSocket> socket;
  std::unique_ptr<ola::client::OlaClient> client;
  bool closed = false;
  unsigned universe = 0;
  const LevelsCallback* onLevels = nullptr;

  void OnClosed() {
    closed = true;
    server.Terminate();
  }
  void OnDmx(const ola::client::DMXMetadata& metadata, const ola::DmxBuffer& buffer) {
    if (metadata.universe == universe && onLevels && *onLevels)
      (*onLevels)(buffer.GetRaw(), buffer.Size());
  }
  void OnRegistered(const ola::client::Result&) {}
};

LibolaLink::LibolaLink() { QuietLibola(); }

LibolaLink::~LibolaLink() { Close(); }

void LibolaLink::SetError(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  error_ = std::move(text);
}

std::string LibolaLink::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

bool LibolaLink::Connect(uint16_t port) {
  Close();
  auto session = std::make_unique<Session>();
  errno = 0;
  session->socket.reset(ola::network::TCPSocket::Connect(
      ola::network::IPV4SocketAddress(ola::network::IPV4Address::Loopback(), port)));
  if (!session->socket) {
    const int error = errno;
    SetError(std::string("connect: ") + (error ? std::strerror(error) : "failed"));
    return false;
  }
  session->socket->SetNoDelay();
  session->client = std::make_unique<ola::client::OlaClient>(session->socket.get());
  if (!session->client->Setup()) {
    SetError("olad did not take the connection");
    return false;
  }
  session->client->SetCloseHandler(ola::NewSingleCallback(session.get(), &Session::OnClosed));
  session->server.AddReadDescriptor(session->socket.get());

  std::lock_guard<std::mutex> lock(mutex_);
  interrupted_ = false;
  session_ = std::move(session);
  return true;
}

void LibolaLink::Close() {
  std::unique_ptr<Session> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    old = std::move(session_);
  }
  if (!old) return;
  old->server.RemoveReadDescriptor(old->socket.get());
  if (!old->closed) old->client->Stop();
  old->client.reset();
  old->socket->Close();
}

bool LibolaLink::SendDmx(unsigned universe, std::span<const uint8_t> levels) {
  Session* session = session_.get();
  if (!session || session->closed) return false;
  const ola::DmxBuffer buffer(levels.data(), static_cast<unsigned>(levels.size()));
  // No reply is asked for: olad takes it as a stream, like ola::client::StreamingClient.
  session->client->SendDMX(universe, buffer, ola::client::SendDMXArgs());
  // Takes what olad sent meanwhile without waiting; a closed connection shows here.
  session->server.RunOnce(ola::TimeInterval(0, 0));
  if (session->closed) {
    SetError("connection closed by olad");
    return false;
  }
  return true;
}

void LibolaLink::ReceiveDmx(unsigned universe, const LevelsCallback& onLevels) {
  Session* session = session_.get();
  if (!session || session->closed) return;
  session->universe = universe;
  session->onLevels = &onLevels;
  session->client->SetDMXCallback(ola::NewCallback(session, &Session::OnDmx));
  session->client->RegisterUniverse(universe, ola::client::REGISTER,
                                    ola::NewSingleCallback(session, &Session::OnRegistered));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (interrupted_) return;
  }
  session->server.Run();
  session->onLevels = nullptr;
  if (session->closed) SetError("connection closed by olad");
}

void LibolaLink::Interrupt() {
  std::lock_guard<std::mutex> lock(mutex_);
  interrupted_ = true;
  if (!session_) return;
  // Wakes a send blocked on a daemon that stopped reading, and ends the receive loop.
  ::shutdown(session_->socket->ReadDescriptor(), SHUT_RDWR);
  session_->server.Terminate();
}

}  // namespace qzt
