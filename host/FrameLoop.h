#pragma once

#include <chrono>

namespace window {
class GameWindow;
}

namespace host {

class GameHost;

// The game's frame as every program runs it: one engine frame (and the host modules' after-frame
// hooks), then whether the run goes on. On a window the frame also takes the player's input first and
// shows the picture after, at the real time that passed since the frame before.
class FrameLoop {
 public:
  // What the frame left the run with. A failed engine (a scene that could not be loaded) wins over a
  // quit asked for in the same frame.
  enum class Outcome {
    Running,  // go on to the next frame
    Failed,   // the engine failed: the run ends in error, the log says why
    Quit,     // the game asked to quit: the run ends well
    Closed,   // the player closed the window (before the frame ran)
    Held,     // the window holds the game (a phone held upright): no frame ran, nothing was shown
  };

  // A frame longer than this (the window dragged, the machine busy, a page that was away) is stepped
  // as this long, so the game never jumps.
  static constexpr double kLongestFrame = 0.1;

  // `window` may be null for a run without one: then only headlessFrame() is of use.
  explicit FrameLoop(GameHost& host, window::GameWindow* window = nullptr);

  // One frame of exactly the headless frame time (1/60 s), as fast as the caller runs them.
  Outcome headlessFrame();
  // One frame on the window: its events, one engine frame at the clamped time since the last one
  // (the first: since this loop was made), and, while the run goes on, the picture. While the window
  // holds the game, only its events: the game's clocks stand still, and the first frame after the
  // hold steps only the time since the last look.
  Outcome windowFrame();

  // Frames run so far by this loop.
  long long frames() const { return frames_; }

 private:
  Outcome run(double delta);

  GameHost& host_;
  window::GameWindow* window_;
  std::chrono::steady_clock::time_point last_;
  long long frames_ = 0;
};

}  // namespace host
