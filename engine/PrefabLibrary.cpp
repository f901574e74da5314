/*
 * Turns the prefab path written in an instance into a parsed object tree that instances share. A
 * path is checked first as text and then as a resolved location on disk, and it yields a record
 * whose tree stays empty until it is first asked for. One map owns the records by resolved file,
 * and the other points into it by path as written. The steps rely on a failed check not returning
 * to them.
 */
#include "engine/PrefabLibrary.h"

#include <algorithm>
#include <system_error>

#include "base/BoundedJson.h"
#include "engine/JsonFile.h"
#include "engine/SceneDataError.h"

namespace engine {

namespace fs = std::filesystem;
using json = nlohmann::json;

PrefabLibrary::PrefabLibrary(fs::path scenesFolder) : folder_(std::move(scenesFolder)) {}

PrefabLibrary::Prefab& PrefabLibrary::find(std::string_view path, LoadContext& ctx,
                                           const std::string& where) {
  // Only paths that passed every check below are stored here, so a hit skips both the checks and
  // the disk.
  if (auto known = byPath_.find(path); known != byPath_.end()) return *known->second;
  const std::string quoted = "\"" + std::string(path) + "\"";
  if (path.empty()) ctx.fail(where, "an instance names its prefab file, relative to the scenes folder");
  if (path.find('\0') != std::string_view::npos) ctx.fail(where, "a prefab path holds no NUL character");
  const fs::path relative(path);
  if (relative.has_root_path())
    ctx.fail(where, "prefab path " + quoted + " is absolute: it is relative to the scenes folder");
  // Normalizing gathers any surplus ".." at the front: "a/../../b" becomes "../b", so testing the
  // first component is enough. "a/.." becomes ".", the folder itself.
  const fs::path normal = relative.lexically_normal();
  if (normal.empty() || *normal.begin() == ".." || normal == ".")
    ctx.fail(where, "prefab path " + quoted + " leads outside the scenes folder");
  std::error_code error;
  if (real_.empty()) {
    real_ = fs::weakly_canonical(folder_, error);
    if (error) ctx.fail(where, "cannot resolve the scenes folder: " + error.message());
  }
  // A file that does not exist still resolves here; its absence shows up when object() reads it.
  const fs::path real = fs::weakly_canonical(folder_ / normal, error);
  if (error) ctx.fail(where, "cannot resolve prefab path " + quoted + ": " + error.message());
  // Inside means below: the folder's own components first, then at least one more.
  const auto [folderEnd, realAt] = std::mismatch(real_.begin(), real_.end(), real.begin(), real.end());
  // Comparing whole components keeps "/s/scenes2/a" out of "/s/scenes", which a plain string
  // prefix would let in.
  if (folderEnd != real_.end() || realAt == real.end())
    ctx.fail(where, "prefab path " + quoted + " leads outside the scenes folder (through a link)");

  auto& prefab = byFile_[real.string()];
  if (!prefab) {
    prefab = std::make_unique<Prefab>();
    prefab->name = (folder_ / normal).string();
  }
  byPath_.emplace(std::string(path), prefab.get());
  return *prefab;
}

const json& PrefabLibrary::object(Prefab& prefab, LoadContext& ctx, const std::string& where,
                                  const DataSource& inPrefab) {
  if (prefab.read) return prefab.object;
  json data;
  try {
    data = JsonFile::read(prefab.name, prefab.name);
  } catch (const SceneDataError& e) {
    // The file as a whole (missing, unreadable, too large) is the instance's fault; its text is its own.
    if (e.where().empty()) ctx.fail(where, "cannot read prefab " + prefab.name + ": " + e.reason());
    LoadContext::SourceScope scope(ctx, inPrefab);
    ctx.fail(e.where(), e.reason());
  }
  LoadContext::SourceScope scope(ctx, inPrefab);
  if (!data.is_object()) ctx.fail("", "expected {\"object\": {...}}, found " + base::excerptOf(data));
  for (auto it = data.begin(); it != data.end(); ++it) {
    // Checked before the lookup, so a misspelled "objct" is reported by name.
    if (it.key() != "object") ctx.fail(memberPointer("", it.key()), "unknown key \"" + it.key() + "\"");
  }
  auto object = data.find("object");
  if (object == data.end() || !object->is_object())
    ctx.fail("/object", "a prefab holds one object tree under \"object\"");
  prefab.object = std::move(*object);
  prefab.read = true;
  return prefab.object;
}

}  // namespace engine
