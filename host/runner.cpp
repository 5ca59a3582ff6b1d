// One run of a program on the modelled PC, with whatever shows it.
#include "host/runner.h"


#include "host/key_script.h"
#include "runtime/program.h"
#include "support/error.h"
#include "support/png.h"

namespace host {

namespace {

pc::MachineConfig machine_config(const RunSettings& settings, bool windowed) {
  if (!settings.drive_c.empty() && !std::filesystem::is_directory(settings.drive_c)) {
    throw korvath::Error(settings.drive_c.string() + " is not a directory to mount as C:");
  }
  pc::MachineConfig config;
  config.time = windowed ? pc::TimeSource::kWallClock : pc::TimeSource::kVirtual;
  config.flip_interval = settings.fps > 0 ? 1'000'000'000 / settings.fps : 0;
  config.drive_c = settings.drive_c;
  return config;
}

}  // namespace

Runner::Runner(RunSettings settings) : window_(std::move(settings.window)) {
  const pc::MachineConfig config = machine_config(settings, window_ != nullptr);  // settings.window is moved out
  const KeyScript script = parse_key_script(settings.keys);
  if (!settings.record.empty()) recorder_.emplace(settings.record);
  if (!settings.record_sound.empty()) sound_recorder_.emplace(settings.record_sound);
  session_ = std::make_unique<SessionHost>(window_.get(), script, settings.trace, settings.frames);
  if (recorder_) session_->add_frame_listener([this](const pc::Frame& frame) { recorder_->add(frame); });
  if (sound_recorder_) {
    session_->add_speaker_listener([this](std::span<const pc::SpeakerChange> changes) { sound_recorder_->add(changes); });
  }
  program_ = std::make_unique<lib::Program>(config);
  session_->attach(program_->machine, /*keep_last_picture=*/true);
}

Runner::~Runner() {
  program_.reset();  // the current program goes before the host it talks to
}

pc::Machine& Runner::machine() { return program_->machine; }

std::optional<pc::Frame> Runner::last_picture() const { return program_->machine.last_graphics_picture(); }

int Runner::run(const std::function<int()>& main) {
  const int status = run_until_ended(main);
  let_last_picture_show();
  const pc::Nanoseconds end = machine().clock().now();
  session_->finish(status, end);
  if (recorder_) recorder_->finish();
  if (sound_recorder_) sound_recorder_->finish(end);
  return status;
}

// A program ended by the host leaves the display as a program that ends itself does: back in the video
// mode it found, set through the BIOS.
int Runner::run_until_ended(const std::function<int()>& main) {
  const uint8_t mode_found = machine().video_mode();
  try {
    return main();
  } catch (const pc::ProgramTerminated&) {
    machine().clear_termination();
    pc::Registers r;
    r.ax = mode_found;  // AH = 0: set mode
    machine().int10(r);
    return 0;
  }
}

// The program ran; let its last picture be displayed for its time on screen before the host lets go.
// A window closed meanwhile cuts that short.
void Runner::let_last_picture_show() {
  try {
    machine().hold_for_pacing();
    machine().wait_for_next_frame();
  } catch (const pc::ProgramTerminated&) {
    machine().clear_termination();
  }
}

void Runner::type_keys(std::string_view script) {
  for (const uint16_t keystroke : key_script_keystrokes(script)) machine().type_key(keystroke);
}

void Runner::write_screenshot(const std::filesystem::path& png) const {
  const std::optional<pc::Frame> picture = last_picture();
  if (!picture) throw korvath::Error("the program showed no picture to write a screenshot of");
  write_picture_png(*picture, png);
}

void write_picture_png(const pc::Frame& picture, const std::filesystem::path& png) {
  support::write_png_rgb(png, pc::kScreenWidth, pc::kScreenHeight, frame_to_rgb(picture));
}

}  // namespace host
