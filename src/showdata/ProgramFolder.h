#pragma once
// The program folder: where the data set, the two INI files and the SOUND and DMXHDR
// folders live.
#include <string>

namespace qzt {

// The folder given as "--folder DIR" (or "--folder=DIR") on the command line, else the
// folder of the running executable; absolute, without "." steps, always ending in '/'.
// When neither can be found, the current folder.
std::string FindProgramFolder(int argc, const char* const* argv);

}  // namespace qzt
