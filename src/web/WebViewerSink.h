#pragma once
// Where the web server hands the page's viewer connections: the program's viewer hub. Each
// call comes from the server thread and must not block (the hub queues and wakes its own
// thread).
#include <memory>
#include <string>

#include "ui/remote/ViewerLink.h"

namespace qzt {

class WebViewerSink {
 public:
  virtual ~WebViewerSink() = default;
  virtual void Opened(std::shared_ptr<ViewerLink> link) = 0;
  // One whole framed message, its length prefix checked against its size.
  virtual void Received(ViewerLink* link, std::string bytes) = 0;
  virtual void Closed(ViewerLink* link) = 0;
};

}  // namespace qzt
