#pragma once
// How transports (the attach socket, the web server) meet the program's viewer hub. A
// transport implements ViewerLink for each connected viewer and reports what happens on it
// to a ViewerInbox, from its own thread; the hub serves the inbox on the main thread.
#include <memory>
#include <string>

namespace qzt::seam {

// One connected viewer. Send and Close may be called from any thread, also after the
// connection or the whole transport has gone (they then do nothing).
class ViewerLink {
 public:
  virtual ~ViewerLink() = default;
  // One framed message (length prefix included). Never blocks: the transport queues it, and
  // drops a viewer whose queue outgrows its cap because it does not read.
  virtual void Send(std::string bytes) = 0;
  virtual void Close() = 0;
  // Who is at the other end, for the log and the keyboard line: "uid 1000 pid 4242",
  // "192.0.2.7:51234".
  virtual std::string PeerName() const = 0;
};

// Thread-safe; never blocks for long. The transport calls Connected once before anything
// else of a link, then Received for each message, then Disconnected once (also after a
// Close of the hub's own).
class ViewerInbox {
 public:
  virtual ~ViewerInbox() = default;
  virtual void Connected(std::shared_ptr<ViewerLink> link) = 0;
  // One message body: the type byte and the payload, as FrameSplitter cuts it (the length
  // prefix removed, its cap kMaxViewerMessage already checked).
  virtual void Received(const std::shared_ptr<ViewerLink>& link, std::string body) = 0;
  virtual void Disconnected(const std::shared_ptr<ViewerLink>& link) = 0;
};

}  // namespace qzt::seam
