#include "screens/devices/TimecodeGeneratorScreen.h"

#include <algorithm>

#include "ui/HandlerResult.h"
#include "util/TextFormat.h"

namespace qzt {

namespace {

// The line input's range of each field.
constexpr int kFieldMax[5] = {23, 59, 59, 29, 100};
// Input levels above this are shown highlighted: a level the reader can work with.
constexpr int kGoodLevel = 23;

}  // namespace

TimecodeGeneratorScreen::TimecodeGeneratorScreen(ScreenContext& context, TimecodeUnit& timecode)
    : ctx_(context), timecode_(timecode), window_(context.windows) {}

void TimecodeGeneratorScreen::Open(ChWindow* parent) {
  if (open_) return;
  open_ = true;
  field_ = FieldHours;
  // Centred on the main window's grid.
  const int x = (kGridColumns - tcglayout::Width) / 2;
  const int y = 10;
  window_.Init(parent, kTimecodeGeneratorTitle, winstyle::Framed, x, y, x + tcglayout::Width - 1,
               y + tcglayout::Height - 1);
  window_.keyHandler = [this](int key, ShiftState shift) { return Key(key, shift); };
  window_.mouseHandler = [this](int column, int row, MouseButton button, ShiftState shift) {
    return Mouse(column, row, button, shift);
  };
  window_.refreshHandler = [this] { return Refresh(); };
  window_.Open();
  DrawAll();
}

TimecodeView TimecodeGeneratorScreen::View() {
  return ctx_.engine.WithLock([&](Composition&) { return timecode_.View(); });
}

// ---------------------------------------------------------------- keys

int TimecodeGeneratorScreen::Key(int key, ShiftState) {
  ChScreen& s = ctx_.screen;
  switch (key) {
    case handler::ReactivateKey:
      DrawAll();
      return handler::None;
    case vk::F5: {
      const TimecodeView v = View();
      if (v.Reading || v.Generating) return handler::None;
      const bool started = ctx_.engine.WithLock([&](Composition&) {
        // MTC: the sender starts from the fields as they stand.
        timecode_.SetGeneratorDigits(v.Generator);
        return timecode_.BeginGenerator();
      });
      if (started)
        s.ShowStatus(kGeneratingStatus);
      else
        s.ShowStatusBeep(kNoTimecodeOutput);
      break;
    }
    case vk::F6:
      StopAll();
      s.ShowStatus("");
      break;
    case vk::F8: {
      const TimecodeView v = View();
      if (v.Generating) return handler::None;
      ctx_.engine.WithLock([&](Composition&) {
        if (v.Reading)
          timecode_.StopReading();
        else
          timecode_.StartReading();
      });
      s.ShowStatus(v.Reading ? "" : kReadTestStatus);
      break;
    }
    case vk::F11:
      ctx_.services.OpenHelp(kTimecodeGeneratorHelp);
      return handler::None;
    case vk::F12:
    case vk::Escape:
      StopAll();
      s.ShowStatus("");
      open_ = false;
      window_.Close();
      return handler::Closed;
    case vk::Left:
      field_ = std::max(0, field_ - 1);
      break;
    case vk::Right:
      field_ = std::min(static_cast<int>(FieldLevel), field_ + 1);
      break;
    default:
      if (key >= vk::Key0 && key <= vk::Key9) FieldInput(key);
      else return handler::None;
      break;
  }
  DrawAll();
  return handler::None;
}

void TimecodeGeneratorScreen::StopAll() {
  ctx_.engine.WithLock([&](Composition&) {
    timecode_.StopGenerator();
    timecode_.StopReading();
  });
}

void TimecodeGeneratorScreen::FieldInput(int key) {
  const TimecodeView v = View();
  if (field_ == FieldLevel && (v.Type != TimeCodeSmpte || v.Reading)) {
    ctx_.screen.Beep(BeepSound::Error);
    return;
  }
  LineInputRequest request;
  request.column = window_.x1 + tcglayout::FieldX[field_];
  request.row = window_.y1 + tcglayout::FieldRow;
  request.maxLength = tcglayout::FieldWidth[field_];
  request.text = std::string(1, static_cast<char>(key));
  request.intMin = 0;
  request.intMax = kFieldMax[field_];
  const LineInputResult result = ctx_.services.Ask().AskLine(request);
  if (!result.Accepted()) return;
  const int value = result.intValue;
  ctx_.engine.WithLock([&](Composition&) {
    if (field_ == FieldLevel) {
      timecode_.SetGenLevel(value);
      return;
    }
    TimecodeDigits d = timecode_.View().Generator;
    int32_t* digit[4] = {&d.Hours, &d.Minutes, &d.Seconds, &d.Frames};
    *digit[field_] = value;
    timecode_.SetGeneratorDigits(d);
  });
  if (field_ == FieldLevel) ctx_.env.Env.GenLevel = static_cast<uint8_t>(value);
}

int TimecodeGeneratorScreen::Mouse(int column, int row, MouseButton, ShiftState) {
  if (row != window_.y1 + tcglayout::FieldRow) return handler::None;
  const int x = column - window_.x1;
  for (int f = 0; f <= FieldLevel; ++f) {
    if (x >= tcglayout::FieldX[f] && x < tcglayout::FieldX[f] + tcglayout::FieldWidth[f] + 1) {
      field_ = f;
      DrawAll();
      break;
    }
  }
  return handler::None;
}

int TimecodeGeneratorScreen::Refresh() {
  if (!open_) return handler::None;
  const TimecodeView v = View();
  DrawFields(v);
  DrawReceived(v);
  ctx_.screen.SetNormal();
  return handler::None;
}

// ---------------------------------------------------------------- drawing

void TimecodeGeneratorScreen::Put(int dx, int dy, const std::string& utf8, int fg, int bg) {
  ctx_.screen.SetColors(fg, bg);
  window_.WinLocate(dx, dy);
  ctx_.screen.Print(utf8);
}

void TimecodeGeneratorScreen::DrawAll() {
  ctx_.screen.SetFuncKeys(kTimecodeGeneratorKeys);
  static constexpr const char* kHeads[5] = {"時", "分", "秒", "frm", "ﾚﾍﾞﾙ"};
  for (int f = 0; f <= FieldLevel; ++f)
    Put(tcglayout::FieldX[f], tcglayout::HeadRow, kHeads[f], color::HeaderC, color::WinBg);
  const TimecodeView v = View();
  DrawFields(v);
  DrawReceived(v);
  ctx_.screen.SetNormal();
}

void TimecodeGeneratorScreen::DrawFields(const TimecodeView& v) {
  const TimecodeDigits& g = v.Generator;
  const std::string texts[5] = {StrPrintf("%02d:", g.Hours), StrPrintf("%02d:", g.Minutes),
                                StrPrintf("%02d.", g.Seconds), StrPrintf("%02d", g.Frames),
                                StrPrintf("%3d", v.GenLevel)};
  for (int f = 0; f <= FieldLevel; ++f) {
    // The level of MTC means nothing: shown dimmed.
    const int fg = f == FieldLevel && v.Type != TimeCodeSmpte ? color::WinNgFg : color::WinFg;
    Put(tcglayout::FieldX[f], tcglayout::FieldRow, texts[f], fg, color::WinBg);
    if (f == field_) {
      window_.WinLocate(tcglayout::FieldX[f], tcglayout::FieldRow);
      ctx_.screen.PaintBg(tcglayout::FieldWidth[f], color::Cursor);
    }
  }
}

void TimecodeGeneratorScreen::DrawReceived(const TimecodeView& v) {
  if (!v.Reading) {
    Put(2, tcglayout::ReceivedRow, std::string(tcglayout::Width - 4, ' '), color::WinFg,
        color::WinBg);
    Put(2, tcglayout::LevelRow, std::string(tcglayout::Width - 4, ' '), color::WinFg, color::WinBg);
    return;
  }
  const TimecodeDigits& r = v.Received;
  Put(2, tcglayout::ReceivedRow,
      StrPrintf("受信 %02d:%02d:%02d.%02d  (%02d/%02d)", r.Hours, r.Minutes, r.Seconds, r.Frames,
                r.Frames, v.MaxFrame + 1),
      v.Valid ? color::WinHiFg : color::WinNgFg, color::WinBg);
  const int cells =
      std::min(tcglayout::LevelBarCells, (v.Level * tcglayout::LevelBarCells + 254) / 255);
  Put(2, tcglayout::LevelRow, "ﾚﾍﾞﾙ", color::HeaderC, color::WinBg);
  window_.WinLocate(7, tcglayout::LevelRow);
  ctx_.screen.SetColors(color::WinFg, color::WinBg);
  ctx_.screen.PrintSpaces(tcglayout::LevelBarCells);
  window_.WinLocate(7, tcglayout::LevelRow);
  ctx_.screen.PaintBg(cells, v.Level > kGoodLevel ? color::WinHiBg : color::WinNgFg);
}

}  // namespace qzt
