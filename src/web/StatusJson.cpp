/*
 * Turns a STATUS line into facts, and facts into one JSON object. StatusFactsFromLine cuts the
 * line with Section and NumberAfter, which give empty text or 0 for a missing label. StatusJson
 * writes its text values through JsonString, so they arrive already quoted.
 */
#include "web/StatusJson.h"

#include "web/HttpText.h"

namespace qzt {

std::string StatusJson(const WebStatusFacts& f) {
  std::string json = "{";
  json += "\"output\":" + JsonString(f.output);
  // The exact text "stopped" alone gives false, so a held output is reported as running.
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

namespace {

// The text after `label` up to the next "; " (or the end).
std::string Section(std::string_view line, std::string_view label, bool last = false) {
  const std::size_t at = last ? line.rfind(label) : line.find(label);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at + label.size());
  if (!last) rest = rest.substr(0, rest.find("; "));
  return std::string(rest);
}

std::uint64_t NumberAfter(std::string_view text, std::string_view label) {
  const std::size_t at = text.find(label);
  if (at == std::string_view::npos) return 0;
  std::uint64_t value = 0;
  for (std::size_t i = at + label.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  return value;
}

}  // namespace

WebStatusFacts StatusFactsFromLine(std::string_view line) {
  WebStatusFacts f;
  f.line = std::string(line);
  // For "STATUS: output running, ArtDmx sent 1234, failed 0; run: none" the head is "running,
  // ArtDmx sent 1234, failed 0", so the counters are not searched for in later sections.
  const std::string head = Section(line, "STATUS: output ");
  f.output = head.substr(0, head.find(','));
  // Drops whatever follows "held", so the field holds one fixed word.
  if (f.output.rfind("held", 0) == 0) f.output = "held";
  f.framesSent = NumberAfter(head, "ArtDmx sent ");
  f.sendFailures = NumberAfter(head, "failed ");
  f.run = Section(line, "; run: ");
  f.schedule = Section(line, "; schedule: ");
  // The panels come last and are free text: cut at their own labels, from the end.
  const std::size_t devicesAt = line.rfind("; devices: ");
  const std::size_t outputAt = line.rfind("; output: ");
  if (devicesAt != std::string_view::npos) {
    // An output label found before the devices label does not end the panel; 11 and 10 below are
    // the lengths of the two labels.
    const std::size_t end = outputAt != std::string_view::npos && outputAt > devicesAt ? outputAt : line.size();
    f.devices = std::string(line.substr(devicesAt + 11, end - devicesAt - 11));
  }
  if (outputAt != std::string_view::npos) f.outputFlags = std::string(line.substr(outputAt + 10));
  return f;
}

}  // namespace qzt
