/*
 * Gives tests a component that records what the engine did to it, JSON scenes to place it in, and
 * host settings that tie the two together. Engine calls change the component's counters and
 * last-seen strings, and bind makes those readable by name beside its fields and operations.
 * probeHostSettings hands registerProbe to the host. The names in bind, registerProbe and the
 * scene JSON have to stay in step, since they meet as plain strings.
 */
#pragma once

// Shared by the runner's tests: a tiny component class and its scenes, and host settings on a test
// folder, so the runner can be tried without the game's own scenes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/FieldCodec.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "tests/unit/TestWorld.h"

namespace script::testing {

// A component that shows what reached it: fields of each kind a script names, operations of each
// argument kind, and counters of the engine's calls.
class Probe : public engine::Component {
 public:
  int count = 0;
  float speed = 1.0f;
  engine::Vec3 offset;
  std::string label;
  engine::SceneObject* target = nullptr;
  std::vector<engine::SceneObject*> items;
  engine::ButtonRef button;
  std::vector<int> numbers;
  // One value for the whole process, not per Probe, so it would carry over from one scene or test
  // to the next unless the callback given to resetStatics sets it back to 0.
  static inline int shared = 0;

  int frames = 0;
  int pokes = 0;
  std::string lastTag;
  std::string lastDrag;
  int pauses = 0;

  void onFrame() override { ++frames; }
  void onTrigger(engine::TriggerPhase phase, const engine::TriggerContact& contact) override {
    lastTag = std::to_string(static_cast<int>(phase)) + ":" + contact.tag;
  }
  void onPointerDrag(const engine::PointerDrag& drag) override {
    // Both deltas lose their fraction toward zero: deltaX 3.7 and deltaY -0.5 end as "3,0" after
    // the phase number and the colon.
    lastDrag = std::to_string(static_cast<int>(drag.phase)) + ":" +
               std::to_string(static_cast<int>(drag.deltaX)) + "," +
               std::to_string(static_cast<int>(drag.deltaY));
  }
  // Packs two counts in one number: a pause adds 1 and a resume 10, so one of each gives 11 and
  // two pauses with one resume 12. The digits stay apart up to nine pauses.
  void onAppPause(bool paused) override { pauses += paused ? 1 : 10; }

  void poke() { ++pokes; }
  void add(int n) { count += n; }
  void say(const std::string& text) {
    label = text;
    engine().log().info("Probe says " + text);
  }
  void save(int value) { engine().store().write("Saved", value); }
  // 1 is the zero-based place of Menu in the scene list of probeHostSettings, so the two have to
  // change together.
  void goMenu() { engine().scenes().load(1); }
  void openSite() { engine().device().openUrl("https://example.org/" + label); }

  static void bind(engine::Binder<Probe>& b) {
    b.field("count", &Probe::count)
        .field("speed", &Probe::speed)
        .field("offset", &Probe::offset)
        .field("label", &Probe::label)
        .field("target", &Probe::target)
        .field("items", &Probe::items)
        .field("button", &Probe::button)
        .field("numbers", &Probe::numbers)
        .staticField("shared", &Probe::shared)
        .property("frames", [](const Probe& p) { return nlohmann::json(p.frames); })
        .property("pokes", [](const Probe& p) { return nlohmann::json(p.pokes); })
        .property("lastTag", [](const Probe& p) { return nlohmann::json(p.lastTag); })
        .property("lastDrag", [](const Probe& p) { return nlohmann::json(p.lastDrag); })
        .property("pauses", [](const Probe& p) { return nlohmann::json(p.pauses); })
        .property("ram", [](const Probe& p) { return nlohmann::json(p.engine().device().systemMemoryMB); })
        .property("online", [](const Probe& p) { return nlohmann::json(p.engine().device().online()); })
        .property("pointer",
                  [](const Probe& p) {
                    const auto& in = p.engine().input();
                    return nlohmann::json::array({in.pointerHeld(), in.axis("Mouse X"), in.axis("Mouse Y")});
                  })
        .op("poke", &Probe::poke)
        .op("add", &Probe::add)
        .op("say", &Probe::say)
        .op("save", &Probe::save)
        .op("goMenu", &Probe::goMenu)
        .op("openSite", &Probe::openSite)
        .resetStatics([] { shared = 0; });
  }
};

inline void registerProbe(engine::ClassRegistry& registry) {
  registry.add<Probe>("Probe");
}

// The scene most tests play in: a Probe whose references point at a button, an inactive panel and a
// sound source.
inline nlohmann::json probeScene(const std::string& name) {
  // The name is pasted into the JSON text unescaped, so it must hold no quote or backslash. Door
  // and Locked both point at poke on Root's Probe and differ in interactable, so pokes shows
  // whether a click got through.
  return nlohmann::json::parse(R"({
    "name": ")" + name + R"(",
    "objects": [
      {"name": "Root",
       "components": [{"class": "Probe", "fields": {
         "target": "Root/Panel", "items": ["Root/Door", "Root/Panel"], "button": "Root/Door"}}],
       "children": [
         {"name": "Door", "ui": {"kind": "button", "text": "Open",
                                 "onClick": {"object": "Root", "class": "Probe", "op": "poke"}}},
         {"name": "Locked", "ui": {"kind": "button", "text": "Locked", "interactable": false,
                                   "onClick": {"object": "Root", "class": "Probe", "op": "poke"}}},
         {"name": "Panel", "active": false, "ui": {"kind": "panel"},
          "children": [{"name": "Label", "ui": {"kind": "text", "text": "hello"}}]},
         {"name": "Bar", "ui": {"kind": "image", "fill": 0.25}},
         {"name": "Music", "sound": {"clip": "theme", "playOnAwake": false}}
       ]}
    ]})");
}

inline nlohmann::json emptyScene(const std::string& name) {
  // emptyScene("Menu") becomes {"name": "Menu", "objects": [{"name": "MenuRoot"}]}: a brace list
  // of pairs that start with a string turns into an object, and array() makes the list of objects.
  return {{"name", name}, {"objects", nlohmann::json::array({{{"name", name + "Root"}}})}};
}

// Settings for a host on this folder with the Probe class and the scenes Boot and Menu.
inline host::GameHostSettings probeHostSettings(const testworld::TestFolder& folder) {
  host::GameHostSettings s;
  s.assets = folder.assets();
  s.dataDir = folder.data();
  s.logFile = folder.logFile().string();
  s.logToStderr = false;
  s.registerClasses = registerProbe;
  s.scenes = {{"Boot", "Boot.json"}, {"Menu", "Menu.json"}};
  return s;
}

}  // namespace script::testing
