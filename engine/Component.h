#pragma once

#include <string>
#include <string_view>

#include "engine/Physics.h"

namespace engine {

class Engine;
class SceneObject;
class StepRoutine;
struct ClassInfo;

enum class DragPhase { Begin, Drag, End };

struct PointerDrag {
  DragPhase phase = DragPhase::Drag;
  float deltaX = 0, deltaY = 0;
};

// A scene component. The engine calls its lifecycle moments; scene data sets its registered fields;
// buttons, DelayedCalls and play scripts run its registered operations by name.
class Component {
 public:
  virtual ~Component();

  SceneObject& object() const { return *object_; }
  Engine& engine() const;
  const ClassInfo& classInfo() const { return *classInfo_; }
  const std::string& className() const;
  // Destroyed components (and those of destroyed objects) get no further calls.
  bool alive() const;

  // Lifecycle moments, in the order the engine calls them.
  virtual void onCreate() {}
  virtual void onActivate() {}
  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onDeactivate() {}
  virtual void onTrigger(TriggerPhase, const TriggerContact&) {}
  virtual void onAppPause(bool /*paused*/) {}
  virtual void onPointerDrag(const PointerDrag&) {}

  // DelayedCall: runs the registered no-argument operation `name` after `delay` seconds of game time.
  void invoke(std::string_view name, double delay);
  void cancelInvoke(std::string_view name);
  void cancelAllInvokes();
  bool isInvoking(std::string_view name) const;

  // StepRoutine: its first step runs at once.
  void startRoutine(StepRoutine routine);
  void stopAllRoutines();

  // Runs a registered operation by name (what buttons, DelayedCalls and scripts do).
  bool runOperation(std::string_view name);

 private:
  friend class Engine;
  friend class ClassRegistry;
  friend class SceneObject;
  SceneObject* object_ = nullptr;
  const ClassInfo* classInfo_ = nullptr;
  bool created_ = false;
  bool started_ = false;
};

}  // namespace engine
