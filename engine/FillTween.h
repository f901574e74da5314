#pragma once

#include <string>

#include "base/NameTable.h"
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/StepRoutine.h"

namespace engine {

enum class Easing { Linear, OutQuad, InOutQuad, OutCubic };

inline constexpr base::NameTable<Easing, 4> kEasingNames{{{
    {Easing::Linear, "linear"},
    {Easing::OutQuad, "out-quad"},
    {Easing::InOutQuad, "in-out-quad"},
    {Easing::OutCubic, "out-cubic"},
}}};

// The share of the way covered at the share `t` (0 to 1) of the time.
float ease(Easing easing, float t);

template <>
struct FieldCodec<Easing> {
  static constexpr const char* kType = "an easing";
  static void decode(const json& j, Easing& out, LoadContext& ctx, const std::string& where) {
    const auto parsed = j.is_string() ? kEasingNames.parse(j.get<std::string>()) : std::nullopt;
    if (!parsed) ctx.fail(where, "expected " + kEasingNames.wordList() + ", found " + base::excerptOf(j));
    out = *parsed;
  }
  static json encode(const Easing& v) { return std::string(kEasingNames.word(v)); }
};

// The fill animation of a bar: on the object's image, it grows the fill from `from` to the amount the
// image held when Play was called, over `duration` seconds of game time. Play starts it from its
// beginning, also while it runs; a duration of 0 or less shows the end at once.
class FillTween : public Component {
 public:
  float duration = 0.5f;
  Easing easing = Easing::OutQuad;
  float from = 0.0f;

  static void bind(Binder<FillTween>& b);

  void Play();
  bool playing() const { return playing_; }

 private:
  StepRoutine run(float to);
  bool playing_ = false;
};

}  // namespace engine
