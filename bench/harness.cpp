// Timing, the printed table and the JSON file of the benchmarks.
#include "bench/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/output_file.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kBatchSeconds = 0.01;
constexpr int kRounds = 31;

bool smoke = false;

double run_batch(const std::function<void()>& fn, long calls) {
  const auto start = Clock::now();
  for (long i = 0; i < calls; ++i) fn();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Calls enough for one batch to take about kBatchSeconds.
long calibrate(const std::function<void()>& fn) {
  long calls = 1;
  while (true) {
    const double seconds = run_batch(fn, calls);
    if (seconds >= kBatchSeconds / 4 || calls > (1L << 30)) {
      return std::max(1L, static_cast<long>(static_cast<double>(calls) * kBatchSeconds / std::max(seconds, 1e-9)));
    }
    calls *= 4;
  }
}

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Times are kept in seconds and printed in microseconds; sizes are kept and printed in MiB.
double shown(const Result& r, double value) { return r.unit == "us" ? value * 1e6 : value; }

}  // namespace

void keep(const void* p) { asm volatile("" : : "g"(p) : "memory"); }

void set_smoke_run(bool on) { smoke = on; }
bool smoke_run() { return smoke; }

Timing timing_of(std::vector<double> subject, std::vector<double> floor) {
  if (subject.empty() || floor.empty()) throw std::logic_error("a timing needs samples of both sides");
  return {*std::min_element(subject.begin(), subject.end()), *std::min_element(floor.begin(), floor.end()),
          median(subject), median(floor)};
}

Timing time_pair(const std::function<void()>& subject, const std::function<void()>& floor) {
  if (smoke) return timing_of({run_batch(subject, 1)}, {run_batch(floor, 1)});
  const long subject_calls = calibrate(subject), floor_calls = calibrate(floor);
  std::vector<double> subjects, floors;
  for (int round = 0; round < kRounds; ++round) {
    subjects.push_back(run_batch(subject, subject_calls) / static_cast<double>(subject_calls));
    floors.push_back(run_batch(floor, floor_calls) / static_cast<double>(floor_calls));
  }
  return timing_of(std::move(subjects), std::move(floors));
}

bool Result::holds() const {
  return std::all_of(goals.begin(), goals.end(), [](const auto& goal) { return goal.second; }) &&
         (!most || ratio() <= *most);
}

void Report::add(Result r) {
  if (smoke) {
    r.most.reset();
    r.goals.clear();
  }
  const char* unit = r.unit.c_str();
  std::printf("%-36s %-24s least %9.3f %s / floor %9.3f = %5.2f   median %9.3f / %9.3f = %5.2f", r.name.c_str(),
              r.figure.c_str(), shown(r, r.timing.subject), unit, shown(r, r.timing.floor), r.timing.best_ratio(),
              shown(r, r.timing.subject_median), shown(r, r.timing.floor_median), r.ratio());
  if (r.most) std::printf("  (goal <= %.2f: %s)", *r.most, r.ratio() <= *r.most ? "holds" : "MISSED");
  std::printf("\n");
  for (const auto& [name, value] : r.extra) std::printf("%-36s   %s: %.2f\n", "", name.c_str(), value);
  for (const auto& [goal, held] : r.goals) std::printf("%-36s   goal %s: %s\n", "", goal.c_str(), held ? "holds" : "MISSED");
  std::fflush(stdout);
  results_.push_back(std::move(r));
}

bool Report::all_hold() const {
  return std::all_of(results_.begin(), results_.end(), [](const Result& r) { return r.holds(); });
}

void Report::print_summary() const {
  if (smoke) {
    std::printf("every benchmark ran once; a smoke run judges no goal\n");
    return;
  }
  int missed = 0;
  for (const Result& r : results_) missed += r.holds() ? 0 : 1;
  if (missed == 0) {
    std::printf("every goal holds\n");
  } else {
    std::printf("%d benchmark(s) miss a goal\n", missed);
  }
}

void Report::write_json(const std::string& path) const {
  std::ostringstream out;
  out << "{\"benchmarks\": [\n";
  for (size_t i = 0; i < results_.size(); ++i) {
    const Result& r = results_[i];
    const Timing& t = r.timing;
    out << "  {\"name\": " << json_string(r.name) << ", \"figure\": " << json_string(r.figure)
        << ", \"unit\": " << json_string(r.unit == "us" ? "s" : r.unit) << ", \"least\": " << t.subject
        << ", \"floor_least\": " << t.floor << ", \"median\": " << t.subject_median
        << ", \"floor_median\": " << t.floor_median << ", \"ratio_least\": " << t.best_ratio()
        << ", \"ratio_median\": " << t.median_ratio();
    if (r.most) out << ", \"goal_ratio_at_most\": " << *r.most;
    for (const auto& [name, value] : r.extra) out << ", " << json_string(name) << ": " << value;
    for (const auto& [goal, held] : r.goals) out << ", " << json_string("goal: " + goal) << ": " << (held ? "true" : "false");
    out << ", \"holds\": " << (r.holds() ? "true" : "false") << "}" << (i + 1 < results_.size() ? "," : "") << "\n";
  }
  out << "]}\n";
  const std::string text = out.str();
  support::write_output(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace bench
