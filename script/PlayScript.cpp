/*
 * Splits a script's text into numbered lines of words without interpreting them. The parser cuts
 * the text at newlines and hands each piece to the splitter, which fills in the line or gives a
 * reason. Good lines that hold words are kept, bad ones become problems, and reading goes on
 * either way.
 */
#include "script/PlayScript.h"

namespace script {

namespace {

// Counting '\r' as space lets files with Windows line ends parse without a stray character in the
// last word.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Splits one line (without its newline) into words; returns false with `reason` set when it cannot.
bool splitLine(std::string_view raw, ScriptLine& out, std::string& reason) {
  std::size_t i = 0;
  std::size_t contentEnd = 0;  // end of the last word: the comment and trailing space are cut off
  while (i < raw.size()) {
    while (i < raw.size() && isSpace(raw[i])) ++i;
    if (i >= raw.size() || raw[i] == '#') break;
    Token token;
    token.begin = i;
    int quotedStretches = 0;
    bool bareChars = false;
    // A bare '#' ends the word even with no space before it, so a#b yields "a" and a comment.
    while (i < raw.size() && !isSpace(raw[i]) && raw[i] != '#') {
      if (raw[i] != '"') {
        token.text += raw[i++];
        bareChars = true;
        continue;
      }
      const std::size_t open = i++;
      ++quotedStretches;
      bool closed = false;
      while (i < raw.size()) {
        const char c = raw[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        if (c == '\\') {
          if (i + 1 >= raw.size() || (raw[i + 1] != '"' && raw[i + 1] != '\\')) {
            // Columns count from 1 and point at the backslash. When the backslash is the last
            // character, the message shows no character after it.
            reason = "unknown escape \"\\" + std::string(i + 1 < raw.size() ? raw.substr(i + 1, 1) : "") +
                     "\" at column " + std::to_string(i + 1) + " (a text knows only \\\" and \\\\)";
            return false;
          }
          token.text += raw[i + 1];
          i += 2;
          continue;
        }
        token.text += c;
        ++i;
      }
      if (!closed) {
        reason = "the quote opened at column " + std::to_string(open + 1) + " is never closed";
        return false;
      }
    }
    token.end = i;
    // "a b" in quotes is a quoted word, but a"b" and "a""b" are not. An empty pair of quotes still
    // makes a word, with empty text.
    token.quoted = quotedStretches == 1 && !bareChars && raw[token.begin] == '"';
    contentEnd = i;
    out.tokens.push_back(std::move(token));
  }
  // Cutting only at the end keeps leading space, so the words' begin and end stay valid offsets
  // into the source.
  out.source = std::string(raw.substr(0, contentEnd));
  return true;
}

}  // namespace

PlayScript PlayScript::parse(std::string_view text) {
  PlayScript script;
  int number = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t newline = text.find('\n', at);
    const std::string_view raw =
        text.substr(at, newline == std::string_view::npos ? std::string_view::npos : newline - at);
    // Blank, comment and bad lines are counted too, so numbers match the file.
    ++number;
    ScriptLine line;
    line.number = number;
    std::string reason;
    if (!splitLine(raw, line, reason)) {
      script.problems_.push_back({number, reason});
    } else if (!line.tokens.empty()) {
      script.lines_.push_back(std::move(line));
    }
    if (newline == std::string_view::npos) break;
    at = newline + 1;
  }
  return script;
}

}  // namespace script
