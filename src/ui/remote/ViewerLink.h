#pragma once
// One connected remote viewer of the character screen, as a transport (the attach socket,
// the web server) implements it.
#include <string>

namespace qzt {

class ViewerLink {  // one connected viewer, implemented by a transport; thread-safe Send
 public:
  virtual ~ViewerLink() = default;
  virtual void Send(std::string bytes) = 0;   // one framed message; never blocks; a viewer
                                              // that does not read is dropped by its transport
  virtual void Close() = 0;
  virtual std::string PeerName() const = 0;   // "uid 1000 pid 4242" / "192.0.2.7:51234"
};

}  // namespace qzt
