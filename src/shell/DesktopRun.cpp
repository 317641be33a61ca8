#include "shell/DesktopRun.h"

#include <QApplication>
#include <QSocketNotifier>
#include <iostream>

#include "app/viewers/ViewerHub.h"
#include "app/viewers/ViewerSocketServer.h"
#include "app/viewers/WebFrontEnd.h"
#include "io/IpcChannel.h"
#include "shell/QtHost.h"
#include "shell/QtTranslations.h"
#include "shell/SignalPipe.h"

namespace qzt::shell {

int RunDesktop(const AppOptions& options, int& argc, char** argv) {
  // Before any thread starts, so that a signal never finds the program without its handler.
  SignalPipe signalPipe;
  if (!signalPipe.Install()) {
    std::cerr << "qzt: cannot watch signals" << std::endl;
    return 1;
  }
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kProductName));

  QtHost host(options.ProgramFolder);
  const std::unique_ptr<QTranslator> qtTexts = InstallJapaneseQtTexts();
  if (!qtTexts) host.Report("Qt's Japanese translations are not installed: Qt's dialogs stay in English");
  // A signal during the start-up questions ends the session as well.
  QSocketNotifier signalNotifier(signalPipe.ReadFd(), QSocketNotifier::Read);
  QObject::connect(&signalNotifier, &QSocketNotifier::activated, &host.Form(), [&] {
    if (const int signo = signalPipe.Drain(); signo != 0) {
      host.Report("signal " + std::to_string(signo) + ": closing");
      host.Form().EndSession();
    }
  });
  host.ShowSplash();
  // The core reaches the window through the viewer hub, which shows attached viewers the
  // same screen; the window and the viewers take turns at the keyboard.
  ViewerHub hub(host);
  Application app(options, hub);
  host.Attach(app);
  app.FormCreate();
  hub.Attach(app.Screen(), app.Router());
  host.Form().SetDesktopInputHook([&] { hub.DesktopInput(); });
  host.Form().ScreenCreated();
  if (host.Form().SessionEnding()) {
    host.CloseSplash();
    app.FormClose();
    return 0;
  }

  // Commands of other programs, served on this thread between events.
  IpcServer ipc;
  std::unique_ptr<QSocketNotifier> ipcNotifier;
  if (ipc.Open(IpcSocketPath(options.ProgramFolder))) {
    ipcNotifier = std::make_unique<QSocketNotifier>(ipc.Fd(), QSocketNotifier::Read);
    QObject::connect(ipcNotifier.get(), &QSocketNotifier::activated, &host.Form(), [&] {
      ipc.Serve([&](std::string_view text) {
        if (host.Form().Closed()) return IpcAnswer{false, "not taken: the program is closing"};
        return app.HandleCommand(text);
      });
      hub.PaintCells();
    });
  } else {
    host.Report("command channel unavailable: " + ipc.LastError());
  }

  QSocketNotifier inboxNotifier(hub.InboxFd(), QSocketNotifier::Read);
  QObject::connect(&inboxNotifier, &QSocketNotifier::activated, &host.Form(),
                   [&] { hub.ServeInbox(); });
  ViewerSocketServer viewers(hub);
  if (!viewers.Open(IpcSocketPath(options.ProgramFolder, kViewerSocketName)))
    host.Report("viewer channel unavailable: " + viewers.LastError());
  WebFrontEnd web(hub, app);
  web.Start(options.ProgramFolder, [&](const std::string& line) { host.Report(line); });

  app.FormShow();
  const int rc = qapp.exec();
  // Whatever ended the loop, the devices go off and the settings are saved.
  if (!host.Form().Closed()) app.FormClose();
  ipcNotifier.reset();
  ipc.Close();
  web.Stop();
  viewers.Close();
  return rc;
}

}  // namespace qzt::shell
