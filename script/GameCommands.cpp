/*
 * Registers four commands that reach game classes through the class registry. Each command's
 * compile function runs while the script is read: it takes the words in order, resolves names to
 * class, field or operation records, and refuses bad input through args.fail. It returns a step
 * holding copies of what it read, and that step looks up live components and objects when it runs,
 * since they may not exist at reading time. The helpers above the registration compare, encode and
 * check JSON values for the two field commands.
 */
#include "script/GameCommands.h"

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "base/BoundedJson.h"
#include "engine/ClassRegistry.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/SceneDataError.h"
#include "engine/SceneObject.h"
#include "host/FieldSettings.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/NumberCheck.h"
#include "script/ScriptContext.h"

namespace script {

using engine::SceneObject;
using nlohmann::json;

namespace {

// Scene values against what a script wrote: numbers within the tolerance, everything else exactly.
bool sameValue(const json& found, const json& expected) {
  // Numbers go before the type test because JSON keeps integers and floats as different types: a
  // field encoded as 3.0 must match a script's 3. A NaN in the game fails here, as isNear refuses
  // it.
  if (found.is_number() && expected.is_number()) {
    return isNear(found.get<double>(), expected.get<double>(), kValueTolerance);
  }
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
    // With equal sizes and unique keys, finding each expected key proves that both objects have
    // the same keys, so their order does not matter.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
      auto other = found.find(it.key());
      if (other == found.end() || !sameValue(*other, it.value())) return false;
    }
    return true;
  }
  return found == expected;
}

// Where `value` holds a number that is not finite (JSON text shows it as null): "NAME[1].x is not
// finite (nan)", or "" when it holds none.
std::string notFiniteIn(const json& value, const std::string& name) {
  // Integers are always finite, so a float is the one number type to test. The search is depth
  // first and stops at the first bad number, building its name on the way down: element 1, member
  // x of A.b becomes "A.b[1].x".
  if (value.is_number_float()) return notFinite({{name, value.get<double>()}});
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      std::string why = notFiniteIn(value[i], name + "[" + std::to_string(i) + "]");
      if (!why.empty()) return why;
    }
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      std::string why = notFiniteIn(it.value(), name + "." + it.key());
      if (!why.empty()) return why;
    }
  }
  return {};
}

// The value of a field as a script sees it: the class's own encoding.
json fieldValue(ScriptContext& ctx, const FieldName& name) {
  // A static field belongs to no instance, so it is encoded with a null owner and can be read
  // without looking up a component.
  const engine::Component* owner = name.field->isStatic ? nullptr : &ctx.onlyComponent(*name.cls);
  return name.field->encode(owner);
}

// Checked now, as a scene load would read it, so a value of the wrong kind fails before anything runs.
void checkFieldValue(ArgReader& args, const FieldName& name, const json& value) {
  try {
    host::FieldSettings::check(args.registry(), *name.cls, *name.field, value, "the play script",
                               name.cls->name + "." + name.field->name);
  } catch (const engine::SceneDataError& e) {
    // Turns the loader's exception into a script failure, so a wrong value is reported like other
    // bad arguments.
    args.fail(e.reason());
  }
}

}  // namespace

void addGameCommands(CommandTable& table) {
  table.add({.phrase = "call",
             .usage = "call CLASS.OPERATION [INT|\"TEXT\"]",
             .compile = [](ArgReader& args) -> Step {
               const OperationName name = args.operation();
               engine::OperationArg arg;
               // The operation's declared argument kind decides what is read next, so a wrong or
               // surplus argument is refused before the game runs.
               switch (name.op->arg) {
                 case engine::OpArg::None:
                   if (!args.atEnd()) args.fail(name.cls->name + "." + name.op->name + " takes no argument");
                   break;
                 case engine::OpArg::Int:
                   // The bounds handed to the reader are those of int, which keeps the narrowing
                   // cast from changing the value.
                   arg = engine::OperationArg::of(static_cast<int>(
                       args.integer(name.cls->name + "." + name.op->name + "'s integer argument",
                                    std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
                   break;
                 case engine::OpArg::Text:
                   arg = engine::OperationArg::of(
                       args.text(name.cls->name + "." + name.op->name + "'s text argument"));
                   break;
               }
               // Captures by value, because the step runs after this compile call has returned.
               // The component is looked up on each run.
               return [name, arg](ScriptContext& ctx) {
                 ctx.engine().runOperation(ctx.onlyComponent(*name.cls), name.op->name, arg);
               };
             }});
  table.add({.phrase = "trigger",
             .usage = "trigger " + engine::kTriggerPhaseNames.wordList("|", "|") + " CLASS TAG|from REF",
             .compile = [](ArgReader& args) -> Step {
               const engine::TriggerPhase p = args.choice(engine::kTriggerPhaseNames);
               const engine::ClassInfo* cls = &args.className();
               // "from REF": the other collider is that object, with its own tag; a bare word is a tag.
               const Token* t = args.peek();
               // "trigger PHASE CLASS from REF" is five words, so with just four, "from" is itself
               // the tag. Quoting the word also makes it a tag.
               if (t && !t->quoted && t->text == "from" && args.line().tokens.size() > 4) {
                 args.word("from");
                 const ObjectRef other = args.ref();
                 return [cls, p, other](ScriptContext& ctx) {
                   SceneObject& receiver = ctx.onlyComponent(*cls).object();
                   SceneObject& collider = ctx.resolve(other);
                   // The contact carries the object and its tag as it is when the step runs, not
                   // when the script was read.
                   ctx.engine().reportTrigger(receiver, p, engine::TriggerContact{&collider, collider.tag});
                 };
               }
               const std::string tag = args.name("the tag of the volume");
               return [cls, p, tag](ScriptContext& ctx) {
                 SceneObject& receiver = ctx.onlyComponent(*cls).object();
                 // No object stands behind a bare tag, so the collider is null and the receiver
                 // has just the tag to go by.
                 ctx.engine().reportTrigger(receiver, p, engine::TriggerContact{nullptr, tag});
               };
             }});
  // Runs before the start and carries across a restart. The value is checked against the field
  // while reading; the step then hands the override to the engine by class and field name, needing
  // no live component.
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
  table.add({.phrase = "expect field",
             .usage = "expect field CLASS.FIELD VALUE",
             .compile = [](ArgReader& args) -> Step {
               const FieldName name = args.field();
               const json expected = args.jsonValue("the expected value (JSON)");
               return [name, expected](ScriptContext& ctx) {
                 // The field is encoded once, so the comparison and the failure message speak of
                 // the same value.
                 const json found = fieldValue(ctx, name);
                 if (!sameValue(found, expected)) {
                   const std::string written = name.cls->name + "." + name.field->name;
                   // A NaN prints as null in JSON, which would hide the cause of a mismatch; this
                   // adds which number was not finite.
                   const std::string why = notFiniteIn(found, written);
                   ctx.fail(written + " = " + base::excerptOf(expected),
                            base::excerptOf(found) + (why.empty() ? "" : ": " + why));
                 }
               };
             }});
}

}  // namespace script
