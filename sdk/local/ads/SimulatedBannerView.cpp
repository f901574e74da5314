/*
 * Forwards each banner call to the core together with the record that holds the banner's state.
 * The core is held weakly, so once it is gone load, show and hide do nothing.
 */
#include "sdk/local/ads/SimulatedBannerView.h"

#include <utility>

namespace sdk::ads {

SimulatedBannerView::SimulatedBannerView(std::weak_ptr<SimulatedAdCore> core,
                                         std::shared_ptr<SimulatedAdCore::BannerRecord> record)
    : core_(std::move(core)), record_(std::move(record)) {}

void SimulatedBannerView::load(const AdRequest& request) {
  if (auto core = core_.lock()) core->loadBanner(shared_from_this(), record_, request);
}

void SimulatedBannerView::show() {
  if (auto core = core_.lock()) core->setBannerVisible(*record_, true);
}

void SimulatedBannerView::hide() {
  if (auto core = core_.lock()) core->setBannerVisible(*record_, false);
}

void SimulatedBannerView::destroy() {
  if (auto core = core_.lock()) {
    core->destroyBanner(*record_);
  } else {
    // No core is left to do it, so the handle marks the shared record itself.
    record_->destroyed = true;
  }
}

}  // namespace sdk::ads
