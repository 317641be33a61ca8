#include "io/contact/GpioLineOptions.h"

#include <strings.h>

namespace qzt {
namespace {

// libgpiod 1.x: enum gpiod_line_request_flags (gpiod.h, stable since 1.5).
constexpr int kFlagActiveLow = 1 << 2;
constexpr int kFlagBiasDisable = 1 << 3;
constexpr int kFlagBiasPullDown = 1 << 4;
constexpr int kFlagBiasPullUp = 1 << 5;

struct BiasName {
  GpioBias Bias;
  const char* Name;
};
constexpr BiasName kBiasNames[] = {
    {GpioBias::AsIs, "as-is"},
    {GpioBias::Disable, "disable"},
    {GpioBias::PullUp, "pull-up"},
    {GpioBias::PullDown, "pull-down"},
};

}  // namespace

std::optional<GpioBias> ParseGpioBias(std::string_view text) {
  for (const BiasName& b : kBiasNames) {
    const std::string_view name(b.Name);
    if (text.size() == name.size() && ::strncasecmp(text.data(), b.Name, name.size()) == 0)
      return b.Bias;
  }
  return std::nullopt;
}

const char* GpioBiasName(GpioBias bias) {
  for (const BiasName& b : kBiasNames)
    if (b.Bias == bias) return b.Name;
  return "as-is";
}

int GpioInputRequestFlags(const GpioLineOptions& options) {
  int flags = options.ActiveLow ? kFlagActiveLow : 0;
  switch (options.Bias) {
    case GpioBias::AsIs: break;
    case GpioBias::Disable: flags |= kFlagBiasDisable; break;
    case GpioBias::PullUp: flags |= kFlagBiasPullUp; break;
    case GpioBias::PullDown: flags |= kFlagBiasPullDown; break;
  }
  return flags;
}

int GpioOutputRequestFlags(const GpioLineOptions& options) {
  return options.ActiveLow ? kFlagActiveLow : 0;
}

}  // namespace qzt
