#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace window {

// One piece of a wheel's track on the ground, from where the wheel was to where it came.
struct TrackSegment {
  glm::vec3 from{0}, to{0};
  float width = 0.3f;
  float born = 0;      // game seconds it was laid at
  glm::vec4 color{0};  // at its darkest, as laid
};

// The tracks wheels leave in soft ground, as a ring of segments: a wheel that has rolled kSpacing
// metres since its last mark lays the next piece from there; the oldest piece gives its place to
// the newest once the ring is full, and each fades away over kFade seconds. A wheel on ground that
// takes no marks, or gone unseen for a frame, starts its next track afresh.
class WheelTracks {
 public:
  static constexpr float kSpacing = 0.7f;     // metres between marks
  static constexpr float kFade = 30.0f;       // seconds a track lasts
  static constexpr std::size_t kWheels = 32;  // wheels followed at once

  void setCapacity(std::size_t capacity);
  std::size_t capacity() const { return ring_.size(); }
  // Pieces in the ring now (at most the capacity), and all ever laid: the ring's slot of the n-th
  // piece laid is n % capacity.
  // (Compared as 64-bit counts: the browser's std::size_t is 32 bits.)
  std::size_t size() const { return static_cast<std::size_t>(std::min<std::uint64_t>(laid_, ring_.size())); }
  std::uint64_t laid() const { return laid_; }
  const std::vector<TrackSegment>& ring() const { return ring_; }
  // 1 as laid to 0 once faded, at game time `now`.
  static float strength(const TrackSegment& segment, double now);

  // Wheel `wheel` of `owner` touches the ground at `at` this frame; `marks` whether that ground takes
  // a track.
  void roll(const void* owner, int wheel, const glm::vec3& at, bool marks, float width,
            const glm::vec4& color, double now);
  // Wheels not rolled since the last call lose their open track.
  void endFrame();
  void clear();

 private:
  struct Wheel {
    const void* owner = nullptr;
    int wheel = 0;
    glm::vec3 last{0};
    bool open = false;
    bool seen = false;
  };

  std::vector<TrackSegment> ring_;
  std::uint64_t laid_ = 0;
  std::array<Wheel, kWheels> wheels_{};
};

}  // namespace window
