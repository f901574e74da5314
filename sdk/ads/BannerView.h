#pragma once

#include <functional>
#include <string>

#include "sdk/ads/AdTypes.h"

namespace sdk::ads {

// A banner slot on screen. Made by AdsSdk::createBanner; nothing is requested until load().
// Events run on the main thread (through the SDK's PostToMain); after destroy() no event of this
// banner runs any more, also none that was already queued.
class BannerView {
 public:
  virtual ~BannerView() = default;

  // A successful load makes the banner visible at its position without a show() call.
  virtual void load(const AdRequest& request) = 0;
  // Toggle the loaded banner's visibility; neither sends a request.
  virtual void show() = 0;
  virtual void hide() = 0;
  // Removes the banner for good; later calls on this handle do nothing.
  virtual void destroy() = 0;

  virtual const std::string& unitId() const = 0;
  virtual AdPosition position() const = 0;
  // The size as the SDK resolved it at creation: adaptive and smart sizes carry their real width and
  // height here.
  virtual AdSize size() const = 0;

  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void()> onImpression;
  std::function<void(const AdValue&)> onPaid;
};

}  // namespace sdk::ads
