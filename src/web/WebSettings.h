#pragma once
// The web server's settings: QZT.INI, section [Web].
#include <cstdint>
#include <string>

namespace qzt {

class IniFile;

inline constexpr const char* kWebSection = "Web";

struct WebSettings {
  bool enable = false;            // Enable: the server is off unless asked for
  std::string bind = "127.0.0.1"; // Bind: the address it listens on
  std::uint16_t port = 8080;      // Port
  std::string certFile;           // CertFile and KeyFile (PEM): both set = HTTPS
  std::string keyFile;
  std::string passwordHash;       // PasswordHash: Argon2id, written by qzt-data web-password

  bool Tls() const { return !certFile.empty() && !keyFile.empty(); }
  bool HasPassword() const { return !passwordHash.empty(); }
  // Without a password only this machine may reach the page, whatever Bind says.
  std::string EffectiveBind() const;
  bool BindForcedToLoopback() const;
};

// A port outside 1..65535 reads as the default.
WebSettings ReadWebSettings(const IniFile& ini);
// Writes only PasswordHash; the rest of the file stays as it is.
bool WritePasswordHash(IniFile& ini, const std::string& hash);

}  // namespace qzt
