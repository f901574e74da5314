/*
 * Opens the run's single window on demand and draws pictures and layout reports on it. configure
 * must come first, since it stores the host and loads the controls' layout that open hands to the
 * window. The picture and layout calls reuse whichever window exists; otherwise they go through
 * open for an offscreen one.
 */
#include "host/WindowModule.h"

#include <CLI/CLI.hpp>
#include <fstream>

#include "engine/Engine.h"
#include "engine/ScreenOverlay.h"
#include "host/GameHost.h"
#include "window/GameWindow.h"

namespace host {

WindowModule::WindowModule() = default;
WindowModule::~WindowModule() = default;

void WindowModule::addOptions(CLI::App& app) {
  app.add_option("--screenshot-width", width_, "Width of a screenshot in pixels (default 1280)")
      ->check(CLI::Range(16, 8192));
  app.add_option("--screenshot-height", height_, "Height of a screenshot in pixels (default 720)")
      ->check(CLI::Range(16, 8192));
}

void WindowModule::configure(GameHost& host) {
  host_ = &host;
  controls_ = window::ControlsLayout::load(host.engine().settings().assets);
}

bool WindowModule::open(Kind kind, std::string& problem) {
  if (!host_) {
    problem = "the game has not started";
    return false;
  }
  if (window_) {
    problem = "the window is open already";
    return false;
  }
  window::PlatformOptions options;
  if (kind == Kind::Offscreen) {
    options.offscreen = true;
    options.width = width_;
    options.height = height_;
  } else {
    options.audio = true;
  }
  // A failed open leaves window_ null, so a later call gets past the check above and may try
  // again.
  window_ = window::GameWindow::open(options, problem);
  if (!window_) return false;
  window_->setControlsLayout(controls_);
  // A player sits before the screen from now on: a form waits for them, an ad on it is watched, and
  // the menu's links open for them.
  if (kind == Kind::Screen) {
    host_->engine().screenOverlay().watched = true;
    window_->openOutsideAddresses(host_->engine());
  }
  return true;
}

bool WindowModule::screenshot(const std::string& file, std::string& problem) {
  // Once this has opened an offscreen window, a later open(Kind::Screen) is refused, as window_ is
  // already set.
  if (!window_ && !open(Kind::Offscreen, problem)) return false;
  return window_->capture(host_->engine(), width_, height_).writePng(file, problem);
}

bool WindowModule::layoutProblems(int width, int height, std::vector<std::string>& out,
                                  std::string& problem) {
  if (!window_ && !open(Kind::Offscreen, problem)) return false;
  // Replaces whatever out held; when no window can be had, out is left untouched.
  out = window_->layoutReport(host_->engine(), width, height).problems();
  return true;
}

bool WindowModule::writeLayout(const std::string& file, int width, int height, std::string& problem) {
  if (!window_ && !open(Kind::Offscreen, problem)) return false;
  std::ofstream out(file);
  out << window_->layoutReport(host_->engine(), width, height).toJson().dump(1) << '\n';
  // A stream that could not open the file ignores the output above and is still in its failed
  // state here.
  if (!out) {
    problem = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace host
