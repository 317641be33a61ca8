// The INI reader: the input stands as both settings files of a program folder, every setting
// is read from them as at start-up, and a written value must read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "showdata/EnvironmentData.h"
#include "util/IniFile.h"

namespace {

const qzt::fuzz::FuzzFolder& Folder() {
  static qzt::fuzz::FuzzFolder folder;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qzt;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const fuzz::FuzzFolder& folder = Folder();
  fuzz::PutFile(folder.Path("QZT.INI"), text);
  fuzz::PutFile(folder.Path("MRVQDAT.INI"), text);

  EnvironmentData settings(folder.path(), SettingsAccess::ReadOnly);

  IniFile ini(folder.Path("MRVQDAT.INI"));
  ini.ReadInteger("General", "AreaNo", 13);
  ini.ReadString("SNTP", "ServerList1", "");
  if (ini.WriteString("General", "Title", "written") &&
      ini.ReadString("General", "Title", "") != "written") {
    std::abort();
  }
  if (ini.WriteInteger("TimeCode", "CodeType", -12345) &&
      ini.ReadInteger("TimeCode", "CodeType", 0) != -12345) {
    std::abort();
  }
  return 0;
}
