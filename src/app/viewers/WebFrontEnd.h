#pragma once
// The web page's server in the program: started from QZT.INI [Web] when Enable=1, after the
// viewer hub exists, and stopped before the hub and the core go.
#include <functional>
#include <memory>
#include <string>

namespace qzt {

class Application;
class WebServer;
namespace seam {
class ViewerInbox;
}

class WebFrontEnd {
 public:
  WebFrontEnd(seam::ViewerInbox& hub, Application& app);
  ~WebFrontEnd();

  // Reads the settings of `programFolder`; says in `report` where it listens, that it was
  // forced to loopback, or why it could not start. Nothing happens with Enable=0.
  void Start(const std::string& programFolder, const std::function<void(const std::string&)>& report);
  void Stop();
  bool Running() const { return server_ != nullptr; }

  // The page's files: beside the installed program (../share/qzt/web), else the source
  // tree's web/ when run from the build folder.
  static std::string WebFolder();

 private:
  seam::ViewerInbox& hub_;
  Application& app_;
  std::unique_ptr<WebServer> server_;
};

}  // namespace qzt
