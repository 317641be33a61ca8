// Cost of the schedulers' share of one 20 ms engine cycle in the worst case the show data
// allows: 256 annual timer entries that all have to be tried (each with 50 exclude dates),
// a full time table of 128 rows, and the contact-input scan. Neither allocates; each should
// stay far below the 20 ms the whole cycle has.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/ContactScan.h"
#include "engine/TimeTableSchedule.h"

namespace qzt {
namespace {

std::unique_ptr<ShowData> WorstCaseSchedule() {
  auto data = std::make_unique<ShowData>();
  for (int i = 0; i < kAnnualEntries; ++i) {
    AnnualTimerEntry& e = data->Annual.Entries[i];
    e.FirstDate = kEveryYearBit | PackDate(0, 1, 1);
    e.LastDate = kEveryYearBit | PackDate(0, 12, 31);
    e.DayMask = 0x7F;
    e.WeekMask = 0x1F;
    e.TimeTableNo = 0;
    // Every entry but the last excludes today among 50 dates.
    for (int d = 0; d < kAnnualDates; ++d) e.ExcludeDates[d] = PackDate(2023, 1, 1) + d;
    if (i < kAnnualEntries - 1) e.ExcludeDates[kAnnualDates - 1] = PackDate(2024, 6, 21);
  }
  for (int r = 0; r < kTimeTableEntries; ++r) {
    TimeTableEntry& row = data->TimeTables.Tables[0].Entries[r];
    row.Kind = 1;
    row.Time = (23 * 3600 + 59 * 60) * 100;  // all still waiting
    row.Program = 0;
  }
  return data;
}

// Without AutoRun the check sets every row's state each cycle.
void BM_TimeTableCheckShowingStates(benchmark::State& state) {
  auto data = WorstCaseSchedule();
  EngineMailbox mailbox;
  TimeTableSchedule schedule(*data, mailbox);
  const LocalDateTime now = MakeLocalDateTime(2024, 6, 21, 12, 0, 0);
  for (auto _ : state) {
    schedule.CheckTimeTables(now, false);
    benchmark::DoNotOptimize(data->TimeTables.Tables[0].Entries[0].State);
  }
}
BENCHMARK(BM_TimeTableCheckShowingStates);

// With AutoRun: the scan over 128 waiting rows, none of them due.
void BM_TimeTableCheckRunning(benchmark::State& state) {
  auto data = WorstCaseSchedule();
  EngineMailbox mailbox;
  mailbox.AcceptTimer = true;
  TimeTableSchedule schedule(*data, mailbox);
  const LocalDateTime now = MakeLocalDateTime(2024, 6, 21, 12, 0, 0);
  schedule.ScreenOpened(ScheduleOpening::AfterStartUp, now, nullptr);
  for (auto _ : state) {
    schedule.CheckTimeTables(now, false);
    benchmark::DoNotOptimize(mailbox.RunnerRequest.load());
  }
}
BENCHMARK(BM_TimeTableCheckRunning);

class HeldInputs : public ContactInputPort {
 public:
  bool Present() const override { return true; }
  uint32_t ReadInputs() override { return 0xFF; }
};

void BM_ContactScanEightInputs(benchmark::State& state) {
  auto events = std::make_unique<EventTable>();
  EngineMailbox mailbox;
  mailbox.AcceptInputs = true;
  HeldInputs port;
  ContactScan scan(*events, mailbox, &port, nullptr);
  for (auto _ : state) {
    scan.Scan(false);
    benchmark::DoNotOptimize(scan.Counter(0));
  }
}
BENCHMARK(BM_ContactScanEightInputs);

}  // namespace
}  // namespace qzt

BENCHMARK_MAIN();
