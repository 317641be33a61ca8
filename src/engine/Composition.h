#pragma once
// The lighting state of the five scene parts and the chase parts, and the composition of
// one DMX universe from them. This class holds no lock: the Engine owns one and calls it
// with the engine mutex held; code already inside the engine cycle (cue actions, the
// runner) calls it directly.
#include <array>
#include <atomic>
#include <cstdint>
#include <random>

#include "engine/Curve.h"
#include "showdata/ShowData.h"

namespace qzt {

class Recorder;

// 512 levels, index 0 = DMX channel 1.
using LevelFrame = std::array<uint8_t, kChannels>;

// Part letter 'A'..'E'; any other byte selects part A.
using PartLetter = char;

// ChaseMode flags; direction forward and repetition loop are 0.
enum ChaseMode : int32_t {
  ChaseReverse = 0x01,
  ChaseRandom = 0x04,
  ChaseOnce = 0x10,
  ChaseHold = 0x20,
};

// ChannelAttr values of the attribute table.
enum ChannelAttr : uint8_t {
  AttrCrossfade = 0,
  AttrCut = 1,
  AttrBit16 = 2,
  AttrBit16Low = 4,  // the low byte of a Bit16 pair, marked by the attribute screen
};

// Special entries of the effective patch.
constexpr int16_t PatchUnpatched = -1;
constexpr int16_t PatchAlwaysOn = -100;
constexpr int16_t PatchCheckOn = -101;

struct ScenePart {
  LevelFrame PartFrom{};  // the look being left
  LevelFrame PartTo{};    // the target look
  LevelFrame PartNow{};   // what the part shows
  int32_t Scene1 = -1, Scene2 = -1, Scene3 = -1;
  int32_t FadeTotal = 0;
  int32_t FadeRemaining = 0;
  CurveCode Curve = 'N';
  int32_t OutWeight = 0;  // last weights x 255, for display
  int32_t InWeight = 0;
};

struct ChasePart {
  LevelFrame PartFrom{};
  LevelFrame PartTo{};  // the scene of the current step
  LevelFrame PartNow{};
  int32_t Chase = -1;  // -1 = part free
  int32_t Step = 0;
  int32_t StepCount = 0;
  int32_t StepsDone = 0;
  int32_t Running = 0;  // 0 = fading out; freed when the fade-out ends
  int32_t Mode = 0;     // ChaseMode flags
  int32_t StepTime = 0, StepCountdown = 0;
  int32_t CrossTime = 0, CrossCountdown = 0;
  CurveCode StepCurve = 'N';
  int32_t StepOutWeight = 0, StepInWeight = 0;  // x 255, for display
  int32_t PartFadeTotal = 0, PartFadeCountdown = 0;
  CurveCode PartCurve = 'N';
  int32_t PartLevel = 0;  // x 255, for display
};

// Where random chases draw their steps; any uniform generator will do.
class ChaseRandomSource {
 public:
  virtual ~ChaseRandomSource() = default;
  virtual uint32_t NextRandom() = 0;
};

class Composition {
 public:
  // chasePartCount: 3, or 5 when the extended chase parts are on.
  Composition(const ShowData& data, int chasePartCount);
  Composition(const Composition&) = delete;
  Composition& operator=(const Composition&) = delete;

  void StartScene(PartLetter part, int scene1, int scene2, int scene3, int fadeTicks,
                  CurveCode curve);
  // chase -1 stops the chase on the part (fading out over partFadeTicks).
  void StartChase(PartLetter part, int chase, int partFadeTicks, CurveCode partCurve,
                  int stepTicks, int crossTicks, CurveCode stepCurve, int32_t mode);
  // The parts half of a blackout: every scene part dark at once, every chase part dark and
  // freed in the next frame, remote and recorder levels cleared.
  void Blackout();
  // Puts `levels` on a scene part as its look at once: no scene named, no fade running. The
  // scene editor shows the scene being edited this way while the operator types.
  void SetSceneLevels(PartLetter part, const LevelFrame& levels);

  // Advances every part by elapsedTicks and composes one frame into out (512 bytes).
  // Composes nothing and returns false while the output is held or suspended, or when no
  // tick elapsed.
  bool ComposeFrame(uint8_t* out, int elapsedTicks);

  // False while a scene part or chase part (of the first ChasePartCount) is still fading.
  bool FadesIdle() const;

  // The universe received on the input port (512 bytes); fed to the recorder when present.
  void TakeInput(const uint8_t* levels);

  // Remote levels: `levels` from channel index `first` on, cut at channel 512.
  void WriteRemoteLevels(int first, const uint8_t* levels, int count);
  // Remote levels: the list repeated over channel indexes first..last inclusive.
  void FillRemoteLevels(int first, int last, const uint8_t* levels, int count);

  void SetRecorder(Recorder* recorder) {
    recorder_ = recorder;
    recorderFed_ = false;
  }
  // nullptr restores the built-in generator.
  void SetRandomSource(ChaseRandomSource* source);
  void SetChasePartCount(int count);
  int ChasePartCount() const { return chasePartCount_; }

  const ScenePart& SceneState(int part) const { return scenes_[part]; }
  const ChasePart& ChaseState(int part) const { return chases_[part]; }

  const LevelFrame& ControlLevels() const { return control_; }
  const LevelFrame& OutputLevels() const { return output_; }
  const LevelFrame& InputLevels() const { return input_; }
  const LevelFrame& RemoteLevels() const { return remote_; }
  const LevelFrame& RecorderLevels() const { return recorderFrame_; }

  // Freezes every part timer and the output while set.
  std::atomic<bool> OutputHold{false};
  // Suspends composition (start-up and shutdown). Writers of part state do not need it:
  // the engine mutex keeps a half-written part from ever being composed.
  std::atomic<bool> OutputBusy{false};

 private:
  class BuiltInRandom final : public ChaseRandomSource {
   public:
    uint32_t NextRandom() override { return static_cast<uint32_t>(engine_()); }
   private:
    std::minstd_rand engine_{20240601u};
  };

  // How a channel other than a Crossfade channel is composed in this frame.
  struct ChannelPlan {
    enum Type : uint8_t { Cut, Bit16, Undriven };
    uint16_t Channel;
    Type Kind;
  };

  // The weights a part's look was last composed with. A part's look depends only on its
  // from and to looks, these weights and the channel plan: while none of them changes (a
  // settled scene, a chase between crossfades) composing it again would write the same
  // levels, so it is skipped. Whoever rewrites a look or the plan clears Valid.
  struct ComposedWith {
    bool Valid = false;
    double Out = 0, In = 0, Factor = 0;
  };

  // Plans the channels again when the attribute table changed since the last frame.
  void PlanChannelsIfChanged();
  void PlanChannels();
  void ComposePart(const LevelFrame& from, const LevelFrame& to, double wOut, double wIn,
                   double factor, LevelFrame& now, ComposedWith& last);
  void StepChaseCounters(ChasePart& part);
  void AdvanceChase(ChasePart& part);
  void LoadChaseStep(ChasePart& part);
  void ComposeScenePart(ScenePart& part);
  void ComposeChasePart(ChasePart& part);
  void MergeIntoControl(const LevelFrame& partLevels);
  void FinishFrame(uint8_t* out, int elapsedTicks);
  // Merges the parts, the input and the remote levels into the control levels and patches
  // them to the output channels.
  void ComposeControl();
  bool ChaseDriven(const ChasePart& part) const;
  void CopySceneLevels(int slot, LevelFrame& into) const;
  bool IsScene(int slot) const { return slot >= 0 && slot < kSceneSlots; }
  int Draw(int n);

  const ShowData& data_;
  int chasePartCount_;
  ScenePart scenes_[kParts];
  ChasePart chases_[kParts];
  ChannelPlan specials_[kChannels];
  int specialCount_ = 0;
  uint8_t plannedAttr_[kChannels] = {};  // the attribute table specials_ was planned from
  bool planned_ = false;
  ComposedWith sceneComposed_[kParts];
  ComposedWith chaseComposed_[kParts];
  bool chaseMerged_[kParts] = {};
  // The control levels and their patched copy depend only on the parts' looks, which chase
  // parts are merged, the input, the remote levels and the patch. While none of them
  // changes they are kept from the last frame; whoever changes one sets controlStale_ (the
  // chase set and the patch are compared with what was used).
  bool controlStale_ = true;
  bool controlChases_[kParts] = {};
  int16_t patchedWith_[kChannels] = {};
  LevelFrame patched_{};
  LevelFrame merge_{};
  LevelFrame control_{};
  LevelFrame output_{};
  LevelFrame input_{};
  LevelFrame remote_{};
  LevelFrame recorderFrame_{};
  Recorder* recorder_ = nullptr;
  bool recorderFed_ = false;  // the recorder holds input_
  BuiltInRandom builtInRandom_;
  ChaseRandomSource* random_ = &builtInRandom_;
};

}  // namespace qzt
