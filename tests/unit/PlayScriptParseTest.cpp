/*
 * Feeds short texts to PlayScript::parse and inspects the result, with no engine, scene or file
 * involved. The parameterised cases turn the tokens of a one-line script into plain words and
 * compare text and quoting. The tests after them cover what the split words alone don't show: line
 * numbers, offsets into the source, and the problems gathered from lines that cannot be split.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/PlayScript.h"

namespace script {
namespace {

// The part of a Token the split cases compare, without its offset. A failure prints quoted words
// in quotes and others in angle brackets, so a difference in the flag alone is visible.
struct Word {
  std::string text;
  bool quoted;
  friend bool operator==(const Word&, const Word&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Word& w) {
    return os << (w.quoted ? "\"" : "<") << w.text << (w.quoted ? "\"" : ">");
  }
};

std::vector<Word> wordsOf(const ScriptLine& line) {
  std::vector<Word> out;
  for (const Token& t : line.tokens) out.push_back({t.text, t.quoted});
  return out;
}

struct SplitCase {
  const char* line;
  std::vector<Word> words;
};

class PlayScriptSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PlayScriptSplit, SplitsIntoWords) {
  const PlayScript script = PlayScript::parse(GetParam().line);
  ASSERT_TRUE(script.problems().empty()) << script.problems().front().reason;
  // Must be fatal: front() below is undefined on an empty list.
  ASSERT_EQ(script.lines().size(), 1u);
  EXPECT_EQ(wordsOf(script.lines().front()), GetParam().words);
}

// In the raw strings a backslash pair reaches the parser as two characters and must come out as
// one. Spaces split only outside quotes, so ["x y", 2] gives [x y, and 2] with the quotes gone.
INSTANTIATE_TEST_SUITE_P(
    Quoting, PlayScriptSplit,
    ::testing::Values(
        SplitCase{"frames 10", {{"frames", false}, {"10", false}}},
        SplitCase{"  \tframes\t\t10   ", {{"frames", false}, {"10", false}}},
        SplitCase{"frames 10 # ten more", {{"frames", false}, {"10", false}}},
        SplitCase{"frames 10# glued comment", {{"frames", false}, {"10", false}}},
        SplitCase{R"(expect text A "two  words")",
                  {{"expect", false}, {"text", false}, {"A", false}, {"two  words", true}}},
        // '#' inside a quoted text is text, not a comment.
        SplitCase{R"(expect text A "#1 bus")",
                  {{"expect", false}, {"text", false}, {"A", false}, {"#1 bus", true}}},
        SplitCase{R"(expect log "say \"hi\"")", {{"expect", false}, {"log", false}, {"say \"hi\"", true}}},
        SplitCase{R"(expect log "C:\\bus")", {{"expect", false}, {"log", false}, {"C:\\bus", true}}},
        SplitCase{R"(expect text A "")", {{"expect", false}, {"text", false}, {"A", false}, {"", true}}},
        // A word that is only partly quoted is a name (a path with a space), never a text.
        SplitCase{R"(tap Canvas/"Main Menu"/Go)", {{"tap", false}, {"Canvas/Main Menu/Go", false}}},
        SplitCase{R"(set field A.b ["x y", 2])",
                  {{"set", false}, {"field", false}, {"A.b", false}, {"[x y,", false}, {"2]", false}}},
        SplitCase{"frames 1\r", {{"frames", false}, {"1", false}}}));

TEST(PlayScriptParse, DropsBlankAndCommentLinesButKeepsLineNumbers) {
  const PlayScript script = PlayScript::parse("# header\n\nframes 1\n   \n  # note\nwait 2\n");
  ASSERT_EQ(script.lines().size(), 2u);
  EXPECT_EQ(script.lines()[0].number, 3);
  EXPECT_EQ(script.lines()[1].number, 6);
}

TEST(PlayScriptParse, SourceKeepsTheLineWithoutItsComment) {
  // The JSON argument of `set field` is read from the source, so the offsets must point into it.
  const PlayScript script = PlayScript::parse(R"(set field A.b {"k": "#x"}  # why)");
  ASSERT_EQ(script.lines().size(), 1u);
  const ScriptLine& line = script.lines().front();
  EXPECT_EQ(line.source, R"(set field A.b {"k": "#x"})");
  // Token 3 begins at offset 14, after "set field A.b ". Its own text has lost the quotes, which
  // the source still has.
  EXPECT_EQ(line.source.substr(line.tokens[3].begin), R"({"k": "#x"})");
}

// The text only labels the trace; the reason is a part of the message to find.
struct BadLine {
  const char* text;
  int line;
  const char* reason;
};

TEST(PlayScriptParse, ListsEveryLineThatCannotBeSplit) {
  // The last line ends right after its backslash, so the escape has no character to name.
  const PlayScript script = PlayScript::parse(
      "frames 1\n"
      "expect text A \"open\n"
      "expect log \"tab\\t\"\n"
      "frames 2\n"
      "expect log \"ends in \\\n");
  const std::vector<BadLine> expected = {
      {"open quote", 2, "never closed"},
      {"unknown escape", 3, "unknown escape \"\\t\""},
      {"escape at the end", 5, "unknown escape"},
  };
  // Fatal, so that the loop never indexes past the problems.
  ASSERT_EQ(script.problems().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(script.problems()[i].line, expected[i].line);
    EXPECT_NE(script.problems()[i].reason.find(expected[i].reason), std::string::npos)
        << script.problems()[i].reason;
  }
  // The good lines are still there, so the rest of the script is checked too.
  ASSERT_EQ(script.lines().size(), 2u);
  EXPECT_EQ(script.lines()[1].number, 4);
}

}  // namespace
}  // namespace script
