// Patch list report (the stored patch).
#include "showdata/ReportText.h"
#include "showdata/Reports.h"
#include "util/TextFormat.h"

namespace qzt {
namespace {

constexpr std::size_t kPatchRule = 50;
constexpr int kChannelsPerRow = 10;
constexpr int16_t kPatchFull = -100;  // the output channel is always at full
constexpr int16_t kPatchNone = -1;    // the output channel is not patched

std::string EntryText(int16_t control) {
  if (control == kPatchFull) return "FUL";
  if (control == kPatchNone) return "---";
  if (control >= 0 && control < kChannels) return StrPrintf("%3d", control + 1);
  return {};
}

}  // namespace

std::string PatchReport(const PatchTable& patch) {
  ReportText report;
  report.Utf8Line("パッチ一覧");
  std::string header = "      +1";
  for (int column = 2; column <= kChannelsPerRow; ++column) {
    header += StrPrintf("%4d", column);
    if (column == 5) header += ' ';
  }
  report.Line(header);
  report.Rule(kPatchRule);
  std::string row;
  for (int channel = 0; channel < kChannels; ++channel) {
    int column = channel % kChannelsPerRow;
    if (column == 0) {
      // Rows after the first are set apart by an empty line.
      if (channel > 0) report.EmptyLine();
      row = StrPrintf("%3d: ", channel);
    }
    row += EntryText(patch.Stored[channel]);
    row += (column == 4) ? "  " : " ";
    if (column == kChannelsPerRow - 1 || channel == kChannels - 1) report.Line(row);
  }
  report.Rule(kPatchRule);
  return report.Take();
}

}  // namespace qzt
