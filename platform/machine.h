// The modelled PC: memory, VGA, display timeline, keyboard, BIOS and DOS, and the clock they share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/host_seam.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/program_memory.h"
#include "platform/registers.h"
#include "platform/speaker.h"
#include "platform/timer.h"
#include "platform/vga.h"
#include "support/error.h"

namespace pc {

enum class TimeSource { kVirtual, kWallClock };
enum class VgaModes { kAll, kNoMode13 };

struct MachineConfig {
  TimeSource time = TimeSource::kVirtual;
  // How long each newly shown page stays on screen at least before the next change of start address
  // is let through; 0 holds it only until it has been displayed once.
  Nanoseconds flip_interval = 100'000'000;
  uint32_t far_heap_paragraphs = FarHeap::kEndSegment - FarHeap::kFirstSegment;
  VgaModes vga_modes = VgaModes::kAll;
  // The host directory that is drive C:, the current drive; empty means the host's current directory.
  std::filesystem::path drive_c;
};

// Thrown out of the program when the host ends it (the window closed, the key script used up).
struct ProgramTerminated : korvath::Error {
  ProgramTerminated() : korvath::Error("the host ended the program") {}
};

// The host is called only at the program's waits, through HostSeam::take_turn (platform/host_seam.h);
// until then the machine queues what the host should see.
class Machine {
 public:
  static constexpr uint8_t kStartupVideoMode = 0x03;
  static constexpr Nanoseconds kPortReadCost = 1'000;
  static constexpr Nanoseconds kIdleKeyboardPollCost = 10'000;

  explicit Machine(MachineConfig config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;
  ~Machine();

  Memory& memory() { return memory_; }
  Vga& vga() { return vga_; }
  Display& display() { return display_; }
  Keyboard& keyboard() { return keyboard_; }
  Timer& timer() { return timer_; }
  Speaker& speaker() { return speaker_; }
  Clock& clock() { return *clock_; }
  DataSegment& data() { return data_; }
  FarHeap& far_heap() { return far_heap_; }
  Dos& dos() { return *dos_; }
  const MachineConfig& config() const { return config_; }

  void out8(uint16_t port, uint8_t value);
  uint8_t in8(uint16_t port);

  void int10(Registers& regs);  // BIOS video
  void int1a(Registers& regs);  // BIOS time of day
  void int21(Registers& regs);  // DOS

  // The program's read of one key without waiting: empty, one character, or code 0 and the scan code.
  std::string read_key_text();
  // A key typed by the user; a full buffer drops it with a beep. Returns false when dropped.
  bool type_key(uint16_t keystroke);
  // A key of the user's goes down (again, as the keyboard repeats a held key) or comes up: its make or
  // break code and the BIOS's flags. Typing it is the host's own call of type_key.
  void press_key(MakeCode key) { keyboard_.press(key); }
  void release_key(MakeCode key) { keyboard_.release(key); }
  void release_all_keys() { keyboard_.release_all(); }
  // The program asks whether a key is down now: a look at the keyboard, which gives the host a turn
  // (kKeyboard) as an empty read does.
  bool key_down(MakeCode key);
  // The speaker's short beep sounded by the program: the bell, heard at the host's next turn.
  void beep();

  // Timer ticks (channel 0's periods, 18.2 a second as the BIOS sets the timer) since power-on, and when
  // a given one comes; the BIOS's count of the day is in the BIOS data area (bios_ticks_of_day).
  uint64_t timer_ticks();
  // Frames begun since power-on, those whose time has come included.
  uint64_t frames_started();
  Nanoseconds time_of_timer_tick(uint64_t tick) const { return timer_.time_of_tick(tick); }
  uint32_t bios_ticks_of_day();
  // Notes for the speaker, played in turn while the program runs on (platform/speaker.h).
  void queue_notes(std::span<const SpeakerNote> notes);
  void clear_notes();
  Nanoseconds notes_end() const { return speaker_.queue_end(); }
  // Bytes the program wrote to its console and its standard error; the host gets them at once.
  void console_output(std::string_view bytes);
  void error_output(std::string_view bytes);

  uint8_t video_mode() const { return video_mode_; }
  void set_video_mode(uint8_t mode);

  void set_host(HostSeam* host) { host_ = host; }
  HostSeam* host() const { return host_; }
  void set_picture_demand(PictureDemand demand) { demand_ = demand; }
  // The picture of the page on screen now, as the latest frame to start shows it.
  Frame picture() const;
  // The picture last on screen in graphics mode: now, or when a mode set left graphics (kept only with
  // PictureDemand::last_before_text_mode).
  std::optional<Frame> last_graphics_picture() const;
  // Pacing at run time: see MachineConfig::flip_interval.
  void set_flip_interval(Nanoseconds interval) { flip_interval_ = interval; }
  Nanoseconds flip_interval() const { return flip_interval_; }
  // PC time stands still between the two (a paused window); no frame starts meanwhile.
  void pause_clock() { clock_->pause(); }
  void resume_clock() { clock_->resume(); }
  // Ends the program at its next contact with the PC (ProgramTerminated).
  void request_termination() { termination_requested_ = true; }
  // After the program has been ended, the PC runs on for whatever the host still does with it.
  void clear_termination() { termination_requested_ = false; }

  // Holds a change of what the display shows (a new start address, a mode set) until the picture
  // shown now has been displayed for the flip interval, on a schedule of one change an interval.
  void hold_for_pacing();
  // The start of the frame during which pacing would let a change through now: the one before the frame
  // the next page is due in; nothing when that is frame 0.
  std::optional<Nanoseconds> pacing_release_time() const;
  // Lets PC time run on to the given time, starting every frame on the way.
  void wait_until(Nanoseconds time);
  // Lets PC time run on to the start of the next frame: whatever is pending has then been displayed.
  void wait_for_next_frame();
  // Starts the frames whose time has come and hands the host whatever is queued, as a turn of its own
  // (the end of a run).
  void flush_to_host() {
    service();
    host_turn(WaitReason::kTime, clock_->now());
  }

 private:
  // Starts the frames whose time has come, queueing their pictures as demanded; plays the speaker's
  // queue and bell up to now and keeps the BIOS's tick count.
  void service();
  // A read of a port that a program polls (the timer, port 0x61, the keyboard controller): it costs PC
  // time, and once a frame has begun since the host's last turn, that is a wait like any other.
  void poll_port(WaitReason reason);
  void count_bios_ticks();
  // When the page after the one on screen is due by the pacing's schedule.
  Nanoseconds next_page_due() const;
  static std::optional<Nanoseconds> release_time(Nanoseconds due);
  // The host's turn at one of the program's waits; throws ProgramTerminated if the host ended it.
  void host_turn(WaitReason reason, Nanoseconds until);
  bool writes_start_address(uint16_t port, uint8_t value) const;

  MachineConfig config_;
  std::unique_ptr<Clock> clock_;
  Vga vga_;
  Memory memory_;
  Display display_;
  Keyboard keyboard_;
  Timer timer_;
  DataSegment data_;
  FarHeap far_heap_;
  std::unique_ptr<Dos> dos_;
  HostSeam* host_ = nullptr;
  HostTurn pending_;
  Speaker speaker_{timer_, pending_.speaker};
  uint64_t counted_ticks_ = 0;  // timer ticks already added to the BIOS's count of the day
  PictureDemand demand_;
  std::optional<Frame> left_graphics_;
  Nanoseconds flip_interval_;
  Nanoseconds page_due_ = 0;  // when the page on screen was due by the pacing's schedule
  bool in_turn_ = false;
  uint8_t video_mode_ = kStartupVideoMode;
  bool termination_requested_ = false;
};

}  // namespace pc
