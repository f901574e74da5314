/*
 * Turns a fault found in scene data into an exception that tells where it was written. Sources are
 * linked through instancedFrom, ending at the scene file, and source_ marks the one being read.
 * Refusals are worded from that mark, so a fixup must have its own source put back before it runs.
 */
#include "engine/SceneDataError.h"

#include "engine/SceneObject.h"

namespace engine {

// The base class is initialised before the members, so the message is built while the parameters
// are still whole, and only then are they moved.
SceneDataError::SceneDataError(std::string file, std::string where, std::string reason)
    : std::runtime_error(file + ": at " + (where.empty() ? std::string("/") : where) + ": " + reason),
      file_(std::move(file)),
      where_(std::move(where)),
      reason_(std::move(reason)) {}

// Key "a/b~c" under "/fields" gives "/fields/a~1b~0c"; a single pass keeps an added '~' from being
// escaped again.
std::string memberPointer(const std::string& where, std::string_view key) {
  std::string out = where + "/";
  for (char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

LoadContext::LoadContext(std::string file, Resolver resolver, bool live)
    : file_(std::move(file)), resolver_(std::move(resolver)), live_(live) {
  sources_.push_back({&file_, nullptr, {}, nullptr});
  source_ = &sources_.front();
}

void LoadContext::fail(const std::string& where, const std::string& reason) const {
  if (!source_->instancedFrom) throw SceneDataError(*source_->file, where, reason);
  // Outermost first: the scene's entry, then each prefab's entry down to the one that holds the fault.
  std::vector<const DataSource*> chain;
  // Stops at the scene's own source, which has no instance entry to name.
  for (const DataSource* s = source_; s->instancedFrom; s = s->instancedFrom) chain.push_back(s);
  std::string via = " (instance chain: ";
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) via += " > ";
    via += *(*it)->instancedFrom->file + " at " + (*it)->instanceAt;
  }
  throw SceneDataError(*source_->file, where, reason + via + ")");
}

const DataSource& LoadContext::addSource(const std::string& file, std::string instanceAt,
                                         const void* prefab) {
  return sources_.emplace_back(DataSource{&file, source_, std::move(instanceAt), prefab});
}

std::string LoadContext::objectPath() const {
  return object_ ? object_->path() : std::string();
}

void LoadContext::runFixups() {
  // A fixup may not add fixups, so a plain loop over a moved-out list is enough.
  auto fixups = std::move(fixups_);
  // A moved-from vector has no promised contents, so it is emptied explicitly.
  fixups_.clear();
  for (auto& fixup : fixups) {
    SourceScope scope(*this, *fixup.source);
    fixup.run();
  }
}

}  // namespace engine
