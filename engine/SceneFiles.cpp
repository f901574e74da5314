/*
 * Compares a file's fresh text with the text last parsed and parses again only on a difference.
 */
#include "engine/SceneFiles.h"

#include "engine/JsonFile.h"

namespace engine {

const nlohmann::json& SceneFiles::document(const std::filesystem::path& file, const std::string& name) {
  Document* doc = nullptr;
  {
    // Held for the lookup alone, so a long parse of one file does not block another. The Document
    // is on the heap and stays put as the map grows.
    const std::lock_guard<std::mutex> lock(lookup_);
    auto& slot = documents_[file.string()];
    if (!slot) slot = std::make_unique<Document>();
    doc = slot.get();
  }
  const std::lock_guard<std::mutex> lock(doc->reading);
  std::string text = JsonFile::readText(file, name);
  if (doc->parsed && text == doc->text) return doc->data;
  // Refused text is not kept: the next read parses (and refuses) it again.
  doc->parsed = false;
  doc->data = JsonFile::parse(text, name);
  doc->text = std::move(text);
  doc->parsed = true;
  return doc->data;
}

PrefabLibrary& SceneFiles::prefabs(const std::filesystem::path& scenesFolder) {
  // A different folder replaces the library, which ends any reference returned earlier.
  if (!prefabs_ || scenesFolder != prefabFolder_) {
    prefabs_ = std::make_unique<PrefabLibrary>(scenesFolder);
    prefabFolder_ = scenesFolder;
  }
  return *prefabs_;
}

}  // namespace engine
