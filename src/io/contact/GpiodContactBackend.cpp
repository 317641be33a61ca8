#include "io/contact/GpiodContactBackend.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

namespace qzt {
namespace {

constexpr const char* kLibrary = "libgpiod.so.2";
constexpr const char* kConsumer = "qzt-contacts";

}  // namespace

bool GpiodContactBackend::Load() {
  if (injected_) return true;
  library_ = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    error_ = std::string(kLibrary) + " not found";
    return false;
  }
  struct Entry {
    const char* name;
    void** slot;
  };
  const Entry entries[] = {
      {"gpiod_chip_open", reinterpret_cast<void**>(&api_.ChipOpen)},
      {"gpiod_chip_close", reinterpret_cast<void**>(&api_.ChipClose)},
      {"gpiod_chip_get_line", reinterpret_cast<void**>(&api_.ChipGetLine)},
      {"gpiod_line_request_input_flags", reinterpret_cast<void**>(&api_.RequestInputFlags)},
      {"gpiod_line_request_output_flags", reinterpret_cast<void**>(&api_.RequestOutputFlags)},
      {"gpiod_line_get_value", reinterpret_cast<void**>(&api_.GetValue)},
      {"gpiod_line_set_value", reinterpret_cast<void**>(&api_.SetValue)},
      {"gpiod_line_release", reinterpret_cast<void**>(&api_.Release)},
  };
  for (const Entry& e : entries) {
    *e.slot = ::dlsym(library_, e.name);
    if (!*e.slot) {
      error_ = std::string(kLibrary) + " lacks " + e.name;
      return false;
    }
  }
  return true;
}

bool GpiodContactBackend::Open(const std::string& chip, const std::vector<unsigned>& inputs,
                               const std::vector<unsigned>& outputs,
                               const GpioLineOptions& options) {
  Close();
  if (!Load()) {
    Close();
    return false;
  }
  chip_ = api_.ChipOpen(chip.c_str());
  if (!chip_) {
    error_ = chip + ": " + std::strerror(errno);
    Close();
    return false;
  }
  const int inputFlags = GpioInputRequestFlags(options);
  const int outputFlags = GpioOutputRequestFlags(options);
  auto take = [&](unsigned offset, bool output) {
    void* line = api_.ChipGetLine(chip_, offset);
    if (!line) return false;
    // An output starts inactive (value 0): with active low that is the line held high.
    int rc = output ? api_.RequestOutputFlags(line, kConsumer, outputFlags, 0)
                    : api_.RequestInputFlags(line, kConsumer, inputFlags);
    if (rc != 0) return false;
    (output ? outputs_ : inputs_).push_back(line);
    return true;
  };
  for (unsigned offset : inputs) {
    if (inputs_.size() < 32 && !take(offset, false)) {
      error_ = chip + ": input line " + std::to_string(offset) + ": " + std::strerror(errno);
      Close();
      return false;
    }
  }
  for (unsigned offset : outputs) {
    if (outputs_.size() < 32 && !take(offset, true)) {
      error_ = chip + ": output line " + std::to_string(offset) + ": " + std::strerror(errno);
      Close();
      return false;
    }
  }
  return true;
}

void GpiodContactBackend::Close() {
  if (chip_) {
    for (void* line : inputs_) api_.Release(line);
    for (void* line : outputs_) api_.Release(line);
    api_.ChipClose(chip_);
  }
  inputs_.clear();
  outputs_.clear();
  chip_ = nullptr;
  if (library_) {
    ::dlclose(library_);
    library_ = nullptr;
    api_ = GpiodApi{};
  }
  writtenOnce_ = false;
}

bool GpiodContactBackend::ReadPort(uint32_t& value) {
  value = 0;
  if (!chip_) return false;
  for (std::size_t bit = 0; bit < inputs_.size(); ++bit) {
    int v = api_.GetValue(inputs_[bit]);
    if (v < 0) {
      value = 0;
      return false;
    }
    if (v) value |= 1u << bit;
  }
  return true;
}

void GpiodContactBackend::WritePort(uint32_t value) {
  if (!chip_ || (writtenOnce_ && value == written_)) return;
  for (std::size_t bit = 0; bit < outputs_.size(); ++bit)
    api_.SetValue(outputs_[bit], (value >> bit) & 1u);
  written_ = value;
  writtenOnce_ = true;
}

}  // namespace qzt
