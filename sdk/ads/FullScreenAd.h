#pragma once

#include <functional>
#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// What the four full-screen formats share. A loaded ad can be shown once; it also stops being
// showable when it expires. Events run on the main thread (through the SDK's PostToMain); after
// destroy() no event of this ad runs any more, also none that was already queued.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;

  virtual AdFormat format() const = 0;
  virtual bool canShow() const = 0;
  virtual void destroy() = 0;
  // Describes the response that filled the ad; meant for log lines.
  virtual std::string responseInfo() const = 0;

  std::function<void()> onOpened;
  std::function<void()> onImpression;
  std::function<void()> onClicked;
  std::function<void(const AdValue&)> onPaid;
  std::function<void()> onClosed;
  std::function<void(const AdError&)> onFailedToOpen;
};

}  // namespace sdk::ads
