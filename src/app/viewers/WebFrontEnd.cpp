/*
 * Runs the web server for one program folder's INI settings and gives it the viewer hub and a way
 * to ask for the status. Start builds the options, then the server, and keeps server_ only when
 * the server came up. Stop destroys the server, and the destructor relies on it too. Status
 * requests hop to the main thread and are answered from there.
 */
#include "app/viewers/WebFrontEnd.h"

#include <unistd.h>

#include <climits>

#include "app/Application.h"
#include "util/FileIo.h"
#include "util/IniFile.h"
#include "web/WebServer.h"

namespace qzt {

WebFrontEnd::WebFrontEnd(seam::ViewerInbox& hub, Application& app) : hub_(hub), app_(app) {}

WebFrontEnd::~WebFrontEnd() { Stop(); }

std::string WebFrontEnd::WebFolder() {
  char exe[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    // readlink writes no terminating NUL, so the string takes its length from n. For /usr/bin/qzt
    // the folder becomes /usr/bin and the candidate /usr/bin/../share/qzt/web.
    std::string folder(exe, static_cast<std::size_t>(n));
    folder = folder.substr(0, folder.rfind('/'));
    const std::string installed = folder + "/../share/qzt/web";
    if (IsDirectory(installed)) return installed;
  }
#ifdef QZT_SOURCE_WEB_DIR
  return QZT_SOURCE_WEB_DIR;
#else
  return {};
#endif
}

void WebFrontEnd::Start(const std::string& programFolder,
                        const std::function<void(const std::string&)>& report) {
  IniFile ini(WithTrailingSeparator(programFolder) + "QZT.INI");
  WebServerOptions options;
  options.settings = ReadWebSettings(ini);
  if (!options.settings.enable) return;
  options.webRoot = WebFolder();
  // The status is read on the main thread at its next tick; the answer goes back to the
  // server thread from there.
  Application& app = app_;
  auto status = [&app](std::function<void(WebStatusFacts)> reply) {
    app.PostToMain([&app, reply = std::move(reply)] { reply(StatusFactsFromLine(app.StatusText())); });
  };
  server_ = std::make_unique<WebServer>(options, &hub_, status);
  std::string error;
  if (!server_->Start(&error)) {
    // Dropping the failed server keeps Running() false.
    server_.reset();
    report("web page unavailable: " + error);
    return;
  }
  if (options.settings.BindForcedToLoopback())
    report("web page: no password set (qzt-data web-password), so only this machine may connect: Bind " +
           options.settings.bind + " ignored");
  report("web page at " + server_->Url());
}

void WebFrontEnd::Stop() { server_.reset(); }

}  // namespace qzt
