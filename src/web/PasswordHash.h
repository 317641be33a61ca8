#pragma once
// The web page's password, kept only as an Argon2id hash (libsodium's string form, which
// carries its own salt and cost parameters).
#include <optional>
#include <string>
#include <string_view>

namespace qzt {

// nullopt when libsodium cannot start or the hash cannot be made (out of memory).
std::optional<std::string> HashWebPassword(std::string_view password);
// False for a wrong password and for a hash that is not an Argon2id string.
bool VerifyWebPassword(const std::string& hash, std::string_view password);

}  // namespace qzt
