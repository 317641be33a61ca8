// The virtual card's commands: what each does to the inputs and answers, and nonsense
// refused with a line that says what is understood.
#include "io/contact/VirtualCardCommands.h"

#include <gtest/gtest.h>

namespace qzt {
namespace {

TEST(VirtualCardCommands, CommandsChangeInputsAndAnswer) {
  struct Case {
    const char* command;
    uint32_t before, after;
    bool taken;
    const char* answer;  // start of the answer
  };
  const Case cases[] = {
      {"set 1 1", 0x0, 0x1, true, "input 1 closed"},
      {"set 32 1", 0x0, 0x80000000, true, "input 32 closed"},
      {"set 3 0", 0x7, 0x3, true, "input 3 open"},
      {"  set\t2 1\n", 0x0, 0x2, true, "input 2 closed"},
      {"port 37", 0xFF, 37, true, "inputs 0x00000025"},
      {"port 0x80", 0x0, 0x80, true, "inputs 0x00000080"},
      {"inputs", 0x0A, 0x0A, true, "inputs 0x0000000A"},
      {"outputs", 0x0, 0x0, true, "outputs 10100001"},
      // nonsense leaves the inputs alone
      {"set 0 1", 0x5, 0x5, false, "set needs an input 1..32 and 0 or 1"},
      {"set 33 1", 0x5, 0x5, false, "set needs"},
      {"set 1 2", 0x5, 0x5, false, "set needs"},
      {"set 1", 0x5, 0x5, false, "set needs"},
      {"set x y", 0x5, 0x5, false, "set needs"},
      {"port 4294967296", 0x5, 0x5, false, "port needs"},
      {"port -1", 0x5, 0x5, false, "port needs"},
      {"outputs 3", 0x5, 0x5, false, "unknown command \"outputs\""},
      {"", 0x5, 0x5, false, "empty command"},
      {"reboot now please and then some", 0x5, 0x5, false, "unknown command \"reboot\""},
  };
  for (const Case& c : cases) {
    uint32_t inputs = c.before;
    VirtualCardAnswer a = PerformVirtualCardCommand(c.command, inputs, 0x85);
    EXPECT_EQ(a.Taken, c.taken) << c.command;
    EXPECT_EQ(a.Text.rfind(c.answer, 0), 0u) << c.command << " -> " << a.Text;
    EXPECT_EQ(inputs, c.after) << c.command;
    if (!c.taken) {
      EXPECT_NE(a.Text.find("set N 0|1, port V, inputs, outputs"), std::string::npos);
    }
  }
}

TEST(VirtualCardCommands, AnswersQuoteOnlyAFewBytesOfWhatWasSent) {
  uint32_t inputs = 0;
  const std::string longWord(3000, 'z');
  VirtualCardAnswer a = PerformVirtualCardCommand(longWord, inputs, 0);
  EXPECT_FALSE(a.Taken);
  EXPECT_LT(a.Text.size(), 120u);
}

}  // namespace
}  // namespace qzt
