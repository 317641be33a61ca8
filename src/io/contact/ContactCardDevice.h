#pragma once
// The contact I/O card: one backend chosen when the program starts, or none. The engine
// reads the inputs and writes the outputs through it once per cycle; without a card reads
// give 0 and writes do nothing. A card that appears later is not seen until the next start.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/ContactScan.h"
#include "engine/Devices.h"
#include "io/contact/ContactBackend.h"

namespace qzt {

struct ContactCardSettings {
  // "none", "gpio", "virtual", or "auto" (a GPIO chip when libgpiod and the chip are there).
  // No card unless the venue names one: a GPIO chip found on a machine may drive anything.
  std::string Card = "none";
  std::string GpioChip = "/dev/gpiochip0";
  std::vector<unsigned> GpioInputs = {0, 1, 2, 3, 4, 5, 6, 7};
  std::vector<unsigned> GpioOutputs = {8, 9, 10, 11, 12, 13, 14, 15};
  // Contacts wired to ground (with a pull-up) read as closed; outputs are on when low.
  bool GpioActiveLow = false;
  // Bias of the input lines: "as-is" (as the board sets them), "pull-up", "pull-down" or
  // "disable".
  std::string GpioBias = "as-is";
  std::string ProgramFolder;  // where the virtual card's socket lives
};

class ContactCardDevice final : public ContactCard, public ContactInputPort {
 public:
  ContactCardDevice() = default;
  ~ContactCardDevice() override { CloseContactCard(); }
  ContactCardDevice(const ContactCardDevice&) = delete;
  ContactCardDevice& operator=(const ContactCardDevice&) = delete;

  // Main thread, before the engine cycle runs. Failures are kept in LastError().
  void OpenContactCard(const ContactCardSettings& settings);
  // Takes a backend made elsewhere (tests).
  void Attach(std::unique_ptr<ContactBackend> backend);
  void CloseContactCard();

  uint32_t ReadContactInputs();
  void WriteContactOutputs(uint32_t value);
  void Service();

  // "GPIO", "VIRT", or "---" without a card.
  const char* ShortName() const;
  const std::string& LastError() const { return error_; }

  // ContactCard and ContactInputPort (engine thread)
  bool Present() const override { return present_.load(std::memory_order_acquire); }
  void WriteOutputs(uint8_t bits) override { WriteContactOutputs(bits); }
  uint32_t ReadInputs() override { return ReadContactInputs(); }

 private:
  std::unique_ptr<ContactBackend> backend_;
  std::atomic<bool> present_{false};
  std::string error_;
};

// "0,1,2" -> {0, 1, 2}; entries that are not numbers are left out.
std::vector<unsigned> ParseLineList(const std::string& text);

}  // namespace qzt
