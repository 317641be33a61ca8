#pragma once
// The text commands of the virtual contact card. Pure: a command and the card's state in,
// the new input value and the answer out.
//
//   set N 0|1    open (0) or close (1) contact input N (1..32)
//   port V       the whole input port at once (decimal or 0x hex), e.g. an input number in
//                128-input mode
//   inputs       answers "inputs 0x0000000A"
//   outputs      answers "outputs 10100000": outputs 1..8, '1' = closed
#include <cstdint>
#include <string>
#include <string_view>

namespace qzt {

inline constexpr const char* kVirtualCardSocketName = "QZT-CONTACTS.SOCK";

struct VirtualCardAnswer {
  bool Taken = false;
  std::string Text;
};

VirtualCardAnswer PerformVirtualCardCommand(std::string_view command, uint32_t& inputs,
                                            uint32_t outputs);

}  // namespace qzt
