/*
 * Shows the running state as rows for scene parts, chase parts, contacts, sound and DMX playback.
 * TakePartsStatus copies that state into a PartsStatusView, and DrawPartsStatus compares the copy
 * with the one drawn before and repaints just the rows that differ. Drawing thus takes no engine
 * lock, but the caller has to pass as before the view that is really on the screen, or stale rows
 * remain.
 */
#include "screens/panels/PartsStatusPanel.h"

#include <string>

#include "screens/RunScreenTexts.h"
#include "ui/ChScreen.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

// Comparison and drawing have to use the same cell counts, or a change in the visible text could
// go undrawn.
constexpr int kSoundNameCells = 12;
constexpr int kDmxPlayNameCells = 11;
constexpr int kScenePanelRows = kParts;

// Leaves the print position behind the text; the row functions go on printing from there.
void Put(ChWindow& w, int dx, int dy, const std::string& utf8, int fg) {
  ChScreen& s = w.Screen();
  s.SetColors(fg, color::WinBg);
  w.WinLocate(dx, dy);
  s.Print(utf8);
}

// A scene number as the main screen prints it: blanks dimmed, a free slot "____", a scene the
// cue editor made and nobody named in red.
void PrintSceneNumber(ChScreen& s, const ShowData& data, int slot) {
  const bool valid = slot >= 0 && slot < kSceneSlots;
  const std::string text = SceneNumberText(valid ? data.SceneNumber(slot) : -1);
  const bool unedited = valid && data.SceneNumber(slot) >= 0 &&
                        data.Scenes.Slots[slot].Name[0] == kUneditedSceneMark;
  // Goes character by character because the colour changes within the number: "  12" appears as
  // "__12" with the underscores dimmed.
  for (char c : text) {
    const bool blank = c == ' ' || c == '_';
    s.SetFg(blank ? color::WinNgFg : unedited ? color::PureRed : color::WinFg);
    s.Print(std::string(1, blank ? '_' : c));
  }
}

void DrawSceneRow(ChWindow& w, int dx, int dy, int part, const ShowData& data,
                  const PartsStatusView::Scene& v) {
  ChScreen& s = w.Screen();
  Put(w, dx, dy, StrPrintf("  シーン %c:", 'A' + part), color::WinFg);
  for (int i = 0; i < 3; ++i) {
    s.SetColors(color::WinFg, color::WinBg);
    s.Print(" ");
    PrintSceneNumber(s, data, v.sceneSlots[i]);
  }
  s.Print(" ");
  s.PrintLevelPair(v.outWeight, v.inWeight);
}

void DrawChaseRow(ChWindow& w, int dx, int dy, int part, const PartsStatusView::Chase& v) {
  ChScreen& s = w.Screen();
  Put(w, dx, dy, StrPrintf("チェイス %c:", 'A' + part), color::WinFg);
  s.Print(" ");
  // A negative index is a part without a chase; otherwise chase and step count from 0 and are
  // shown from 1.
  if (v.chase < 0) {
    s.SetColors(color::WinNgFg, color::WinBg);
    s.Print("___ :___ _______");
    return;
  }
  s.PrintInt("%3d", v.chase + 1);
  s.SetFg(color::HeaderG);
  s.Print(StrPrintf(":%03d ", static_cast<int>(v.step + 1)));
  s.PrintLevel(v.partLevel, color::HeaderC);
  s.SetFg(color::WinFg);
  s.Print(" ");
  s.PrintLevelPair(v.stepOut, v.stepIn);
  s.SetFg(color::WinFg);
  s.Print(" ");
}

void DrawContactRow(ChWindow& w, int dx, int dy, uint8_t outputs, uint8_t inhibits) {
  ChScreen& s = w.Screen();
  Put(w, dx, dy, "  接点出力:", color::WinFg);
  s.Print(" ");
  // Bit i is contact i + 1: outputs of 0x05 print "1_3_ ____". Inhibits use "*" for a clear bit
  // and have no gap, so 0x80 prints "*******8".
  for (int i = 0; i < 8; ++i) {
    if (i == 4) s.Print(" ");
    const bool on = (outputs & (1u << i)) != 0;
    s.SetFg(on ? color::HeaderY : color::HeaderB);
    s.Print(on ? std::to_string(i + 1) : std::string("_"));
  }
  s.SetFg(color::WinFg);
  s.Print(" 入禁:");
  for (int i = 0; i < 8; ++i) {
    const bool set = (inhibits & (1u << i)) != 0;
    s.SetFg(set ? color::HeaderR : color::HeaderB);
    s.Print(set ? std::to_string(i + 1) : std::string("*"));
  }
}

void DrawPlaybackRow(ChWindow& w, int dx, int dy, const char* label, const PlaybackShown& p,
                     int nameCells) {
  Put(w, dx, dy, label, color::WinFg);
  // Both labels passed in are 11 cells wide, so the text starts right after them.
  Put(w, dx + 11, dy, " " + PlaybackText(p.Playing, p.ElapsedMs, p.Name, nameCells),
      p.Playing ? color::WinHiFg : color::WinNgFg);
}

}  // namespace

PartsStatusView TakePartsStatus(Engine& engine, const CueActions& actions,
                                const RunPlaybackSource* playback) {
  PartsStatusView v;
  // The lock is held across all parts so that their values belong together. The playback source is
  // read after it and may be null, which leaves those fields at their defaults.
  engine.WithLock([&](Composition& parts) {
    for (int p = 0; p < kParts; ++p) {
      const ScenePart& scene = parts.SceneState(p);
      v.scenes[p] = {{scene.Scene1, scene.Scene2, scene.Scene3}, scene.OutWeight, scene.InWeight};
      const ChasePart& chase = parts.ChaseState(p);
      v.chases[p] = {chase.Chase, chase.Step, chase.PartLevel, chase.StepOutWeight,
                     chase.StepInWeight};
    }
    v.chaseParts = parts.ChasePartCount();
    v.contactOutputs = actions.ContactOutputBits();
    for (int i = 0; i < kContactInputs; ++i)
      if (actions.ContactInhibited(i)) v.inhibits |= static_cast<uint8_t>(1u << i);
  });
  if (playback) {
    v.sound = playback->Sound();
    v.dmxPlay = playback->DmxPlay();
  }
  return v;
}

// Has to match the rows DrawPartsStatus counts: the 3 are contacts, sound and DMX.
int PartsStatusRows(int chaseParts) { return kScenePanelRows + chaseParts + 3; }

void DrawPartsStatus(ChWindow& w, int dx, int dy, int lastRow, const ShowData& data,
                     const PartsStatusView& v, const PartsStatusView* before) {
  auto shown = [&](int row) { return dy + row <= lastRow; };
  // Another number of chase parts moves the rows below, so all are drawn again. This also covers a
  // null before, which is read only behind this test.
  const bool sameParts = before && before->chaseParts == v.chaseParts;
  int row = 0;
  // row advances even when a row is hidden or unchanged, so that later rows keep their place.
  for (int p = 0; p < kParts; ++p, ++row) {
    if (shown(row) && !(sameParts && before->scenes[p] == v.scenes[p]))
      DrawSceneRow(w, dx, dy + row, p, data, v.scenes[p]);
  }
  for (int p = 0; p < v.chaseParts; ++p, ++row) {
    if (shown(row) && !(sameParts && before->chases[p] == v.chases[p]))
      DrawChaseRow(w, dx, dy + row, p, v.chases[p]);
  }
  if (shown(row) && !(sameParts && before->contactOutputs == v.contactOutputs &&
                      before->inhibits == v.inhibits))
    DrawContactRow(w, dx, dy + row, v.contactOutputs, v.inhibits);
  ++row;
  // Whole seconds are shown: a row is drawn again only when its text changes.
  auto sameText = [](const PlaybackShown& a, const PlaybackShown& b, int cells) {
    return PlaybackText(a.Playing, a.ElapsedMs, a.Name, cells) ==
           PlaybackText(b.Playing, b.ElapsedMs, b.Name, cells);
  };
  if (shown(row) && !(sameParts && sameText(before->sound, v.sound, kSoundNameCells)))
    DrawPlaybackRow(w, dx, dy + row, "  サウンド:", v.sound, kSoundNameCells);
  ++row;
  if (shown(row) && !(sameParts && sameText(before->dmxPlay, v.dmxPlay, kDmxPlayNameCells)))
    DrawPlaybackRow(w, dx, dy + row, "   DMX再生:", v.dmxPlay, kDmxPlayNameCells);
  w.Screen().SetNormal();
}

}  // namespace qzt
