// The texts other programs send over the local channel, as they arrive: any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/InterProcessCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qzt;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The receiver checks the input range: the parser only has to survive any text.
  ParseInterProcessCommand(text);
  ParseLocalDateTime(text);
  return 0;
}
