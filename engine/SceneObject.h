#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Camera.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/Route.h"
#include "engine/SoundSource.h"
#include "engine/Traffic.h"
#include "engine/UiElement.h"
#include "engine/Vehicle.h"

namespace engine {

class Component;
class Engine;

// A node of a scene: owns its children and its components. Objects are activated and deactivated
// rather than created and destroyed during play.
class SceneObject {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  std::string tag = "Untagged";
  // Where game code puts the object. Setting either tells the engine's listeners (objectPlaced) once
  // the object is part of a loaded scene; before that (scene data being read, an object being built)
  // the object enters with its place and no one is told.
  Vec3 position() const { return position_; }
  Vec3 rotation() const { return rotation_; }  // Euler angles in degrees
  // Where the object is in the world, and how it is turned: its own place and turn within those of
  // the objects above it (a scene's root holds none).
  Vec3 worldPosition() const;
  Quat worldRotation() const;
  void setPosition(Vec3 position);
  void setRotation(Vec3 rotation);

  // The object's own flag, and whether it and all its parents are active.
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);

  SceneObject* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  SceneObject* child(std::size_t index) const;
  SceneObject* findChild(std::string_view name) const;
  // Path of names below this object, separated by '/'.
  SceneObject* find(std::string_view path);
  std::string path() const;
  SceneObject& addChild(std::unique_ptr<SceneObject> child);
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

  // Optional parts, present when the scene data gives them.
  std::optional<UiElement> ui;
  std::optional<SoundSource> sound;
  std::optional<RigidBody> body;
  std::optional<Walker> walker;
  std::optional<TriggerVolume> trigger;
  std::optional<Visual> visual;
  std::optional<VehicleController> vehicle;
  std::optional<Camera> camera;
  // A level's road and land (engine/Route.h); the loader builds its terrain and mesh.
  std::optional<Route> route;
  // A traffic car's drive (engine/Traffic.h): set by game code, never by scene data.
  std::optional<TrafficDrive> traffic;

  Component& addComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_) {
      if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
    }
    return nullptr;
  }
  Component* getComponent(std::string_view className) const;

  bool destroyed() const { return destroyed_; }
  bool survivesSceneChanges() const { return survives_; }
  Engine& engine() const { return engine_; }

 private:
  friend class Engine;
  friend class SceneManager;
  void refreshActiveInHierarchy(bool parentActive);

  Engine& engine_;
  std::string name_;
  Vec3 position_;
  Vec3 rotation_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // false until the object joins a loaded scene
  bool destroyed_ = false;
  bool survives_ = false;
  bool inScene_ = false;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
