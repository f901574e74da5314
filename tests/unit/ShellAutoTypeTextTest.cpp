/*
 * Checks a component that types a text letter by letter, in a world built from a one-object JSON
 * scene and moved frame by frame. The title starts hidden; showing it puts up the first letter at
 * once, and the rest follow as frames pass. Each test runs one frame before it shows the title,
 * then compares the text after exact frame counts.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/Clock.h"
#include "tests/unit/TestWorld.h"

namespace game {
namespace {

using testworld::startedGame;
using testworld::TestWorld;

// A hidden title; each case gives its text and the component's fields.
std::string sceneWith(const std::string& text, float letterPause, bool music) {
  // The text goes into the JSON unescaped, so a case must not contain quotes or backslashes.
  return R"({"name": "Boot", "objects": [{"name": "Title", "active": false,
    "ui": {"kind": "text", "text": ")" +
         text + R"("}, "components": [{"class": "AutoTypeText", "fields": {"letterPause": )" +
         std::to_string(letterPause) + R"(, "music": )" + (music ? "true" : "false") + "}}]}]}";
}

struct TypingCase {
  const char* name;
  const char* text;
  float letterPause;
  int framesPerLetter;  // letterPause in 1/60 s frames
  bool music;
  const char* shownAtOnce;
};
// The test framework finds this by argument-dependent lookup and prints the name instead of the
// raw bytes of the case.
void PrintTo(const TypingCase& c, std::ostream* os) {
  *os << c.name;
}

class AutoTypeTextTest : public ::testing::TestWithParam<TypingCase> {};

// The first letter comes in the frame the object is shown, every further one letterPause later,
// so n letters are complete after (n - 1) × letterPause.
TEST_P(AutoTypeTextTest, TypesOneLetterPerPause) {
  const TypingCase& c = GetParam();
  TestWorld world{startedGame({{"Boot", sceneWith(c.text, c.letterPause, c.music)}})};
  world.frames(1);
  engine::SceneObject& title = world.object("Title");
  title.setActive(true);
  EXPECT_EQ(title.ui->text, c.shownAtOnce);

  // With music off nothing is typed: full is empty, the loop is skipped and the text must stay
  // empty.
  const std::string full = c.music ? c.text : "";
  std::string expected = c.shownAtOnce;
  for (std::size_t at = expected.size(); at < full.size();) {
    // For a pause of 0.2 s that is 11 frames without a change, then the letter in the 12th.
    world.frames(c.framesPerLetter - 1);
    EXPECT_EQ(title.ui->text, expected) << "a letter came early";
    world.frames(1);
    // The loop below steps over UTF-8 continuation bytes: for the last letter of WideLetters, at
    // offset 3, next becomes 5 and both bytes are added together.
    std::size_t next = at + 1;
    while (next < full.size() && (static_cast<unsigned char>(full[next]) & 0xC0u) == 0x80u) ++next;
    expected += full.substr(at, next - at);
    at = next;
    EXPECT_EQ(title.ui->text, expected);
  }
  // Two more seconds would expose typing that goes on past the end.
  world.frames(120);
  EXPECT_EQ(title.ui->text, full);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AutoTypeTextTest,
    ::testing::Values(TypingCase{"FiveLettersDefaultPause", "HELLO", 0.2f, 12, true, "H"},
                      TypingCase{"OneLetterAtOnce", "A", 0.2f, 12, true, "A"},
                      TypingCase{"SlowPause", "Go!", 0.5f, 30, true, "G"},
                      // A letter of several bytes appears whole.
                      TypingCase{"WideLetters", "\xC3\xA9t\xC3\xA9", 0.2f, 12, true, "\xC3\xA9"},
                      TypingCase{"MusicOffStaysEmpty", "HELLO", 0.2f, 12, false, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AutoTypeTextLifecycleTest, HidingEmptiesTheTextAndEndsTheTyping) {
  TestWorld world{startedGame({{"Boot", sceneWith("HELLO", 0.2f, true)}})};
  world.frames(1);
  engine::SceneObject& title = world.object("Title");
  title.setActive(true);
  world.frames(12);
  ASSERT_EQ(title.ui->text, "HE");
  title.setActive(false);
  EXPECT_EQ(title.ui->text, "");
  world.frames(120);
  EXPECT_EQ(title.ui->text, "");
  // Shown again, it takes the text the hiding left: there is nothing left to type.
  title.setActive(true);
  world.frames(120);
  EXPECT_EQ(title.ui->text, "");
}

TEST(AutoTypeTextLifecycleTest, TypingHaltsWhileTimeIsStopped) {
  TestWorld world{startedGame({{"Boot", sceneWith("HELLO", 0.2f, true)}})};
  world.frames(1);
  engine::SceneObject& title = world.object("Title");
  title.setActive(true);
  world.engine().clock().setTimeScale(0.0f);
  // 600 frames are 50 pauses of 12, yet none of that time counts: after the restart the second
  // letter still needs its full 12 frames.
  world.frames(600);
  EXPECT_EQ(title.ui->text, "H");
  world.engine().clock().setTimeScale(1.0f);
  world.frames(12);
  EXPECT_EQ(title.ui->text, "HE");
}

}  // namespace
}  // namespace game
