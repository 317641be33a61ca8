#pragma once
// The commands of qzt-data. Each returns the process exit code: 0 done, 1 failed (one line
// on stderr says why), 2 wrong use.
#include <string>

namespace qzt {

// Initialises every table of the data set in `dir` and writes all its files and settings,
// as the program's "データの初期化" does. A missing `dir` is made (with its parents).
// Refuses a folder that already holds a data set unless `force` is given. Removes what
// killed saves left behind first.
int RunInit(const std::string& dir, bool force);
// As RunInit, but the new data set holds the demo show (showdata/DemoShow.h).
int RunDemo(const std::string& dir, bool force);
// Prints what the data set in `dir` holds. Changes nothing in `dir`.
int RunInfo(const std::string& dir);
// Writes report `kind` of the data set in `dir` to `outPath`. Changes nothing in `dir`.
int RunReport(const std::string& kind, const std::string& dir, const std::string& outPath);

}  // namespace qzt
