// The benchmark harness: each benchmark times its subject and its floor (the least work that gives the
// same result on this host) in the same run, alternating, and reports the ratio of the two.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// Seconds one call takes: the best of several batches, so that a busy moment of the machine does not
// count against either side.
struct Timing {
  double subject = 0, floor = 0;
  double ratio() const { return subject / floor; }
};
Timing time_pair(const std::function<void()>& subject, const std::function<void()>& floor);

// A smoke run calls each subject and floor once, runs the tour at its shortest and judges no goal: it
// shows that every benchmark still runs (the tests do one in each build), and its figures mean nothing.
void set_smoke_run(bool smoke);
bool smoke_run();

struct Result {
  std::string name;
  std::string figure;  // what the subject achieves, in the unit that suits it
  double subject_seconds = 0, floor_seconds = 0;
  std::optional<double> most;  // the goal: the ratio may be at most this
  std::vector<std::pair<std::string, double>> extra;  // further figures, by name
  std::vector<std::string> goals_missed;
  double ratio() const { return subject_seconds / floor_seconds; }
  bool holds() const { return goals_missed.empty() && (!most || ratio() <= *most); }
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
