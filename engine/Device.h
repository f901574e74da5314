#pragma once

#include <string>

#include "base/NameTable.h"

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

  bool online() const { return reachability != Reachability::NotReachable; }

  void openUrl(const std::string& address) { lastOpenedUrl_ = address; }
  const std::string& lastOpenedUrl() const { return lastOpenedUrl_; }

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

 private:
  std::string lastOpenedUrl_;
  bool quitRequested_ = false;
};

}  // namespace engine
