#pragma once
// How the contact lines of a GPIO chip are requested: active low (a contact wired to ground
// reads as closed, an output is driven low when on) and the input bias. Pure: settings in,
// libgpiod (version 1) line request flags out.
#include <optional>
#include <string>
#include <string_view>

namespace qzt {

enum class GpioBias { AsIs, Disable, PullUp, PullDown };

struct GpioLineOptions {
  bool ActiveLow = false;
  GpioBias Bias = GpioBias::AsIs;  // of the input lines; outputs are driven, not biased
};

// "as-is", "disable", "pull-up", "pull-down" (any case); nothing for another text.
std::optional<GpioBias> ParseGpioBias(std::string_view text);
const char* GpioBiasName(GpioBias bias);

// The flags of gpiod_line_request_input_flags / gpiod_line_request_output_flags.
int GpioInputRequestFlags(const GpioLineOptions& options);
int GpioOutputRequestFlags(const GpioLineOptions& options);

}  // namespace qzt
