#include "web/StatusJson.h"

#include "web/HttpText.h"

namespace qzt {

std::string StatusJson(const WebStatusFacts& f) {
  std::string json = "{";
  json += "\"output\":" + JsonString(f.output);
  json += ",\"outputRunning\":" + std::string(f.output == "stopped" ? "false" : "true");
  json += ",\"framesSent\":" + std::to_string(f.framesSent);
  json += ",\"sendFailures\":" + std::to_string(f.sendFailures);
  json += ",\"run\":" + JsonString(f.run);
  json += ",\"schedule\":" + JsonString(f.schedule);
  json += ",\"devices\":" + JsonString(f.devices);
  json += ",\"outputFlags\":" + JsonString(f.outputFlags);
  json += ",\"status\":" + JsonString(f.line);
  json += "}\n";
  return json;
}

}  // namespace qzt
