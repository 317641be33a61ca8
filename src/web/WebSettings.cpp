/*
 * Turns the [Web] section into WebSettings and decides which address may be listened on: with no
 * password, a bind that is not a loopback literal gives way to 127.0.0.1.
 */
#include "web/WebSettings.h"

#include <arpa/inet.h>

#include "util/IniFile.h"

namespace qzt {
namespace {

bool IsLoopbackAddress(const std::string& address) {
  in_addr v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace

std::string WebSettings::EffectiveBind() const {
  return BindForcedToLoopback() ? std::string("127.0.0.1") : bind;
}

bool WebSettings::BindForcedToLoopback() const {
  return !HasPassword() && !IsLoopbackAddress(bind);
}

WebSettings ReadWebSettings(const IniFile& ini) {
  WebSettings s;
  s.enable = ini.ReadBool(kWebSection, "Enable", false);
  s.bind = ini.ReadString(kWebSection, "Bind", s.bind);
  if (s.bind.empty()) s.bind = "127.0.0.1";
  const int port = ini.ReadInteger(kWebSection, "Port", s.port);
  // Checked before the cast, which would wrap 70000 to 4464.
  if (port >= 1 && port <= 65535) s.port = static_cast<std::uint16_t>(port);
  s.certFile = ini.ReadString(kWebSection, "CertFile", "");
  s.keyFile = ini.ReadString(kWebSection, "KeyFile", "");
  s.passwordHash = ini.ReadString(kWebSection, "PasswordHash", "");
  return s;
}

bool WritePasswordHash(IniFile& ini, const std::string& hash) {
  return ini.WriteString(kWebSection, "PasswordHash", hash);
}

}  // namespace qzt
