/*
 * Pairs a weak reference to the core with a shared record. The getters read the record directly,
 * so they still answer after the core is gone, while load, show and hide need it.
 */
#pragma once

#include <memory>

#include "sdk/ads/BannerView.h"
#include "sdk/local/ads/SimulatedAdCore.h"

namespace sdk::ads {

// A banner handle of the simulated network; its state lives in the network's core.
class SimulatedBannerView final : public BannerView,
                                  public std::enable_shared_from_this<SimulatedBannerView> {
 public:
  // The handle must be owned by a shared_ptr: load() calls shared_from_this(), which throws
  // std::bad_weak_ptr otherwise.
  SimulatedBannerView(std::weak_ptr<SimulatedAdCore> core,
                      std::shared_ptr<SimulatedAdCore::BannerRecord> record);

  void load(const AdRequest& request) override;
  void show() override;
  void hide() override;
  void destroy() override;

  const std::string& unitId() const override { return record_->unitId; }
  AdPosition position() const override { return record_->position; }
  AdSize size() const override { return record_->size; }

 private:
  std::weak_ptr<SimulatedAdCore> core_;
  std::shared_ptr<SimulatedAdCore::BannerRecord> record_;
};

}  // namespace sdk::ads
