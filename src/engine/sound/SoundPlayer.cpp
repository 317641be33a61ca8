#include "engine/sound/SoundPlayer.h"

#include <charconv>

#include "engine/DeviceCommands.h"

namespace qzt {

namespace {

bool HasBlank(std::string_view text) {
  return text.find(' ') != std::string_view::npos ||
         text.find("\xE3\x80\x80") != std::string_view::npos;  // full-width blank
}

bool IsSoundCue(const CueLine& line) {
  return line.Type == CueTypeSound || line.Type == CueTypeSyncSound;
}

int64_t ParseInt(const std::string& text) {
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

}  // namespace

std::string SoundPathFor(std::string_view programFolder, std::string_view fileName) {
  std::string path(programFolder);
  if (!path.empty() && path.back() != '/') path += '/';
  path += "SOUND/";
  path += fileName;
  bool quoted = path.size() >= 2 && path.front() == '"' && path.back() == '"';
  if (HasBlank(path) && !quoted) path = '"' + path + '"';
  return path;
}

SoundPlayer::SoundPlayer(ShowData& show, MciSender& mci, SoundRequests& requests,
                         std::string programFolder)
    : show_(show), mci_(mci), requests_(requests), programFolder_(std::move(programFolder)) {
  if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
}

void SoundPlayer::ServiceSound(const EngineCycle&) { SoundStep(); }

void SoundPlayer::SoundStep() {
  modes_.ChangedAll();  // the sounds went on since the last cycle
  // A sound that was playing and is stopped now ended by itself.
  const std::string currentMode = TrackedMode(currentAlias_);
  std::string status = currentAlias_ + ":" + currentMode;
  if (lastStatus_ == currentAlias_ + ":playing" && status == currentAlias_ + ":stopped")
    SetCurrentAlias("");
  lastStatus_ = status;

  int32_t current = mci_.MciPosition(currentAlias_, currentMode);
  int32_t sync = mci_.MciPosition(kSyncSoundAlias, TrackedMode(kSyncSoundAlias));
  currentPosition_.store(current, std::memory_order_relaxed);
  syncPosition_.store(sync < 0 ? -1 : sync / 10, std::memory_order_relaxed);

  int program = -1;
  if (requests_.PeekOpen(program)) {
    OpenProgramSounds(program);
    modes_.ChangedAll();
    requests_.FinishOpen();
  }
  if (requests_.CloseAllPending()) {
    mci_.Send("close all");
    modes_.ChangedAll();
    SetSyncName("");
    openedProgram_ = -1;
    requests_.FinishCloseAll();
  }
  char alias[SoundRequests::kAliasCapacity];
  if (requests_.TakePlay(alias)) {
    SetCurrentAlias(alias);
    PlayFromStart(currentAlias_);
  }
  if (requests_.TakePlaySync(alias)) PlayFromStart(kSyncSoundAlias);
  int32_t time = 0;
  if (requests_.TakeResync(time)) Resync(time);
  if (requests_.TakeStopAll()) {
    mci_.Send("stop all");
    modes_.ChangedAll();
  }
  if (requests_.TakePause()) Pause();
  if (requests_.TakeResume()) Resume();

  playing_.store(TrackedMode(currentAlias_) == "playing" ||
                     TrackedMode(kSyncSoundAlias) == "playing",
                 std::memory_order_relaxed);
}

std::string SoundPlayer::TrackedMode(const std::string& alias) {
  // Nothing open under the alias (no current sound, no synchronising sound in the program):
  // it neither plays nor is paused, and the question is not built, sent and parsed 50 times
  // a second while the program waits.
  if (!mci_.AliasOpen(alias)) return {};
  return modes_.Of(alias);
}

void SoundPlayer::SetCurrentAlias(const std::string& alias) {
  currentAlias_ = alias;
  std::lock_guard<std::mutex> lock(aliasMutex_);
  sharedAlias_ = alias;
}

std::string SoundPlayer::CurrentSoundAlias() const {
  std::lock_guard<std::mutex> lock(aliasMutex_);
  return sharedAlias_;
}

void SoundPlayer::SetSyncName(const std::string& name) {
  std::lock_guard<std::mutex> lock(aliasMutex_);
  syncName_ = name;
}

std::string SoundPlayer::SyncSoundName() const {
  std::lock_guard<std::mutex> lock(aliasMutex_);
  return syncName_;
}

std::string SoundPlayer::CueFileName(const CueLine& line) {
  std::string_view name = FieldText(line.Param, kCueParamWidth);
  if (name.empty()) return {};
  char utf8[kCueParamWidth * 3 + 1];
  std::string_view converted = names_.Convert(name, utf8, sizeof utf8);
  // A name that is not a plain file name would open a file outside the SOUND folder.
  if (!IsPlainFileName(converted)) return {};
  return std::string(converted);
}

void SoundPlayer::OpenProgramSounds(int program) {
  mci_.Send("close all");
  SetSyncName("");
  openedProgram_ = program;
  if (program < 0 || program >= kCuePrograms) return;
  const CueLine* lines = show_.Cues.Lines[program];
  const int used = show_.CueProgramSize(program);
  for (int i = 0; i < used; ++i) {
    if (!IsSoundCue(lines[i])) continue;
    std::string name = CueFileName(lines[i]);
    if (name.empty()) continue;
    std::string alias = lines[i].Type == CueTypeSyncSound ? kSyncSoundAlias : SoundAliasOf(name);
    if (mci_.Send("open " + SoundPathFor(programFolder_, name) + " alias " + alias) == 0) {
      mci_.Send("set " + alias + " time format milliseconds");
      if (alias == kSyncSoundAlias) SetSyncName(SoundAliasOf(name));
    }
  }
}

void SoundPlayer::PlayFromStart(const std::string& alias) {
  std::string mode = modes_.Of(alias);
  if (mode.find("ERROR:") != std::string::npos) {
    mci_.RecordErrorText(kMciErrorPrefix + mode.substr(6));
    return;
  }
  mci_.Send("play " + alias + " from 0");
  modes_.Changed(alias);
}

void SoundPlayer::Resync(int32_t programTime) {
  if (openedProgram_ < 0 || openedProgram_ >= kCuePrograms) return;
  const CueLine* lines = show_.Cues.Lines[openedProgram_];
  const int used = show_.CueProgramSize(openedProgram_);
  for (int i = 0; i < used; ++i) {
    const CueLine& line = lines[i];
    const int64_t cueTime = line.StartTime;
    if (cueTime > programTime) break;
    if (!IsSoundCue(line)) continue;
    std::string name = CueFileName(line);
    if (name.empty()) continue;
    std::string alias = line.Type == CueTypeSyncSound ? kSyncSoundAlias : SoundAliasOf(name);
    std::string reply;
    if (mci_.Query("status " + alias + " length", reply) != 0) continue;
    const int64_t length = ParseInt(reply);
    if (programTime < length / 10 + cueTime) {
      SetCurrentAlias(alias);
      mci_.Send("play " + alias + " from " + std::to_string((programTime - cueTime) * 10));
      modes_.Changed(alias);
      return;
    }
  }
}

void SoundPlayer::SendTo(const std::string& verb, const std::string& alias) {
  mci_.Send(verb + " " + alias);
  modes_.Changed(alias);
}

// The current sound may be the synchronising one (a resync can make it so): pausing it
// changes its mode, so the second question is asked afresh and it is not paused twice.
void SoundPlayer::Pause() {
  if (!currentAlias_.empty() && modes_.Of(currentAlias_) == "playing") SendTo("pause", currentAlias_);
  if (modes_.Of(kSyncSoundAlias) == "playing") SendTo("pause", kSyncSoundAlias);
}

void SoundPlayer::Resume() {
  if (!currentAlias_.empty() && modes_.Of(currentAlias_) == "paused") SendTo("resume", currentAlias_);
  if (modes_.Of(kSyncSoundAlias) == "paused") SendTo("resume", kSyncSoundAlias);
}

}  // namespace qzt
