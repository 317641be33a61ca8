#include "engine/Composition.h"

#include <algorithm>
#include <cstring>

#include "engine/EngineSteps.h"

namespace qzt {
namespace {

// Products that should land on a whole level can come out a hair below it in binary
// floating point (0.5 on the S-curve is 0.49999999999999994); this keeps them whole.
constexpr double kFloorSlack = 1e-9;

int ClampTicks(int ticks) { return ticks > 0 ? ticks : 0; }

int DisplayWeight(double w) { return static_cast<int>(255.0 * w + kFloorSlack); }

double Progress(int remaining, int total) {
  return total == 0 ? 1.0 : 1.0 - static_cast<double>(remaining) / total;
}

// The crossfade of every channel as if all were Crossfade channels; Cut and Bit16 channels
// are rewritten afterwards. Kept free of branches per channel so that it vectorises; the
// cost model of -O2 alone leaves the double arithmetic scalar.
__attribute__((optimize("tree-loop-vectorize", "vect-cost-model=dynamic")))
void CrossfadeAll(const LevelFrame& from, const LevelFrame& to, double wOut, double wIn,
                  double factor, LevelFrame& now) {
  for (int ch = 0; ch < kChannels; ++ch) {
    const double v = factor * (wOut * from[ch] + wIn * to[ch]) + kFloorSlack;
    const int level = static_cast<int>(v);
    now[ch] = static_cast<uint8_t>(level < 255 ? level : 255);
  }
}

// Highest takes, channel by channel.
void RaiseLevels(uint8_t* __restrict into, const uint8_t* __restrict from) {
  for (int ch = 0; ch < kChannels; ++ch) into[ch] = into[ch] > from[ch] ? into[ch] : from[ch];
}

void LowerLevels(uint8_t* __restrict into, const uint8_t* __restrict limit) {
  for (int ch = 0; ch < kChannels; ++ch) into[ch] = into[ch] < limit[ch] ? into[ch] : limit[ch];
}

int Word(const LevelFrame& f, int ch) { return (f[ch] << 8) | f[ch + 1]; }

}  // namespace

Composition::Composition(const ShowData& data, int chasePartCount) : data_(data) {
  SetChasePartCount(chasePartCount);
}

void Composition::SetChasePartCount(int count) {
  chasePartCount_ = count >= kParts ? kParts : 3;
}

void Composition::SetRandomSource(ChaseRandomSource* source) {
  random_ = source != nullptr ? source : &builtInRandom_;
}

void Composition::CopySceneLevels(int slot, LevelFrame& into) const {
  if (IsScene(slot)) {
    std::memcpy(into.data(), data_.Scenes.Slots[slot].Levels, kChannels);
  } else {
    into.fill(0);
  }
}

int Composition::Draw(int n) {
  return static_cast<int>(random_->NextRandom() % static_cast<uint32_t>(n));
}

// ---------------------------------------------------------------- starting and stopping

void Composition::StartScene(PartLetter part, int scene1, int scene2, int scene3,
                             int fadeTicks, CurveCode curve) {
  LevelFrame look;
  CopySceneLevels(scene1, look);
  for (int slot : {scene2, scene3}) {
    if (!IsScene(slot)) continue;
    const uint8_t* levels = data_.Scenes.Slots[slot].Levels;
    for (int ch = 0; ch < kChannels; ++ch) look[ch] = std::max(look[ch], levels[ch]);
  }

  const int index = PartIndex(static_cast<uint8_t>(part));
  ScenePart& p = scenes_[index];
  sceneComposed_[index].Valid = false;
  const int fade = ClampTicks(fadeTicks);
  p.Scene1 = scene1;
  p.Scene2 = scene2;
  p.Scene3 = scene3;
  p.PartTo = look;
  if (fade != 0) {
    p.PartFrom = p.PartNow;
    p.Curve = curve;
  } else {
    p.OutWeight = 0;
    p.InWeight = 255;
  }
  p.FadeTotal = fade;
  p.FadeRemaining = fade;
}

void Composition::SetSceneLevels(PartLetter part, const LevelFrame& levels) {
  const int index = PartIndex(static_cast<uint8_t>(part));
  ScenePart& p = scenes_[index];
  sceneComposed_[index].Valid = false;
  p.Scene1 = p.Scene2 = p.Scene3 = -1;
  p.PartTo = levels;
  p.OutWeight = 0;
  p.InWeight = 255;
  p.FadeTotal = 0;
  p.FadeRemaining = 0;
}

void Composition::StartChase(PartLetter part, int chase, int partFadeTicks,
                             CurveCode partCurve, int stepTicks, int crossTicks,
                             CurveCode stepCurve, int32_t mode) {
  const int index = PartIndex(static_cast<uint8_t>(part));
  if (index >= chasePartCount_) return;  // parts D and E only when extended
  ChasePart& p = chases_[index];

  if (chase == -1) {
    if (p.Chase == -1) return;
    p.Running = 0;
  } else {
    // A chase number outside the table plays as an empty chase; a step count read from a
    // damaged file stops at the steps the record holds.
    p.StepCount = (chase >= 0 && chase < kChases)
                      ? std::min<int>(data_.Chases.Records[chase].StepCount, kChaseStepsMax)
                      : 0;
    if (p.StepCount == 0) return;
    p.Running = 1;
    p.Mode = mode;
    p.Chase = chase;
    if (mode & ChaseRandom) {
      p.Step = Draw(p.StepCount);
    } else if (mode & ChaseReverse) {
      p.Step = p.StepCount - 1;
    } else {
      p.Step = 0;
    }
    p.StepsDone = 0;
    p.StepTime = p.StepCountdown = ClampTicks(stepTicks);
    p.CrossTime = p.CrossCountdown = ClampTicks(crossTicks);
    p.StepCurve = stepCurve;
    CopySceneLevels(data_.Chases.Records[chase].Steps[p.Step], p.PartTo);
    p.PartFrom = p.PartNow;
    chaseComposed_[index].Valid = false;
  }
  p.PartFadeTotal = p.PartFadeCountdown = ClampTicks(partFadeTicks);
  p.PartCurve = partCurve;
}

void Composition::Blackout() {
  for (PartLetter part : {'A', 'B', 'C', 'D', 'E'}) StartScene(part, -1, -1, -1, 0, 'N');
  for (int i = 0; i < chasePartCount_; ++i) {
    ChasePart& p = chases_[i];
    if (p.Chase == -1) continue;
    p.Running = 0;
    p.PartFadeTotal = p.PartFadeCountdown = 0;
    p.PartCurve = 'N';
  }
  remote_.fill(0);
  controlStale_ = true;
  recorderFrame_.fill(0);
}

// ---------------------------------------------------------------- chase stepping

bool Composition::ChaseDriven(const ChasePart& part) const {
  return part.Chase != -1 && part.StepCount != 0;
}

void Composition::StepChaseCounters(ChasePart& p) {
  if (p.PartFadeCountdown > 0) --p.PartFadeCountdown;
  if (p.CrossCountdown > 0) --p.CrossCountdown;
  if (p.StepCountdown > 0 && --p.StepCountdown == 0) AdvanceChase(p);
}

void Composition::AdvanceChase(ChasePart& p) {
  const int n = p.StepCount;
  int cur = p.Step;
  const bool once = p.Mode & ChaseOnce;
  const bool hold = p.Mode & ChaseHold;
  if (p.Mode & ChaseRandom) {
    if (once && p.StepsDone == n - 1) {
      p.Running = 0;
    } else if (hold && p.StepsDone >= n - 1) {
      // stays on the step it reached
    } else {
      int r = Draw(n);
      if (r == cur) r = Draw(n);  // one redraw; the second draw stands
      cur = r;
    }
  } else if (p.Mode & ChaseReverse) {
    if (once) {
      if (cur == 0) p.Running = 0; else --cur;
    } else if (hold) {
      if (cur > 0) --cur;
    } else {
      cur = cur == 0 ? n - 1 : cur - 1;
    }
  } else {
    if (once) {
      if (cur == n - 1) p.Running = 0; else ++cur;
    } else if (hold) {
      if (cur < n - 1) ++cur;
    } else {
      cur = (cur + 1) % n;
    }
  }
  p.Step = cur;
  LoadChaseStep(p);
}

void Composition::LoadChaseStep(ChasePart& p) {
  const int entry = data_.Chases.Records[p.Chase].Steps[p.Step];
  if (IsScene(entry)) {
    p.StepCountdown = p.StepTime;
    p.CrossCountdown = p.CrossTime;
    p.PartFrom = p.StepTime == p.CrossTime ? p.PartTo : p.PartNow;
    CopySceneLevels(entry, p.PartTo);
    chaseComposed_[&p - chases_].Valid = false;
  }
  ++p.StepsDone;
}

// ---------------------------------------------------------------- composing

void Composition::PlanChannelsIfChanged() {
  // Read once per frame, so every part of a frame sees the same plan.
  const uint8_t* attr = data_.Attributes.Attr;
  if (planned_ && std::memcmp(plannedAttr_, attr, kChannels) == 0) return;
  std::memcpy(plannedAttr_, attr, kChannels);
  planned_ = true;
  PlanChannels();
  for (ComposedWith& c : sceneComposed_) c.Valid = false;
  for (ComposedWith& c : chaseComposed_) c.Valid = false;
}

void Composition::PlanChannels() {
  specialCount_ = 0;
  for (int ch = 0; ch < kChannels; ++ch) {
    const uint8_t a = plannedAttr_[ch];
    if (a == AttrCrossfade) continue;
    if (a == AttrBit16 && ch + 1 < kChannels) {
      specials_[specialCount_++] = {static_cast<uint16_t>(ch), ChannelPlan::Bit16};
      ++ch;  // the low byte belongs to the pair, whatever its own entry says
    } else if (a == AttrBit16) {
      continue;  // the last channel has no low byte: it plays as Crossfade
    } else if (a == AttrCut) {
      specials_[specialCount_++] = {static_cast<uint16_t>(ch), ChannelPlan::Cut};
    } else {
      specials_[specialCount_++] = {static_cast<uint16_t>(ch), ChannelPlan::Undriven};
    }
  }
}

void Composition::ComposePart(const LevelFrame& from, const LevelFrame& to, double wOut,
                              double wIn, double factor, LevelFrame& now,
                              ComposedWith& last) {
  if (last.Valid && last.Out == wOut && last.In == wIn && last.Factor == factor) return;
  last = {true, wOut, wIn, factor};
  controlStale_ = true;
  CrossfadeAll(from, to, wOut, wIn, factor, now);
  for (int i = 0; i < specialCount_; ++i) {
    const int ch = specials_[i].Channel;
    switch (specials_[i].Kind) {
      case ChannelPlan::Cut:
        now[ch] = to[ch];
        break;
      case ChannelPlan::Undriven:
        now[ch] = 0;
        break;
      case ChannelPlan::Bit16: {
        const double v = factor * (wOut * Word(from, ch) + wIn * Word(to, ch)) + kFloorSlack;
        const int value = std::min(static_cast<int>(v), 65535);
        now[ch] = static_cast<uint8_t>(value >> 8);
        now[ch + 1] = static_cast<uint8_t>(value & 0xFF);
        break;
      }
    }
  }
}

void Composition::ComposeScenePart(ScenePart& p) {
  const double x = Progress(p.FadeRemaining, p.FadeTotal);
  const CrossfadeWeights w = FadeWeights(x, p.Curve);
  p.OutWeight = DisplayWeight(w.Out);
  p.InWeight = DisplayWeight(w.In);
  ComposePart(p.PartFrom, p.PartTo, w.Out, w.In, 1.0, p.PartNow, sceneComposed_[&p - scenes_]);
}

void Composition::ComposeChasePart(ChasePart& p) {
  CrossfadeWeights w{0.0, 1.0};
  if (!((p.Mode & ChaseHold) && p.StepsDone >= p.StepCount)) {
    w = FadeWeights(Progress(p.CrossCountdown, p.CrossTime), p.StepCurve);
  }
  p.StepOutWeight = DisplayWeight(w.Out);
  p.StepInWeight = DisplayWeight(w.In);

  const double y = Progress(p.PartFadeCountdown, p.PartFadeTotal);
  const double level = p.Running ? CurveValue(y, p.PartCurve) : FadeOutLevel(y, p.PartCurve);
  p.PartLevel = DisplayWeight(level);
  ComposePart(p.PartFrom, p.PartTo, w.Out, w.In, level, p.PartNow, chaseComposed_[&p - chases_]);
}

void Composition::MergeIntoControl(const LevelFrame& partLevels) {
  RaiseLevels(merge_.data(), partLevels.data());
}

bool Composition::ComposeFrame(uint8_t* out, int elapsedTicks) {
  if (OutputHold || OutputBusy || elapsedTicks <= 0) return false;
  PlanChannelsIfChanged();
  for (bool& merged : chaseMerged_) merged = false;
  for (int i = 0; i < elapsedTicks; ++i) {
    const bool last = i == elapsedTicks - 1;
    for (ScenePart& p : scenes_) {
      if (p.FadeRemaining > 0) --p.FadeRemaining;
    }
    // Chase counters move tick by tick, so that no step is lost when several ticks
    // elapsed in one cycle; the looks are composed once, in the last tick.
    for (int c = 0; c < chasePartCount_; ++c) {
      ChasePart& p = chases_[c];
      if (!ChaseDriven(p)) continue;
      StepChaseCounters(p);
      if (last) {
        ComposeChasePart(p);
        chaseMerged_[c] = true;  // merged even when freed just now
      }
      if (p.Running == 0 && p.PartFadeCountdown == 0) p.Chase = -1;
    }
  }
  FinishFrame(out, elapsedTicks);
  return true;
}

void Composition::FinishFrame(uint8_t* out, int elapsedTicks) {
  for (ScenePart& p : scenes_) ComposeScenePart(p);
  if (!std::equal(chaseMerged_, chaseMerged_ + kParts, controlChases_)) {
    std::copy_n(chaseMerged_, kParts, controlChases_);
    controlStale_ = true;
  }
  const int16_t* patch = data_.Patch.Effective;
  if (std::memcmp(patch, patchedWith_, sizeof patchedWith_) != 0) {
    std::memcpy(patchedWith_, patch, sizeof patchedWith_);
    controlStale_ = true;
  }
  if (controlStale_) ComposeControl();

  output_ = patched_;
  if (recorder_ != nullptr) {
    recorder_->RecorderStep(elapsedTicks, recorderFrame_.data());
    RaiseLevels(output_.data(), recorderFrame_.data());
  }
  LowerLevels(output_.data(), data_.Attributes.Limit);
  std::memcpy(out, output_.data(), kChannels);
}

void Composition::ComposeControl() {
  controlStale_ = false;
  merge_.fill(0);
  for (const ScenePart& p : scenes_) MergeIntoControl(p.PartNow);
  for (int c = 0; c < kParts; ++c) {
    if (controlChases_[c]) MergeIntoControl(chases_[c].PartNow);
  }
  control_ = merge_;
  RaiseLevels(control_.data(), input_.data());
  RaiseLevels(control_.data(), remote_.data());
  for (int o = 0; o < kChannels; ++o) {
    const int e = patchedWith_[o];
    if (e == PatchAlwaysOn || e == PatchCheckOn) {
      patched_[o] = 255;
    } else if (e >= 0 && e < kChannels) {
      patched_[o] = control_[e];
    } else {
      patched_[o] = 0;  // unpatched, and any entry that names no channel
    }
  }
}

bool Composition::FadesIdle() const {
  for (const ScenePart& p : scenes_) {
    if (p.FadeRemaining > 0) return false;
  }
  for (int c = 0; c < chasePartCount_; ++c) {
    if (ChaseDriven(chases_[c]) && chases_[c].PartFadeCountdown > 0) return false;
  }
  return true;
}

// ---------------------------------------------------------------- input and remote levels

void Composition::TakeInput(const uint8_t* levels) {
  if (std::memcmp(input_.data(), levels, kChannels) != 0) {
    std::memcpy(input_.data(), levels, kChannels);
    controlStale_ = true;
    recorderFed_ = false;
  }
  // The recorder keeps the last frame it was fed: the same frame again changes nothing.
  if (recorder_ != nullptr && !recorderFed_) {
    recorder_->FeedRecorderInput(levels);
    recorderFed_ = true;
  }
}

void Composition::WriteRemoteLevels(int first, const uint8_t* levels, int count) {
  for (int i = 0; i < count; ++i) {
    const int ch = first + i;
    if (ch >= kChannels) break;
    if (ch >= 0) remote_[ch] = levels[i];
  }
  controlStale_ = true;
}

void Composition::FillRemoteLevels(int first, int last, const uint8_t* levels, int count) {
  if (count <= 0) return;
  first = std::max(first, 0);
  last = std::min(last, kChannels - 1);
  for (int ch = first; ch <= last; ++ch) remote_[ch] = levels[(ch - first) % count];
  controlStale_ = true;
}

}  // namespace qzt
