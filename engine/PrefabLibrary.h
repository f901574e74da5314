#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class LoadContext;
struct DataSource;

// The prefab files one scene load instances. Each instance path is checked to stay inside the scenes
// folder (symbolic links followed), and each file is read through JsonFile and parsed once, however
// many instances name it; the instances are then built from the one parsed tree.
class PrefabLibrary {
 public:
  struct Prefab {
    std::string name;  // how messages name the file: the scenes folder joined with its path
    nlohmann::json object;
    bool read = false;
  };

  explicit PrefabLibrary(std::filesystem::path scenesFolder);
  PrefabLibrary(const PrefabLibrary&) = delete;
  PrefabLibrary& operator=(const PrefabLibrary&) = delete;

  // The prefab that instance path `path` names, not read yet. A path that is empty, absolute, or
  // leads outside the scenes folder fails at `where` of the current source. Paths that lead to the
  // same file give the same prefab.
  Prefab& find(std::string_view path, LoadContext& ctx, const std::string& where);
  // The prefab's object, read on the first call. A missing or unreadable file fails at `where` of the
  // current source; text that is not JSON, or not {"object": {...}}, fails in `inPrefab`.
  const nlohmann::json& object(Prefab& prefab, LoadContext& ctx, const std::string& where,
                               const DataSource& inPrefab);

 private:
  std::filesystem::path folder_;
  std::filesystem::path real_;  // the folder with every link resolved; found on the first instance
  std::map<std::string, std::unique_ptr<Prefab>, std::less<>> byFile_;  // by resolved file
  std::map<std::string, Prefab*, std::less<>> byPath_;                  // by instance path as written
};

}  // namespace engine
