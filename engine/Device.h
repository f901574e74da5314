#pragma once

#include <functional>
#include <string>
#include <utility>

#include "base/NameTable.h"
#include "engine/OutsideAddress.h"

namespace engine {

enum class Reachability { NotReachable, CarrierDataNetwork, LocalAreaNetwork };

inline constexpr base::NameTable<Reachability, 3> kReachabilityNames{{{
    {Reachability::NotReachable, "none"},
    {Reachability::CarrierDataNetwork, "carrier"},
    {Reachability::LocalAreaNetwork, "lan"},
}}};

// What the game may ask of the device it runs on.
class Device {
 public:
  Reachability reachability = Reachability::LocalAreaNetwork;
  int systemMemoryMB = 4096;
  // The device can tell how it is held (a phone's orientation sensor): tilt steering is offered.
  bool tilt = false;
  // The device can vibrate (a phone's browser that offers it), and the player's switch for it: a
  // setting of the device, kept by its platform rather than in the save.
  bool vibration = false;
  bool vibrationOn = true;

  bool online() const { return reachability != Reachability::NotReachable; }

  // Hands an address to the platform, which opens it outside the game (the system's browser, a new
  // tab of the page); returns "" once it is on its way, or why it could not be.
  using UrlOpener = std::function<std::string(const std::string& address)>;
  // Set by the platform layer of a screen a player sits at; none (a headless run, a play script, a
  // picture) only records what is opened. An empty opener takes it back.
  void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

  // Records the address (what a play script's `expect url` checks) and hands it to the opener, if
  // there is one, when it is an address that may be opened (engine/OutsideAddress.h). Returns why it
  // was not opened, "" when it was or when nothing opens addresses here.
  std::string openUrl(const std::string& address) {
    lastOpenedUrl_ = address;
    if (!opener_) return "";
    if (std::string problem = outsideAddressProblem(address); !problem.empty()) return problem;
    return opener_(address);
  }
  const std::string& lastOpenedUrl() const { return lastOpenedUrl_; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  std::string lastOpenedUrl_;
  UrlOpener opener_;
  bool quitRequested_ = false;
};

}  // namespace engine
