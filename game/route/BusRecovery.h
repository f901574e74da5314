#pragma once

namespace engine {
class SceneObject;
struct Route;
}  // namespace engine

namespace game {

// Watches a bus for what it cannot drive out of by itself: lying on its side or its roof (its up axis
// more than kTippedDegrees from the vertical), or sitting in a river with the water above the bottom of
// its body, outside a ford's marker. In that trouble without a break for kStrandedSeconds of game time,
// the bus is stranded, and whoever owns it puts it back where it can go on. A bus that only leans in a
// bend, or tips and rights itself, is left alone.
class BusRecovery {
 public:
  static constexpr float kTippedDegrees = 65.0f;
  static constexpr double kStrandedSeconds = 3.0;

  enum class Trouble { None, Tipped, InWater };

  // What holds the bus now. `route` (may be null) is the road of the level the bus is on, whose rivers
  // count; `inFord` says the bus is inside the level's ford marker, where the water is meant to be
  // driven through.
  static Trouble troubleOf(const engine::SceneObject& bus, const engine::Route* route, bool inFord);
  // For the log: "lay on its side or roof", "stood in a river", "was on its wheels".
  static const char* describe(Trouble trouble);

  // One frame of `seconds`: true once the bus has been in trouble for kStrandedSeconds without a break,
  // and the count starts over.
  bool stranded(Trouble trouble, double seconds);
  void reset() { troubled_ = 0; }

 private:
  double troubled_ = 0;
};

}  // namespace game
