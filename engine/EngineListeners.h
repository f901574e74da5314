#pragma once

#include <string>

namespace engine {

class Engine;
class SceneObject;

// The engine's seam for outside layers (the host's modules, physics, window). An outside layer owns
// its listener objects, registers them with Engine::addListener and removes them (or destroys the
// engine) before they go away; the engine never owns or deletes a listener.
//
// Calls arrive on the main thread, in the order the events happen. A listener may read anything the
// engine exposes and may keep pointers to the objects it is told about until it hears that they
// left. It must not load scenes, destroy objects, add components or register listeners from inside
// a callback: it records what it wants and does it from its own code between frames (or in
// afterFrame, which runs when every component call of the frame is over).

// Scene objects joining and leaving the loaded scenes, their activation and their placement.
class ObjectListener {
 public:
  virtual ~ObjectListener() = default;
  // The object (and, one call each, every object below it) is now part of a loaded scene: a scene
  // was loaded, or an object was added under one that is.
  virtual void objectEntered(SceneObject&) {}
  // The object is about to leave: its scene is being replaced or it is destroyed. It can still be
  // read; after the call it must not be touched.
  virtual void objectLeaving(SceneObject&) {}
  // Active in hierarchy became true / false.
  virtual void objectActivated(SceneObject&) {}
  virtual void objectDeactivated(SceneObject&) {}
  // Game code placed the object: its position or rotation was set (SceneObject::setPosition,
  // setRotation). Not called for the values scene data gives at load.
  virtual void objectPlaced(SceneObject&) {}
};

// The frame loop and scene changes.
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  // A scene became the active one; its objects have entered already.
  virtual void sceneActivated(int /*buildIndex*/, const std::string& /*name*/) {}
  // After the clock moved and the main-thread queue drained, before any component runs this frame.
  virtual void beforeFrame(Engine&) {}
  // After every component call, DelayedCall, routine step and scene change of the frame, and
  // after the store has ended the frame.
  virtual void afterFrame(Engine&) {}
};

}  // namespace engine
