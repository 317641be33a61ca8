#include "io/contact/ContactCardDevice.h"

#include <charconv>

#include "io/contact/GpioLineOptions.h"
#include "io/contact/GpiodContactBackend.h"
#include "io/contact/VirtualContactCard.h"

namespace qzt {

void ContactCardDevice::OpenContactCard(const ContactCardSettings& s) {
  CloseContactCard();
  error_.clear();
  if (s.Card == "none") return;
  if (s.Card == "virtual") {
    auto card = std::make_unique<VirtualContactCard>();
    if (!card->Open(s.ProgramFolder)) {
      error_ = "virtual contact card: " + card->LastError();
      return;
    }
    Attach(std::move(card));
    return;
  }
  if (s.Card != "auto" && s.Card != "gpio") {
    error_ = "contact card \"" + s.Card + "\" unknown (auto, gpio, virtual, none)";
    return;
  }
  GpioLineOptions lines;
  lines.ActiveLow = s.GpioActiveLow;
  if (std::optional<GpioBias> bias = ParseGpioBias(s.GpioBias)) {
    lines.Bias = *bias;
  } else {
    error_ = "GPIO contact card: bias \"" + s.GpioBias +
             "\" unknown (as-is, pull-up, pull-down, disable)";
    return;
  }
  auto gpio = std::make_unique<GpiodContactBackend>();
  if (!gpio->Open(s.GpioChip, s.GpioInputs, s.GpioOutputs, lines)) {
    // Without the library or a chip the program simply runs without contacts; only a card
    // asked for by name is worth a line in the log.
    if (s.Card == "gpio") error_ = "GPIO contact card: " + gpio->LastError();
    return;
  }
  Attach(std::move(gpio));
}

void ContactCardDevice::Attach(std::unique_ptr<ContactBackend> backend) {
  backend_ = std::move(backend);
  present_.store(backend_ != nullptr, std::memory_order_release);
}

void ContactCardDevice::CloseContactCard() {
  present_.store(false, std::memory_order_release);
  backend_.reset();
}

uint32_t ContactCardDevice::ReadContactInputs() {
  uint32_t value = 0;
  if (!backend_ || !backend_->ReadPort(value)) return 0;
  return value;
}

void ContactCardDevice::WriteContactOutputs(uint32_t value) {
  if (backend_) backend_->WritePort(value);
}

void ContactCardDevice::Service() {
  if (backend_) backend_->Service();
}

const char* ContactCardDevice::ShortName() const { return backend_ ? backend_->ShortName() : "---"; }

std::vector<unsigned> ParseLineList(const std::string& text) {
  std::vector<unsigned> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::size_t a = start, b = end;
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + a, text.data() + b, value);
    if (a < b && ec == std::errc() && ptr == text.data() + b) lines.push_back(value);
    start = end + 1;
  }
  return lines;
}

}  // namespace qzt
