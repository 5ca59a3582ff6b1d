// Every output of every program, given every kind of path a user may name: a link is written through, a
// FIFO and a device are written directly and stay what they are, and a directory, a read-only file or a
// full disk is refused with its reason, the old content kept. No output path is replaced by a regular
// file unless it was one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "run_program.h"
#include "tests/fixtures/fifo_reader.h"
#include "tests/scratch_folder_test.h"

namespace {

namespace fs = std::filesystem;

struct Output {
  std::string name;
  std::string program;
  std::function<std::vector<std::string>(const fs::path& dir, const std::string& out)> args;
};

const std::string kData = KORVATH_DATA;

std::vector<std::string> demo_with(const char* option, const std::string& out) {
  return {"--headless", "--dir", kData, "--keys", "6q", option, out};
}

const std::vector<Output>& outputs() {
  static const std::vector<Output> all = {
      {"txtpreview", KORVATH_TXTPREVIEW, [](const fs::path&, const std::string& out) {
         return std::vector<std::string>{"Ab", out};
       }},
      {"mcstool to-png", KORVATH_MCSTOOL, [](const fs::path&, const std::string& out) {
         return std::vector<std::string>{"to-png", kData + "/ZDSTAND.MCS", out};
       }},
      {"mcstool from-png", KORVATH_MCSTOOL, [](const fs::path& dir, const std::string& out) {
         return std::vector<std::string>{"from-png", (dir / "frame.png").string(), out};
       }},
      {"mcstool palette", KORVATH_MCSTOOL, [](const fs::path&, const std::string& out) {
         return std::vector<std::string>{"palette", kData + "/ZELPAL.MCC", out};
       }},
      {"mcstool screen", KORVATH_MCSTOOL, [](const fs::path& dir, const std::string& out) {
         return std::vector<std::string>{"screen", (dir / "IN.SCR").string(), out};
       }},
      {"mcstool sheet", KORVATH_MCSTOOL, [](const fs::path&, const std::string& out) {
         return std::vector<std::string>{"sheet", kData, out};
       }},
      {"korvath-demo --screenshot", KORVATH_DEMO, [](const fs::path&, const std::string& out) {
         return demo_with("--screenshot", out);
       }},
      {"korvath-demo --record", KORVATH_DEMO, [](const fs::path&, const std::string& out) {
         return demo_with("--record", out);
       }},
      {"korvath-demo --trace", KORVATH_DEMO, [](const fs::path&, const std::string& out) {
         return demo_with("--trace", out);
       }},
      {"example_drawing", KORVATH_EXAMPLE_DRAWING, [](const fs::path&, const std::string& out) {
         return std::vector<std::string>{out};
       }},
      {"example_picture_viewer", KORVATH_EXAMPLE_VIEWER, [](const fs::path& dir, const std::string& out) {
         return std::vector<std::string>{dir.string(), "IN.SCR", (dir / "seen.png").string(), out};
       }},
      {"example_fighter_keys", KORVATH_EXAMPLE_FIGHTER, [](const fs::path&, const std::string& out) {
         return std::vector<std::string>{kData, out, "--keys", "6q"};
       }},
  };
  return all;
}

std::string read_text(const fs::path& path) { return read_whole(path); }
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class Outputs : public ScratchFolderTest {
 protected:
  Outputs() : ScratchFolderTest("korvath-outputs") {}
  void SetUp() override {
    ScratchFolderTest::SetUp();
    // A raw screen file: a palette of white, and every pixel colour 0.
    write_text(dir_ / "IN.SCR", std::string(768, '\x3F') + std::string(4 * 16000, '\0'));
    ASSERT_EQ(run_program(KORVATH_MCSTOOL, {"to-png", kData + "/ZDSTAND.MCS", "frame.png"}, dir_).status, 0);
  }
  ProgramRun run(const Output& o, const fs::path& out) { return run_program(o.program, o.args(dir_, out.string()), dir_); }
};

TEST_F(Outputs, ALinkIsWrittenThroughAndStaysALink) {
  for (const Output& o : outputs()) {
    SCOPED_TRACE(o.name);
    write_text(dir_ / "target", "old");
    fs::remove(dir_ / "link");
    fs::create_symlink("target", dir_ / "link");
    const ProgramRun r = run(o, dir_ / "link");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
    EXPECT_GT(fs::file_size(dir_ / "target"), 3u);
  }
}

TEST_F(Outputs, AFifoIsWrittenDirectlyAndStaysAFifo) {
  for (const Output& o : outputs()) {
    SCOPED_TRACE(o.name);
    FifoReader reader(dir_ / "pipe", dir_ / "from-the-pipe");
    const ProgramRun r = run(o, dir_ / "pipe");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(reader.finish().empty());
    EXPECT_EQ(fs::status(dir_ / "pipe").type(), fs::file_type::fifo);
  }
}

// Device nodes made in the test's own folder with the numbers of the null and the full device (never a
// node under /dev): the first takes everything, the second fails every write as a full disk does.
TEST_F(Outputs, ADeviceIsWrittenDirectlyAndStaysADevice) {
  if (::geteuid() != 0) GTEST_SKIP() << "a device node can be made only by root";
  ASSERT_EQ(::mknod((dir_ / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  ASSERT_EQ(::mknod((dir_ / "full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0);
  for (const Output& o : outputs()) {
    SCOPED_TRACE(o.name);
    const ProgramRun fine = run(o, dir_ / "null");
    EXPECT_EQ(fine.status, 0) << fine.err;
    const ProgramRun full = run(o, dir_ / "full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("cannot write " + (dir_ / "full").string() + ": the disk is full"), std::string::npos)
        << full.err;
    for (const char* node : {"null", "full"}) {
      EXPECT_EQ(fs::status(dir_ / node).type(), fs::file_type::character) << node;
    }
  }
}

TEST_F(Outputs, ADirectoryOrAReadOnlyFileIsRefusedWithItsReason) {
  fs::create_directory(dir_ / "folder");
  write_text(dir_ / "read-only", "old");
  fs::permissions(dir_ / "read-only", fs::perms(0444));
  const std::string read_only = ::geteuid() == 0 ? "it is read-only (mode 0444)" : "permission denied";
  for (const Output& o : outputs()) {
    SCOPED_TRACE(o.name);
    for (const auto& [path, reason] : {std::pair{dir_ / "folder", std::string("it is a directory")},
                                       std::pair{dir_ / "read-only", read_only}}) {
      const ProgramRun r = run(o, path);
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("cannot write " + path.string() + ": " + reason), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_text(dir_ / "read-only"), "old");
    EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  }
}

// The PNG and data outputs of the tools go to standard output as "-"; the demo, whose standard output
// carries the program's console, refuses it.
TEST_F(Outputs, DashIsStandardOutputForTheToolsAndRefusedByTheDemo) {
  const ProgramRun png = run_program(KORVATH_TXTPREVIEW, {"Ab", "-"}, dir_);
  EXPECT_EQ(png.status, 0) << png.err;
  EXPECT_EQ(png.out.substr(0, 4), "\x89PNG");
  const ProgramRun palette = run_program(KORVATH_MCSTOOL, {"palette", "frame.png", "-"}, dir_);
  EXPECT_EQ(palette.status, 0) << palette.err;
  EXPECT_EQ(palette.out.size(), 768u);
  const ProgramRun demo = run_program(KORVATH_DEMO, demo_with("--trace", "-"), dir_);
  EXPECT_EQ(demo.status, 1);
  EXPECT_NE(demo.err.find("cannot write -: standard output cannot take this output"), std::string::npos) << demo.err;
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

// Each of the demo's outputs is checked before the PC starts: one that cannot be written stops the run
// before anything is written, the other outputs included.
TEST_F(Outputs, TheDemoChecksEveryOutputBeforeTheRun) {
  for (const char* bad : {"--screenshot", "--record", "--trace"}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> args{"--headless", "--dir", kData, "--keys", "6q"};
    for (const char* option : {"--screenshot", "--record", "--trace"}) {
      args.insert(args.end(), {option, option == std::string(bad) ? "nowhere/out" : std::string(option + 2) + ".out"});
    }
    const ProgramRun r = run_program(KORVATH_DEMO, args, dir_);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvath-demo: cannot write nowhere/out: there is no folder nowhere\n");
    EXPECT_EQ(r.out, "");
    for (const char* written : {"screenshot.out", "record.out", "trace.out"}) EXPECT_FALSE(fs::exists(dir_ / written));
  }
}

// On a small file system that is full (a tmpfs of its own, mounted in a mount namespace of the run's
// own, which only root may make), each output fails with its reason and the old file stays as it was.
TEST_F(Outputs, AFullDiskLeavesTheOldFileWithTheReasonSaid) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  if (run_program("/usr/bin/unshare", {"-m", "true"}, dir_).status != 0) GTEST_SKIP() << "no mount namespace here";
  for (const Output& o : outputs()) {
    SCOPED_TRACE(o.name);
    std::string command = "mount -t tmpfs -o size=64k tmpfs small && printf old > small/out && "
                          "(dd if=/dev/zero of=small/filler bs=4k 2>/dev/null || true) && '" + o.program + "'";
    for (const std::string& arg : o.args(dir_, "small/out")) command += " '" + arg + "'";
    command += "; echo \"status $?\"; cat small/out; echo; ls -A small";
    fs::create_directory(dir_ / "small");
    const ProgramRun r = run_program("/usr/bin/unshare", {"-m", "sh", "-c", command}, dir_);
    EXPECT_NE(r.out.find("status 1\nold\nfiller\nout\n"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.err.find("cannot write small/out: the disk is full"), std::string::npos) << r.err;
  }
}

}  // namespace
