#include "script/BuiltinCommands.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/BoundedJson.h"
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneDataError.h"
#include "engine/SceneObject.h"
#include "host/FieldSettings.h"
#include "host/GameHost.h"
#include "script/CommandTable.h"
#include "script/ScriptContext.h"

namespace script {

namespace {

// A saved key and the 32-bit value to write under it, as `set store` and `store` take them.
std::pair<std::string, std::int32_t> storeEntry(ArgReader& args) {
  std::string key = args.name("the key");
  if (key.empty() || key.size() > engine::ProgressStore::kMaxKeyBytes) {
    args.fail("a key has 1 to " + std::to_string(engine::ProgressStore::kMaxKeyBytes) + " bytes");
  }
  const auto value = static_cast<std::int32_t>(args.integer(
      "the value", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  return {std::move(key), value};
}

// A scene named by its build index (digits) or by its name in the scene list.
int sceneIndex(ArgReader& args) {
  const auto& scenes = args.table().scenes();
  const Token* t = args.peek();
  if (t && !t->quoted && !t->text.empty() && t->text.find_first_not_of("0123456789") == std::string::npos) {
    return static_cast<int>(args.integer("the build index", 0, static_cast<std::int64_t>(scenes.size()) - 1));
  }
  const std::string name = args.name("the scene's build index or name");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    if (scenes[i].name == name) return static_cast<int>(i);
  }
  args.fail("no scene named \"" + name + "\" in the scene list");
}

using engine::SceneObject;
using nlohmann::json;

constexpr double kTolerance = 1e-4;

// A text of the script or the game as a message quotes it: in JSON quotes, cut short when long.
std::string quoted(const std::string& text) {
  return base::excerptOf(json(text));
}
std::string yesNo(bool value) {
  return value ? "true" : "false";
}
std::string number(double value) {
  return fmt::format("{}", value);
}
bool near(double a, double b) {
  return std::fabs(a - b) <= kTolerance;
}

// Scene values against what a script wrote: numbers within the tolerance, everything else exactly.
bool sameValue(const json& found, const json& expected) {
  if (found.is_number() && expected.is_number()) return near(found.get<double>(), expected.get<double>());
  if (found.type() != expected.type()) return false;
  if (found.is_array()) {
    if (found.size() != expected.size()) return false;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (!sameValue(found[i], expected[i])) return false;
    }
    return true;
  }
  if (found.is_object()) {
    if (found.size() != expected.size()) return false;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      auto other = found.find(it.key());
      if (other == found.end() || !sameValue(*other, it.value())) return false;
    }
    return true;
  }
  return found == expected;
}

engine::UiElement& uiOf(ScriptContext& ctx, const ObjectRef& ref) {
  SceneObject& object = ctx.resolve(ref);
  if (!object.ui) ctx.fail(ref.written + " (\"" + object.path() + "\") has no UI element");
  return *object.ui;
}

// The value of a field as a script sees it: the class's own encoding.
json fieldValue(ScriptContext& ctx, const FieldName& name) {
  const engine::Component* owner = name.field->isStatic ? nullptr : &ctx.onlyComponent(*name.cls);
  return name.field->encode(owner);
}

// Checked now, as a scene load would read it, so a value of the wrong kind fails before anything runs.
void checkFieldValue(ArgReader& args, const FieldName& name, const json& value) {
  try {
    host::FieldSettings::check(args.registry(), *name.cls, *name.field, value, "the play script",
                               name.cls->name + "." + name.field->name);
  } catch (const engine::SceneDataError& e) {
    args.fail(e.reason());
  }
}

void addTiming(CommandTable& table) {
  table.add({.phrase = "frames", .usage = "frames N", .compile = [](ArgReader& args) -> Step {
               const auto count = args.integer("the number of frames", 0, kMaxFramesPerLine);
               return [count](ScriptContext& ctx) { ctx.runFrames(count); };
             }});
  table.add({.phrase = "wait", .usage = "wait SECONDS", .compile = [](ArgReader& args) -> Step {
               const double seconds = args.number("the seconds of real time");
               if (seconds < 0) args.fail("a wait cannot be negative");
               if (seconds > kMaxWaitSeconds) {
                 args.fail(fmt::format("a wait is at most {} seconds (an hour), found {}", kMaxWaitSeconds,
                                       seconds));
               }
               const auto count = static_cast<long long>(std::llround(seconds * kFramesPerSecond));
               return [count](ScriptContext& ctx) { ctx.runFrames(count); };
             }});
}

void addActions(CommandTable& table) {
  table.add({.phrase = "call",
             .usage = "call CLASS.OPERATION [INT|\"TEXT\"]",
             .compile = [](ArgReader& args) -> Step {
               const OperationName name = args.operation();
               engine::OperationArg arg;
               switch (name.op->arg) {
                 case engine::OpArg::None:
                   if (!args.atEnd()) args.fail(name.cls->name + "." + name.op->name + " takes no argument");
                   break;
                 case engine::OpArg::Int:
                   arg = engine::OperationArg::of(static_cast<int>(
                       args.integer(name.cls->name + "." + name.op->name + "'s integer argument",
                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
                   break;
                 case engine::OpArg::Text:
                   arg = engine::OperationArg::of(
                       args.text(name.cls->name + "." + name.op->name + "'s text argument"));
                   break;
               }
               return [name, arg](ScriptContext& ctx) {
                 ctx.engine().runOperation(ctx.onlyComponent(*name.cls), name.op->name, arg);
               };
             }});
  table.add({.phrase = "tap", .usage = "tap REF", .compile = [](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               return [ref](ScriptContext& ctx) {
                 SceneObject& object = ctx.resolve(ref);
                 if (!object.ui || object.ui->kind != engine::UiKind::Button) {
                   ctx.fail(ref.written + " (\"" + object.path() + "\") is not a button");
                 }
                 // An inactive or non-interactable button ignores the tap, as it would ignore a finger.
                 ctx.engine().tap(object);
               };
             }});
  table.add({.phrase = "trigger",
             .usage = "trigger " + engine::kTriggerPhaseNames.wordList("|", "|") + " CLASS TAG|from REF",
             .compile = [](ArgReader& args) -> Step {
               const engine::TriggerPhase p = args.choice(engine::kTriggerPhaseNames);
               const engine::ClassInfo* cls = &args.className();
               // "from REF": the other collider is that object, with its own tag; a bare word is a tag.
               const Token* t = args.peek();
               if (t && !t->quoted && t->text == "from" && args.line().tokens.size() > 4) {
                 args.word("from");
                 const ObjectRef other = args.ref();
                 return [cls, p, other](ScriptContext& ctx) {
                   SceneObject& receiver = ctx.onlyComponent(*cls).object();
                   SceneObject& collider = ctx.resolve(other);
                   ctx.engine().reportTrigger(receiver, p, engine::TriggerContact{&collider, collider.tag});
                 };
               }
               const std::string tag = args.name("the tag of the volume");
               return [cls, p, tag](ScriptContext& ctx) {
                 SceneObject& receiver = ctx.onlyComponent(*cls).object();
                 ctx.engine().reportTrigger(receiver, p, engine::TriggerContact{nullptr, tag});
               };
             }});
}

void addPlatformReports(CommandTable& table) {
  table.add({.phrase = "pointer down", .usage = "pointer down", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().input().pressPointer(); };
             }});
  table.add({.phrase = "pointer up", .usage = "pointer up", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().input().releasePointer(); };
             }});
  table.add({.phrase = "pointer move", .usage = "pointer move DX DY", .compile = [](ArgReader& args) -> Step {
               const auto dx = static_cast<float>(args.number("DX"));
               const auto dy = static_cast<float>(args.number("DY"));
               return [dx, dy](ScriptContext& ctx) { ctx.engine().input().movePointer(dx, dy); };
             }});
  const auto drag = [&table](const char* phrase, const char* usage, engine::DragPhase phase, bool moves) {
    table.add({.phrase = phrase, .usage = usage, .compile = [phase, moves](ArgReader& args) -> Step {
                 const ObjectRef ref = args.ref();
                 engine::PointerDrag report{phase, 0, 0};
                 if (moves) {
                   report.deltaX = static_cast<float>(args.number("DX"));
                   report.deltaY = static_cast<float>(args.number("DY"));
                 }
                 return
                     [ref, report](ScriptContext& ctx) { ctx.engine().reportDrag(ctx.resolve(ref), report); };
               }});
  };
  drag("drag begin", "drag begin REF", engine::DragPhase::Begin, false);
  drag("drag move", "drag move REF DX DY", engine::DragPhase::Drag, true);
  drag("drag end", "drag end REF", engine::DragPhase::End, false);

  table.add({.phrase = "app background", .usage = "app background", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().reportAppPause(true); };
             }});
  table.add({.phrase = "app return", .usage = "app return", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().reportAppPause(false); };
             }});
  table.add({.phrase = "net",
             .usage = "net " + engine::kReachabilityNames.wordList("|", "|"),
             .carriesAcrossRestart = true,
             .compile = [](ArgReader& args) -> Step {
               const engine::Reachability r = args.choice(engine::kReachabilityNames);
               return [r](ScriptContext& ctx) { ctx.engine().device().reachability = r; };
             }});
}

void addSettings(CommandTable& table) {
  table.add({.phrase = "set store",
             .usage = "set store KEY INT",
             .time = CommandTime::BeforeStart,
             .compile = [](ArgReader& args) -> Step {
               const auto [key, value] = storeEntry(args);
               return [key, value](ScriptContext& ctx) {
                 ctx.atBoot([&ctx, key, value] { ctx.engine().store().write(key, value); });
               };
             }});
  table.add({.phrase = "set ram",
             .usage = "set ram MB",
             .time = CommandTime::BeforeStart,
             .carriesAcrossRestart = true,
             .compile = [](ArgReader& args) -> Step {
               const auto mb =
                   static_cast<int>(args.integer("the megabytes", 0, std::numeric_limits<int>::max()));
               return [mb](ScriptContext& ctx) { ctx.engine().device().systemMemoryMB = mb; };
             }});
  table.add({.phrase = "set field",
             .usage = "set field CLASS.FIELD VALUE",
             .time = CommandTime::BeforeStart,
             .carriesAcrossRestart = true,
             .compile = [](ArgReader& args) -> Step {
               const FieldName name = args.field();
               const json value = args.jsonValue("the value (JSON)");
               checkFieldValue(args, name, value);
               return [name, value](ScriptContext& ctx) {
                 ctx.engine().overrideField(name.cls->name, name.field->name, value);
               };
             }});
  table.add({.phrase = "restart", .usage = "restart", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.restart(); };
             }});
}

// An expectation on an object that reads one boolean of it.
void addObjectFlag(CommandTable& table, const char* word, bool (*read)(ScriptContext&, const ObjectRef&)) {
  const std::string phrase = std::string("expect ") + word;
  table.add({.phrase = phrase,
             .usage = phrase + " REF true|false",
             .compile = [word, read](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               const bool expected = args.boolean("the expected value");
               return [ref, expected, word, read](ScriptContext& ctx) {
                 const bool found = read(ctx, ref);
                 if (found != expected) {
                   ctx.fail(ref.written + " " + word + " " + yesNo(expected), yesNo(found));
                 }
               };
             }});
}

// An expectation on one number of the engine.
void addEngineNumber(CommandTable& table, const char* word, double (*read)(ScriptContext&)) {
  const std::string phrase = std::string("expect ") + word;
  table.add({.phrase = phrase, .usage = phrase + " NUMBER", .compile = [word, read](ArgReader& args) -> Step {
               const double expected = args.number("the expected value");
               return [expected, word, read](ScriptContext& ctx) {
                 const double found = read(ctx);
                 if (!near(found, expected))
                   ctx.fail(std::string(word) + " " + number(expected), number(found));
               };
             }});
}

void addExpectations(CommandTable& table) {
  table.add(
      {.phrase = "expect key", .usage = "expect key KEY INT", .compile = [](ArgReader& args) -> Step {
         const std::string key = args.name("the key");
         const auto expected = args.integer("the expected value", std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max());
         return [key, expected](ScriptContext& ctx) {
           const std::int32_t found = ctx.engine().store().read(key);
           if (found != expected) {
             ctx.fail(quoted(key) + " = " + std::to_string(expected),
                      std::to_string(found) + (ctx.engine().store().contains(key) ? "" : " (no such key)"));
           }
         };
       }});
  table.add(
      {.phrase = "expect scene", .usage = "expect scene INDEX|NAME", .compile = [](ArgReader& args) -> Step {
         const int index = sceneIndex(args);
         return [index](ScriptContext& ctx) {
           const engine::SceneManager& sm = ctx.engine().scenes();
           if (sm.activeSceneIndex() != index) {
             const auto& list = sm.sceneList();
             ctx.fail(
                 "scene " + std::to_string(index) + " (" + list[static_cast<std::size_t>(index)].name + ")",
                 "scene " + std::to_string(sm.activeSceneIndex()) + " (" + sm.activeSceneName() + ")");
           }
         };
       }});
  addObjectFlag(table, "active", [](ScriptContext& ctx, const ObjectRef& ref) {
    return ctx.resolve(ref).activeInHierarchy();
  });
  addObjectFlag(table, "interactable",
                [](ScriptContext& ctx, const ObjectRef& ref) { return uiOf(ctx, ref).interactable; });
  addObjectFlag(table, "playing", [](ScriptContext& ctx, const ObjectRef& ref) {
    SceneObject& object = ctx.resolve(ref);
    if (!object.sound) ctx.fail(ref.written + " (\"" + object.path() + "\") has no sound source");
    return object.sound->isPlaying();
  });
  table.add(
      {.phrase = "expect text", .usage = "expect text REF \"TEXT\"", .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         const std::string expected = args.text("the text");
         return [ref, expected](ScriptContext& ctx) {
           const std::string& found = uiOf(ctx, ref).text;
           if (found != expected) ctx.fail(ref.written + " to show " + quoted(expected), quoted(found));
         };
       }});
  table.add(
      {.phrase = "expect fill", .usage = "expect fill REF NUMBER", .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         const double expected = args.number("the expected fill");
         return [ref, expected](ScriptContext& ctx) {
           const double found = uiOf(ctx, ref).fillAmount();
           if (!near(found, expected))
             ctx.fail(ref.written + " filled to " + number(expected), number(found));
         };
       }});
  addEngineNumber(table, "timescale",
                  [](ScriptContext& ctx) { return double{ctx.engine().clock().timeScale()}; });
  addEngineNumber(table, "volume", [](ScriptContext& ctx) { return double{ctx.engine().masterVolume}; });
  table.add({.phrase = "expect field",
             .usage = "expect field CLASS.FIELD VALUE",
             .compile = [](ArgReader& args) -> Step {
               const FieldName name = args.field();
               const json expected = args.jsonValue("the expected value (JSON)");
               return [name, expected](ScriptContext& ctx) {
                 const json found = fieldValue(ctx, name);
                 if (!sameValue(found, expected)) {
                   ctx.fail(name.cls->name + "." + name.field->name + " = " + base::excerptOf(expected),
                            base::excerptOf(found));
                 }
               };
             }});
  table.add(
      {.phrase = "expect url", .usage = "expect url \"ADDRESS\"", .compile = [](ArgReader& args) -> Step {
         const std::string expected = args.text("the address");
         return [expected](ScriptContext& ctx) {
           const std::string& found = ctx.engine().device().lastOpenedUrl();
           if (found != expected) {
             ctx.fail("the last address opened to be " + quoted(expected),
                      found.empty() ? std::string("none opened") : quoted(found));
           }
         };
       }});
  table.add({.phrase = "expect log", .usage = "expect log \"TEXT\"", .compile = [](ArgReader& args) -> Step {
               const std::string expected = args.text("the text of the line");
               return [expected](ScriptContext& ctx) {
                 const auto lines = ctx.engine().log().linesSince(ctx.logCursor);
                 bool seen = false;
                 for (const auto& line : lines) seen = seen || line.text.find(expected) != std::string::npos;
                 if (!seen) {
                   ctx.fail("a log line containing " + quoted(expected) + " since the last expect log",
                            std::to_string(lines.size()) + " lines without it" +
                                (lines.empty() ? "" : " (the last: " + quoted(lines.back().text) + ")"));
                 }
                 ctx.logCursor += lines.size();
               };
             }});
  table.add(
      {.phrase = "expect nolog", .usage = "expect nolog \"TEXT\"", .compile = [](ArgReader& args) -> Step {
         const std::string unexpected = args.text("the text no line may hold");
         return [unexpected](ScriptContext& ctx) {
           for (const auto& line : ctx.engine().log().linesSince(ctx.logCursor)) {
             if (line.text.find(unexpected) != std::string::npos) {
               ctx.fail("no log line containing " + quoted(unexpected) + " since the last expect log",
                        quoted(line.text));
             }
           }
         };
       }});
}

// ---------------------------------------------------------------------------------------------------
// Route levels: scene loads, held buttons and the engine data of bodies, places, the vehicle,
// materials and sound sources.

engine::RigidBody& bodyOf(ScriptContext& ctx, const ObjectRef& ref) {
  SceneObject& object = ctx.resolve(ref);
  if (!object.body) ctx.fail(ref.written + " (\"" + object.path() + "\") has no rigid body");
  return *object.body;
}
engine::VehicleController& vehicleOf(ScriptContext& ctx, const ObjectRef& ref) {
  SceneObject& object = ctx.resolve(ref);
  if (!object.vehicle) ctx.fail(ref.written + " (\"" + object.path() + "\") has no car controller");
  return *object.vehicle;
}

void addLevelCommands(CommandTable& table) {
  table.add({.phrase = "load", .usage = "load NAME|INDEX", .compile = [](ArgReader& args) -> Step {
               const int index = sceneIndex(args);
               // As the engine's immediate load: the scene replaces the current one at the end of the
               // next frame; this runs that frame and the new scene's first, where its components start.
               return [index](ScriptContext& ctx) {
                 ctx.engine().scenes().load(index);
                 ctx.runFrames(2);
               };
             }});
  // A saved value written during play, as the game's own writes are (durable once its frame ends): a
  // script then loads the next case's level without a life of its own for each.
  table.add({.phrase = "store", .usage = "store KEY INT", .compile = [](ArgReader& args) -> Step {
               const auto [key, value] = storeEntry(args);
               return [key, value](ScriptContext& ctx) { ctx.engine().store().write(key, value); };
             }});
  const auto hold = [&table](const char* phrase, bool (engine::Engine::*act)(SceneObject&)) {
    table.add(
        {.phrase = phrase, .usage = std::string(phrase) + " REF", .compile = [act](ArgReader& args) -> Step {
           const ObjectRef ref = args.ref();
           return [ref, act](ScriptContext& ctx) {
             SceneObject& object = ctx.resolve(ref);
             if (!object.ui || object.ui->kind != engine::UiKind::Button) {
               ctx.fail(ref.written + " (\"" + object.path() + "\") is not a button");
             }
             (ctx.engine().*act)(object);
           };
         }});
  };
  hold("press", &engine::Engine::press);
  hold("release", &engine::Engine::release);
  table.add(
      {.phrase = "control-choice", .usage = "control-choice 0|1|2", .compile = [](ArgReader& args) -> Step {
         const auto choice = static_cast<int>(args.integer("the control choice", 0, 2));
         return [choice](ScriptContext& ctx) { ctx.engine().run().mobileControlChoice = choice; };
       }});

  table.add({.phrase = "expect constraints",
             .usage = "expect constraints REF frozen|free",
             .compile = [](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               const bool frozen = args.choice({"frozen", "free"}) == "frozen";
               return [ref, frozen](ScriptContext& ctx) {
                 const bool found = bodyOf(ctx, ref).constraints == engine::BodyConstraints::FreezeAll;
                 if (found != frozen) {
                   ctx.fail(ref.written + (frozen ? " frozen" : " free"), found ? "frozen" : "free");
                 }
               };
             }});
  table.add({.phrase = "expect drag",
             .usage = "expect drag REF LINEAR ANGULAR",
             .compile = [](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               const double linear = args.number("the linear drag");
               const double angular = args.number("the angular drag");
               return [ref, linear, angular](ScriptContext& ctx) {
                 const engine::RigidBody& body = bodyOf(ctx, ref);
                 if (!near(body.drag, linear) || !near(body.angularDrag, angular)) {
                   ctx.fail(ref.written + " drag " + number(linear) + " " + number(angular),
                            number(body.drag) + " " + number(body.angularDrag));
                 }
               };
             }});
  addEngineNumber(table, "control-mode",
                  [](ScriptContext& ctx) { return double(ctx.engine().run().mobileControlMode); });
  table.add({.phrase = "expect camera-view",
             .usage = "expect camera-view REF N",
             .compile = [](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               const auto expected = args.integer("the camera view", 0, 1000);
               return [ref, expected](ScriptContext& ctx) {
                 const int found = vehicleOf(ctx, ref).cameraView;
                 if (found != expected) {
                   ctx.fail(ref.written + " camera view " + std::to_string(expected), std::to_string(found));
                 }
               };
             }});
  table.add({.phrase = "expect engine-sound",
             .usage = "expect engine-sound REF NUMBER",
             .compile = [](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               const double expected = args.number("the engine-sound ceiling");
               return [ref, expected](ScriptContext& ctx) {
                 const double found = vehicleOf(ctx, ref).maxEngineSoundVolume;
                 if (!near(found, expected)) {
                   ctx.fail(ref.written + " engine-sound ceiling " + number(expected), number(found));
                 }
               };
             }});
  addObjectFlag(table, "enabled", [](ScriptContext& ctx, const ObjectRef& ref) {
    SceneObject& object = ctx.resolve(ref);
    if (!object.sound) ctx.fail(ref.written + " (\"" + object.path() + "\") has no sound source");
    return object.sound->enabled();
  });
}

// The menu's and garage's platform effects: quitting, the graphics quality level, the run-wide
// control choice, shared materials and where an object (the garage camera) stands.
void addMenuExpectations(CommandTable& table) {
  table.add(
      {.phrase = "expect quit", .usage = "expect quit true|false", .compile = [](ArgReader& args) -> Step {
         const bool expected = args.boolean("whether the game has quit");
         return [expected](ScriptContext& ctx) {
           const bool found = ctx.engine().device().quitRequested();
           if (found != expected) ctx.fail("quit " + yesNo(expected), yesNo(found));
         };
       }});
  table.add(
      {.phrase = "expect quality", .usage = "expect quality INT", .compile = [](ArgReader& args) -> Step {
         const auto expected = args.integer("the quality level", 0, 1000);
         return [expected](ScriptContext& ctx) {
           const int found = ctx.engine().graphics().qualityLevel();
           if (found != expected)
             ctx.fail("quality level " + std::to_string(expected), std::to_string(found));
         };
       }});
  table.add(
      {.phrase = "expect controls", .usage = "expect controls INT", .compile = [](ArgReader& args) -> Step {
         const auto expected = args.integer("the control choice", 0, 2);
         return [expected](ScriptContext& ctx) {
           const int found = ctx.engine().run().mobileControlChoice;
           if (found != expected)
             ctx.fail("control choice " + std::to_string(expected), std::to_string(found));
         };
       }});
  table.add({.phrase = "expect material",
             .usage = "expect material NAME \"TEXTURE\"",
             .compile = [](ArgReader& args) -> Step {
               const std::string name = args.name("the material");
               const std::string expected = args.text("its main texture");
               return [name, expected](ScriptContext& ctx) {
                 const engine::Material* m = ctx.engine().graphics().findMaterial(name);
                 const std::string found = m ? quoted(m->mainTexture) : std::string("no such material");
                 if (!m || m->mainTexture != expected) {
                   ctx.fail("material " + quoted(name) + " with main texture " + quoted(expected), found);
                 }
               };
             }});
  // Places within 1e-3; angles the same way round, so 360 and 0 are one angle.
  const auto vector = [&table](const char* word, bool angles) {
    const std::string phrase = std::string("expect ") + word;
    table.add({.phrase = phrase,
               .usage = phrase + " REF X Y Z",
               .compile = [word, angles](ArgReader& args) -> Step {
                 const ObjectRef ref = args.ref();
                 const auto x = static_cast<float>(args.number("X"));
                 const auto y = static_cast<float>(args.number("Y"));
                 const auto z = static_cast<float>(args.number("Z"));
                 return [ref, x, y, z, word, angles](ScriptContext& ctx) {
                   const SceneObject& object = ctx.resolve(ref);
                   const engine::Vec3 found = angles ? object.rotation() : object.position();
                   const auto apart = [angles](float a, float b) {
                     double d = std::fabs(static_cast<double>(a) - b);
                     if (angles) d = std::fmod(d, 360.0), d = std::min(d, 360.0 - d);
                     return d > 1e-3;
                   };
                   if (apart(found.x, x) || apart(found.y, y) || apart(found.z, z)) {
                     ctx.fail(ref.written + " " + word + " " + fmt::format("({}, {}, {})", x, y, z),
                              fmt::format("({}, {}, {})", found.x, found.y, found.z));
                   }
                 };
               }});
  };
  vector("position", false);
  vector("rotation", true);
}

}  // namespace

long long readFrames(ArgReader& args, std::string_view what) {
  const double seconds = args.number(what);
  if (!(seconds >= 0) || seconds > kMaxWaitSeconds) {
    args.fail(fmt::format("{} are 0 to {} (an hour), found {}", what, kMaxWaitSeconds, seconds));
  }
  return std::llround(seconds * kFramesPerSecond);
}

void addBuiltinCommands(CommandTable& table) {
  addTiming(table);
  addActions(table);
  addPlatformReports(table);
  addSettings(table);
  addExpectations(table);
  addLevelCommands(table);
  addMenuExpectations(table);
}

}  // namespace script
