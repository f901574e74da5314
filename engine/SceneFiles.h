#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/PrefabLibrary.h"

namespace engine {

// What the scene loads of a run keep of the files they read, so that a scene built again (a level
// restarted, the menu entered once more) is not parsed again: each scene file's parsed document, and
// the prefab files the scenes instance.
class SceneFiles {
 public:
  SceneFiles() = default;
  SceneFiles(const SceneFiles&) = delete;
  SceneFiles& operator=(const SceneFiles&) = delete;

  // The parsed document of a scene file. The file is read every time, so a missing, unreadable or
  // too large one is refused as JsonFile refuses it, and a changed one is seen; its text is parsed
  // only when it differs from the text last parsed for that file (`name` is how messages name it).
  // Callable from several threads at once for different files; the document holds until the next call
  // for the same file.
  const nlohmann::json& document(const std::filesystem::path& file, const std::string& name);

  // The prefabs of the scenes under `scenesFolder`, each file read once for the run (the files a
  // running game ships do not change under it). From one thread at a time.
  PrefabLibrary& prefabs(const std::filesystem::path& scenesFolder);

 private:
  struct Document {
    std::mutex reading;
    std::string text;
    nlohmann::json data;
    bool parsed = false;
  };
  std::mutex lookup_;
  std::map<std::string, std::unique_ptr<Document>, std::less<>> documents_;
  std::filesystem::path prefabFolder_;
  std::unique_ptr<PrefabLibrary> prefabs_;
};

}  // namespace engine
