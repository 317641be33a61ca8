#pragma once
// The viewer's end of the program's viewer socket: connects only to a program of this user
// (or of root), sends the viewer's messages and cuts what arrives into server messages.
#include <optional>
#include <string>
#include <vector>

#include "ui/remote/SeamMessages.h"

namespace qzt::attach {

class ViewerConnection {
 public:
  ViewerConnection() = default;
  ~ViewerConnection();
  ViewerConnection(const ViewerConnection&) = delete;
  ViewerConnection& operator=(const ViewerConnection&) = delete;

  // False with Error() saying why: nothing listens, permission denied, another user's socket.
  bool Connect(const std::string& socketPath);
  int Fd() const { return fd_; }
  bool Send(const seam::ViewerMessage& message);

  // Reads what has arrived (the socket is readable) into `out`. False when the connection
  // ended or the program sent something this viewer refuses; Error() says which.
  bool Receive(std::vector<seam::ServerMessage>& out);
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  seam::FrameSplitter splitter_{seam::kMaxServerMessage};
  std::string error_;
};

}  // namespace qzt::attach
