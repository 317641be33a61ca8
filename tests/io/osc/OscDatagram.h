#pragma once
// Builds OSC datagrams byte by byte for tests and benchmarks: big-endian numbers, strings
// padded with NULs to a multiple of four.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qzt {

class OscDatagram {
 public:
  OscDatagram& Str(const std::string& s) {
    for (char c : s) bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  OscDatagram& Int(int32_t v) { return Word(static_cast<uint32_t>(v)); }
  OscDatagram& Float(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return Word(w);
  }
  OscDatagram& Word(uint32_t w) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
    return *this;
  }
  OscDatagram& Raw(const std::vector<uint8_t>& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
  }
  // A message: the address, the tags and the arguments in the order of the tags, taken from
  // the three lists in turn.
  static OscDatagram Message(const std::string& address, const std::string& tags,
                             const std::vector<int32_t>& ints = {},
                             const std::vector<float>& floats = {},
                             const std::vector<std::string>& strings = {}) {
    OscDatagram d;
    d.Str(address).Str(tags);
    std::size_t i = 0, f = 0, s = 0;
    for (std::size_t t = 1; t < tags.size(); ++t) {
      if (tags[t] == 'i' && i < ints.size()) d.Int(ints[i++]);
      if (tags[t] == 'f' && f < floats.size()) d.Float(floats[f++]);
      if (tags[t] == 's' && s < strings.size()) d.Str(strings[s++]);
    }
    return d;
  }

  std::vector<uint8_t> bytes;
};

}  // namespace qzt
