/*
 * Registers the commands that imitate touch input: taps, held buttons, the control choice, pointer
 * events and drags. Each compile function reads its arguments in the order they are written and
 * returns a step that owns copies of them. The step resolves any object reference when it runs and
 * passes the event to the engine or its input state. Commands that differ in little more than the
 * engine call or drag phase share a local registering lambda.
 */
#include "script/InputCommands.h"

#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "script/CommandTable.h"
#include "script/ScriptContext.h"

namespace script {

using engine::SceneObject;

namespace {

// Taps and held buttons: what a finger does to the scene's UI.
void addButtons(CommandTable& table) {
  // The button check comes before the engine call, so a reference to the wrong object stops the
  // run with its full path instead of passing as an ignored tap.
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
  // Registers one command for each engine member function given, so press and release share the
  // same parsing and button check. The table is captured by reference, which is enough because
  // this lambda is used just within this function; the inner functions outlive it and copy the
  // member pointer.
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
  // The range 0 to 2 is given to the reader, so the step can store the choice in the run state
  // without checking it again.
  table.add(
      {.phrase = "control-choice", .usage = "control-choice 0|1|2", .compile = [](ArgReader& args) -> Step {
         const auto choice = static_cast<int>(args.integer("the control choice", 0, 2));
         return [choice](ScriptContext& ctx) { ctx.engine().run().mobileControlChoice = choice; };
       }});
}

// The pointer and drags as the platform reports them.
void addPointer(CommandTable& table) {
  // Takes no arguments: the press and the release carry no position, and movement is given
  // separately as deltas by "pointer move".
  table.add({.phrase = "pointer down", .usage = "pointer down", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().input().pressPointer(); };
             }});
  table.add({.phrase = "pointer up", .usage = "pointer up", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { ctx.engine().input().releasePointer(); };
             }});
  table.add({.phrase = "pointer move", .usage = "pointer move DX DY", .compile = [](ArgReader& args) -> Step {
               // DX must be read before DY, since each call takes the next word. Both are narrowed
               // to float, the type the steps pass on.
               const auto dx = static_cast<float>(args.number("DX"));
               const auto dy = static_cast<float>(args.number("DY"));
               return [dx, dy](ScriptContext& ctx) { ctx.engine().input().movePointer(dx, dy); };
             }});
  // The moves flag says whether the phase has deltas to read.
  const auto drag = [&table](const char* phrase, const char* usage, engine::DragPhase phase, bool moves) {
    table.add({.phrase = phrase, .usage = usage, .compile = [phase, moves](ArgReader& args) -> Step {
                 const ObjectRef ref = args.ref();
                 // Begin and end reports keep zero deltas; "drag move REF 12 -3" yields deltaX 12
                 // and deltaY -3.
                 engine::PointerDrag report{phase, 0, 0};
                 if (moves) {
                   report.deltaX = static_cast<float>(args.number("DX"));
                   report.deltaY = static_cast<float>(args.number("DY"));
                 }
                 // The report is complete at reading time, while the object is resolved on each
                 // run. Unlike a tap, a drag is not limited to buttons here.
                 return
                     [ref, report](ScriptContext& ctx) { ctx.engine().reportDrag(ctx.resolve(ref), report); };
               }});
  };
  drag("drag begin", "drag begin REF", engine::DragPhase::Begin, false);
  drag("drag move", "drag move REF DX DY", engine::DragPhase::Drag, true);
  drag("drag end", "drag end REF", engine::DragPhase::End, false);
}

}  // namespace

void addInputCommands(CommandTable& table) {
  addButtons(table);
  addPointer(table);
}

}  // namespace script
