/*
 * Keeps the object tree and tells the engine when something in it changes. Each node owns its
 * children and components, while parent links are plain pointers used for paths, world transforms
 * and active state. Activity flows downwards from a changed node, and additions to a live node are
 * announced once they are linked in.
 */
#include "engine/SceneObject.h"

#include "engine/Component.h"
#include "engine/Engine.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Outside a scene only the flag is stored.
  if (inScene_ && !destroyed_) refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !destroyed_;
  // Children derive their state from this one, so if it is unchanged the subtree needs no visit.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now && camera) camera->activatedAt = engine_.clock().gameTime();
  if (now) {
    engine_.objectActivated(*this);
  } else {
    engine_.objectDeactivated(*this);
  }
  // By index: a lifecycle moment may add children while we walk.
  for (std::size_t i = 0; i < children_.size(); ++i)
    children_[i]->refreshActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::setPosition(Vec3 position) {
  position_ = position;
  engine_.objectPlaced(*this);
}

void SceneObject::setRotation(Vec3 rotation) {
  rotation_ = rotation;
  engine_.objectPlaced(*this);
}

SceneObject* SceneObject::child(std::size_t index) const {
  return index < children_.size() ? children_[index].get() : nullptr;
}

SceneObject* SceneObject::findChild(std::string_view childName) const {
  for (const auto& c : children_) {
    if (c->name_ == childName && !c->destroyed_) return c.get();
  }
  return nullptr;
}

// For "a/b" the first pass finds child "a" and leaves "b", the second finds "b" and empties the
// path. An empty path gives null, not this object.
SceneObject* SceneObject::find(std::string_view path) {
  SceneObject* current = this;
  while (current && !path.empty()) {
    const auto slash = path.find('/');
    current = current->findChild(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return current == this ? nullptr : current;
}

std::string SceneObject::path() const {
  if (!parent_) return name_;
  std::string out = name_;
  // The root's name is left out, so the result can be passed to find on the root.
  for (const SceneObject* p = parent_; p && p->parent_; p = p->parent_) out = p->name_ + "/" + out;
  return out;
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  // Taken before the engine is told, since entering may add more children and change what back()
  // returns. The object is on the heap, so the reference survives the vector growing.
  SceneObject& added = *children_.back();
  if (inScene_) engine_.enterScene(added);
  return added;
}

Component& SceneObject::addComponent(std::unique_ptr<Component> component) {
  // Set first, so the component knows its object when the engine hears of it.
  component->object_ = this;
  components_.push_back(std::move(component));
  Component& added = *components_.back();
  // On an object of a live scene the component joins at once, as if the scene data had made it.
  if (inScene_) engine_.componentAdded(added);
  return added;
}

Component* SceneObject::getComponent(std::string_view className) const {
  for (const auto& c : components_) {
    if (c->className() == className) return c.get();
  }
  return nullptr;
}

Vec3 SceneObject::worldPosition() const {
  Vec3 at = position_;
  for (const SceneObject* p = parent(); p && p->parent(); p = p->parent()) {
    // Each parent turns the offset before adding its own position. With an unturned parent at (10,
    // 0, 0), a child at (1, 0, 0) ends at (11, 0, 0).
    at = p->position_ + Quat::fromEuler(p->rotation_).rotate(at);
  }
  return at;
}

Quat SceneObject::worldRotation() const {
  Quat turn = Quat::fromEuler(rotation_);
  // The parent's turn goes on the left, so it applies after the child's own.
  for (const SceneObject* p = parent(); p && p->parent(); p = p->parent())
    turn = Quat::fromEuler(p->rotation_) * turn;
  return turn;
}

}  // namespace engine
