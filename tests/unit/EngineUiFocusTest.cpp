// The key and controller focus: where a direction takes it among buttons laid out as the menus lay
// them, Tab's turn round them, and where it goes when a panel opens or its button goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/UiFocus.h"

namespace engine {
namespace {

using Direction = UiFocus::Direction;

UiFocus::Target at(std::string path, float x, float y, std::string panel = "Main", bool wayBack = false) {
  return {std::move(path), std::move(panel), {x, y, 100, 50}, wayBack};
}

// A way back top left, a column of three in the middle, a pair side by side below them, one far right.
std::vector<UiFocus::Target> menu() {
  return {at("Back", 0, 0, "Main", true), at("Play", 400, 100), at("Garage", 400, 200),
          at("Settings", 400, 300),       at("Rate", 300, 450), at("Privacy", 500, 450),
          at("Quick", 900, 440)};
}

TEST(EngineUiFocusTest, DirectionsGoToTheNearestButtonThatWay) {
  struct Case {
    const char* from;
    Direction direction;
    const char* to;
  };
  const Case cases[] = {
      {"Play", Direction::Down, "Garage"},
      {"Garage", Direction::Up, "Play"},
      {"Play", Direction::Up, "Back"},        // the only one above, though off to the side
      {"Settings", Direction::Down, "Rate"},  // two as near: the first drawn
      {"Rate", Direction::Right, "Privacy"},  // level: not the far one a little higher
      {"Privacy", Direction::Right, "Quick"},
      {"Quick", Direction::Right, "Quick"},  // nothing that way: stays
      {"Back", Direction::Left, "Back"},
      {"Privacy", Direction::Up, "Settings"},
      {"Garage", Direction::Right, "Quick"},  // ahead, not the nearer one mostly below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " then " + std::to_string(static_cast<int>(c.direction)));
    UiFocus focus;
    focus.offer(menu());
    // Tab from the main action to the starting button.
    while (focus.current() != c.from) focus.step(false);
    focus.move(c.direction);
    EXPECT_EQ(focus.current(), c.to);
  }
}

TEST(EngineUiFocusTest, MainActionFirstAndAfterEveryChangeOfPanel) {
  UiFocus focus;
  focus.offer(menu());
  EXPECT_EQ(focus.current(), "Play") << "the first button that is no way back";
  // Tab goes round in drawing order, both ways.
  focus.step(true);
  EXPECT_EQ(focus.current(), "Back");
  focus.step(true);
  EXPECT_EQ(focus.current(), "Quick");
  focus.step(false);
  EXPECT_EQ(focus.current(), "Back");

  // The same panel again keeps the focus where it was moved to.
  focus.step(false);
  focus.step(false);
  ASSERT_EQ(focus.current(), "Garage");
  focus.offer(menu());
  EXPECT_EQ(focus.current(), "Garage");

  // A notice opens over it (the covered buttons are no targets): its own main action.
  focus.offer({at("Notice/Close", 400, 300, "Notice", true)});
  EXPECT_EQ(focus.current(), "Notice/Close") << "a way back when the panel has nothing else";
  // It closes: the panel that comes back starts again at its main action.
  focus.offer(menu());
  EXPECT_EQ(focus.current(), "Play");

  // A panel opening beside what stays takes the focus to itself, though the old button is still there.
  std::vector<UiFocus::Target> more = menu();
  more.push_back(at("Card/Back", 10, 500, "Card", true));
  more.push_back(at("Card/Yes", 200, 500, "Card"));
  focus.offer(more);
  EXPECT_EQ(focus.current(), "Card/Yes");

  // The focused button goes, its panel stays: the main action of what is left.
  more.pop_back();
  focus.offer(more);
  EXPECT_EQ(focus.current(), "Play");

  // Nothing to focus: none, and moving or stepping finds nothing.
  focus.offer({});
  EXPECT_EQ(focus.current(), "");
  focus.move(Direction::Down);
  focus.step(false);
  EXPECT_EQ(focus.current(), "");
}

}  // namespace
}  // namespace engine
