#pragma once
// The headless program in the test, put together as RunHeadless does: the viewer hub between
// the core and the headless host, the core, and the loop that serves the viewers and ticks.
// A test adds its front ends (a viewer socket, the web server) between the core's creation
// and its showing, and drives the loop itself.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "SerialPortsOff.h"
#include "TempFolder.h"
#include "app/Application.h"
#include "app/HeadlessHost.h"
#include "app/HeadlessLoop.h"
#include "app/viewers/ViewerHub.h"

namespace qzt {

class HeadlessProgramFixture : public ::testing::Test {
 protected:
  // `addFrontEnds` runs once the core and its screen exist, before the main form shows.
  void StartProgram(const AppOptions& options, const std::function<void()>& addFrontEnds = {}) {
    hub_ = std::make_unique<ViewerHub>(host_);
    app_ = std::make_unique<Application>(options, *hub_);
    app_->FormCreate();
    hub_->Attach(app_->Screen(), app_->Router());
    if (addFrontEnds) addFrontEnds();
    loop_ = std::make_unique<HeadlessLoop>(*app_, host_);
    loop_->ServeViewers(hub_.get());
    host_.SetLoop([this] { return loop_->Step(); });
    app_->FormShow();
  }

  // The program closes as at a session end; a test stops its own front ends after this.
  void TearDown() override {
    host_.SetLoop(nullptr);
    if (app_) app_->FormClose();
  }

  TempFolder dir_;
  std::ostringstream out_;
  HeadlessHost host_{out_};
  std::unique_ptr<ViewerHub> hub_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<HeadlessLoop> loop_;
};

}  // namespace qzt
