#pragma once
// Wires audio ports of the private JACK server by hand, as an operator would with a patch
// bay: our program's streams register ports and leave the wiring to the system.
#include <jack/jack.h>

#include <string>
#include <vector>

namespace qzt {

class JackWiring {
 public:
  JackWiring() { client_ = jack_client_open("qzt-test-wiring", JackNoStartServer, nullptr); }
  ~JackWiring() {
    if (client_ != nullptr) jack_client_close(client_);
  }
  JackWiring(const JackWiring&) = delete;
  JackWiring& operator=(const JackWiring&) = delete;

  bool ready() const { return client_ != nullptr; }

  // Full names of the ports matching a regular expression and the flags (JackPortIsOutput:
  // ports that send).
  std::vector<std::string> Ports(const char* pattern, unsigned long flags) const {
    std::vector<std::string> names;
    if (client_ == nullptr) return names;
    const char** ports = jack_get_ports(client_, pattern, JACK_DEFAULT_AUDIO_TYPE, flags);
    for (const char** p = ports; p != nullptr && *p != nullptr; ++p) names.emplace_back(*p);
    jack_free(ports);
    return names;
  }

  bool Connect(const std::string& from, const std::string& to) {
    return client_ != nullptr && jack_connect(client_, from.c_str(), to.c_str()) == 0;
  }
  bool Disconnect(const std::string& from, const std::string& to) {
    return client_ != nullptr && jack_disconnect(client_, from.c_str(), to.c_str()) == 0;
  }

  // Every output port of client `from` to every input port of client `to`, one to one in
  // order; the ports PortAudio wired to the system's own ports are cut first.
  bool Patch(const std::string& from, const std::string& to) {
    std::vector<std::string> outs = Ports(("^" + from + ":").c_str(), JackPortIsOutput);
    std::vector<std::string> ins = Ports(("^" + to + ":").c_str(), JackPortIsInput);
    if (outs.empty() || ins.empty()) return false;
    for (const std::string& o : outs)
      for (const std::string& sys : Ports("^system:", JackPortIsInput)) Disconnect(o, sys);
    for (const std::string& i : ins)
      for (const std::string& sys : Ports("^system:", JackPortIsOutput)) Disconnect(sys, i);
    bool ok = true;
    for (std::size_t k = 0; k < outs.size() && k < ins.size(); ++k) ok = Connect(outs[k], ins[k]) && ok;
    return ok;
  }

 private:
  jack_client_t* client_ = nullptr;
};

}  // namespace qzt
