#include "game/shell/AutoTypeText.h"

#include "engine/SceneObject.h"

namespace game {

namespace {
// Bytes of the UTF-8 character that starts at `at`: a letter is never split into bytes that
// could not be drawn on their own.
std::size_t letterLength(const std::string& text, std::size_t at) {
  std::size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) ++end;
  return end - at;
}
}  // namespace

void AutoTypeText::bind(engine::Binder<AutoTypeText>& b) {
  b.field("letterPause", &AutoTypeText::letterPause)
      .field("word", &AutoTypeText::word)
      .field("music", &AutoTypeText::music);
}

void AutoTypeText::onActivate() {
  if (!object().ui) return;
  word = object().ui->text;
  object().ui->text.clear();
  startRoutine(TypeText());
}

void AutoTypeText::onDeactivate() {
  // The engine has already ended the routine: hiding leaves nothing half-typed behind.
  if (object().ui) object().ui->text.clear();
}

engine::StepRoutine AutoTypeText::TypeText() {
  if (!music) co_return;
  const std::string full = word;
  for (std::size_t at = 0; at < full.size();) {
    const std::size_t length = letterLength(full, at);
    object().ui->text.append(full, at, length);
    at += length;
    co_await engine::WaitGameSeconds{letterPause};
  }
}

}  // namespace game
