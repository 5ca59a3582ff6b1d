// The benchmark harness: each benchmark times its subject and its floor (the least work that gives the
// same result on this host) in the same run, alternating, and reports the ratio of the two.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Seconds one call takes over several rounds, subject and floor alternating: the least, which a busy
// moment of the machine cannot raise, and the median, which one lucky round cannot lower. Goals are
// judged on the medians.
struct Timing {
  double subject = 0, floor = 0;                // the least
  double subject_median = 0, floor_median = 0;  // the median
  double best_ratio() const { return subject / floor; }
  double median_ratio() const { return subject_median / floor_median; }
};
Timing time_pair(const std::function<void()>& subject, const std::function<void()>& floor);
// The least and the median of samples taken elsewhere (whole runs of a program), each side.
Timing timing_of(std::vector<double> subject, std::vector<double> floor);

// A smoke run calls each subject and floor once, runs the tour at its shortest and judges no goal: it
// shows that every benchmark still runs (the tests do one in each build), and its figures mean nothing.
void set_smoke_run(bool smoke);
bool smoke_run();

struct Result {
  std::string name;
  std::string figure;  // what the subject achieves, in the unit that suits it
  Timing timing;
  std::optional<double> most;  // the goal: the median ratio may be at most this
  std::string unit = "us";     // of the printed times: "us" (seconds shown in microseconds) or "MiB"
  std::vector<std::pair<std::string, double>> extra;  // further figures, by name
  // Goals of their own (a rate, a size): what each asks, and whether it holds.
  std::vector<std::pair<std::string, bool>> goals;
  double ratio() const { return timing.median_ratio(); }
  bool holds() const;
};

class Report {
 public:
  void add(Result result);
  // One line a benchmark as it comes, then a closing line of the goals missed.
  void print_summary() const;
  void write_json(const std::string& path) const;
  bool all_hold() const;

 private:
  std::vector<Result> results_;
};

// Keeps the compiler from dropping work whose result nothing reads.
void keep(const void* p);

}  // namespace bench
