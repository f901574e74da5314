// Bad scene data is refused with one error that names the file, the place and what is wrong.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

struct RefusalCase {
  const char* name;
  const char* data;
  const char* where;   // JSON pointer of the offending value (a byte offset when the file does not parse)
  const char* reason;  // part of the reason
};
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class SceneLoaderRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  ProbeWorld world{{}};
};

TEST_P(SceneLoaderRefusalTest, RefusesWithFilePlaceAndReason) {
  const RefusalCase& c = GetParam();
  world.writeScene("Case", c.data);
  const std::string file = world.sceneFile("Case").string();
  SceneObject scratch(world.engine(), "");
  try {
    SceneLoader(world.engine()).build(file, scratch, false);
    FAIL() << "accepted";
  } catch (const SceneDataError& e) {
    EXPECT_EQ(e.file(), file);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    const std::string message = e.what();
    const std::string place = *c.where ? c.where : "/";  // the top of the file shows as "/"
    for (const std::string& part : {file, ": at " + place + ": ", e.reason()}) {
      EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
}

// A button on "A" whose one binding is `call`, with a Probe on "A" and an Other on "O" to call.
std::string button(const std::string& call) {
  return R"({"objects": [{"name": "A", "ui": {"kind": "button", "onClick": )" + call +
         R"(}, "components": [{"class": "Probe"}]}, {"name": "O", "components": [{"class": "Other"}]}]})";
}

const std::string kPingNoArg = button(R"({"object": "A", "class": "Probe", "op": "Ping", "arg": 3})");
const std::string kTakeNoArg = button(R"([{"object": "A", "class": "Probe", "op": "Take"}])");
const std::string kTakeText = button(R"({"object": "A", "class": "Probe", "op": "Take", "arg": "3"})");
const std::string kSayNumber = button(R"({"object": "A", "class": "Probe", "op": "Say", "arg": 3})");
const std::string kUnknownOp = button(R"({"object": "A", "class": "Probe", "op": "Jump"})");
const std::string kUnknownTarget = button(R"([{"object": "A", "class": "Probe", "op": "Ping"},
                                               {"object": "Gone", "class": "Probe", "op": "Ping"}])");
const std::string kClassNotThere = button(R"({"object": "O", "class": "Probe", "op": "Ping"})");
const std::string kUnknownClassOnClick = button(R"({"object": "A", "class": "Nope", "op": "Ping"})");

INSTANTIATE_TEST_SUITE_P(
    Faults, SceneLoaderRefusalTest,
    ::testing::Values(
        RefusalCase{"NotJson", R"({"objects": [{"name": "A"},)", "byte 28", "not valid JSON"},
        RefusalCase{"NotAnObject", R"([1, 2])", "", "expected an object"},
        RefusalCase{"NoObjects", R"({"name": "S"})", "/objects", "expected an array"},
        RefusalCase{"UnknownTopKey", R"({"objects": [], "colour": 1})", "/colour", "unknown key \"colour\""},
        RefusalCase{"UnknownObjectKey", R"({"objects": [{"name": "A", "visible": true}]})",
                    "/objects/0/visible", "unknown key \"visible\""},
        RefusalCase{"UnknownKeyOfAChild",
                    R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C", "size": 1}]}]})",
                    "/objects/1/children/0/size", "unknown key \"size\""},
        RefusalCase{"UnknownKeyNeedsEscapingInThePointer", R"({"objects": [{"name": "A", "a/b~c": 1}]})",
                    "/objects/0/a~1b~0c", "unknown key \"a/b~c\""},
        RefusalCase{"UnknownComponentClass",
                    R"({"objects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
                    "/objects/0/components/0/class", "unknown component class \"Nope\""},
        RefusalCase{
            "UnknownField",
            R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"speed": 1}}]}]})",
            "/objects/0/components/0/fields/speed", "Probe has no field \"speed\""},
        RefusalCase{
            "UnknownFieldNeedsEscapingInThePointer",
            R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"x/y": 1}}]}]})",
            "/objects/0/components/0/fields/x~1y", "Probe has no field \"x/y\""},
        RefusalCase{"UnknownObjectReference",
                    R"({"objects": [{"name": "A", "children": [{"name": "B"}],
                        "components": [{"class": "Probe", "fields": {"target": "A/C"}}]}]})",
                    "/objects/0/components/0/fields/target", "no object \"A/C\""},
        RefusalCase{
            "FieldOfTheWrongType",
            R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"label": 5}}]}]})",
            "/objects/0/components/0/fields/label", "expected a text, found 5"},
        RefusalCase{
            "ReferenceOfTheWrongType",
            R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"target": 2}}]}]})",
            "/objects/0/components/0/fields/target", "expected a path"},
        RefusalCase{"ObjectFlagOfTheWrongType", R"({"objects": [{"name": "A", "active": "yes"}]})",
                    "/objects/0/active", "expected a boolean"},
        RefusalCase{"ArrayElementOfTheWrongType", R"({"objects": [{"name": "A", "position": [0, "up", 0]}]})",
                    "/objects/0/position/1", "expected a number"},
        RefusalCase{"NumberTooLargeForItsField", R"({"objects": [{"name": "A", "position": [1e39, 0, 0]}]})",
                    "/objects/0/position/0", "out of range"},
        RefusalCase{"WholeNumberExpected",
                    R"({"objects": [{"name": "A", "ui": {"kind": "text", "fontSize": 12.5}}]})",
                    "/objects/0/ui/fontSize", "expected an integer"},
        RefusalCase{"SceneNameOfTheWrongType", R"({"name": 3, "objects": []})", "/name", "expected a text"},
        RefusalCase{"UnknownOperation", kUnknownOp.c_str(), "/objects/0/ui/onClick/op",
                    "Probe has no operation \"Jump\""},
        RefusalCase{"UnknownClassOfABinding", kUnknownClassOnClick.c_str(), "/objects/0/ui/onClick/class",
                    "unknown component class \"Nope\""},
        RefusalCase{"BindingToAnObjectWithoutTheClass", kClassNotThere.c_str(), "/objects/0/ui/onClick/class",
                    "object \"O\" has no Probe"},
        RefusalCase{"BindingToAnUnknownObject", kUnknownTarget.c_str(), "/objects/0/ui/onClick/1/object",
                    "no object \"Gone\""},
        RefusalCase{"ArgumentGivenToAnOperationWithout", kPingNoArg.c_str(), "/objects/0/ui/onClick",
                    "Probe.Ping takes no argument, the binding gives an integer"},
        RefusalCase{"ArgumentMissing", kTakeNoArg.c_str(), "/objects/0/ui/onClick/0",
                    "Probe.Take takes an integer, the binding gives no argument"},
        RefusalCase{"TextForAnInteger", kTakeText.c_str(), "/objects/0/ui/onClick",
                    "Probe.Take takes an integer, the binding gives a text"},
        RefusalCase{"IntegerForAText", kSayNumber.c_str(), "/objects/0/ui/onClick",
                    "Probe.Say takes a text, the binding gives an integer"},
        RefusalCase{"OnClickOnSomethingElseThanAButton",
                    R"({"objects": [{"name": "A", "ui": {"kind": "text", "onClick": []}}]})",
                    "/objects/0/ui/onClick", "only a button"}),
    [](const auto& param) { return std::string(param.param.name); });

// What a good file gives: every reference resolved, forward ones too.
TEST(SceneLoaderTest, ReferencesMayPointForwardAndBindingsKeepTheirArguments) {
  ProbeWorld world{{}};
  world.writeScene("Good", R"({"objects": [
      {"name": "A", "components": [{"class": "Probe", "fields": {"label": "a", "target": "B/C"}}],
       "ui": {"kind": "button", "onClick": [{"object": "B", "class": "Probe", "op": "Take", "arg": 7},
                                            {"object": "A", "class": "Probe", "op": "Say", "arg": "hi"}]}},
      {"name": "B", "components": [{"class": "Probe"}], "children": [{"name": "C"}]}]})");
  SceneObject root(world.engine(), "");
  SceneLoader(world.engine()).build(world.sceneFile("Good"), root, false);
  Probe* a = root.find("A")->getComponent<Probe>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->label, "a");
  EXPECT_EQ(a->target, root.find("B/C"));
  ASSERT_EQ(root.find("A")->ui->onClick.size(), 2u);
  EXPECT_EQ(root.find("A")->ui->onClick[0].arg.integer, 7);
  EXPECT_EQ(root.find("A")->ui->onClick[1].arg.text, "hi");
}

}  // namespace
}  // namespace engine::testing
