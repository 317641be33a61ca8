#pragma once
// Contacts on the lines of a GPIO chip, through libgpiod (version 1 interface,
// libgpiod.so.2) loaded when the card is opened: the program runs without the library.
// Input line k is bit k of the input port, output line k takes bit k of the output port;
// with active low both count a line at ground as 1.
#include <cstdint>
#include <string>
#include <vector>

#include "io/contact/ContactBackend.h"
#include "io/contact/GpioLineOptions.h"

namespace qzt {

// The libgpiod entries the backend uses; the library's objects stay opaque.
struct GpiodApi {
  void* (*ChipOpen)(const char*) = nullptr;
  void (*ChipClose)(void*) = nullptr;
  void* (*ChipGetLine)(void*, unsigned) = nullptr;
  int (*RequestInputFlags)(void*, const char*, int) = nullptr;
  int (*RequestOutputFlags)(void*, const char*, int, int) = nullptr;
  int (*GetValue)(void*) = nullptr;
  int (*SetValue)(void*, int) = nullptr;
  void (*Release)(void*) = nullptr;
};

class GpiodContactBackend final : public ContactBackend {
 public:
  // Loads libgpiod at Open.
  GpiodContactBackend() = default;
  // Uses the given entries instead of the library (tests).
  explicit GpiodContactBackend(const GpiodApi& api) : api_(api), injected_(true) {}
  ~GpiodContactBackend() override { Close(); }
  GpiodContactBackend(const GpiodContactBackend&) = delete;
  GpiodContactBackend& operator=(const GpiodContactBackend&) = delete;

  // Opens the chip and requests the lines (outputs start inactive). False with
  // LastError() set; everything taken so far is given back.
  bool Open(const std::string& chip, const std::vector<unsigned>& inputs,
            const std::vector<unsigned>& outputs, const GpioLineOptions& options = {});
  void Close();
  const std::string& LastError() const { return error_; }

  const char* ShortName() const override { return "GPIO"; }
  bool ReadPort(uint32_t& value) override;
  void WritePort(uint32_t value) override;

 private:
  bool Load();

  void* library_ = nullptr;
  GpiodApi api_;
  bool injected_ = false;
  void* chip_ = nullptr;
  std::vector<void*> inputs_;
  std::vector<void*> outputs_;
  uint32_t written_ = 0;
  bool writtenOnce_ = false;
  std::string error_;
};

}  // namespace qzt
