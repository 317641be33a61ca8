// The parser against an encoder that no one here wrote: liblo serialises messages with each
// type of argument OSC knows in front of two integers, and the integers must come out as
// sent. A parser that steps over an argument by the wrong size reads the integers from the
// wrong bytes (a blob's size word, half of a double).
#include <gtest/gtest.h>
#include <lo/lo.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "io/osc/OscMessage.h"

namespace qzt {
namespace {

std::vector<uint8_t> Serialise(lo_message m, const char* path) {
  std::size_t size = 0;
  void* bytes = lo_message_serialise(m, path, nullptr, &size);
  std::vector<uint8_t> out(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
  std::free(bytes);
  return out;
}

TEST(OscMessageLiblo, EveryArgumentTypeIsSteppedOverByItsSize) {
  const uint8_t blobBytes[5] = {0, 0, 0, 40, 41};
  struct Case {
    const char* tags;
    std::function<void(lo_message)> add;
  };
  const std::vector<Case> cases = {
      {",bii", [&](lo_message m) {
         lo_blob b = lo_blob_new(sizeof blobBytes, blobBytes);
         lo_message_add_blob(m, b);
         lo_blob_free(b);
       }},
      {",bii", [&](lo_message m) {  // a multiple of four: no padding
         lo_blob b = lo_blob_new(4, blobBytes);
         lo_message_add_blob(m, b);
         lo_blob_free(b);
       }},
      {",dii", [](lo_message m) { lo_message_add_double(m, 1.5); }},
      {",hii", [](lo_message m) { lo_message_add_int64(m, 0x0000000100000002LL); }},
      {",tii", [](lo_message m) { lo_message_add_timetag(m, lo_timetag{3, 4}); }},
      {",sii", [](lo_message m) { lo_message_add_string(m, "abcde"); }},
      {",Sii", [](lo_message m) { lo_message_add_symbol(m, "sym"); }},
      {",cii", [](lo_message m) { lo_message_add_char(m, 'x'); }},
      {",mii", [](lo_message m) {
         uint8_t midi[4] = {0, 0x90, 60, 100};
         lo_message_add_midi(m, midi);
       }},
      {",fii", [](lo_message m) { lo_message_add_float(m, 2.5f); }},
      {",Tii", [](lo_message m) { lo_message_add_true(m); }},
      {",Fii", [](lo_message m) { lo_message_add_false(m); }},
      {",Nii", [](lo_message m) { lo_message_add_nil(m); }},
      {",Iii", [](lo_message m) { lo_message_add_infinitum(m); }},
  };
  for (const Case& c : cases) {
    lo_message m = lo_message_new();
    c.add(m);
    lo_message_add_int32(m, 7);
    lo_message_add_int32(m, -9);
    lo_message_add_string(m, "end");
    const std::vector<uint8_t> bytes = Serialise(m, "/morvath/out");
    lo_message_free(m);

    OscMessage parsed;
    ASSERT_TRUE(parsed.OscParse(bytes.data(), bytes.size())) << c.tags << ": " << parsed.ErrorText();
    EXPECT_EQ(parsed.TypeTags(), std::string(c.tags) + "s");
    ASSERT_EQ(parsed.IntCount(), 2) << c.tags;
    EXPECT_EQ(parsed.Int(0), 7) << c.tags;
    EXPECT_EQ(parsed.Int(1), -9) << c.tags;
    EXPECT_EQ(parsed.String(parsed.StringCount() - 1), "end") << c.tags;
  }
}

TEST(OscMessageLiblo, TheFirstMessageOfABundleIsRead) {
  lo_bundle bundle = lo_bundle_new(lo_timetag{1, 0});
  lo_message first = lo_message_new();
  lo_message_add_double(first, 0.25);
  lo_message_add_int32(first, 3);
  lo_message second = lo_message_new();
  lo_message_add_int32(second, 99);
  lo_bundle_add_message(bundle, "/morvath/fill", first);
  lo_bundle_add_message(bundle, "/morvath/blackout", second);
  std::size_t size = 0;
  void* raw = lo_bundle_serialise(bundle, nullptr, &size);
  std::vector<uint8_t> bytes(static_cast<uint8_t*>(raw), static_cast<uint8_t*>(raw) + size);
  std::free(raw);
  lo_bundle_free_recursive(bundle);

  OscMessage parsed;
  ASSERT_TRUE(parsed.OscParse(bytes.data(), bytes.size())) << parsed.ErrorText();
  EXPECT_EQ(parsed.Address(), "/morvath/fill");
  ASSERT_EQ(parsed.IntCount(), 1);
  EXPECT_EQ(parsed.Int(0), 3);
}

}  // namespace
}  // namespace qzt
