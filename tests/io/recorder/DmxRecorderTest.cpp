// The recorder stepped by hand, as the engine steps it: an input stream recorded and played
// back frame by frame, steps that cover several frames, repeat counts, a recording cut short,
// and files that are refused.
#include "io/recorder/DmxRecorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "TempFolder.h"
#include "util/FileIo.h"

namespace qzt {
namespace {

using Frame = std::vector<uint8_t>;

// Frame k of the peer's stream: every channel differs from frame to frame.
Frame PeerFrame(int k) {
  Frame f(512);
  for (int c = 0; c < 512; ++c) f[c] = static_cast<uint8_t>(k * 7 + c + 1);
  return f;
}

class DmxRecorderTest : public ::testing::Test {
 protected:
  // One step over `frames` engine frames.
  Frame Step(int frames = 1) {
    recorder.RecorderStep(frames, out.data());
    return out;
  }
  // Records `count` frames of the peer stream, one per period.
  void Record(const std::string& path, int count) {
    ASSERT_TRUE(recorder.StartRecording(path));
    for (int k = 0; k < count; ++k) {
      recorder.FeedRecorderInput(PeerFrame(k).data());
      Step();
    }
    recorder.CloseRecorder();
  }
  std::vector<Frame> PlayAll(const std::string& path, int repeat, int maxSteps) {
    recorder.SetRepeatCount(repeat);
    std::vector<Frame> shown;
    if (!recorder.StartPlayback(path)) return shown;
    for (int i = 0; i < maxSteps && recorder.Playing(); ++i) shown.push_back(Step());
    return shown;
  }

  TempFolder dir;
  DmxRecorder recorder;
  Frame out = Frame(512, 0);
};

TEST_F(DmxRecorderTest, RecordsWholeFramesAndPlaysThemBackFrameExact) {
  const std::string path = dir.Path("SHOW.DAT");
  recorder.SetComment("opening");
  Record(path, 500);
  EXPECT_TRUE(recorder.Saved());
  EXPECT_EQ(FileSize(path).value_or(0), 512u + 500u * 512u);
  DmxHdrHeader h;
  ASSERT_TRUE(DmxRecorder::CheckDmxHdrFile(path, &h, nullptr));
  EXPECT_EQ(h.FrameCount, 500);
  EXPECT_EQ(h.FrameSize, 512);
  EXPECT_EQ(h.PeriodMs, 20);
  EXPECT_EQ(h.Comment, "opening");
  EXPECT_EQ(recorder.CurrentFrame(), 500);

  const std::vector<Frame> shown = PlayAll(path, 1, 1000);
  ASSERT_EQ(shown.size(), 501u);  // the step that finds the end shows the last frame again
  for (int k = 0; k < 500; ++k) ASSERT_EQ(shown[k], PeerFrame(k)) << "frame " << k;
  EXPECT_FALSE(recorder.Playing());
  // The last frame stays on the output until a blackout clears it.
  EXPECT_EQ(Step(), PeerFrame(499));
  recorder.StopPlayback();
  EXPECT_EQ(Step(), Frame(512, 0));
}

TEST_F(DmxRecorderTest, ArmedRecordingWaitsForTheFirstNonZeroInput) {
  const std::string path = dir.Path("WAIT.DAT");
  recorder.SetWaitingForData(true);
  ASSERT_TRUE(recorder.StartRecording(path));
  recorder.FeedRecorderInput(Frame(512, 0).data());
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_TRUE(recorder.WaitingForData());
  EXPECT_EQ(recorder.CurrentFrame(), 0);
  for (int k = 0; k < 3; ++k) {
    recorder.FeedRecorderInput(PeerFrame(k).data());
    EXPECT_EQ(Step(), PeerFrame(k)) << "the input passes to the output while recording";
  }
  EXPECT_FALSE(recorder.WaitingForData());
  recorder.CloseRecorder();
  EXPECT_EQ(FileSize(path).value_or(0), 512u + 3u * 512u);
}

TEST_F(DmxRecorderTest, StepsOverSeveralFramesRecordAndSkipThemAll) {
  const std::string path = dir.Path("LATE.DAT");
  ASSERT_TRUE(recorder.StartRecording(path));
  recorder.FeedRecorderInput(PeerFrame(0).data());
  Step();
  recorder.FeedRecorderInput(PeerFrame(1).data());
  Step(3);  // three frames (the loop dropped two): three copies
  Step(0);  // a cycle that covers no frame writes nothing
  EXPECT_EQ(recorder.CurrentFrame(), 4);
  recorder.CloseRecorder();
  EXPECT_EQ(FileSize(path).value_or(0), 512u + 4u * 512u);

  Record(path, 10);
  recorder.SetRepeatCount(1);
  ASSERT_TRUE(recorder.StartPlayback(path));
  EXPECT_EQ(Step(), PeerFrame(0));
  EXPECT_EQ(Step(3), PeerFrame(3)) << "a step over three frames shows frame 3";
  EXPECT_EQ(Step(), PeerFrame(4));
  // A step that jumps past the end still ends the play on the recording's last frame.
  EXPECT_EQ(Step(4), PeerFrame(8));
  EXPECT_EQ(Step(5), PeerFrame(9));
  EXPECT_FALSE(recorder.Playing());
}

TEST_F(DmxRecorderTest, RepeatCountsPlayTheFileThatOften) {
  const std::string path = dir.Path("LOOP.DAT");
  Record(path, 4);
  struct Case {
    int repeat;
    int plays;
  };
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}}) {
    const std::vector<Frame> shown = PlayAll(path, c.repeat, 1000);
    int starts = 0;
    for (const Frame& f : shown) starts += f == PeerFrame(0);
    EXPECT_EQ(starts, c.plays) << "repeat " << c.repeat;
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(c.plays * 5)) << "repeat " << c.repeat;
  }
  // 100 plays until stopped.
  const std::vector<Frame> endless = PlayAll(path, kRepeatEndless, 5 * 150);
  EXPECT_TRUE(recorder.Playing());
  EXPECT_EQ(endless.size(), 750u);
  recorder.CloseRecorder();
  EXPECT_FALSE(recorder.Playing());
}

TEST_F(DmxRecorderTest, ARecordingCutShortPlaysUpToItsLastWholeFrame) {
  const std::string path = dir.Path("CUT.DAT");
  ASSERT_TRUE(recorder.StartRecording(path));
  for (int k = 0; k < 6; ++k) {
    recorder.FeedRecorderInput(PeerFrame(k).data());
    Step();
  }
  // The program dies here: the header still says 0 frames, and half a frame follows.
  std::string bytes = ReadWholeFile(path).value_or("");
  ASSERT_EQ(bytes.size(), 512u + 6u * 512u);
  bytes.append(200, '\x7F');
  DmxRecorder other;
  ASSERT_TRUE(WriteFileAtomic(dir.Path("CRASH.DAT"), bytes));

  DmxHdrHeader h;
  ASSERT_TRUE(DmxRecorder::CheckDmxHdrFile(dir.Path("CRASH.DAT"), &h, nullptr));
  EXPECT_EQ(h.FrameCount, 0);
  EXPECT_EQ(DmxHdrFramesInFile(h, bytes.size()), 6);
  const std::vector<Frame> shown = PlayAll(dir.Path("CRASH.DAT"), 1, 100);
  ASSERT_EQ(shown.size(), 7u);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(shown[k], PeerFrame(k)) << k;
  EXPECT_EQ(shown[6], PeerFrame(5));
}

TEST_F(DmxRecorderTest, FilesThatAreRefusedOrResized) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // "" = plays
  };
  auto header = [](int32_t frameSize) {
    DmxHdrHeader h;
    h.FrameSize = frameSize;
    auto image = EncodeDmxHdrHeader(h);
    return std::string(image.begin(), image.end());
  };
  std::string wrongSignature = header(512) + std::string(512, '\x01');
  wrongSignature[2] = 'm';
  const Case cases[] = {
      {"wrong signature", wrongSignature, "no \"!DMXHDR!\" signature"},
      {"shorter than a header", header(512).substr(0, 300), "shorter than the 512-byte"},
      {"no frames", header(512) + std::string(100, '\x01'), "no frames"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path("BAD.DAT");
    ASSERT_TRUE(WriteFileAtomic(path, c.bytes));
    EXPECT_FALSE(recorder.StartPlayback(path)) << c.what;
    EXPECT_FALSE(recorder.Playing()) << c.what;
    EXPECT_NE(recorder.LastError().find(c.why), std::string::npos) << c.what << ": " << recorder.LastError();
  }
  EXPECT_FALSE(recorder.StartPlayback(dir.Path("MISSING.DAT")));
  EXPECT_NE(recorder.LastError().find("MISSING.DAT: "), std::string::npos);
  std::string why;
  ASSERT_TRUE(WriteFileAtomic(dir.Path("BAD.DAT"), wrongSignature));
  EXPECT_FALSE(DmxRecorder::CheckDmxHdrFile(dir.Path("BAD.DAT"), nullptr, &why));
  EXPECT_NE(why.find("signature"), std::string::npos) << why;

  // A frame size of 300 plays as 512, one of 8192 as 4096 (its first 512 bytes shown).
  std::string small = header(300), large = header(8192);
  for (int k = 0; k < 3; ++k) {
    Frame f = PeerFrame(k);
    small.append(f.begin(), f.end());
    large.append(f.begin(), f.end());
    large.append(4096 - 512, '\x33');
  }
  ASSERT_TRUE(WriteFileAtomic(dir.Path("SMALL.DAT"), small));
  ASSERT_TRUE(WriteFileAtomic(dir.Path("LARGE.DAT"), large));
  for (const char* name : {"SMALL.DAT", "LARGE.DAT"}) {
    const std::vector<Frame> shown = PlayAll(dir.Path(name), 1, 10);
    ASSERT_EQ(shown.size(), 4u) << name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(shown[k], PeerFrame(k)) << name << " " << k;
  }
}

}  // namespace
}  // namespace qzt
