#pragma once
// Contacts on the lines of a GPIO chip, through libgpiod (version 1 interface,
// libgpiod.so.2) loaded when the card is opened: the program runs without the library.
// Input line k is bit k of the input port, output line k takes bit k of the output port.
#include <cstdint>
#include <string>
#include <vector>

#include "io/contact/ContactBackend.h"

namespace qzt {

class GpiodContactBackend final : public ContactBackend {
 public:
  GpiodContactBackend() = default;
  ~GpiodContactBackend() override { Close(); }
  GpiodContactBackend(const GpiodContactBackend&) = delete;
  GpiodContactBackend& operator=(const GpiodContactBackend&) = delete;

  // Loads the library, opens the chip and requests the lines. False with LastError() set;
  // everything taken so far is given back.
  bool Open(const std::string& chip, const std::vector<unsigned>& inputs,
            const std::vector<unsigned>& outputs);
  void Close();
  const std::string& LastError() const { return error_; }

  const char* ShortName() const override { return "GPIO"; }
  bool ReadPort(uint32_t& value) override;
  void WritePort(uint32_t value) override;

 private:
  struct Api;
  bool Load();

  void* library_ = nullptr;
  Api* api_ = nullptr;
  void* chip_ = nullptr;
  std::vector<void*> inputs_;
  std::vector<void*> outputs_;
  uint32_t written_ = 0;
  bool writtenOnce_ = false;
  std::string error_;
};

}  // namespace qzt
