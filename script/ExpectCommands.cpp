/*
 * Adds the expect commands, which compare the running game with what a play script says and leave
 * the game as it is. Each reads its operands when the line is compiled and returns a step that
 * looks up the object or engine value when it runs, so a REF is resolved at the moment of the
 * check. A mismatch goes to ctx.fail, which must not return, as several steps dereference a
 * pointer right after it. The two log checks share ctx.logCursor, and of these commands only a
 * passing expect log moves it, so their order in a script matters.
 */
#include "script/ExpectCommands.h"

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ProgressStore.h"
#include "engine/SceneObject.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/LevelRoute.h"
#include "script/NumberCheck.h"
#include "script/ScriptContext.h"

namespace script {

namespace {

using engine::SceneObject;
using nlohmann::json;

// A text of the script or the game as a message quotes it: in JSON quotes, cut short when long.
std::string quoted(const std::string& text) {
  // The cut touches just the message; the checks compare the whole strings.
  return base::excerptOf(json(text));
}
// Gives the same two words a script line uses for a flag, so expected and found read alike.
std::string yesNo(bool value) {
  return value ? "true" : "false";
}
// fmt's {} gives the shortest text that reads back as the same double: 0.5 prints as 0.5, but a
// float 0.1 widened to double prints as 0.10000000149011612.
std::string number(double value) {
  return fmt::format("{}", value);
}
// With == a script's 0.1 would differ from a float 0.1 of the engine, which is about 1.5e-9 larger
// once widened to double. The tolerance is there for such gaps.
bool near(double found, double expected) {
  return isNear(found, expected, kValueTolerance);
}

// A missing UI element is a failure of its own, naming the REF as written and the path it resolved
// to, so that a wrong REF is not mistaken for a wrong value.
engine::UiElement& uiOf(ScriptContext& ctx, const ObjectRef& ref) {
  SceneObject& object = ctx.resolve(ref);
  if (!object.ui) ctx.fail(ref.written + " (\"" + object.path() + "\") has no UI element");
  return *object.ui;
}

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

// An expectation on an object that reads one boolean of it.
void addObjectFlag(CommandTable& table, const char* word, bool (*read)(ScriptContext&, const ObjectRef&)) {
  // The stored lambdas keep word and read as plain pointers. So word has to outlive the table, as
  // a string literal does, and a lambda passed as read may not capture anything.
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
  table.add(
      {.phrase = phrase, .usage = phrase + " NUMBER", .compile = [word, read](ArgReader& args) -> Step {
         const double expected = args.number("the expected value");
         return [expected, word, read](ScriptContext& ctx) {
           const double found = read(ctx);
           if (!near(found, expected)) {
             ctx.fail(std::string(word) + " " + number(expected), foundText(number(found), {{word, found}}));
           }
         };
       }});
}

// The save, the scene, its objects' UI and sound, the engine's clock and the device, the log.
void addGeneral(CommandTable& table) {
  table.add(
      {.phrase = "expect key", .usage = "expect key KEY INT", .compile = [](ArgReader& args) -> Step {
         const std::string key = args.name("the key");
         // These are the bounds of the 32-bit value the store returns, so a number that could
         // never match is refused when the line is read.
         const auto expected = args.integer("the expected value", std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max());
         return [key, expected](ScriptContext& ctx) {
           // The check goes by what read() returns, whether or not the key exists; contains() is
           // asked only to add a note to the message.
           const std::int32_t found = ctx.engine().store().read(key);
           if (found != expected) {
             ctx.fail(quoted(key) + " = " + std::to_string(expected),
                      std::to_string(found) + (ctx.engine().store().contains(key) ? "" : " (no such key)"));
           }
         };
       }});
  table.add(
      {.phrase = "expect scene", .usage = "expect scene INDEX|NAME", .compile = [](ArgReader& args) -> Step {
         // An index and a name both end up as an index here, so the step has just numbers to
         // compare. The message looks that index up in sceneList(), so it must be in range.
         const int index = args.scene();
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
  addObjectFlag(table, "selected",
                [](ScriptContext& ctx, const ObjectRef& ref) { return uiOf(ctx, ref).selected; });
  addObjectFlag(table, "playing", [](ScriptContext& ctx, const ObjectRef& ref) {
    SceneObject& object = ctx.resolve(ref);
    // This fails for an expected false too: an object without a sound source is not taken for a
    // silent one.
    if (!object.sound) ctx.fail(ref.written + " (\"" + object.path() + "\") has no sound source");
    return object.sound->isPlaying();
  });
  table.add(
      {.phrase = "expect text", .usage = "expect text REF \"TEXT\"", .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         const std::string expected = args.text("the text");
         return [ref, expected](ScriptContext& ctx) {
           const std::string& found = uiOf(ctx, ref).text;
           // The whole text has to be equal, unlike expect log, which looks for a part of a line.
           if (found != expected) ctx.fail(ref.written + " to show " + quoted(expected), quoted(found));
         };
       }});
  table.add(
      {.phrase = "expect fill", .usage = "expect fill REF NUMBER", .compile = [](ArgReader& args) -> Step {
         const ObjectRef ref = args.ref();
         const double expected = args.number("the expected fill");
         return [ref, expected](ScriptContext& ctx) {
           const double found = uiOf(ctx, ref).fillAmount();
           if (!near(found, expected)) {
             ctx.fail(ref.written + " filled to " + number(expected),
                      foundText(number(found), {{"its fill", found}}));
           }
         };
       }});
  // The braces allow no narrowing, so this stops compiling if timeScale() ever returns a type that
  // a double might not hold exactly.
  addEngineNumber(table, "timescale",
                  [](ScriptContext& ctx) { return double{ctx.engine().clock().timeScale()}; });
  addEngineNumber(table, "volume", [](ScriptContext& ctx) { return double{ctx.engine().masterVolume}; });
  table.add(
      {.phrase = "expect url", .usage = "expect url \"ADDRESS\"", .compile = [](ArgReader& args) -> Step {
         const std::string expected = args.text("the address");
         return [expected](ScriptContext& ctx) {
           const std::string& found = ctx.engine().device().lastOpenedUrl();
           // Just the last address is compared, so one opened before it goes unnoticed. An empty
           // address is reported as none opened.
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
                   // lines.back() is evaluated only when lines is not empty; on an empty list it
                   // would be undefined behaviour.
                   ctx.fail("a log line containing " + quoted(expected) + " since the last expect log",
                            std::to_string(lines.size()) + " lines without it" +
                                (lines.empty() ? "" : " (the last: " + quoted(lines.back().text) + ")"));
                 }
                 // Moves past all the lines read, not just up to the match. With the cursor at 10
                 // and five new lines it goes to 15 even if the second line matched, so the next
                 // expect log cannot find the other three. A failed check does not get here and
                 // leaves the cursor alone.
                 ctx.logCursor += lines.size();
               };
             }});
  table.add(
      {.phrase = "expect nolog", .usage = "expect nolog \"TEXT\"", .compile = [](ArgReader& args) -> Step {
         const std::string unexpected = args.text("the text no line may hold");
         return [unexpected](ScriptContext& ctx) {
           // The cursor stays where it is, so several expect nolog lines can look at the same
           // stretch of the log. They have to come before the expect log that moves past it.
           for (const auto& line : ctx.engine().log().linesSince(ctx.logCursor)) {
             if (line.text.find(unexpected) != std::string::npos) {
               ctx.fail("no log line containing " + quoted(unexpected) + " since the last expect log",
                        quoted(line.text));
             }
           }
         };
       }});
}

// Route levels: the engine data of bodies, the vehicle and sound sources.
void addLevel(CommandTable& table) {
  table.add({.phrase = "expect constraints",
             .usage = "expect constraints REF frozen|free",
             .compile = [](ArgReader& args) -> Step {
               const ObjectRef ref = args.ref();
               const bool frozen = args.choice({"frozen", "free"}) == "frozen";
               return [ref, frozen](ScriptContext& ctx) {
                 // Only FreezeAll counts as frozen; a body with some other constraint value is
                 // reported as free.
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
                 // Both values have to match, each within the tolerance. The message gives the
                 // pair, so it shows which one is off.
                 if (!near(body.drag, linear) || !near(body.angularDrag, angular)) {
                   ctx.fail(
                       ref.written + " drag " + number(linear) + " " + number(angular),
                       foundText(number(body.drag) + " " + number(body.angularDrag),
                                 {{"its linear drag", body.drag}, {"its angular drag", body.angularDrag}}));
                 }
               };
             }});
  // One body serves two commands: false registers expect on-road, true expect off-road. The
  // lambdas copy off, because the loop variable is gone by the time a line is compiled.
  for (const bool off : {false, true}) {
    table.add({.phrase = off ? "expect off-road" : "expect on-road",
               .usage = off ? "expect off-road REF" : "expect on-road REF",
               .compile = [off](ArgReader& args) -> Step {
                 const ObjectRef ref = args.ref();
                 return [ref, off](ScriptContext& ctx) {
                   SceneObject& object = ctx.resolve(ref);
                   const std::optional<RoadPlace> place = roadPlaceOf(ctx, object);
                   // Without a route an object is neither on nor off the road, so both commands
                   // fail here. The next line can use place only because fail does not return.
                   if (!place) ctx.fail(ref.written + " on a level with a route", "none");
                   if (place->offRoad() != off)
                     ctx.fail(ref.written + (off ? " off the road" : " on the road"), place->describe());
                 };
               }});
  }
  // This is the value the control-mode command sets; expect controls reads mobileControlChoice, a
  // separate field.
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
                 // Compares the upper limit held by the vehicle, not how loud its engine is at the
                 // moment.
                 const double found = vehicleOf(ctx, ref).maxEngineSoundVolume;
                 if (!near(found, expected)) {
                   ctx.fail(ref.written + " engine-sound ceiling " + number(expected),
                            foundText(number(found), {{"its engine-sound ceiling", found}}));
                 }
               };
             }});
  // Asks enabled() where expect playing asks isPlaying(). As there, an object without a sound
  // source fails whichever value is expected.
  addObjectFlag(table, "enabled", [](ScriptContext& ctx, const ObjectRef& ref) {
    SceneObject& object = ctx.resolve(ref);
    if (!object.sound) ctx.fail(ref.written + " (\"" + object.path() + "\") has no sound source");
    return object.sound->enabled();
  });
}

// The menu's and garage's platform effects: quitting, the graphics quality level, the run-wide
// control choice, shared materials and where an object (the garage camera) stands.
void addMenu(CommandTable& table) {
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
                 // An unknown name gives a null pointer, which is reported as no such material.
                 // The test below asks !m first so that the null is not dereferenced.
                 const engine::Material* m = ctx.engine().graphics().findMaterial(name);
                 const std::string found = m ? quoted(m->mainTexture) : std::string("no such material");
                 if (!m || m->mainTexture != expected) {
                   ctx.fail("material " + quoted(name) + " with main texture " + quoted(expected), found);
                 }
               };
             }});
  // Places within 1e-3; angles the same way round, so 360 and 0 are one angle.
  const auto vector = [&table](const char* word, bool angles) {
    // The outer lambda holds table by reference, so it may be called only while addMenu runs. The
    // steps it registers copy the word, the flag and the numbers and do not need table.
    const std::string phrase = std::string("expect ") + word;
    table.add({.phrase = phrase,
               .usage = phrase + " REF X Y Z",
               .compile = [word, angles](ArgReader& args) -> Step {
                 const ObjectRef ref = args.ref();
                 // Narrowed to float like the values they are compared with, so that 0.1 is the
                 // same number on both sides and prints as 0.1 in the message.
                 const auto x = static_cast<float>(args.number("X"));
                 const auto y = static_cast<float>(args.number("Y"));
                 const auto z = static_cast<float>(args.number("Z"));
                 return [ref, x, y, z, word, angles](ScriptContext& ctx) {
                   const SceneObject& object = ctx.resolve(ref);
                   // This reads position(), while the drive commands go by worldPosition().
                   const engine::Vec3 found = angles ? object.rotation() : object.position();
                   const auto close = [angles](float a, float b) {
                     // As angles, 359.9995 and 0 are 0.0005 apart and match; as places they would
                     // be 359.9995 apart.
                     return angles ? isNearAngle(a, b, 1e-3) : isNear(a, b, 1e-3);
                   };
                   // Each axis is compared on its own, so a script has to give the same three
                   // angles the object holds. (180, 0, 180) does not match (0, 180, 0), though
                   // both turn an object the same way.
                   if (!close(found.x, x) || !close(found.y, y) || !close(found.z, z)) {
                     ctx.fail(ref.written + " " + word + " " + fmt::format("({}, {}, {})", x, y, z),
                              foundText(fmt::format("({}, {}, {})", found.x, found.y, found.z),
                                        {{"its x", found.x}, {"its y", found.y}, {"its z", found.z}}));
                   }
                 };
               }});
  };
  vector("position", false);
  vector("rotation", true);
}

}  // namespace

void addExpectCommands(CommandTable& table) {
  addGeneral(table);
  addLevel(table);
  addMenu(table);
}

}  // namespace script
