#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/HostModule.h"
#include "window/input/ControlsLayout.h"

namespace window {
class GameWindow;
}

namespace host {

// The game's one window, whatever the run: the player's screen (a desktop window, or the page's canvas
// in the browser build) with sound, or an offscreen surface (SDL's offscreen driver on the software
// rasterizer) for pictures of a run without a window. Nothing is opened until a run asks, so a run
// that shows nothing and takes no picture never starts SDL or GL.
class WindowModule : public HostModule {
 public:
  enum class Kind {
    Screen,     // what the player sees: a window of the desktop, or the page's canvas; with sound
    Offscreen,  // pictures only, at the screenshot size, silent
  };

  WindowModule();
  ~WindowModule() override;

  void addOptions(CLI::App& app) override;
  void configure(GameHost& host) override;

  // Opens the window with the controls' layout on it. False with `problem` set when the game has not
  // started, a window is open already, or no window, context or renderer can be had. A screen without
  // a sound device opens all the same, silent; window()->audioProblem() says why.
  bool open(Kind kind, std::string& problem);
  // The open window; null before open() (or a first screenshot).
  window::GameWindow* window() { return window_.get(); }

  // The current frame at the screenshot size into a PNG file, drawn on the open window or, in a run
  // without one, on an offscreen surface opened for it. False with `problem` set when no renderer can
  // be had or the file cannot be written.
  bool screenshot(const std::string& file, std::string& problem);

  // What the current frame puts where on a screen of `width` x `height` pixels (one CSS pixel each),
  // as layoutProblems lists what breaks a phone's rules there, one line each (window::LayoutReport);
  // on the open window or an offscreen surface opened for it. False with `problem` set when no
  // renderer can be had.
  bool layoutProblems(int width, int height, std::vector<std::string>& out, std::string& problem);
  // The same report as JSON into a file (window::LayoutReport::toJson).
  bool writeLayout(const std::string& file, int width, int height, std::string& problem);

  // The on-screen controls' layout, read from config/controls.json when the game starts (a bad file
  // stops the program then, naming the file, the place and the reason).
  const window::ControlsLayout& controlsLayout() const { return controls_; }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GameHost* host_ = nullptr;
  std::unique_ptr<window::GameWindow> window_;
  window::ControlsLayout controls_;
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace host
