#include "io/contact/VirtualCardCommands.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace qzt {
namespace {

constexpr const char* kUsage = "commands: set N 0|1, port V, inputs, outputs";

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::size_t start = i;
    while (i < text.size() && !(text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool Number(std::string_view word, uint32_t& value) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  return !word.empty() && ec == std::errc() && ptr == word.data() + word.size();
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

VirtualCardAnswer Refuse(std::string text) { return {false, text + " (" + kUsage + ")"}; }

}  // namespace

VirtualCardAnswer PerformVirtualCardCommand(std::string_view command, uint32_t& inputs,
                                            uint32_t outputs) {
  const std::vector<std::string_view> w = Words(command);
  if (w.empty()) return Refuse("empty command");
  // Answers quote at most a few bytes of what was sent.
  const std::string name(w[0].substr(0, 16));
  if (w[0] == "inputs" && w.size() == 1) return {true, "inputs " + Hex(inputs)};
  if (w[0] == "outputs" && w.size() == 1) {
    std::string bits = "outputs ";
    for (int i = 0; i < 8; ++i) bits += ((outputs >> i) & 1u) ? '1' : '0';
    return {true, bits};
  }
  if (w[0] == "set") {
    uint32_t n = 0, v = 0;
    if (w.size() != 3 || !Number(w[1], n) || n < 1 || n > 32 || !Number(w[2], v) || v > 1)
      return Refuse("set needs an input 1..32 and 0 or 1");
    const uint32_t bit = 1u << (n - 1);
    inputs = v ? (inputs | bit) : (inputs & ~bit);
    return {true, "input " + std::to_string(n) + (v ? " closed" : " open")};
  }
  if (w[0] == "port") {
    uint32_t v = 0;
    if (w.size() != 2 || !Number(w[1], v)) return Refuse("port needs a value 0..0xFFFFFFFF");
    inputs = v;
    return {true, "inputs " + Hex(inputs)};
  }
  return Refuse("unknown command \"" + name + "\"");
}

}  // namespace qzt
