#pragma once

#include <string>

namespace engine {

class Engine;
class SceneObject;

// The engine's seam for outside layers (the host's modules, physics, window).
//
// Ownership: an outside layer owns its listener objects, registers them with Engine::addListener and
// removes them (or lets the engine go first) before they go away; the engine never owns or deletes a
// listener. The engine's destructor tells no listener anything.
//
// What an outside layer may call, and when. Everything happens on the main thread; another thread
// posts its work to Engine::mainThread(), which runs at the start of the next frame.
// - From its own code between frames, and from FrameListener::beforeFrame and afterFrame: anything
//   public on Engine, SceneManager and SceneObject. The reports (reportAppPause, reportTrigger,
//   reportFall, reportDrag, tap) call components at once: they are for the platform layers and the
//   play-script runner, made from there and never from inside a component's callback (game code does not
//   report). A scene load or a destroy asked for in beforeFrame takes effect at the end of that frame; one
//   asked for in afterFrame or between frames, at the end of the next.
// - From inside an ObjectListener callback or FrameListener::sceneActivated, which arrive in the
//   middle of the engine's own work (often inside a component's call): read anything, keep pointers to
//   objects until they leave, add or remove listeners. Nothing else: no loads, destroy, setActive,
//   setPosition, setRotation, new children or components, reports. Record what is wanted and do it
//   from beforeFrame or afterFrame.
// - Never: Engine::start or runFrame from inside any callback.
// The hooks that build the object tree are the engine's own (its scene manager, objects and loader).

// Scene objects joining and leaving the loaded scenes, their activation and their placement. The
// two roots of SceneManager belong to the engine and are never told about.
class ObjectListener {
 public:
  virtual ~ObjectListener() = default;
  // The object (and, one call each, every object below it, a parent before its children) is now part
  // of a loaded scene: a scene was loaded, or an object was added under one that is. All of them are
  // told before any is activated. Objects kept across a scene change do not enter again.
  virtual void objectEntered(SceneObject&) {}
  // The object is about to leave, once: its scene is being replaced (objects kept across the change
  // stay), or it or an object above it was destroyed (told at Engine::destroy, after the
  // deactivation; freed at the end of the frame). A parent before its children; during the call
  // every one of them can still be read; after it the object must not be touched.
  virtual void objectLeaving(SceneObject&) {}
  // Active in hierarchy became true / false: setActive on it or an object above it, entering,
  // leaving, destroy, or a kept object moving out from under an inactive parent at a scene change.
  // Told as the flag changes, before the object's components hear of it.
  virtual void objectActivated(SceneObject&) {}
  virtual void objectDeactivated(SceneObject&) {}
  // Game code placed the object: its position or rotation was set (SceneObject::setPosition,
  // setRotation), on every call, also with an unchanged value or on an inactive object. Not called for
  // the values scene data gives at load, nor for an object not yet in a loaded scene (it enters with
  // its place). A layer that writes places back (physics) hears its own writes too.
  virtual void objectPlaced(SceneObject&) {}
};

// The frame loop and scene changes.
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  // A scene became the active one (the boot scene at Engine::start too): the old scene's objects have
  // left, the kept ones moved over, and the new scene's objects have entered and been activated.
  virtual void sceneActivated(int /*buildIndex*/, const std::string& /*name*/) {}
  // After the clock moved and the work queued for the main thread ran, before the frame's onStart
  // and onFrame calls: where a platform layer reports what happened since the last frame.
  virtual void beforeFrame(Engine&) {}
  // After every component call, DelayedCall, routine step and scene change of the frame, and
  // after the store has ended the frame.
  virtual void afterFrame(Engine&) {}
};

}  // namespace engine
