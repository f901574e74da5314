#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

// Sets the damping of a bridge's segment bodies when the bus reaches a marker: one value before it
// crosses, another after. The two bridge components differ only in their two tags.
class BridgeDamping : public engine::Component {
 public:
  static constexpr float kBefore = 49.0f;
  static constexpr float kAfter = 60.0f;
  static constexpr std::size_t kMaxSegments = 24;

  BridgeDamping(std::string_view beforeTag, std::string_view afterTag)
      : beforeTag_(beforeTag), afterTag_(afterTag) {}

  std::vector<engine::BodyRef> bridgeSegments;

  void onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) override;

 private:
  std::string_view beforeTag_;
  std::string_view afterTag_;
};

}  // namespace game
