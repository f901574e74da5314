#include "script/ScriptContext.h"

#include <cstdlib>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "script/ScriptStop.h"

namespace script {

ScriptContext::ScriptContext(host::GameHost& host, RestartHook restart, ScriptOptions options)
    : host_(host), restart_(std::move(restart)), options_(options) {}

engine::Engine& ScriptContext::engine() {
  return host_.engine();
}

void ScriptContext::runFrames(long long count) {
  for (long long i = 0; i < count; ++i) {
    // The game has quit: the program ends with the frame that saw it (the one that ran the quit, or
    // the next after a tap between frames), so that frame's writes are durable and none comes after.
    if (ended_) return;
    const host::FrameLoop::Outcome outcome = frames_.headlessFrame();
    if (outcome == host::FrameLoop::Outcome::Failed) {
      throw ScriptStop(kExitBadData, "the engine failed in frame " +
                                         std::to_string(engine().clock().frameCount()) +
                                         " (a scene could not be loaded; the log says why)");
    }
    if (outcome == host::FrameLoop::Outcome::Quit) ended_ = true;
  }
}

void ScriptContext::fail(const std::string& expected, const std::string& found) const {
  throw ScriptStop(kExitExpectationFailed, "expected " + expected + ", found " + found);
}

void ScriptContext::fail(const std::string& reason) const {
  throw ScriptStop(kExitExpectationFailed, reason);
}

engine::Component& ScriptContext::onlyComponent(const engine::ClassInfo& cls) {
  const std::vector<engine::Component*> found = engine().components(cls.name);
  if (found.size() != 1) {
    fail("one live " + cls.name, found.empty() ? "none" : std::to_string(found.size()));
  }
  return *found.front();
}

engine::SceneObject& ScriptContext::resolve(const ObjectRef& ref) {
  engine::SceneObject* object = nullptr;
  if (ref.field) {
    // A class-wide field needs no component to be read.
    const engine::Component* owner = ref.field->isStatic ? nullptr : &onlyComponent(*ref.cls);
    object = ref.field->objectAt(owner, ref.index.value_or(0));
    if (!object) {
      fail(
          ref.written + " names no object" +
          (ref.index ? " (the array has no element " + std::to_string(*ref.index) + " or it is empty)" : ""));
    }
  } else {
    object = engine().scenes().findObject(ref.path);
    if (!object) fail("no object \"" + ref.path + "\" in the scene or among the objects kept across scenes");
  }
  if (object->destroyed()) fail(ref.written + " names an object that was destroyed");
  for (std::size_t k : ref.children) {
    engine::SceneObject* child = object->child(k);
    if (!child) {
      fail(ref.written + ": \"" + object->path() + "\" has " + std::to_string(object->childCount()) +
           " children, no child " + std::to_string(k));
    }
    object = child;
  }
  return *object;
}

void ScriptContext::atBoot(std::function<void()> work) {
  if (booted_) {
    work();
  } else {
    bootWork_.push_back(std::move(work));
  }
}

std::vector<std::function<void()>> ScriptContext::takeBootWork() {
  return std::move(bootWork_);
}

void ScriptContext::restart() {
  restart_();
  // The hook never returns in a real run; a hook that does leaves no way to go on.
  std::abort();
}

}  // namespace script
