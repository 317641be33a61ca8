#pragma once
#include <string>

namespace qzt {

// qzt-data web-password DIR: asks for the web page's password twice (without echo on a
// terminal; two lines when stdin is not one) and stores only its Argon2id hash in
// DIR/QZT.INI, [Web] PasswordHash, keeping the rest of the file. 0 done, 1 refused or failed.
int RunWebPassword(const std::string& dir);

}  // namespace qzt
