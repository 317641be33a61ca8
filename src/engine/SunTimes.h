#pragma once
// Sunrise and sunset from the sun's position (a short series for the solar longitude and
// distance, the IAU 1982 sidereal time), as times of day in a given time zone: the schedule
// passes the machine's own, whose clock fires the rows. The computation reports each time
// rounded to the nearest minute.
#include <cstdint>

namespace qzt {

// Hours and minutes of sunrise and sunset; -1 where the sun does not cross the horizon
// that day (polar day or night).
struct SunTimes {
  int32_t RiseHour = -1;
  int32_t RiseMinute = -1;
  int32_t SetHour = -1;
  int32_t SetMinute = -1;

  // As a time of day in centiseconds (seconds 0), or -1 when not found.
  int32_t SunriseTime() const;
  int32_t SunsetTime() const;
};

// Julian date of 0h UT of a calendar date (Gregorian from 1582-10-15).
double JulianDay(int year, int month, int day);

// Altitude of the sun in radians. `t` in Julian centuries from J2000.0, `theta` the local
// sidereal time in radians, `latitude` in degrees (north positive).
double SolarAltitude(double t, double theta, double latitude);

// Sunrise and sunset of a date at a place (degrees, east and north positive), as times of
// day in the zone `utcOffsetSeconds` ahead of UTC.
SunTimes SunTimesFor(int year, int month, int day, double longitude, double latitude,
                     int utcOffsetSeconds);

// The machine's local UTC offset in seconds (daylight saving included) at noon of a date.
int UtcOffsetOfLocalDate(int year, int month, int day);

}  // namespace qzt
