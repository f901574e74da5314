#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/AddressSet.h"
#include "engine/BusTable.h"
#include "engine/Clock.h"
#include "engine/Device.h"
#include "engine/EngineListeners.h"
#include "engine/Graphics.h"
#include "engine/Input.h"
#include "engine/MainThreadQueue.h"
#include "engine/OperationArg.h"
#include "engine/Physics.h"
#include "engine/RunSettings.h"
#include "engine/SceneManager.h"
#include "engine/Scheduler.h"
#include "engine/ScreenOverlay.h"
#include "engine/Services.h"
#include "engine/UiElement.h"
#include "engine/UiFocus.h"

namespace engine {

class ClassRegistry;
class Component;
class Log;
class ProgressStore;
class SceneObject;
struct ClassInfo;
struct PointerDrag;

struct EngineSettings {
  std::filesystem::path assets;   // holds scenes/ and config/
  std::filesystem::path dataDir;  // the save and everything kept beside it
  std::vector<SceneInfo> scenes;
};

// The runtime: one frame loop that calls the components at fixed moments. Owns the scenes, the
// clock, the scheduler, the save store and the engine's data of the device, input, audio and graphics.
// What a layer outside the engine (the host's modules, physics, window) may call, and when, is told
// at the top of engine/EngineListeners.h.
class Engine {
 public:
  Engine(const ClassRegistry& registry, Log& log, EngineSettings settings);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  const ClassRegistry& registry() const { return registry_; }
  Log& log() { return log_; }
  Clock& clock() { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  MainThreadQueue& mainThread() { return mainThread_; }
  SceneManager& scenes() { return scenes_; }
  ProgressStore& store() { return *store_; }
  Device& device() { return device_; }
  Input& input() { return input_; }
  Graphics& graphics() { return graphics_; }
  Services& services() { return services_; }
  const EngineSettings& settings() const { return settings_; }
  RunSettings& run() { return run_; }
  // What the ads SDK has on the screen, between the host's ad module and the window.
  ScreenOverlay& screenOverlay() { return screenOverlay_; }
  // The key and controller focus over the UI's buttons, which the window drives.
  UiFocus& focus() { return focus_; }
  // The garage's buses: set by the host before the boot scene, read by game code and the window.
  BusTable& buses() { return buses_; }
  const BusTable& buses() const { return buses_; }

  // The master volume of all game audio.
  float masterVolume = 1.0f;

  // Reads every scene file of the list; throws SceneDataError for the first bad one.
  void checkScenes() const { scenes_.checkAllScenes(); }
  // Loads the boot scene (build index 0) at once.
  void start();
  // One frame: the clock moves by `realDelta` (not on the very first frame), then queued work, the
  // frame listeners' beforeFrame, scene starts, frames, due DelayedCalls, routine steps, the end of
  // the frame, and their afterFrame.
  void runFrame(double realDelta = Clock::kHeadlessFrame);
  // Set when a scene failed to load during play; the program should stop.
  bool failed() const { return failed_; }

  // Listeners of outside layers; the caller owns them. Adding one twice or removing one that is not
  // there does nothing. Safe from inside any callback: a listener removed while an event is being
  // told hears nothing more, even of that event; one added then hears the next event on.
  void addListener(ObjectListener& listener) { objectListeners_.add(listener); }
  void removeListener(ObjectListener& listener) { objectListeners_.remove(listener); }
  void addListener(FrameListener& listener) { frameListeners_.add(listener); }
  void removeListener(FrameListener& listener) { frameListeners_.remove(listener); }

  // Reports from the platform (window, physics, or a play script), made between frames or from a
  // frame listener, never from inside a component's callback: they call components at once.
  void reportAppPause(bool paused);
  void reportTrigger(SceneObject& receiver, TriggerPhase phase, const TriggerContact& contact);
  void reportDrag(SceneObject& target, const PointerDrag& drag);
  // The object fell off the world (the physics found it far below the lowest ground of the level):
  // every live component of an active object hears it, and game code that knows where the object
  // can go on puts it there. Told once a fall; the physics holds the object where it is until then.
  void reportFall(SceneObject& fallen);
  // Presses a button as a player would: only an active, interactable button runs its calls.
  bool tap(SceneObject& button);
  // A finger goes down on a button and stays (its onPress calls), or lets go (its onRelease calls);
  // the same rule as tap decides whether the button hears it.
  bool press(SceneObject& button);
  bool release(SceneObject& button);

  // Trigger overlaps: the engine keeps which objects are inside which trigger volume, fed by the enter
  // and stay reports that name the other object (an exit report ends the overlap). An object that is
  // deactivated or goes away while inside a volume reports its exit to that volume: the engine is the
  // one place that does so, after the call that deactivated it has returned.
  bool overlapping(const SceneObject& receiver, const SceneObject& other) const;

  void destroy(SceneObject& object);
  // The object (with its children) is kept when the scene changes.
  void keepAcrossScenes(SceneObject& object);

  // Components of loaded scenes and kept objects, in creation order; destroyed ones left out.
  std::vector<Component*> components(std::string_view className) const;
  template <class T>
  T* findComponent() const {
    for (Component* c : components_) {
      if (auto* typed = dynamic_cast<T*>(c); typed && isLive(*c) && isActive(*c)) return typed;
    }
    return nullptr;
  }
  bool runOperation(Component& component, std::string_view operation, const OperationArg& arg = {});

  // Field values that replace the scene data's for every component of a class, in every scene.
  void overrideField(const std::string& className, const std::string& field, nlohmann::json value);
  const nlohmann::json* fieldOverride(std::string_view className, std::string_view field) const;
  const std::map<std::string, nlohmann::json, std::less<>>* fieldOverrides(std::string_view className) const;

 private:
  // Registered listeners of one kind. Telling an event walks the entries there when it began;
  // removal during that walk only blanks the entry, so no listener is skipped or told twice.
  template <class L>
  class Listeners {
   public:
    void add(L& listener) {
      if (std::find(list_.begin(), list_.end(), &listener) == list_.end()) list_.push_back(&listener);
    }
    void remove(L& listener) {
      auto it = std::find(list_.begin(), list_.end(), &listener);
      if (it == list_.end()) return;
      if (telling_ > 0) {
        *it = nullptr;
      } else {
        list_.erase(it);
      }
    }
    template <class Call>
    void tell(Call&& call) {
      if (list_.empty()) return;
      ++telling_;
      struct Done {
        Listeners& self;
        ~Done() {
          if (--self.telling_ == 0) std::erase(self.list_, nullptr);
        }
      } done{*this};
      const std::size_t count = list_.size();
      for (std::size_t i = 0; i < count; ++i) {
        if (L* listener = list_[i]) call(*listener);
      }
    }
    void clear() { list_.clear(); }

   private:
    std::vector<L*> list_;
    int telling_ = 0;
  };

  // Scene-building hooks: the scene manager, scene objects and the scene loader call these as the
  // object tree changes; no one else may.
  friend class SceneManager;
  friend class SceneObject;
  friend class SceneLoader;
  std::unique_ptr<Component> createComponent(const ClassInfo& info);
  void componentAdded(Component& component);
  void objectActivated(SceneObject& object);
  void objectDeactivated(SceneObject& object);
  void objectPlaced(SceneObject& object);
  void enterScene(SceneObject& top);
  void leaveScene(SceneObject& root, const std::vector<SceneObject*>& kept);
  void sceneActivated(int buildIndex, const std::string& name);
  void markFailed() { failed_ = true; }

  struct Overlap {
    SceneObject* receiver;
    SceneObject* other;
  };
  // The exits owed for objects deactivated inside a volume, told once the outermost report, tap,
  // operation or frame step that caused them is done.
  void deliverOwedExits();
  // Runs `step` as one outermost step: exits owed by deactivations during it are told once it is done
  // (at once if it is itself the outermost), never in the middle of a component's call.
  template <class F>
  void outermostStep(F&& step) {
    ++reportDepth_;
    step();
    --reportDepth_;
    deliverOwedExits();
  }
  bool runCalls(SceneObject& button, const std::vector<BoundCall>& calls);
  bool listens(const SceneObject& button) const;

  static bool isLive(const Component& c);
  static bool isActive(const Component& c);
  void startPass();
  void framePass();
  void collectDestroyed(SceneObject& object, std::vector<const Component*>& components,
                        std::vector<const SceneObject*>& objects);
  // References that lead to these objects read as none from now on.
  void clearReferencesTo(const AddressSet<SceneObject>& gone);
  void freeDestroyed();
  // Marks the subtree destroyed; `leaving` gets the objects not marked before, a parent before its children.
  static void markDestroyed(SceneObject& top, std::vector<SceneObject*>& leaving);
  // Tells the listeners about objects whose `destroyed_` this call has just set, a parent before its
  // children, while every one of them can still be read.
  void tellLeaving(const std::vector<SceneObject*>& leaving);

  const ClassRegistry& registry_;
  Log& log_;
  EngineSettings settings_;
  Clock clock_;
  Scheduler scheduler_;
  MainThreadQueue mainThread_;
  Device device_;
  Input input_;
  Graphics graphics_;
  Services services_;
  std::unique_ptr<ProgressStore> store_;
  std::map<std::string, std::map<std::string, nlohmann::json, std::less<>>, std::less<>> overrides_;
  std::vector<Component*> components_;  // every component that exists, in creation order
  std::vector<SceneObject*> toDestroy_;
  RunSettings run_;
  ScreenOverlay screenOverlay_;
  UiFocus focus_;
  BusTable buses_;
  std::vector<Overlap> overlaps_;
  std::vector<Overlap> owedExits_;
  int reportDepth_ = 0;
  Listeners<ObjectListener> objectListeners_;
  Listeners<FrameListener> frameListeners_;
  bool firstFrame_ = true;
  bool failed_ = false;
  // Declared last: its objects' components call back into the members above while they go away.
  SceneManager scenes_;
};

}  // namespace engine
