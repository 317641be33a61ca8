#pragma once
// Runs code with the file permissions of an ordinary user, also when the tests run as root:
// on a thread of its own whose effective capabilities lack the two that let root read and
// write any file. Credentials belong to a thread on Linux, so the rest of the test program
// keeps its own.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace qzt {

// False when the thread could not give the capabilities up; `body` has not run then.
inline bool RunWithOrdinaryFileAccess(const std::function<void()>& body) {
  bool limited = false;
  std::thread worker([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (::syscall(SYS_capget, &header, caps) != 0) return;
    caps[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    if (::syscall(SYS_capset, &header, caps) != 0) return;
    limited = true;
    body();
  });
  worker.join();
  return limited;
}

}  // namespace qzt
