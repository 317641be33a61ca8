#include "app/SendCommand.h"

#include "io/IpcChannel.h"

namespace qzt {

int SendCommand(const std::string& programFolder, const std::string& text, std::ostream& out,
                std::ostream& err) {
  const IpcSendResult result = IpcSend(IpcSocketPath(programFolder), text);
  switch (result.Status) {
    case IpcSendStatus::Taken:
      out << result.Text << std::endl;
      return kSendTaken;
    case IpcSendStatus::NotTaken:
    case IpcSendStatus::NotSent:
      err << "qzt: " << result.Text << std::endl;
      return kSendNotTaken;
    case IpcSendStatus::NoAnswer:
      break;
  }
  err << "qzt: " << result.Text << std::endl;
  return kSendNoAnswer;
}

}  // namespace qzt
