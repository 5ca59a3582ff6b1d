// Runs one of the built programs as a user would, with its standard output and error captured.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

struct ProgramRun {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  std::string out, err;
  long peak_kib = 0;  // the most memory the program held at once (its largest resident size)
};

inline std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `program` with `args` in `cwd`; output goes through files, so no pipe can fill up and stall it.
// With `stdout_to`, standard output goes there instead (and `out` stays empty).
inline ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::filesystem::path& cwd = std::filesystem::current_path(),
                              const std::string& stdout_to = "") {
  const std::filesystem::path capture =
      std::filesystem::temp_directory_path() / ("korvath-run-" + std::to_string(::getpid()));
  std::filesystem::create_directories(capture);
  const std::string out_path = stdout_to.empty() ? (capture / "out").string() : stdout_to;
  const std::string err_path = (capture / "err").string();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  ProgramRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int wait_status = 0;
    struct rusage usage {};
    ::wait4(pid, &wait_status, 0, &usage);
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    run.peak_kib = usage.ru_maxrss;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (stdout_to.empty()) run.out = read_whole(out_path);
  run.err = read_whole(err_path);
  std::filesystem::remove_all(capture);
  return run;
}
