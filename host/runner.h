// Running a program of one's own on the modelled PC: the PC with the library's state, a host directory
// as drive C:, the window or a headless run, keys, the picture on screen and a recording of it.
// korvath-demo is one program run this way.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/frontend.h"
#include "host/gif_recorder.h"
#include "host/session_host.h"
#include "host/wav_recorder.h"

namespace lib {
class Program;  // runtime/program.h: the PC and the library's state, for the program's own tools
}  // namespace lib

namespace host {

struct RunSettings {
  // Mounted as C:, the current drive; empty: the host's current directory.
  std::filesystem::path drive_c;
  // The window from open_window() (the window library); none: a headless run on virtual time.
  std::unique_ptr<Frontend> window;
  // A key script (see host/key_script.h): a key typed each time the program finds its buffer empty,
  // waits of PC frames, bursts typed at once, keys held down and let go, and {end}, in a window as
  // headless (the window's own keys join in). A headless run ends when the program ends, at {end}, at
  // the frame limit, or once the script is used up and the program sits idle (host/idle_watch.h).
  std::string keys;
  // At most this many page changes reach the screen a second; 0: as fast as the display allows.
  int fps = 10;
  // The run ends once this many frames (70 a second) have been displayed; 0: no limit.
  uint64_t frames = 0;
  // An animated GIF of what the screen showed; empty: none. It, the sound recording and the trace are
  // outputs under the output rule (support/output_file.h), opened before the run: a bad path is refused then.
  std::filesystem::path record;
  // A WAV file of what the speaker played, in PC time from power-on; empty: none.
  std::filesystem::path record_sound;
  // JSON lines of keys, frames, bells, tones and the end; empty: none.
  std::string trace;
};

class Runner {
 public:
  // Creates the PC and makes its program the current one until the runner is gone. Throws
  // korvath::Error for a drive C: that is not a directory or a bad key script.
  explicit Runner(RunSettings settings);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  lib::Program& program() { return *program_; }
  pc::Machine& machine();
  // The host side of the run: its trace, its frame listeners.
  SessionHost& session() { return *session_; }
  bool windowed() const { return window_ != nullptr; }

  // Runs `main` as the PC's program and returns its status. When the host ends it (the program idle
  // with the key script used up, {end}, the frame limit, the window closed) the display goes back to text
  // mode and the status is 0. Then the last picture stays on screen for its time, and the recordings are
  // written.
  int run(const std::function<int()>& main);

  // Keys typed now into the PC's type-ahead buffer, as a key script; a full buffer drops a key with a beep.
  void type_keys(std::string_view script);
  // The last picture shown in graphics mode, as the display showed it; none before the first.
  std::optional<pc::Frame> last_picture() const;
  // The last picture as a 320 by 200 PNG, under the output rule. Throws korvath::Error when there is
  // none, support::OutputError when it cannot be written.
  void write_screenshot(const std::filesystem::path& png) const;

 private:
  int run_until_ended(const std::function<int()>& main);
  void let_last_picture_show();

  std::unique_ptr<Frontend> window_;
  std::optional<GifRecorder> recorder_;
  std::optional<WavRecorder> sound_recorder_;
  std::unique_ptr<SessionHost> session_;
  std::unique_ptr<lib::Program> program_;
};

// A picture as a 320 by 200 PNG, in the colours it was shown in.
void write_picture_png(const pc::Frame& picture, const std::filesystem::path& png);

}  // namespace host
