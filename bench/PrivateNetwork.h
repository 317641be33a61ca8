#pragma once
// Benchmarks that send Art-Net run in a network namespace of their own: started anywhere
// else they re-execute themselves under `unshare -n` (root or user namespaces), bring up
// loopback and put a veth pair carrying 2.0.0.1/8 there, so that nothing they send can
// leave the machine.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <vector>

#include "../tests/io/ArtnetTestNetwork.h"

namespace qzt {

// Runs `run` on the private network and returns its exit code; 2 when the network could not
// be made. Call it from main with main's arguments.
inline int RunOnPrivateNetwork(int argc, char** argv,
                               const std::function<int(const TestVeth&)>& run) {
  if (OnRealNetwork()) {
    if (std::getenv("QZT_BENCH_NAMESPACE")) {
      std::fprintf(stderr, "still on the real network after unshare: refusing to run\n");
      return 2;
    }
    ::setenv("QZT_BENCH_NAMESPACE", "1", 1);
    std::vector<char*> args = {const_cast<char*>("unshare"), const_cast<char*>("-n")};
    if (::getuid() != 0) args.push_back(const_cast<char*>("-r"));
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 2;
    args.push_back(self);
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("unshare", args.data());
    std::perror("unshare");
    return 2;
  }
  if (RunProgram({"ip", "link", "set", "lo", "up"}) != 0) {
    std::fprintf(stderr, "cannot bring up loopback\n");
    return 2;
  }
  TestVeth veth;
  if (!veth.ok()) {
    std::fprintf(stderr, "cannot create the veth pair\n");
    return 2;
  }
  return run(veth);
}

}  // namespace qzt
