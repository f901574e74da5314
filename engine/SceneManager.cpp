/*
 * Queues scene changes asked for during a frame and applies at most one at the end of it. The load
 * calls check the request and record it; endOfFrame picks the winning index and hands it to
 * switchTo, which builds the new tree, moves surviving objects under a second root and swaps the
 * scene root. The first scene skips the queue. A parsed-file cache is shared by the check of the
 * whole list and the later builds.
 */
#include "engine/SceneManager.h"

#include <exception>
#include <vector>

#include "base/ParallelFor.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "engine/SceneFiles.h"
#include "engine/SceneLoader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {
// The root has no name and no parent, which is how path building and world transforms know where
// to stop.
std::unique_ptr<SceneObject> makeRoot(Engine& engine) {
  auto root = std::make_unique<SceneObject>(engine, "");
  return root;
}

// The top-most objects of the tree marked to survive a scene change.
void collectKept(SceneObject& object, std::vector<SceneObject*>& out) {
  for (const auto& child : object.children()) {
    if (child->destroyed()) continue;
    // The walk doesn't go below a survivor, since its children travel with it. A destroyed object
    // is skipped with its whole subtree.
    if (child->survivesSceneChanges()) {
      out.push_back(child.get());
    } else {
      collectKept(*child, out);
    }
  }
}
}  // namespace

SceneManager::SceneManager(Engine& engine, std::vector<SceneInfo> scenes)
    : engine_(engine),
      scenes_(std::move(scenes)),
      sceneRoot_(makeRoot(engine)),
      keptRoot_(makeRoot(engine)),
      files_(std::make_unique<SceneFiles>()) {
  // Both roots count as live from the start, so an object added to either through addChild enters
  // at once.
  for (SceneObject* root : {sceneRoot_.get(), keptRoot_.get()}) {
    root->inScene_ = true;
    root->activeInHierarchy_ = true;
  }
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full types.
SceneManager::~SceneManager() = default;

std::optional<int> SceneManager::indexOf(std::string_view name) const {
  for (std::size_t i = 0; i < scenes_.size(); ++i) {
    if (scenes_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

const std::string& SceneManager::activeSceneName() const {
  // Static, so the returned reference stays valid when no scene has been activated yet.
  static const std::string none;
  return activeIndex_ >= 0 ? scenes_[static_cast<std::size_t>(activeIndex_)].name : none;
}

bool SceneManager::load(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= scenes_.size()) {
    engine_.log().error("no scene with build index " + std::to_string(index) + " in the scene list");
    return false;
  }
  // A second call in the same frame overwrites the first.
  pendingImmediate_ = index;
  return true;
}

bool SceneManager::load(std::string_view name) {
  auto index = indexOf(name);
  if (!index) {
    engine_.log().error("no scene named \"" + std::string(name) + "\" in the scene list");
    return false;
  }
  return load(*index);
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadAsync(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= scenes_.size()) {
    engine_.log().error("no scene with build index " + std::to_string(index) + " in the scene list");
    return nullptr;
  }
  auto handle = std::make_shared<AsyncSceneLoad>();
  handle->index_ = index;
  handle->requestedFrame_ = engine_.clock().frameCount();
  // The manager shares ownership until the load is done, so the caller may drop the handle without
  // cancelling it.
  asyncLoads_.push_back(handle);
  return handle;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::loadAsync(std::string_view name) {
  auto index = indexOf(name);
  if (!index) {
    engine_.log().error("no scene named \"" + std::string(name) + "\" in the scene list");
    return nullptr;
  }
  return loadAsync(*index);
}

bool SceneManager::changePending() const {
  // A background load whose switch is held counts too.
  return pendingImmediate_.has_value() || !asyncLoads_.empty();
}

SceneObject* SceneManager::findObject(std::string_view path) {
  // The active scene is searched first, so its object hides a kept one with the same path.
  if (SceneObject* found = sceneRoot_->find(path)) return found;
  return keptRoot_->find(path);
}

void SceneManager::checkAllScenes() const {
  // Each file is read on its own into a tree of its own, so they are read side by side; the refusal
  // is still that of the first bad file in the list.
  std::vector<std::exception_ptr> refusals(scenes_.size());
  // Each index writes its own slot, so no lock is needed. If files 2 and 5 are both bad, the loop
  // below rethrows the refusal of 2, whichever finished first.
  base::parallelFor(scenes_.size(), [&](std::size_t i) {
    try {
      SceneObject scratch(engine_, "");
      SceneLoader(engine_, files_.get())
          .build(engine_.settings().assets / "scenes" / scenes_[i].file, scratch, false);
    } catch (...) {
      refusals[i] = std::current_exception();
    }
  });
  for (const std::exception_ptr& refusal : refusals) {
    if (refusal) std::rethrow_exception(refusal);
  }
}

void SceneManager::loadFirst(int index) {
  switchTo(index);
}

void SceneManager::endOfFrame() {
  std::optional<int> target;
  // Scene data is read when the load is asked for, so a background load is ready by the end of that
  // frame; with its switch held it waits at 0.9 until the switch is released.
  for (auto& load : asyncLoads_) {
    load->progress_ = 0.9f;
    if (load->allowSceneActivation) {
      load->progress_ = 1.0f;
      load->done_ = true;
      // When several are due, the last one requested wins. With background loads of 1 and 2 due
      // and an immediate load of 0, the target ends as 0 and both handles still report done.
      target = load->index_;
    }
  }
  std::erase_if(asyncLoads_, [](const auto& load) { return load->done_; });
  // An immediate load asked for in this frame is the latest word.
  if (pendingImmediate_) {
    target = *pendingImmediate_;
    // Both queues are cleared before the switch, so a load asked for while the new scene is
    // entered waits for the next end of frame.
    pendingImmediate_.reset();
  }
  if (target) switchTo(*target);
}

// The index must already be in range; it isn't checked again here.
void SceneManager::switchTo(int index) {
  const SceneInfo& info = scenes_[static_cast<std::size_t>(index)];
  // The new tree is complete before the old one is touched, so a refused file leaves the current
  // scene running.
  auto next = makeRoot(engine_);
  try {
    SceneLoader(engine_, files_.get()).build(engine_.settings().assets / "scenes" / info.file, *next, true);
  } catch (const SceneDataError& e) {
    engine_.log().error(std::string("scene \"") + info.name + "\" refused: " + e.what());
    engine_.markFailed();
    return;
  }

  // Survivors are gathered into a list first because moving them edits the child vectors the walk
  // reads.
  std::vector<SceneObject*> kept;
  collectKept(*sceneRoot_, kept);
  engine_.leaveScene(*sceneRoot_, kept);
  for (SceneObject* object : kept) {
    SceneObject* parent = object->parent_;
    for (auto it = parent->children_.begin(); it != parent->children_.end(); ++it) {
      if (it->get() == object) {
        // Ownership is taken out before the erase, which would otherwise delete the object. The
        // erase invalidates the iterator, hence the break.
        std::unique_ptr<SceneObject> owned = std::move(*it);
        parent->children_.erase(it);
        owned->parent_ = keptRoot_.get();
        keptRoot_->children_.push_back(std::move(owned));
        break;
      }
    }
    // The new parent is active, so an object that was inactive only because of its old parent
    // becomes active here.
    object->refreshActiveInHierarchy(true);
  }
  // This destroys the old tree, so survivors must have been moved out by now.
  sceneRoot_ = std::move(next);
  sceneRoot_->inScene_ = false;
  // Set before the scene is entered, so code run from there already sees the new index and name.
  activeIndex_ = index;
  engine_.log().debug("scene \"" + info.name + "\" (build index " + std::to_string(index) +
                      ") is now active");
  engine_.enterScene(*sceneRoot_);
  engine_.sceneActivated(index, info.name);
}

}  // namespace engine
