#pragma once

#include <cstdint>
#include <vector>

#include "base/NameTable.h"
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace game {

// Where a group's mark comes from: the member last tapped (the index its button passes), or a
// setting in force for the run, which the mark follows whoever changes it.
// "steering" is the settings' steering choice: the control mode, with 3 for mode 2 turned by the tilt.
enum class ChoiceSource { Taps, QualityLevel, ControlMode, Steering };

inline constexpr base::NameTable<ChoiceSource, 4> kChoiceSourceNames{{{
    {ChoiceSource::Taps, "taps"},
    {ChoiceSource::QualityLevel, "quality"},
    {ChoiceSource::ControlMode, "control-mode"},
    {ChoiceSource::Steering, "steering"},
}}};

}  // namespace game

namespace engine {
template <>
struct FieldCodec<game::ChoiceSource> {
  static constexpr const char* kType = "a choice source";
  static void decode(const json& j, game::ChoiceSource& out, LoadContext& ctx, const std::string& where) {
    const auto parsed = j.is_string() ? game::kChoiceSourceNames.parse(j.get<std::string>()) : std::nullopt;
    if (!parsed) {
      ctx.fail(where, "expected " + game::kChoiceSourceNames.wordList() + ", found " + base::excerptOf(j));
    }
    out = *parsed;
  }
  static json encode(const game::ChoiceSource& v) { return std::string(game::kChoiceSourceNames.word(v)); }
};
}  // namespace engine

namespace game {

// Marks the chosen one of a row of buttons as selected, so the player sees which option is in
// force. With `follows` "taps" the mark moves to the member whose index a button passes to Choose,
// and until then stays where the scene data put it (on what the screen shows at its start); with
// "quality" or "control-mode" it follows the graphics quality level or the vehicle package's
// control mode in force, member k standing for `values[k]` (for k itself when `values` is empty). A member
// that stands for nothing in force is never marked by it.
class ChoiceGroup : public engine::Component {
 public:
  std::vector<engine::ButtonRef> members;
  ChoiceSource follows = ChoiceSource::Taps;
  std::vector<std::int32_t> values;

  static void bind(engine::Binder<ChoiceGroup>& b);

  void onActivate() override;
  void onFrame() override;

  // Member `index` marked, every other one not; an index outside the row marks none.
  void Choose(int index);

 private:
  void follow();
};

}  // namespace game
