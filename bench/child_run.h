// A program run measured as /usr/bin/time measures one: started by a small process of its own, which
// waits for it and reads its peak memory and its time from start to end. The small process is
// korvath-bench itself, started again, which runs the program before it has done anything else: a
// process that has grown large would hand its own peak on to the program it starts (the kernel counts
// the memory of the process that replaces itself with the program), so the benchmark cannot start the
// program itself.
#pragma once
#include <string>
#include <vector>

namespace bench {

struct ChildRun {
  double seconds = 0;   // from the start of the program to its end, as its waiting parent saw them
  double peak_mib = 0;  // the most memory it held at once
};

// Runs command (the program first) with its output thrown away; throws when it does not end with status 0.
ChildRun run_measured(const std::vector<std::string>& command);
// Runs command and gives what it wrote to its standard output; throws when it does not end with status 0.
std::string run_for_output(const std::vector<std::string>& command);

// korvath-bench --measure-child RESULT PROGRAM ARGS...: the small process. Writes "seconds peak_kib
// status" to RESULT and returns 0, or 1 when the program could not be started.
inline constexpr const char* kMeasureChild = "--measure-child";
int measure_child(int argc, char** argv);

}  // namespace bench
