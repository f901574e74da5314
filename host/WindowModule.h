#pragma once

#include <memory>
#include <string>

#include "host/HostModule.h"
#include "window/input/ControlsLayout.h"

namespace window {
class GameWindow;
}

namespace host {

// The game's pictures for a run without a window: renders the current frame offscreen (SDL's
// offscreen driver on the software rasterizer) into a PNG file. The renderer is made at the first
// picture asked for, so a run that takes none never starts SDL or GL.
class WindowModule : public HostModule {
 public:
  WindowModule();
  ~WindowModule() override;

  void addOptions(CLI::App& app) override;
  void configure(GameHost& host) override;

  // False with `problem` set when no renderer can be had or the file cannot be written.
  bool screenshot(const std::string& file, std::string& problem);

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
