// Starting a program from the small measuring process, and asking that process for its figures.
#include "bench/child_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// Runs a program through posix_spawn and brings the answer back in a temporary file. For a plain
// run, the program's standard output goes straight into that file. For a measured run, the
// benchmark starts its own executable again with the file's name and the command; that process
// times the program and writes one line of figures, which is read once the process has ended. Both
// ways remove the file before they judge the status, so a run that fails leaves none behind.
extern char** environ;

namespace bench {

namespace {

// Starts argv[0] with argv, its standard output to `output` and its errors thrown away; its process id,
// or -1.
pid_t spawn_quietly(char* const argv[], const char* output = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without O_CREAT the output must exist already, as /dev/null and a file from temporary_file()
  // do.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  // posix_spawn returns the error number itself and does not search PATH, so argv[0] must be a
  // path.
  const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

// A program ended by a signal gives 128 plus the signal's number (signal 9 gives 137), so it
// cannot pass for status 0. Gives -1 when the wait itself fails; usage may be null.
int wait_for(pid_t child, rusage* usage) {
  int status = 0;
  while (wait4(child, &status, 0, usage) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string command_text(const std::vector<std::string>& command) {
  std::string text;
  for (const std::string& word : command) text += (text.empty() ? "" : " ") + word.substr(0, 60);
  return text;
}

std::string temporary_file() {
  std::string name = (std::filesystem::temp_directory_path() / "korvath-bench-run-XXXXXX").string();
  // Fills in the X's in place and creates the file; the caller removes it.
  const int fd = mkstemp(name.data());
  if (fd < 0) throw std::runtime_error("no file for a measured run");
  ::close(fd);
  return name;
}

// The pointers lead into words, which must outlive the result and stay unchanged while it is used.
std::vector<char*> argv_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

int measure_child(int argc, char** argv) {
  if (argc < 4) return 1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = spawn_quietly(argv + 3);
  if (child < 0) return 1;
  rusage usage{};
  // A program that fails still counts as measured: its status goes into RESULT for run_measured to
  // judge.
  const int status = wait_for(child, &usage);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FILE* out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::fprintf(out, "%.9f %ld %d\n", seconds, usage.ru_maxrss, status);  // ru_maxrss in KiB on this host
  return std::fclose(out) == 0 ? 0 : 1;
}

std::string run_for_output(const std::vector<std::string>& command) {
  const std::string output_name = temporary_file();
  std::vector<std::string> words = command;
  const std::vector<char*> argv = argv_of(words);
  const pid_t child = spawn_quietly(argv.data(), output_name.c_str());
  const int status = child < 0 ? -1 : wait_for(child, nullptr);
  std::ifstream in(output_name);
  std::string output((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(output_name);
  if (status != 0) throw std::runtime_error("the run did not end with status 0: " + command_text(command));
  return output;
}

ChildRun run_measured(const std::vector<std::string>& command) {
  const std::string result_name = temporary_file();
  std::vector<std::string> words = {std::filesystem::read_symlink("/proc/self/exe").string(), kMeasureChild,
                                    result_name};
  words.insert(words.end(), command.begin(), command.end());
  const std::vector<char*> argv = argv_of(words);
  const pid_t launcher = spawn_quietly(argv.data());
  const int launched = launcher < 0 ? -1 : wait_for(launcher, nullptr);
  std::ifstream in(result_name);
  ChildRun run;
  long peak_kib = 0;
  int status = -1;
  in >> run.seconds >> peak_kib >> status;
  std::filesystem::remove(result_name);
  // Checks in turn the small process, the three figures it wrote and the program's own status.
  if (launched != 0 || !in || status != 0) {
    throw std::runtime_error("the measured run did not end with status 0: " + command_text(command));
  }
  run.peak_mib = static_cast<double>(peak_kib) / 1024.0;
  return run;
}

}  // namespace bench
