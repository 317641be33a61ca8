#pragma once
// One kind of digital I/O behind the contact card: port 0 read and written as 32-bit
// values (bit 0 = contact 1). Reads and writes run on the engine thread; Service on the
// main thread.
#include <cstdint>

namespace qzt {

class ContactBackend {
 public:
  virtual ~ContactBackend() = default;
  // Shown after "EXT:" on the status panel.
  virtual const char* ShortName() const = 0;
  // False when the read failed (the contacts then count as open).
  virtual bool ReadPort(uint32_t& value) = 0;
  virtual void WritePort(uint32_t value) = 0;
  // The main tick's share of the work (answering a virtual card's clients).
  virtual void Service() {}
};

}  // namespace qzt
