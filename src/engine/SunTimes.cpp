#include "engine/SunTimes.h"

#include <time.h>

#include <cmath>

namespace qzt {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
// Refraction and the sun's radius: the sun is up while its centre is above -0.8533°.
const double kHorizonRad = 0.8533333333333334 * kRad;

double CosDeg(double deg) { return std::cos(deg * kRad); }
double SinDeg(double deg) { return std::sin(deg * kRad); }

double Normalize360(double x) {
  double r = x - std::floor(x / 360.0) * 360.0;
  return r < 0 ? r + 360.0 : r;
}

// The sun's altitude above the apparent horizon at local time `hour`:`minute`:00 less half a
// minute, so that a sign change between two samples rounds the crossing to the later
// sample's minute. Positive while the sun is up.
struct HorizonFunction {
  double Jd0;           // 0h UT of the date
  double SiderealBase;  // seconds
  double Longitude;
  double Latitude;
  int UtcOffsetSeconds;

  double operator()(int hour, int minute) const {
    // Seconds of UT from 0h UT of the date.
    const double u = hour * 3600.0 + 60.0 * minute - 30.0 - UtcOffsetSeconds;
    double s = SiderealBase + u * 1.00273791 + Longitude * 240.0;
    double theta = ((s - std::floor(s / 86400.0) * 86400.0) / 43200.0) * kPi;
    double t = (Jd0 + u / 86400.0 - 2451545.0) / 36525.0;
    return SolarAltitude(t, theta, Latitude) + kHorizonRad;
  }
};

// The minute of hour `hour` in which f changes sign. The samples run over the whole hour
// including its last half-minute (up to hour:59:30), so the minute is found whenever the
// hour scan saw the crossing.
int CrossingMinute(const HorizonFunction& f, int hour) {
  double prev = f(hour, 0);
  for (int m = 1; m <= 60; ++m) {
    double cur = f(hour, m);
    if (prev * cur < 0) return m - 1;
    prev = cur;
  }
  return -1;
}

int32_t TimeOfDay(int32_t hour, int32_t minute) {
  if (hour < 0 || minute < 0) return -1;
  return (hour * 3600 + minute * 60) * 100;
}

}  // namespace

int32_t SunTimes::SunriseTime() const { return TimeOfDay(RiseHour, RiseMinute); }
int32_t SunTimes::SunsetTime() const { return TimeOfDay(SetHour, SetMinute); }

double JulianDay(int year, int month, int day) {
  int m = month, y = year;
  if (m < 3) {
    m += 12;
    y -= 1;
  }
  double b = 0;
  if (!(y < 1583 && (day < 15 || m < 10))) {
    double a = std::floor(y / 100.0);
    b = 2 - a + std::floor(static_cast<double>(static_cast<long>(a) / 4));
  }
  double c = y < 1 ? std::floor(365.25 * y - 0.75) : std::floor(365.25 * y);
  double d = std::floor(30.6001 * (m + 1));
  return b + d + 1720994.5 + c + day;
}

double SolarAltitude(double t, double theta, double latitude) {
  double r = 1.00014 + (0.016706 - 0.000042 * t) * CosDeg(177.53 + 35999.05 * t) +
             0.000139 * CosDeg(175 + 71998 * t) + 0.000031 * CosDeg(298 + 445267 * t) +
             0.000016 * CosDeg(68 + 32964 * t) + 0.000016 * CosDeg(164 + 45038 * t) +
             0.000005 * CosDeg(233 + 22519 * t) + 0.000005 * CosDeg(226 + 33718 * t);

  double l = Normalize360(280.4659 + 36000.7695 * t) +
             (1.9147 - 0.0048 * t) * CosDeg(267.52 + 35999.05 * t) +
             0.0200 * CosDeg(265.1 + 71998.1 * t) + 0.0020 * CosDeg(158 + 32964 * t) +
             0.0018 * CosDeg(159 + 19 * t) + 0.0018 * CosDeg(208 + 445267 * t) +
             0.0015 * CosDeg(254 + 45038 * t) + 0.0013 * CosDeg(352 + 22519 * t) +
             0.0007 * CosDeg(45 + 65929 * t) + 0.0007 * CosDeg(110 + 3035 * t) +
             0.0007 * CosDeg(64 + 9038 * t) + 0.0006 * CosDeg(316 + 33718 * t) +
             0.0005 * CosDeg(118 + 155 * t) + 0.0005 * CosDeg(221 + 2281 * t) +
             0.0004 * CosDeg(48 + 29930 * t) + 0.0004 * CosDeg(161 + 31557 * t);
  l = Normalize360(l);

  double omega = 125.04 - 1934.136 * t;
  double l2 = 200.93 + 72001.539 * t;
  double dPsi = -0.00478 * SinDeg(omega) + 0.00037 * SinDeg(l2);
  double dEps = -0.00256 * SinDeg(omega) + 0.00016 * SinDeg(l2);
  double eps = (23.43929 - 0.01300417 * t + dEps) * kRad;

  double lambda = (l + dPsi - 0.005693 / r) * kRad;
  // The latitude term takes the sine of L as a plain number, not of L in degrees: kept as
  // the system has always computed it (the term stays below 0.003° either way).
  double beta = dEps * std::sin(l) * kRad;

  double u = std::cos(eps) * std::cos(beta) * std::sin(lambda) - std::sin(eps) * std::sin(beta);
  double v = std::cos(beta) * std::cos(lambda);
  double alpha = std::atan(u / v);
  if (v < 0) alpha += kPi;
  double delta = std::atan((std::sin(eps) * std::cos(beta) * std::sin(lambda) +
                            std::cos(eps) * std::sin(beta)) /
                           std::sqrt(u * u + v * v));

  double phi = latitude * kRad;
  return std::asin(std::sin(phi) * std::sin(delta) +
                   std::cos(phi) * std::cos(delta) * std::cos(theta - alpha));
}

SunTimes SunTimesFor(int year, int month, int day, double longitude, double latitude,
                     int utcOffsetSeconds) {
  double jd0 = JulianDay(year, month, day);
  double t0 = (jd0 - 2451545.0) / 36525.0;
  double s0 = 24110.54841 + 8640184.812866 * t0 + 0.093104 * t0 * t0 - 0.0000062 * t0 * t0 * t0;
  HorizonFunction f{jd0, s0, longitude, latitude, utcOffsetSeconds};

  SunTimes result;
  double prev = f(0, 0);
  for (int h = 1; h <= 24; ++h) {
    double cur = f(h, 0);
    if (prev * cur < 0) {
      int minute = CrossingMinute(f, h - 1);
      if (prev < 0) {
        result.RiseHour = h - 1;
        result.RiseMinute = minute;
      } else {
        result.SetHour = h - 1;
        result.SetMinute = minute;
      }
    }
    prev = cur;
  }
  return result;
}

int UtcOffsetOfLocalDate(int year, int month, int day) {
  // Noon: away from the small hours in which daylight saving starts and ends.
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  if (::mktime(&t) == static_cast<time_t>(-1)) return 0;
  return static_cast<int>(t.tm_gmtoff);
}

}  // namespace qzt
