/*
 * Runs the game's components through a fixed frame and keeps the engine's lists in step with the
 * object tree. runFrame makes the passes over components_, a flat list of raw pointers filled by
 * enterScene and componentAdded. Destruction has two stages: destroy marks a subtree and queues
 * it, and freeDestroyed drops every pointer to it near the end of the frame before releasing the
 * memory. Deactivating an object inside a trigger volume queues an exit, which deliverOwedExits
 * tells when no outermost step is running.
 */
#include "engine/Engine.h"

#include <algorithm>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"

namespace engine {

// The parameter is moved into settings_, so the initializers after it read settings_. This relies
// on settings_ being declared before store_ and scenes_, since members are initialized in
// declaration order.
Engine::Engine(const ClassRegistry& registry, Log& log, EngineSettings settings)
    : registry_(registry),
      log_(log),
      settings_(std::move(settings)),
      scheduler_(clock_, log_),
      store_(std::make_unique<ProgressStore>(settings_.dataDir, log_)),
      scenes_(*this, settings_.scenes) {
  // Class-wide state of the game's components belongs to one run of the engine.
  registry_.resetStatics();
}

Engine::~Engine() {
  // Objects go before the services their components may still reach from destructors. Listeners
  // are not told: the layers that own them may already be on their way out.
  objectListeners_.clear();
  frameListeners_.clear();
  // An empty keep list, so that even objects marked to survive scene changes leave here.
  std::vector<SceneObject*> none;
  leaveScene(scenes_.keptRoot(), none);
  leaveScene(scenes_.sceneRoot(), none);
}

void Engine::start() {
  scenes_.loadFirst(0);
}

void Engine::runFrame(double realDelta) {
  // The first frame moves the clock by zero whatever the caller passes, so time spent before the
  // loop began does not count as play.
  clock_.advance(firstFrame_ ? 0.0 : realDelta);
  firstFrame_ = false;
  mainThread_.drain();
  // Exits owed by deactivations made between frames come before anything of this frame.
  deliverOwedExits();
  frameListeners_.tell([this](FrameListener& l) { l.beforeFrame(*this); });
  // Each pass is one outermost step: the exits it caused are told once it is done.
  outermostStep([this] { startPass(); });
  // A step separate from the start pass: exits caused by an onStart are told before the first
  // onFrame of this frame.
  outermostStep([this] { framePass(); });
  outermostStep([this] { scheduler_.runDueCalls(); });
  outermostStep([this] { scheduler_.stepRoutines(); });
  // Memory is released only after the passes, since their snapshots hold raw pointers and destroy
  // merely marks.
  freeDestroyed();
  scenes_.endOfFrame();
  input_.endFrame();
  store_->endFrame();
  frameListeners_.tell([this](FrameListener& l) { l.afterFrame(*this); });
}

bool Engine::isLive(const Component& c) {
  return c.alive();
}

bool Engine::isActive(const Component& c) {
  return c.object().activeInHierarchy();
}

void Engine::startPass() {
  // A snapshot: components that appear during the pass start next frame.
  const std::vector<Component*> snapshot = components_;
  for (Component* c : snapshot) {
    // A component on an inactive object stays unstarted and is tried again each frame until its
    // object is active.
    if (!c->started_ && c->alive() && c->object().activeInHierarchy()) {
      c->started_ = true;
      c->onStart();
    }
  }
}

void Engine::framePass() {
  const std::vector<Component*> snapshot = components_;
  for (Component* c : snapshot) {
    // All three are checked at the component's turn, as an earlier onFrame may have destroyed or
    // deactivated it. One whose object is first activated during this pass is not started yet, so
    // it waits for the next frame's start pass.
    if (c->started_ && c->alive() && c->object().activeInHierarchy()) c->onFrame();
  }
}

void Engine::reportAppPause(bool paused) {
  const std::vector<Component*> snapshot = components_;
  for (Component* c : snapshot) {
    if (c->alive() && c->object().activeInHierarchy()) c->onAppPause(paused);
  }
}

void Engine::reportTrigger(SceneObject& receiver, TriggerPhase phase, const TriggerContact& contact) {
  if (!receiver.activeInHierarchy()) return;
  // An inactive volume or collider touches nothing; only its owed exit is still told.
  if (contact.other && !contact.other->activeInHierarchy() && phase != TriggerPhase::Exit) return;
  if (SceneObject* other = contact.other) {
    auto it = std::find_if(overlaps_.begin(), overlaps_.end(),
                           [&](const Overlap& o) { return o.receiver == &receiver && o.other == other; });
    // The pair is updated before the components hear of it, so overlapping() already gives the new
    // answer inside onTrigger. A Stay for an unknown pair records it just as an Enter does, and a
    // pair is never recorded twice. An Exit for an unknown pair is still told.
    if (phase == TriggerPhase::Exit) {
      if (it != overlaps_.end()) overlaps_.erase(it);
    } else if (it == overlaps_.end() && other->activeInHierarchy()) {
      overlaps_.push_back({&receiver, other});
    }
  }
  outermostStep([&] {
    // Copied, because an onTrigger may add components to the receiver and so move its list.
    std::vector<Component*> targets;
    for (const auto& c : receiver.components()) targets.push_back(c.get());
    for (Component* c : targets) {
      if (c->alive()) c->onTrigger(phase, contact);
    }
  });
}

bool Engine::overlapping(const SceneObject& receiver, const SceneObject& other) const {
  return std::any_of(overlaps_.begin(), overlaps_.end(),
                     [&](const Overlap& o) { return o.receiver == &receiver && o.other == &other; });
}

void Engine::deliverOwedExits() {
  // Inside a running step the exits stay queued; the step that brings the depth back to zero tells
  // them.
  if (reportDepth_ > 0) return;
  while (!owedExits_.empty()) {
    const Overlap owed = owedExits_.front();
    // Removed before it is told, because reportTrigger ends in outermostStep, which calls this
    // method again. With exits A and B queued, telling A drains B in the nested call, and this
    // loop then finds the queue empty. Left in place, A would be told again and again.
    owedExits_.erase(owedExits_.begin());
    reportTrigger(*owed.receiver, TriggerPhase::Exit, TriggerContact{owed.other, owed.other->tag});
  }
}

void Engine::reportFall(SceneObject& fallen) {
  if (!fallen.activeInHierarchy()) return;
  outermostStep([&] {
    const std::vector<Component*> snapshot = components_;
    for (Component* c : snapshot) {
      if (c->alive() && c->object().activeInHierarchy()) c->onFall(fallen);
    }
  });
}

// Not an outermost step: an exit owed by a drag handler waits for the next outermost step or the
// start of the next frame.
void Engine::reportDrag(SceneObject& target, const PointerDrag& drag) {
  if (!target.activeInHierarchy()) return;
  std::vector<Component*> targets;
  for (const auto& c : target.components()) targets.push_back(c.get());
  for (Component* c : targets) {
    if (c->alive()) c->onPointerDrag(drag);
  }
}

bool Engine::listens(const SceneObject& button) const {
  return button.activeInHierarchy() && button.ui && button.ui->kind == UiKind::Button &&
         button.ui->interactable;
}

bool Engine::tap(SceneObject& button) {
  if (!listens(button)) return false;
  return runCalls(button, button.ui->onClick);
}

bool Engine::press(SceneObject& button) {
  if (!listens(button)) return false;
  return runCalls(button, button.ui->onPress);
}

bool Engine::release(SceneObject& button) {
  if (!listens(button)) return false;
  return runCalls(button, button.ui->onRelease);
}

bool Engine::runCalls(SceneObject& button, const std::vector<BoundCall>& bound) {
  // Copied, since an operation may change the button's own lists while they are being walked.
  const std::vector<BoundCall> calls = bound;
  for (const BoundCall& call : calls) {
    // Looked up just before each call, so a call sees what the earlier ones did to the scene. A
    // missing target is logged and the remaining calls still run.
    SceneObject* target = scenes_.findObject(call.objectPath);
    Component* component = target ? target->getComponent(call.className) : nullptr;
    if (!component || !component->alive()) {
      log_.error("button \"" + button.path() + "\": no " + call.className + " on \"" + call.objectPath +
                 "\"");
      continue;
    }
    runOperation(*component, call.operation, call.arg);
  }
  // True means the button heard the touch, not that its calls succeeded.
  return true;
}

bool Engine::runOperation(Component& component, std::string_view operation, const OperationArg& arg) {
  const OperationInfo* op = component.classInfo().operation(operation);
  if (!op) {
    log_.error(component.className() + " has no operation \"" + std::string(operation) + "\"");
    return false;
  }
  outermostStep([&] { op->call(component, arg); });
  return true;
}

void Engine::destroy(SceneObject& object) {
  if (object.destroyed_) return;
  // Deactivation comes before marking, so the components are told while the object still counts as
  // alive.
  if (object.activeInHierarchy_) {
    object.activeSelf_ = false;
    object.refreshActiveInHierarchy(false);
  }
  std::vector<SceneObject*> leaving;
  markDestroyed(object, leaving);
  toDestroy_.push_back(&object);
  tellLeaving(leaving);
}

void Engine::keepAcrossScenes(SceneObject& object) {
  object.survives_ = true;
}

std::vector<Component*> Engine::components(std::string_view className) const {
  std::vector<Component*> out;
  for (Component* c : components_) {
    // Matches the exact class name, and includes components on inactive objects, which
    // findComponent leaves out.
    if (c->alive() && c->className() == className) out.push_back(c);
  }
  return out;
}

void Engine::overrideField(const std::string& className, const std::string& field, nlohmann::json value) {
  overrides_[className][field] = std::move(value);
}

const nlohmann::json* Engine::fieldOverride(std::string_view className, std::string_view field) const {
  const auto* fields = fieldOverrides(className);
  if (!fields) return nullptr;
  auto it = fields->find(field);
  // Points into overrides_, so the caller must not keep it past a change of that override.
  return it == fields->end() ? nullptr : &it->second;
}

const std::map<std::string, nlohmann::json, std::less<>>* Engine::fieldOverrides(
    std::string_view className) const {
  auto it = overrides_.find(className);
  return it == overrides_.end() ? nullptr : &it->second;
}

std::unique_ptr<Component> Engine::createComponent(const ClassInfo& info) {
  return registry_.create(info);
}

void Engine::componentAdded(Component& component) {
  components_.push_back(&component);
  SceneObject& object = component.object();
  // On an inactive object the component is only listed; objectActivated creates it when the object
  // first becomes active.
  if (object.destroyed_ || !object.activeInHierarchy_) return;
  component.created_ = true;
  component.onCreate();
  // onCreate may have destroyed or deactivated its own object.
  if (!object.destroyed_ && object.activeInHierarchy_) component.onActivate();
}

void Engine::objectActivated(SceneObject& object) {
  // Listeners first, so that whatever the components then do to the object reaches them after this.
  if (object.parent_) objectListeners_.tell([&object](ObjectListener& l) { l.objectActivated(object); });
  // By index, up to the components there now: those that onCreate adds are created by componentAdded.
  const std::size_t count = object.components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = object.components_[i].get();
    if (!c->created_) {
      c->created_ = true;
      c->onCreate();
    }
    // A callback may have ended the activation. The components after this one then stay untouched,
    // and any not yet created get their onCreate at a later activation.
    if (object.destroyed_ || !object.activeInHierarchy_) return;
    c->onActivate();
  }
}

void Engine::objectDeactivated(SceneObject& object) {
  // Its overlaps end: as the other object it owes the volume an exit; as a volume it hears no more.
  std::erase_if(overlaps_, [&](const Overlap& o) {
    // With player P inside volume V the pair is {V, P}. Deactivating P queues the exit for V and
    // drops the pair; deactivating V only drops it.
    if (o.other == &object) owedExits_.push_back(o);
    return o.receiver == &object || o.other == &object;
  });
  if (object.parent_) objectListeners_.tell([&object](ObjectListener& l) { l.objectDeactivated(object); });
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // A component that never had onCreate gets no onDeactivate either.
    if (!c->created_) continue;
    scheduler_.stopRoutines(*c);
    c->onDeactivate();
  }
}

void Engine::objectPlaced(SceneObject& object) {
  // Objects not yet in a loaded scene (being built, by scene data or by code) enter with their place.
  if (!object.inScene_ || object.destroyed_ || !object.parent_) return;
  objectListeners_.tell([&object](ObjectListener& l) { l.objectPlaced(object); });
}

void Engine::sceneActivated(int buildIndex, const std::string& name) {
  frameListeners_.tell([&](FrameListener& l) { l.sceneActivated(buildIndex, name); });
}

void Engine::markDestroyed(SceneObject& top, std::vector<SceneObject*>& leaving) {
  // Some may be marked already (a component's onDeactivate destroyed them first); those have left.
  std::vector<SceneObject*> stack{&top};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->destroyed_) {
      o->destroyed_ = true;
      leaving.push_back(o);
    }
    // Pushed in reverse so that children come off the stack in their own order: a top with
    // children B and C, where B holds D, is visited as top, B, D, C. The walk goes on below
    // objects marked earlier, as children may have been added to them since.
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
}

void Engine::tellLeaving(const std::vector<SceneObject*>& leaving) {
  for (SceneObject* o : leaving) {
    // Only objects that entered leave; the two roots are the engine's, not the scene's.
    if (!o->inScene_ || !o->parent_) continue;
    objectListeners_.tell([o](ObjectListener& l) { l.objectLeaving(*o); });
  }
}

void Engine::enterScene(SceneObject& top) {
  std::vector<SceneObject*> entered;
  std::vector<SceneObject*> stack{&top};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->inScene_ = true;
    if (o->parent_ && !o->destroyed_) entered.push_back(o);
    // The whole subtree is listed before any listener or onCreate runs, so the first callback
    // already finds every component in components_.
    for (auto& c : o->components_) components_.push_back(c.get());
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
  }
  for (SceneObject* o : entered) objectListeners_.tell([o](ObjectListener& l) { l.objectEntered(*o); });
  // Activation comes last, after the listeners know all the objects. A root has no parent and
  // counts as under an active one.
  top.refreshActiveInHierarchy(top.parent_ ? top.parent_->activeInHierarchy_ : true);
}

void Engine::leaveScene(SceneObject& root, const std::vector<SceneObject*>& kept) {
  std::vector<const Component*> goneComponents;
  std::vector<const SceneObject*> leftObjects;
  std::vector<SceneObject*> leaving;
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    // Skips the whole subtree, as its children are never pushed.
    if (std::find(kept.begin(), kept.end(), o) != kept.end()) continue;
    if (o->activeInHierarchy_ && !o->destroyed_) {
      o->activeInHierarchy_ = false;
      objectDeactivated(*o);
    }
    if (!o->destroyed_) leaving.push_back(o);
    o->destroyed_ = true;
    leftObjects.push_back(o);
    for (auto& c : o->components_) goneComponents.push_back(c.get());
    for (auto& child : o->children_) stack.push_back(child.get());
  }
  const AddressSet<Component> gone(std::move(goneComponents));
  const AddressSet<SceneObject> left(std::move(leftObjects));
  // From here on every pointer to the gone objects is dropped while they still exist; this method
  // itself frees nothing.
  tellLeaving(leaving);
  scheduler_.forget(gone);
  std::erase_if(components_, [&](Component* c) { return gone.contains(c); });
  std::erase_if(toDestroy_, [&](SceneObject* o) { return left.contains(o); });
  clearReferencesTo(left);
}

void Engine::clearReferencesTo(const AddressSet<SceneObject>& gone) {
  if (gone.empty()) return;
  const auto involves = [&gone](const Overlap& o) {
    return gone.contains(o.receiver) || gone.contains(o.other);
  };
  std::erase_if(overlaps_, involves);
  std::erase_if(owedExits_, involves);
  const GonePredicate isGone = [&gone](const SceneObject* o) { return gone.contains(o); };
  // Walks the remaining components, so callers must take the gone ones out of components_ first.
  for (Component* c : components_) {
    for (const FieldInfo& f : c->classInfo().fields) {
      if (!f.isStatic && f.clearIf) f.clearIf(c, isGone);
    }
  }
  registry_.clearStaticReferences(isGone);
}

void Engine::collectDestroyed(SceneObject& object, std::vector<const Component*>& components,
                              std::vector<const SceneObject*>& objects) {
  objects.push_back(&object);
  for (auto& c : object.components_) components.push_back(c.get());
  for (auto& child : object.children_) collectDestroyed(*child, components, objects);
}

void Engine::freeDestroyed() {
  if (toDestroy_.empty()) return;
  std::vector<SceneObject*> batch;
  // Swapped out, so that a destroy made while this batch is handled queues for the next call.
  batch.swap(toDestroy_);
  // An object whose ancestor goes too is freed with that ancestor.
  std::unordered_set<SceneObject*> inBatch(batch.begin(), batch.end());
  // With A and its child B both queued, only A stays: erasing A frees B, and reading B's parent_
  // afterwards would touch freed memory.
  std::erase_if(batch, [&](SceneObject* o) {
    for (SceneObject* p = o->parent_; p; p = p->parent_) {
      if (inBatch.contains(p)) return true;
    }
    return false;
  });
  std::vector<const Component*> goneComponents;
  std::vector<const SceneObject*> destroyedObjects;
  for (SceneObject* o : batch) collectDestroyed(*o, goneComponents, destroyedObjects);
  const AddressSet<Component> gone(std::move(goneComponents));
  const AddressSet<SceneObject> goneObjects(std::move(destroyedObjects));
  // Objects added under an object after it was destroyed go with it, and leave now.
  std::vector<SceneObject*> leaving;
  for (SceneObject* o : batch) markDestroyed(*o, leaving);
  tellLeaving(leaving);
  scheduler_.forget(gone);
  std::erase_if(components_, [&](Component* c) { return gone.contains(c); });
  clearReferencesTo(goneObjects);
  for (SceneObject* o : batch) {
    SceneObject* parent = o->parent_;
    if (!parent) continue;
    // The parent owns the child, so this erase frees the subtree. It must follow the clean-up
    // above, which still reads these objects.
    std::erase_if(parent->children_, [o](const auto& child) { return child.get() == o; });
  }
}

}  // namespace engine
