#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "tests/unit/TestWorld.h"

namespace engine::testing {

// What the test components saw, in the order they saw it, with the frame it happened in.
class Journal {
 public:
  struct Entry {
    std::string who;
    std::string what;
    std::int64_t frame;
  };

  void add(std::string who, std::string what, std::int64_t frame) {
    entries_.push_back({std::move(who), std::move(what), frame});
  }
  // "who.what" for every entry, or only those whose `what` is among `kinds` when it is given.
  std::vector<std::string> lines(const std::vector<std::string>& kinds = {}) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
      if (kinds.empty() || std::find(kinds.begin(), kinds.end(), e.what) != kinds.end()) {
        out.push_back(e.who + "." + e.what);
      }
    }
    return out;
  }
  // "who.what" for the entries of these components only.
  std::vector<std::string> linesOf(const std::vector<std::string>& whos) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
      if (std::find(whos.begin(), whos.end(), e.who) != whos.end()) out.push_back(e.who + "." + e.what);
    }
    return out;
  }
  std::vector<std::string> of(const std::string& who) const {
    std::vector<std::string> out;
    for (const auto& e : entries_) {
      if (e.who == who) out.push_back(e.what);
    }
    return out;
  }
  std::vector<std::int64_t> framesOf(const std::string& who, const std::string& what) const {
    std::vector<std::int64_t> out;
    for (const auto& e : entries_) {
      if (e.who == who && e.what == what) out.push_back(e.frame);
    }
    return out;
  }
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
};

// A component that writes every lifecycle moment and operation into the world's journal under its
// label, and runs what the test hangs on an operation or on its frames.
class Probe : public Component {
 public:
  std::string label;
  bool keep = false;
  SceneObject* target = nullptr;
  float amount = 0;
  // Set by the test: runs inside the named operation ("Ping", "Pong", "Beep", "Take", "Say") or frame.
  std::map<std::string, std::function<void(Probe&)>> on;
  std::function<void(Probe&)> eachFrame;
  bool recordFrames = true;
  // Class-wide fields that scene data may set.
  static inline int shared = 0;
  static inline SceneObject* anchor = nullptr;

  static void bind(Binder<Probe>& b) {
    b.field("label", &Probe::label)
        .field("keep", &Probe::keep)
        .field("target", &Probe::target)
        .field("amount", &Probe::amount)
        .staticField("shared", &Probe::shared)
        .staticField("anchor", &Probe::anchor)
        .resetStatics([] {
          shared = 0;
          anchor = nullptr;
        })
        .op("Ping", &Probe::Ping)
        .op("Pong", &Probe::Pong)
        .op("Beep", &Probe::Beep)
        .op("Take", &Probe::Take)
        .op("Say", &Probe::Say);
  }

  void onCreate() override {
    note("create");
    if (keep) engine().keepAcrossScenes(object());
  }
  void onActivate() override { note("activate"); }
  void onStart() override { note("start"); }
  void onFrame() override {
    if (recordFrames) note("frame");
    if (eachFrame) eachFrame(*this);
  }
  void onDeactivate() override { note("deactivate"); }
  void onTrigger(TriggerPhase phase, const TriggerContact& contact) override {
    static const char* names[] = {"enter", "stay", "exit"};
    note(std::string("trigger-") + names[static_cast<int>(phase)] + ":" + contact.tag);
  }
  void onAppPause(bool paused) override { note(paused ? "background" : "return"); }
  // The hook "fall" runs with `fallen` set to the object that fell.
  void onFall(SceneObject& object) override {
    fallen = &object;
    fire("fall:" + object.name(), "fall");
  }
  SceneObject* fallen = nullptr;

  void Ping() { fire("Ping"); }
  void Pong() { fire("Pong"); }
  void Beep() { fire("Beep"); }
  void Take(int value) { fire("Take:" + std::to_string(value), "Take"); }
  void Say(const std::string& text) { fire("Say:" + text, "Say"); }

  void note(const std::string& what) {
    engine().services().get<Journal>()->add(label, what, engine().clock().frameCount());
  }

 private:
  void fire(const std::string& what, const std::string& hook = {}) {
    note(what);
    auto it = on.find(hook.empty() ? what : hook);
    if (it != on.end()) it->second(*this);
  }
};

// A second class, so searches by class have something to tell apart.
class Other : public Component {
 public:
  static void bind(Binder<Other>&) {}
};

struct SceneFile {
  std::string name;
  std::string json;
};

// The test world with the Probe and Other classes and the scene list in the given order (file
// "<name>.json"), the journal provided as a service.
// Components note into the journal while the engine takes them down, so it outlives the world.
struct JournalHolder {
  Journal journal_;
};

class ProbeWorld : private JournalHolder, public testworld::TestWorld {
 public:
  explicit ProbeWorld(const std::vector<SceneFile>& scenes) : TestWorld(setup(scenes)) {
    engine().services().provide(&journal_);
  }

  Journal& journal() { return journal_; }
  Probe& probe(const std::string& path) { return component<Probe>(path); }

 private:
  static testworld::WorldSetup setup(const std::vector<SceneFile>& scenes) {
    testworld::WorldSetup s;
    s.registerClasses = [](ClassRegistry& registry) {
      registry.add<Probe>("Probe");
      registry.add<Other>("Other");
    };
    s.scenes.emplace();
    for (const auto& scene : scenes) {
      s.scenes->push_back({scene.name, scene.name + ".json"});
      s.sceneFiles.emplace(scene.name, scene.json);
    }
    return s;
  }
};

// One object named `name` with a Probe labelled the same, as scene data; `fields` and `keys` add
// Probe fields and object keys ("\"keep\": true", "\"active\": false").
inline std::string probeObject(const std::string& name, const std::string& keys = "",
                               const std::string& fields = "") {
  return R"({"name": ")" + name + R"(", "components": [{"class": "Probe", "fields": {"label": ")" + name +
         "\"" + (fields.empty() ? "" : ", " + fields) + "}}]" + (keys.empty() ? "" : ", " + keys) + "}";
}

// A scene file holding these objects.
inline std::string sceneOf(const std::vector<std::string>& objects) {
  std::string out = R"({"objects": [)";
  for (std::size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + objects[i];
  return out + "]}";
}

}  // namespace engine::testing
