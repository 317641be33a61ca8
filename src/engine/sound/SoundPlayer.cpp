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
  // A sound that was playing and is stopped now ended by itself.
  std::string status = currentAlias_ + ":" + mci_.StatusMode(currentAlias_);
  if (lastStatus_ == currentAlias_ + ":playing" && status == currentAlias_ + ":stopped")
    SetCurrentAlias("");
  lastStatus_ = status;

  int32_t current = mci_.MciPosition(currentAlias_);
  int32_t sync = mci_.MciPosition(kSyncSoundAlias);
  currentPosition_.store(current, std::memory_order_relaxed);
  syncPosition_.store(sync < 0 ? -1 : sync / 10, std::memory_order_relaxed);

  int program = -1;
  if (requests_.PeekOpen(program)) {
    OpenProgramSounds(program);
    requests_.FinishOpen();
  }
  if (requests_.CloseAllPending()) {
    mci_.Send("close all");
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
  if (requests_.TakeStopAll()) mci_.Send("stop all");
  if (requests_.TakePause()) Pause();
  if (requests_.TakeResume()) Resume();

  playing_.store(mci_.StatusMode(currentAlias_) == "playing" ||
                     mci_.StatusMode(kSyncSoundAlias) == "playing",
                 std::memory_order_relaxed);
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
  openedProgram_ = program;
  if (program < 0 || program >= kCuePrograms) return;
  const CueLine* lines = show_.Cues.Lines[program];
  const int used = show_.CueProgramSize(program);
  for (int i = 0; i < used; ++i) {
    if (!IsSoundCue(lines[i])) continue;
    std::string name = CueFileName(lines[i]);
    if (name.empty()) continue;
    std::string alias = lines[i].Type == CueTypeSyncSound ? kSyncSoundAlias : SoundAliasOf(name);
    if (mci_.Send("open " + SoundPathFor(programFolder_, name) + " alias " + alias) == 0)
      mci_.Send("set " + alias + " time format milliseconds");
  }
}

void SoundPlayer::PlayFromStart(const std::string& alias) {
  std::string mode = mci_.StatusMode(alias);
  if (mode.find("ERROR:") != std::string::npos) {
    mci_.RecordErrorText(kMciErrorPrefix + mode.substr(6));
    return;
  }
  mci_.Send("play " + alias + " from 0");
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
      return;
    }
  }
}

void SoundPlayer::Pause() {
  if (!currentAlias_.empty() && mci_.StatusMode(currentAlias_) == "playing")
    mci_.Send("pause " + currentAlias_);
  if (mci_.StatusMode(kSyncSoundAlias) == "playing") mci_.Send(std::string("pause ") + kSyncSoundAlias);
}

void SoundPlayer::Resume() {
  if (!currentAlias_.empty() && mci_.StatusMode(currentAlias_) == "paused")
    mci_.Send("resume " + currentAlias_);
  if (mci_.StatusMode(kSyncSoundAlias) == "paused") mci_.Send(std::string("resume ") + kSyncSoundAlias);
}

}  // namespace qzt
