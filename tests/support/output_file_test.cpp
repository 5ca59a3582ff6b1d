// The output rule, case by case, on the kinds of path a user may give as an output: each either gets the
// new content the way the rule says or is refused with its reason, and nothing else changes.
#include "support/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fixtures/fifo_reader.h"
#include "tests/scratch_folder_test.h"

namespace {

namespace fs = std::filesystem;

const std::string kNew = "the new content\n";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool is_root() { return ::geteuid() == 0; }

class OutputRule : public ScratchFolderTest {
 protected:
  OutputRule() : ScratchFolderTest("korvath-output") {}
  fs::path at(const std::string& name) const { return dir_ / name; }
  // The message of a refusal, or "" when the output was written.
  static std::string write(const fs::path& path, support::Dash dash = support::Dash::kRefused) {
    try {
      support::write_output(path, std::span(reinterpret_cast<const uint8_t*>(kNew.data()), kNew.size()), dash);
      return "";
    } catch (const support::OutputError& e) {
      return e.what();
    }
  }
};

TEST_F(OutputRule, ANewNameOrARegularFileGetsTheWholeContentAndKeepsItsPermissions) {
  EXPECT_EQ(write(at("new.out")), "");
  EXPECT_EQ(read_text(at("new.out")), kNew);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(at("new.out")).permissions(), fs::perms(0666 & ~mask));

  write_text(at("old.out"), "old");
  fs::permissions(at("old.out"), fs::perms(0640));
  EXPECT_EQ(write(at("old.out")), "");
  EXPECT_EQ(read_text(at("old.out")), kNew);
  EXPECT_EQ(fs::status(at("old.out")).permissions(), fs::perms(0640));
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"new.out", "old.out"})) << "no temporary file left";
}

// Until commit() the old file is as it was; an output dropped half-written leaves it so, and no
// temporary file beside it.
TEST_F(OutputRule, AnOutputNotCommittedLeavesTheOldFileAndNothingElse) {
  write_text(at("kept.out"), "old");
  {
    support::OutputFile out(at("kept.out"));
    out.write(std::string(200'000, 'x'));  // past the buffer: some of it is on the disk already
    EXPECT_EQ(read_text(at("kept.out")), "old");
    EXPECT_EQ(names_in(dir_).size(), 2u);
  }
  EXPECT_EQ(read_text(at("kept.out")), "old");
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"kept.out"});
}

// Links are written through to their targets, which get the same rule; the links stay links.
TEST_F(OutputRule, ALinkIsWrittenThroughToItsTarget) {
  write_text(at("target.out"), "old");
  fs::create_symlink("target.out", at("link.out"));
  fs::create_symlink("link.out", at("link-to-link.out"));
  fs::create_symlink("not-yet.out", at("dangling.out"));
  for (const char* link : {"link.out", "link-to-link.out", "dangling.out"}) {
    EXPECT_EQ(write(at(link)), "") << link;
    EXPECT_TRUE(fs::is_symlink(at(link))) << link;
  }
  EXPECT_EQ(read_text(at("target.out")), kNew);
  EXPECT_EQ(read_text(at("not-yet.out")), kNew);

  fs::create_symlink("loop-b.out", at("loop-a.out"));
  fs::create_symlink("loop-a.out", at("loop-b.out"));
  EXPECT_EQ(write(at("loop-a.out")), "cannot write " + at("loop-a.out").string() + ": its path has too many symbolic links");
}

// The old names of the temporary file (OUT.tmp-PID, OUT.part) were known in advance: a link planted
// there made the write land on its target. Neither name is used now, and a link there is left alone.
TEST_F(OutputRule, ALinkPlantedWhereATemporaryNameWasOnceExpectedChangesNothing) {
  write_text(at("victim"), "precious");
  fs::create_symlink(at("victim"), at("out.MCC.tmp-" + std::to_string(::getpid())));
  fs::create_symlink(at("victim"), at("out.MCC.part"));
  EXPECT_EQ(write(at("out.MCC")), "");
  EXPECT_EQ(read_text(at("victim")), "precious");
  EXPECT_EQ(read_text(at("out.MCC")), kNew);
  EXPECT_EQ(names_in(dir_).size(), 4u);
}

TEST_F(OutputRule, AFifoAndADeviceAreWrittenDirectlyAndStayWhatTheyAre) {
  {
    FifoReader reader(at("pipe"), at("through-the-pipe"));
    ASSERT_TRUE(reader.made());
    EXPECT_EQ(write(at("pipe")), "");
    EXPECT_EQ(reader.finish(), kNew);
  }
  EXPECT_EQ(fs::status(at("pipe")).type(), fs::file_type::fifo);

  if (!is_root()) GTEST_SKIP() << "a device node can be made only by root";
  // The null device's numbers, in our own folder: never a node under /dev.
  ASSERT_EQ(::mknod(at("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  EXPECT_EQ(write(at("null")), "");
  EXPECT_EQ(fs::status(at("null")).type(), fs::file_type::character);
  // The full device fails every write with "no space", as a full disk does, and stays a device.
  ASSERT_EQ(::mknod(at("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
  EXPECT_EQ(write(at("full")), "cannot write " + at("full").string() + ": the disk is full");
  EXPECT_EQ(fs::status(at("full")).type(), fs::file_type::character);
}

TEST_F(OutputRule, WhatCannotOrMayNotBeWrittenIsRefusedWithTheReason) {
  fs::create_directory(at("folder"));
  write_text(at("read-only.out"), "old");
  fs::permissions(at("read-only.out"), fs::perms(0444));
  write_text(at("file"), "");
  const std::string read_only = is_root() ? "it is read-only (mode 0444)" : "permission denied";
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {at("folder"), "it is a directory"},
      {at("missing/out.png"), "there is no folder " + at("missing").string()},
      {at("file/out.png"), "a part of its path is not a folder"},
      {at("read-only.out"), read_only},
      {"-", "standard output cannot take this output (./- names a file called -)"},
  };
  for (const auto& c : cases) EXPECT_EQ(write(c.path), "cannot write " + c.path.string() + ": " + c.reason);
  EXPECT_EQ(read_text(at("read-only.out")), "old");
  EXPECT_EQ(write(fs::path()), "an output needs a file name");
  EXPECT_EQ(names_in(dir_), (std::vector<std::string>{"file", "folder", "read-only.out"})) << "nothing made";
  EXPECT_TRUE(fs::is_empty(at("folder")));

  // A folder the user may not write in: root may, so only others see the refusal.
  fs::create_directory(at("locked"));
  fs::permissions(at("locked"), fs::perms(0555));
  if (!is_root()) {
    EXPECT_EQ(write(at("locked/out")), "cannot write " + at("locked/out").string() + ": no permission to create files in " +
                                           at("locked").string());
  }
  fs::permissions(at("locked"), fs::perms(0755));
  EXPECT_EQ(names_in(at("locked")), std::vector<std::string>{});
}

// "-" is standard output where the format allows it; what is written reaches it, here a file.
TEST_F(OutputRule, DashIsStandardOutputWhereAllowed) {
  const int saved = ::dup(STDOUT_FILENO);
  const int into = ::open(at("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(into, STDOUT_FILENO);
  const std::string refused = write("-", support::Dash::kStandardOutput);
  ::dup2(saved, STDOUT_FILENO);
  ::close(into);
  ::close(saved);
  EXPECT_EQ(refused, "");
  EXPECT_EQ(read_text(at("stdout")), kNew);
  EXPECT_FALSE(fs::exists(at("-")));
}

// A file size limit (ulimit -f) fails the write as a full disk does: with its reason, and the old file
// kept; the program is not ended by the signal that would otherwise come.
TEST_F(OutputRule, AWriteOverTheFileSizeLimitFailsWithItsReasonAndKeepsTheOldFile) {
  write_text(at("limited.out"), "old");
  const pid_t child = ::fork();
  if (child == 0) {
    struct rlimit small {1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &small);
    try {
      support::OutputFile out(at("limited.out"));
      out.write(std::string(100'000, 'x'));
      out.commit();
      ::_exit(3);
    } catch (const support::OutputError& e) {
      const bool said = std::string(e.what()) == "cannot write " + at("limited.out").string() +
                                                     ": the file would pass the largest size allowed here (ulimit -f)";
      ::_exit(said ? 0 : 4);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_text(at("limited.out")), "old");
  EXPECT_EQ(names_in(dir_), std::vector<std::string>{"limited.out"});
}

}  // namespace
