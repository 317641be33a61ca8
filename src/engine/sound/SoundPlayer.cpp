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

int32_t ParseInt(const std::string& text) {
  int32_t value = 0;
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

SoundPlayer::SoundPlayer(ShowData& show, MciDevice& device, SoundRequests& requests,
                         std::string programFolder)
    : show_(show), device_(device), requests_(requests), programFolder_(std::move(programFolder)) {
  if (!programFolder_.empty() && programFolder_.back() != '/') programFolder_ += '/';
}

void SoundPlayer::ServiceSound(const EngineCycle&) { SoundStep(); }

void SoundPlayer::SoundStep() {
  // A sound that was playing and is stopped now ended by itself.
  std::string status = currentAlias_ + ":" + MciStatusMode(currentAlias_);
  if (lastStatus_ == currentAlias_ + ":playing" && status == currentAlias_ + ":stopped")
    SetCurrentAlias("");
  lastStatus_ = status;

  int32_t current = MciPosition(currentAlias_);
  int32_t sync = MciPosition(kSyncSoundAlias);
  currentPosition_.store(current, std::memory_order_relaxed);
  syncPosition_.store(sync < 0 ? -1 : sync / 10, std::memory_order_relaxed);

  int program = -1;
  if (requests_.PeekOpen(program)) {
    OpenProgramSounds(program);
    requests_.FinishOpen();
  }
  if (requests_.CloseAllPending()) {
    SendMci("close all");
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
  if (requests_.TakeStopAll()) SendMci("stop all");
  if (requests_.TakePause()) Pause();
  if (requests_.TakeResume()) Resume();

  playing_.store(MciStatusMode(currentAlias_) == "playing" ||
                     MciStatusMode(kSyncSoundAlias) == "playing",
                 std::memory_order_relaxed);
}

int SoundPlayer::SendMci(const std::string& command) {
  int code = device_.Send(command, nullptr);
  if (code != 0) RecordError(kMciErrorPrefix + device_.ErrorText(code), command);
  return code;
}

std::string SoundPlayer::MciStatusMode(const std::string& alias) {
  std::string reply;
  int code = device_.Send("status " + alias + " mode", &reply);
  if (code != 0) return "ERROR:" + device_.ErrorText(code);
  return reply;
}

int32_t SoundPlayer::MciPosition(const std::string& alias) {
  std::string mode = MciStatusMode(alias);
  if (mode != "playing" && mode != "paused") return -1;
  std::string reply;
  if (device_.Send("status " + alias + " position", &reply) != 0) return 0;
  return ParseInt(reply);
}

void SoundPlayer::RecordError(const std::string& text, const std::string& command) {
  std::lock_guard<std::mutex> lock(textMutex_);
  shared_.lastError = text;
  shared_.lastCommand = command;
}

void SoundPlayer::SetCurrentAlias(const std::string& alias) {
  currentAlias_ = alias;
  std::lock_guard<std::mutex> lock(textMutex_);
  shared_.currentAlias = alias;
}

std::string SoundPlayer::CurrentSoundAlias() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return shared_.currentAlias;
}

std::string SoundPlayer::LastMciError() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return shared_.lastError;
}

std::string SoundPlayer::LastMciCommand() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return shared_.lastCommand;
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
  SendMci("close all");
  openedProgram_ = program;
  if (program < 0 || program >= kCuePrograms) return;
  const CueLine* lines = show_.Cues.Lines[program];
  const int used = show_.CueProgramSize(program);
  for (int i = 0; i < used; ++i) {
    if (!IsSoundCue(lines[i])) continue;
    std::string name = CueFileName(lines[i]);
    if (name.empty()) continue;
    std::string alias = lines[i].Type == CueTypeSyncSound ? kSyncSoundAlias : SoundAliasOf(name);
    if (SendMci("open " + SoundPathFor(programFolder_, name) + " alias " + alias) == 0)
      SendMci("set " + alias + " time format milliseconds");
  }
}

void SoundPlayer::PlayFromStart(const std::string& alias) {
  std::string mode = MciStatusMode(alias);
  if (mode.find("ERROR:") != std::string::npos) {
    std::lock_guard<std::mutex> lock(textMutex_);
    shared_.lastError = kMciErrorPrefix + mode.substr(6);
    return;
  }
  SendMci("play " + alias + " from 0");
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
    std::string command = "status " + alias + " length";
    int code = device_.Send(command, &reply);
    if (code != 0) {
      RecordError(kMciErrorPrefix + device_.ErrorText(code), command);
      continue;
    }
    const int64_t length = ParseInt(reply);
    if (programTime < length / 10 + cueTime) {
      SetCurrentAlias(alias);
      SendMci("play " + alias + " from " + std::to_string((programTime - cueTime) * 10));
      return;
    }
  }
}

void SoundPlayer::Pause() {
  if (!currentAlias_.empty() && MciStatusMode(currentAlias_) == "playing")
    SendMci("pause " + currentAlias_);
  if (MciStatusMode(kSyncSoundAlias) == "playing") SendMci(std::string("pause ") + kSyncSoundAlias);
}

void SoundPlayer::Resume() {
  if (!currentAlias_.empty() && MciStatusMode(currentAlias_) == "paused")
    SendMci("resume " + currentAlias_);
  if (MciStatusMode(kSyncSoundAlias) == "paused") SendMci(std::string("resume ") + kSyncSoundAlias);
}

}  // namespace qzt
