// The tabs "時刻合わせ" (SNTP servers and the adjustment log) and "高度な設定" (chase parts,
// cue capacity, display interval).
#include <utility>

#include "app/settings/SystemSettings.h"
#include "app/settings/SystemSettingsTexts.h"
#include "showdata/DataSetFiles.h"
#include "util/FileIo.h"

namespace qzt {
// ---------------------------------------------------------------- 時刻合わせ

void SystemSettings::StoreServers() {
  p_.devices.Sntp->SetServers(servers_);
  servers_ = p_.devices.Sntp->Servers();
  if (serverItem_ >= static_cast<int>(servers_.size())) serverItem_ = -1;
}

void SystemSettings::SetServerItem(int item) {
  serverItem_ = item >= 0 && item < static_cast<int>(servers_.size()) ? item : -1;
}

bool SystemSettings::CanAddServer(std::string_view text) const {
  return !text.empty() && static_cast<int>(servers_.size()) < kSntpServerKeys;
}

void SystemSettings::AddServer(std::string_view text) {
  if (!CanAddServer(text)) return;
  p_.devices.Sntp->AddSntpServer(std::string(text), -1);
  servers_ = p_.devices.Sntp->Servers();
  SetServerItem(serverItem_);
}

bool SystemSettings::CanDeleteServer() const { return serverItem_ >= 0; }

void SystemSettings::DeleteServer() {
  if (!CanDeleteServer()) return;
  servers_.erase(servers_.begin() + serverItem_);
  serverItem_ = -1;
  StoreServers();
}

bool SystemSettings::CanMoveServerUp() const { return serverItem_ > 0; }

void SystemSettings::MoveServerUp() {
  if (!CanMoveServerUp()) return;
  std::swap(servers_[serverItem_], servers_[serverItem_ - 1]);
  --serverItem_;
  StoreServers();
}

bool SystemSettings::CanMoveServerDown() const {
  return serverItem_ >= 0 && serverItem_ + 1 < static_cast<int>(servers_.size());
}

void SystemSettings::MoveServerDown() {
  if (!CanMoveServerDown()) return;
  std::swap(servers_[serverItem_], servers_[serverItem_ + 1]);
  ++serverItem_;
  StoreServers();
}

bool SystemSettings::UseSntp() const { return p_.env.UseSNTP; }
void SystemSettings::SetUseSntp(bool on) { p_.env.UseSNTP = on; }

std::vector<std::string> SystemSettings::LogLines() const { return p_.devices.Sntp->Log(); }

bool SystemSettings::CanTestServer() const { return serverItem_ >= 0; }

std::string SystemSettings::TestServer() {
  if (!CanTestServer()) return "";
  return p_.devices.Sntp->SntpTest(servers_[serverItem_]);
}

void SystemSettings::ClearLog() { p_.devices.Sntp->ClearLog(); }

// ---------------------------------------------------------------- 高度な設定

bool SystemSettings::ExChasePart() const { return p_.env.ExChasePart; }

void SystemSettings::SetExChasePart(bool on) {
  p_.env.ExChasePart = on;
  p_.engine.SetChasePartCount(p_.env.ChasePartCount());  // locks the engine itself
}

bool SystemSettings::CanExtendCues() const { return p_.data.Cues.Extended == 0; }

// The runner reads MaxCues every cycle: the file is copied under the lock and written outside
// it (2.3 MB with its fsync would stop frames); the capacity follows once the file is there.
bool SystemSettings::ChangeCueCapacity(int maxCues) {
  const std::string image =
      p_.engine.WithLock([&](Composition&) { return CueFileImageWithCapacity(p_.data, maxCues); });
  if (!WriteFileAtomic(DataFilePath(p_.env.DataFolder, DataFile::Cue), image)) return false;
  p_.engine.WithLock([&](Composition&) { SetCueCapacityInMemory(p_.data, maxCues); });
  return true;
}

void SystemSettings::ExtendCues() {
  if (!CanExtendCues()) return;
  Dialogs& ask = p_.services.Ask();
  if (!ask.AskYesNo(kAskExtendCues)) return;
  if (!ChangeCueCapacity(kCueLinesMax)) {
    ask.ShowError(settings_text::kSaveFailed + DataFilePath(p_.env.DataFolder, DataFile::Cue));
    return;
  }
  ask.MessageBox(MessageBoxKind::Ok, kExtendCuesDone);
}

bool SystemSettings::CanReduceCues() const { return p_.data.Cues.Extended != 0; }

void SystemSettings::ReduceCues() {
  if (!CanReduceCues()) return;
  Dialogs& ask = p_.services.Ask();
  if (!ask.AskYesNo(kAskReduceCues)) return;
  if (AnyCueProgramOverCompatibleSize(p_.data) && !ask.AskYesNo(kAskReduceCuesLongPrograms)) return;
  if (!ChangeCueCapacity(kCueLinesCompatible)) {
    ask.ShowError(settings_text::kSaveFailed + DataFilePath(p_.env.DataFolder, DataFile::Cue));
    return;
  }
  ask.MessageBox(MessageBoxKind::Ok, kReduceCuesDone);
}

int SystemSettings::DisplayIntervalItem() const {
  const auto& items = settings_text::kDisplayIntervals;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == p_.env.DispInterval) return static_cast<int>(i);
  return -1;
}

void SystemSettings::SetDisplayIntervalItem(int item) {
  const auto& items = settings_text::kDisplayIntervals;
  if (item < 0 || item >= static_cast<int>(items.size())) return;
  p_.env.DispInterval = items[item];
}

}  // namespace qzt
