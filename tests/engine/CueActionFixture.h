#pragma once
// One set of cue actions wired to recording devices and a real composition.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "RecordingDevices.h"
#include "engine/Composition.h"
#include "engine/CueActions.h"
#include "showdata/ShowData.h"

namespace qzt::testkit {

class CueActionTest : public ::testing::Test {
 protected:
  std::unique_ptr<ShowData> show = std::make_unique<ShowData>();
  Composition parts{*show, 3};
  EngineMailbox mailbox;
  RecordingMidi midi;
  RecordingSerial serial;
  RecordingContactCard card;
  SoundRequests sound;
  RecordingRecorder recorder;
  FakeRunner runner;
  CueActions actions{*show, parts, mailbox,
                     CueDevices{&midi, &serial, &card, &sound, &recorder, &runner}, "/show/"};

  // Writes a cue line of `type` with the given leading parameter bytes and fires it.
  void Fire(int16_t type, Bytes param, int program = 0, int line = 0) {
    CueLine& cue = show->Cues.Lines[program][line];
    cue = CueLine{};
    cue.Type = type;
    std::copy_n(param.begin(), std::min<std::size_t>(param.size(), kCueParamWidth), cue.Param);
    actions.FireCue(program, line);
  }
  // Parameter bytes from a text, NUL-padded to the full width.
  static Bytes Text(std::string_view text, Bytes prefix = {}) {
    Bytes p = prefix;
    p.insert(p.end(), text.begin(), text.end());
    p.resize(kCueParamWidth, 0);
    return p;
  }
  void Service(int cycles) {
    for (int i = 0; i < cycles; ++i) actions.ServiceOutputs();
  }
};

}  // namespace qzt::testkit
