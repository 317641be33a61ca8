#include "engine/sound/MciSender.h"

#include <charconv>

namespace qzt {

int MciSender::Send(const std::string& command) {
  int code = device_.Send(command, nullptr);
  if (code != 0) RecordError(kMciErrorPrefix + device_.ErrorText(code), command);
  return code;
}

std::string MciSender::StatusMode(const std::string& alias) {
  std::string reply;
  int code = device_.Send("status " + alias + " mode", &reply);
  if (code != 0) return "ERROR:" + device_.ErrorText(code);
  return reply;
}

int MciSender::MciPosition(const std::string& alias) { return MciPosition(alias, StatusMode(alias)); }

int MciSender::MciPosition(const std::string& alias, const std::string& mode) {
  if (mode != "playing" && mode != "paused") return -1;
  std::string reply;
  if (device_.Send("status " + alias + " position", &reply) != 0) return 0;
  int value = 0;
  auto [end, error] = std::from_chars(reply.data(), reply.data() + reply.size(), value);
  return error == std::errc() ? value : 0;
}

int MciSender::Query(const std::string& command, std::string& reply) {
  int code = device_.Send(command, &reply);
  if (code != 0) RecordError(kMciErrorPrefix + device_.ErrorText(code), command);
  return code;
}

void MciSender::RecordError(std::string text, std::string command) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_ = std::move(text);
  lastCommand_ = std::move(command);
  ++errorCount_;
}

void MciSender::RecordErrorText(std::string text) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastError_ = std::move(text);
  ++errorCount_;
}

uint64_t MciSender::ErrorCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return errorCount_;
}

std::string MciSender::LastMciError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

std::string MciSender::LastMciCommand() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastCommand_;
}

}  // namespace qzt
