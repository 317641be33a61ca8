#pragma once
// The places for which sunrise and sunset can be computed: Japanese prefectures and regions
// (entries 0..48), then world cities (49..157). The AreaNo setting selects one.
#include <cstdint>
#include <string>

#include "showdata/Records.h"  // kDefaultAreaNo

namespace qzt {

constexpr int kAreaCount = 158;
constexpr int kAreaNameWidth = 24;

// The place in use until a computation has copied an entry of the table.
constexpr double kInitialLongitude = 139.744694;
constexpr double kInitialLatitude = 35.6544;

#pragma pack(push, 1)
struct AreaEntry {
  char Name[kAreaNameWidth];  // Shift-JIS, NUL-padded
  double Longitude;           // degrees, east positive
  double Latitude;            // degrees, north positive
};
#pragma pack(pop)
static_assert(sizeof(AreaEntry) == 40);

using AreaList = AreaEntry[kAreaCount];

// The whole table (built once, on first use; safe from any thread).
const AreaList& AreaTable();

bool IsValidAreaNo(int areaNo);
// The entry's name in UTF-8; empty outside the table.
std::string AreaName(int areaNo);

}  // namespace qzt
