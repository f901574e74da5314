// Bad scene data is refused with one error that names the file, the place and what is wrong.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/SceneDataError.h"
#include "engine/SceneLoader.h"
#include "tests/unit/EngineProbe.h"

namespace engine::testing {
namespace {

// One row of the refusal tables: a bad scene and the complaint it must bring. The rows are filled
// by position, so a change in the order of the fields would silently swap texts of the same type.
// The struct holds bare pointers and owns nothing; whatever they point to has to last until the
// last row has run. String literals do, and so do the namespace-scope strings further down whose
// c_str() is used.
struct RefusalCase {
  // Becomes the end of the test's name through the lambda at the foot of each table. GoogleTest
  // wants such names made of letters and digits and unique within one table, so a repeated or
  // spaced name stops the tests from being registered.
  const char* name;
  // The whole text of the scene file, handed to writeScene as it stands. It need not be JSON: the
  // row NotJson breaks off in the middle of a list.
  const char* data;
  const char* where;   // JSON pointer of the offending value (a byte offset when the file does not parse)
  // Looked for inside the reason, so a row can quote just the telling piece. "found 0" is enough
  // for ZeroSizeOfAVisual, while rows that guard the wording of a range quote the name, the limits
  // and the unit.
  const char* reason;  // part of the reason
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase. It prints the row's name in place of GoogleTest's own rendering of the struct,
// which keeps the long scene texts out of the failure output.
void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

// GoogleTest makes a new fixture for every row, so each bad scene is loaded with a world object of
// its own and no row depends on the one before it.
class SceneLoaderRefusalTest : public ::testing::TestWithParam<RefusalCase> {
 protected:
  ProbeWorld world{{}};
};

// Runs once for each row of both tables. The row's text is written as the scene "Case" and loaded,
// and the load has to end in a SceneDataError; its parts are checked first, then the message put
// together from them. An exception of another type is not caught here and fails the row through
// GoogleTest, so a raw parser error leaking out of the loader would show.
TEST_P(SceneLoaderRefusalTest, RefusesWithFilePlaceAndReason) {
  const RefusalCase& c = GetParam();
  world.writeScene("Case", c.data);
  // The same string goes into build and into the comparison with e.file(), so the error has to
  // hand back the path exactly as it was given, not a shortened or rewritten form.
  const std::string file = world.sceneFile("Case").string();
  // Takes whatever the loader attaches before it meets the fault. It is a local, so it is
  // destroyed at the end of the test body, ahead of the fixture's world whose engine it was made
  // with.
  SceneObject scratch(world.engine(), "");
  try {
    // The last argument is false: this is not the live load that the threaded land test asks for
    // with true.
    SceneLoader(world.engine()).build(file, scratch, false);
    // Reached when build returns normally, that is, when the bad scene was taken. FAIL records the
    // failure and returns from the test, so the handler below is not entered for it.
    FAIL() << "accepted";
  } catch (const SceneDataError& e) {
    EXPECT_EQ(e.file(), file);
    // Compared whole, unlike the reason, so a pointer that stops at the parent or counts wrongly
    // fails. For "position": [0, "up", 0] the place must be /objects/0/position/1: the second
    // element, counted from 0.
    EXPECT_EQ(e.where(), c.where);
    // find gives npos when the piece is absent. The full reason is streamed so that a failing row
    // shows what the loader said instead.
    EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
    // Copied into a string because what() gives a plain character pointer, and the search below
    // needs find.
    const std::string message = e.what();
    // The test on *c.where looks at the first character, which is the terminating zero for an
    // empty text. An empty JSON pointer means the whole document, as in the row NotAnObject, where
    // the message must hold ": at /: ". Other places go in unchanged: ": at /objects/0/active: "
    // or ": at byte 28: ".
    const std::string place = *c.where ? c.where : "/";  // the top of the file shows as "/"
    // The colons and spaces around the place are part of the search. Without them
    // /objects/0/ui/minimap would also be found inside /objects/0/ui/minimap/centre, and a message
    // naming the wrong depth would pass. The three parts have to be present; their order is not
    // checked. All the elements must be std::string, or the type of the braced list could not be
    // deduced.
    for (const std::string& part : {file, ": at " + place + ": ", e.reason()}) {
      EXPECT_NE(message.find(part), std::string::npos) << message;
    }
  }
}

// A button on "A" whose one binding is `call`, with a Probe on "A" and an Other on "O" to call.
std::string button(const std::string& call) {
  // The text of call is pasted in unchecked, so it may be one binding or a list of them, and the
  // expected places differ accordingly: a single binding is at /objects/0/ui/onClick, the first of
  // a list at /objects/0/ui/onClick/0. The brace right after it closes the "ui" object. "A" has to
  // stay the first object, since the rows count on the index 0, and "O" comes after the button
  // that may call it.
  return R"({"objects": [{"name": "A", "ui": {"kind": "button", "onClick": )" + call +
         R"(}, "components": [{"class": "Probe"}]}, {"name": "O", "components": [{"class": "Other"}]}]})";
}

// This string and those after it live at namespace scope because the rows keep their c_str(): a
// temporary would be gone before the tests run. Here Ping is given a 3 it does not take. The fault
// lies between the operation and the argument, so the place is the binding itself and not its
// "arg" key.
const std::string kPingNoArg = button(R"({"object": "A", "class": "Probe", "op": "Ping", "arg": 3})");
// Written as a list of one, so the expected place carries the index: /objects/0/ui/onClick/0. An
// argument left out is told apart from one of the wrong type by the words "gives no argument".
const std::string kTakeNoArg = button(R"([{"object": "A", "class": "Probe", "op": "Take"}])");
// The quotes make the 3 a text. It must not be turned into a number, even though it would read as
// one.
const std::string kTakeText = button(R"({"object": "A", "class": "Probe", "op": "Take", "arg": "3"})");
// The reverse of the case above: a number is not turned into a text for Say.
const std::string kSayNumber = button(R"({"object": "A", "class": "Probe", "op": "Say", "arg": 3})");
// Object and class are both good here, so the complaint must go to the "op" key alone.
const std::string kUnknownOp = button(R"({"object": "A", "class": "Probe", "op": "Jump"})");
// The first binding is good and the second is not, which shows that the index counts within the
// list and that checking does not stop at the first entry: the place is
// /objects/0/ui/onClick/1/object.
const std::string kUnknownTarget = button(R"([{"object": "A", "class": "Probe", "op": "Ping"},
                                               {"object": "Gone", "class": "Probe", "op": "Ping"}])");
// "O" exists and Probe is a known class, but "O" carries an Other. The place is the "class" key,
// and the reason names the object that lacks it.
const std::string kClassNotThere = button(R"({"object": "O", "class": "Probe", "op": "Ping"})");
// No component class of this name exists. The place is the same as for a class the object merely
// lacks, so just the reason tells the two mistakes apart.
const std::string kUnknownClassOnClick = button(R"({"object": "A", "class": "Nope", "op": "Ping"})");

// Places worth tracing: NotJson has 27 characters, so byte 28 is one past the end, where the next
// element should begin. A JSON pointer writes ~ as ~0 and / as ~1, which turns the key a/b~c into
// a~1b~0c. 1e39 and 4e38 fit a double but not a float (about 3.4e38 at most), so these rows need a
// refusal and not an infinity. The turning circle of 11 is refused because twice the wheel base of
// 6 is 12. In JointToAMissingObject the joint to "A" is good, hence index 1.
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
                    "/objects/0/position/0", "position of \"A\" is from -100000 to 100000 m"},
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
                    "/objects/0/ui/onClick", "only a button"},
        RefusalCase{"LockedTextElement",
                    R"({"objects": [{"name": "A", "ui": {"kind": "text", "lockedShake": true}}]})",
                    "/objects/0/ui/lockedShake", "only a button"},
        RefusalCase{"ThumbnailOfPartsAndATexture",
                    R"({"objects": [{"name": "A", "ui": {"kind": "button",
                        "thumbnail": {"show": ["A"], "texture": "flag_0"}}}]})",
                    "/objects/0/ui/thumbnail", "either objects"},
        RefusalCase{"ThumbnailOfNothing",
                    R"({"objects": [{"name": "A", "ui": {"kind": "button", "thumbnail": {}}}]})",
                    "/objects/0/ui/thumbnail", "either objects"},
        RefusalCase{
            "ThumbnailOfAnUnknownObject",
            R"({"objects": [{"name": "A", "ui": {"kind": "button", "thumbnail": {"show": ["A", "Gone"]}}}]})",
            "/objects/0/ui/thumbnail/show/1", "no object \"Gone\""},
        RefusalCase{"ThumbnailCentredOnAnUnknownObject",
                    R"({"objects": [{"name": "A", "ui": {"kind": "button",
                        "thumbnail": {"show": ["A"], "centre": "B"}}}]})",
                    "/objects/0/ui/thumbnail/centre", "no object \"B\""},
        RefusalCase{"ThumbnailSeenFromBelowTheGround",
                    R"({"objects": [{"name": "A", "ui": {"kind": "button",
                        "thumbnail": {"show": ["A"], "pitch": 95}}}]})",
                    "/objects/0/ui/thumbnail/pitch", "from -89 to 89 degrees"},
        RefusalCase{"MinimapWithNothingToCentreOn",
                    R"({"objects": [{"name": "A", "ui": {"kind": "minimap"}}]})", "/objects/0/ui/minimap",
                    "a minimap needs a \"minimap\""},
        RefusalCase{"MinimapWithoutItsCentre",
                    R"({"objects": [{"name": "A", "ui": {"kind": "minimap", "minimap": {"metres": 200}}}]})",
                    "/objects/0/ui/minimap/centre", "the object it centres on"},
        RefusalCase{
            "MinimapCentredOnAnUnknownObject",
            R"({"objects": [{"name": "A", "ui": {"kind": "minimap", "minimap": {"centre": "Bus"}}}]})",
            "/objects/0/ui/minimap/centre", "no object \"Bus\""},
        RefusalCase{"MinimapPointingToAnUnknownObject",
                    R"({"objects": [{"name": "A", "ui": {"kind": "minimap",
                        "minimap": {"centre": "A", "target": "Gone"}}}]})",
                    "/objects/0/ui/minimap/target", "no object \"Gone\""},
        RefusalCase{"MinimapOfAFewMetres",
                    R"({"objects": [{"name": "A", "ui": {"kind": "minimap",
                        "minimap": {"centre": "A", "metres": 5}}}]})",
                    "/objects/0/ui/minimap/metres", "from 20 to 5000 m"},
        RefusalCase{"MinimapWithAnUnknownKey",
                    R"({"objects": [{"name": "A", "ui": {"kind": "minimap",
                        "minimap": {"centre": "A", "zoom": 2}}}]})",
                    "/objects/0/ui/minimap/zoom", "unknown key"},
        RefusalCase{"MapOfAButton",
                    R"({"objects": [{"name": "A", "ui": {"kind": "button", "minimap": {"centre": "A"}}}]})",
                    "/objects/0/ui/minimap", "only a minimap element"},
        RefusalCase{"UnknownShapeOfABody", R"({"objects": [{"name": "A", "body": {"shape": "cone"}}]})",
                    "/objects/0/body/shape", "expected box, cylinder, sphere"},
        RefusalCase{"UnknownShapeOfAVolume", R"({"objects": [{"name": "A", "trigger": {"shape": 3}}]})",
                    "/objects/0/trigger/shape", "expected box"},
        RefusalCase{"ZeroSizeOfABody", R"({"objects": [{"name": "A", "body": {"size": [1, 0, 1]}}]})",
                    "/objects/0/body/size/1", "size of \"A\" is from 0.01 to 200000 m"},
        RefusalCase{"NegativeSizeOfAVolume",
                    R"({"objects": [{"name": "A", "trigger": {"shape": "sphere", "size": [-2, 1, 1]}}]})",
                    "/objects/0/trigger/size/0", "size of \"A\" is from 0.01 to 200000 m"},
        RefusalCase{"ZeroSizeOfAVisual", R"({"objects": [{"name": "A", "visual": {"size": [1, 1, 0]}}]})",
                    "/objects/0/visual/size/2", "found 0"},
        RefusalCase{"SizeBeyondAFloat", R"({"objects": [{"name": "A", "body": {"size": [1, 1e39, 1]}}]})",
                    "/objects/0/body/size/1", "found 1e+39"},
        RefusalCase{"PlaneOfNoWidth",
                    R"({"objects": [{"name": "A", "body": {"shape": "plane", "size": [0, 0, 10]}}]})",
                    "/objects/0/body/size/0", "size of \"A\" is from 0.01 to 200000 m"},
        RefusalCase{"RoadBelowItsHeight",
                    R"({"objects": [{"name": "A", "visual": {"shape": "road", "size": [8, -0.1, 10]}}]})",
                    "/objects/0/visual/size/1", "size of \"A\" is 0, or from 0.001 to 200000 m"},
        RefusalCase{"NegativeMass", R"({"objects": [{"name": "A", "body": {"mass": -1}}]})",
                    "/objects/0/body/mass", "mass of \"A\" is 0, or from 0.1 to 100000 kg"},
        RefusalCase{"NegativeDrag", R"({"objects": [{"name": "A", "body": {"drag": -0.5}}]})",
                    "/objects/0/body/drag", "drag of \"A\" is from 0 to 1000 per second"},
        RefusalCase{"NegativeAngularDrag", R"({"objects": [{"name": "A", "body": {"angularDrag": -1}}]})",
                    "/objects/0/body/angularDrag", "angularDrag of \"A\" is from 0 to 1000 per second"},
        RefusalCase{"JointsNotAList", R"({"objects": [{"name": "A", "body": {"joints": {"to": "B"}}}]})",
                    "/objects/0/body/joints", "expected an array of joints"},
        RefusalCase{"UnknownKeyOfAJoint",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B", "spring": 1}]}},
                                    {"name": "B", "body": {}}]})",
                    "/objects/0/body/joints/0/spring", "unknown key \"spring\""},
        RefusalCase{"JointWithoutItsOtherSide", R"({"objects": [{"name": "A", "body": {"joints": [{}]}}]})",
                    "/objects/0/body/joints/0/to", "a joint needs the path"},
        RefusalCase{"JointToAMissingObject",
                    R"({"objects": [{"name": "A", "body": {}, "children": [{"name": "S", "body": {"joints": [
                        {"to": "A"}, {"to": "Bank"}]}}]}]})",
                    "/objects/0/children/0/body/joints/1/to", "no object \"Bank\" in the scene"},
        RefusalCase{"JointToAnObjectWithoutABody",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B"}]}}, {"name": "B"}]})",
                    "/objects/0/body/joints/0/to", "object \"B\" has no body"},
        RefusalCase{"JointToItself", R"({"objects": [{"name": "A", "body": {"joints": [{"to": "A"}]}}]})",
                    "/objects/0/body/joints/0/to", "held to itself"},
        RefusalCase{"HingeWithoutADirection",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B", "axis": [0, 0, 0]}]}},
                                    {"name": "B", "body": {}}]})",
                    "/objects/0/body/joints/0/axis", "needs a direction"},
        RefusalCase{"AnchorBeyondAFloat",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B", "anchor": [0, 1e39, 0]}]}},
                                    {"name": "B", "body": {}}]})",
                    "/objects/0/body/joints/0/anchor/1", "anchor of \"A\" is from -100000 to 100000 m"},
        RefusalCase{"AxisBeyondAFloat",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B", "axis": [-1e39, 0, 0]}]}},
                                    {"name": "B", "body": {}}]})",
                    "/objects/0/body/joints/0/axis/0", "axis of \"A\" is from -100000 to 100000"},
        RefusalCase{"RotationBeyondAFloat", R"({"objects": [{"name": "A", "rotation": [0, 0, 4e38]}]})",
                    "/objects/0/rotation/2", "rotation of \"A\" is from -3600 to 3600 degrees"},
        RefusalCase{"VolumeSizeBeyondAFloat",
                    R"({"objects": [{"name": "A", "trigger": {"size": [1e39, 1, 1]}}]})",
                    "/objects/0/trigger/size/0", "size of \"A\" is from 0.01 to 200000 m"},
        RefusalCase{"JointToAWalker",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B"}]}},
                                    {"name": "B", "body": {}, "walker": {}}]})",
                    "/objects/0/body/joints/0/to", "object \"B\" walks"},
        RefusalCase{"WalkerHeldByAJoint",
                    R"({"objects": [{"name": "A", "body": {"joints": [{"to": "B"}]}, "walker": {}},
                                    {"name": "B", "body": {}}]})",
                    "/objects/0/walker", "held by no joint"},
        RefusalCase{"WalkerWithoutABody", R"({"objects": [{"name": "A", "walker": {"speed": 2}}]})",
                    "/objects/0/walker", "needs a body"},
        RefusalCase{"WalkerBelowAnotherObject",
                    R"({"objects": [{"name": "A", "children": [{"name": "B", "body": {}, "walker": {}}]}]})",
                    "/objects/0/children/0/walker", "top-level object"},
        RefusalCase{"WalkingSpeedZero", R"({"objects": [{"name": "A", "body": {}, "walker": {"speed": 0}}]})",
                    "/objects/0/walker/speed", "speed of \"A\" is from 0.1 to 20 m/s"},
        RefusalCase{"WalkingSpeedNegative",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"speed": -1.5}}]})",
                    "/objects/0/walker/speed", "found -1.5"},
        RefusalCase{"WalkingSpeedBeyondAFloat",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"speed": 1e39}}]})",
                    "/objects/0/walker/speed", "speed of \"A\" is from 0.1 to 20 m/s"},
        RefusalCase{"WalkingSpeedNotANumber",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"speed": "fast"}}]})",
                    "/objects/0/walker/speed", "expected a number"},
        RefusalCase{"TurnSpeedZero",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"turnSpeed": 0}}]})",
                    "/objects/0/walker/turnSpeed", "turnSpeed of \"A\" is from 1 to 3600 degrees per second"},
        RefusalCase{"NegativeStepHeight",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"stepHeight": -0.1}}]})",
                    "/objects/0/walker/stepHeight", "stepHeight of \"A\" is from 0 to 2 m"},
        RefusalCase{"UnknownKeyOfAWalker",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"jump": 1}}]})",
                    "/objects/0/walker/jump", "unknown key \"jump\""},
        RefusalCase{"WalkerViewMissing",
                    R"({"objects": [{"name": "A", "body": {}, "walker": {"view": "Camera"}}]})",
                    "/objects/0/walker/view", "no object \"Camera\" in the scene"},
        RefusalCase{"StandingTopSpeed", R"({"objects": [{"name": "A", "vehicle": {"topSpeed": 0}}]})",
                    "/objects/0/vehicle/topSpeed", "topSpeed of \"A\" is from 1 to 100 m/s"},
        RefusalCase{"NegativeBrakingDistance",
                    R"({"objects": [{"name": "A", "vehicle": {"brakingDistance": -3}}]})",
                    "/objects/0/vehicle/brakingDistance", "brakingDistance of \"A\" is from 1 to 1000 m"},
        RefusalCase{"FiveWheels", R"({"objects": [{"name": "A", "vehicle": {"wheels": 5}}]})",
                    "/objects/0/vehicle/wheels", "4 or 6 wheels, found 5"},
        RefusalCase{"TurningCircleTighterThanTheLock",
                    R"({"objects": [{"name": "A", "vehicle": {"wheelBase": 6, "turningCircle": 11}}]})",
                    "/objects/0/vehicle/turningCircle", "at least twice the wheel base"},
        RefusalCase{"WheelsPastTheBody",
                    R"({"objects": [{"name": "A", "body": {"size": [2.5, 3, 9]},
                                     "vehicle": {"wheels": 6, "wheelBase": 7}}]})",
                    "/objects/0/vehicle/wheelBase", "reach past the body, which is 9 m long"},
        RefusalCase{"UnknownDriveKey", R"({"objects": [{"name": "A", "vehicle": {"gears": 5}}]})",
                    "/objects/0/vehicle/gears", "unknown key \"gears\""},
        RefusalCase{"NegativeMud",
                    R"({"objects": [{"name": "A", "trigger": {"surface": {"rollingResistance": -0.1}}}]})",
                    "/objects/0/trigger/surface/rollingResistance",
                    "rollingResistance of \"A\" is from 0 to 1 of the weight"},
        RefusalCase{"UnknownSurfaceKey",
                    R"({"objects": [{"name": "A", "trigger": {"surface": {"grip": 0.5}}}]})",
                    "/objects/0/trigger/surface/grip", "unknown key \"grip\""},
        RefusalCase{"UnknownGroundWord",
                    R"({"objects": [{"name": "A", "trigger": {"surface": {"ground": "lava"}}}]})",
                    "/objects/0/trigger/surface/ground",
                    "expected none, asphalt, gravel, dirt, snow, grass, mud or water"}),
    [](const auto& param) { return std::string(param.param.name); });

// One row per kind of number, each far past what a level needs (the hostile values that turned a
// bridge and the bus on it to NaN within steps): refused with the object's scene path, the key and
// the range, wherever the object sits.
INSTANTIATE_TEST_SUITE_P(
    Ranges, SceneLoaderRefusalTest,
    ::testing::Values(
        RefusalCase{
            "PlankPosition",
            R"({"objects": [{"name": "Bridge", "children": [{"name": "Plank", "position": [0, -1e30, 0]}]}]})",
            "/objects/0/children/0/position/1",
            "position of \"Bridge/Plank\" is from -100000 to 100000 m (a level lies within 100 km of its "
            "origin"},
        RefusalCase{"JointAnchor",
                    R"({"objects": [{"name": "Bank", "body": {"mass": 0}}, {"name": "Bridge", "children": [
                        {"name": "Plank", "body": {"joints": [{"to": "Bank", "anchor": [0, 0, 1e30]}]}}]}]})",
                    "/objects/1/children/0/body/joints/0/anchor/2",
                    "anchor of \"Bridge/Plank\" is from -100000 to 100000 m"},
        RefusalCase{
            "HugeMass",
            R"({"objects": [{"name": "Bridge", "children": [{"name": "Plank", "body": {"mass": 1e30}}]}]})",
            "/objects/0/children/0/body/mass",
            "mass of \"Bridge/Plank\" is 0, or from 0.1 to 100000 kg (0 is a static collider"},
        RefusalCase{"MassNextToNothing", R"({"objects": [{"name": "A", "body": {"mass": 1e-9}}]})",
                    "/objects/0/body/mass", "found 1e-09"},
        RefusalCase{"BodyThinnerThanItsMargin",
                    R"({"objects": [{"name": "A", "body": {"size": [1, 1, 0.001]}}]})",
                    "/objects/0/body/size/2", "size of \"A\" is from 0.01 to 200000 m"},
        RefusalCase{"BodyWiderThanAnyLevel", R"({"objects": [{"name": "A", "body": {"size": [3e5, 1, 1]}}]})",
                    "/objects/0/body/size/0", "found 300000"},
        RefusalCase{"WalkerSpeed",
                    R"({"objects": [{"name": "Driver", "body": {}, "walker": {"speed": 1e30}}]})",
                    "/objects/0/walker/speed", "speed of \"Driver\" is from 0.1 to 20 m/s"},
        RefusalCase{"WalkerTheSizeOfAHill",
                    R"({"objects": [{"name": "Driver", "body": {"shape": "capsule", "size": [0.6, 300, 0.6]},
                                     "walker": {}}]})",
                    "/objects/0/walker", "body size of \"Driver\" is from 0.1 to 5 m"},
        RefusalCase{"BusTheSizeOfATown",
                    R"({"objects": [{"name": "Bus", "body": {"size": [2.5, 3, 5000]}, "vehicle": {}}]})",
                    "/objects/0/vehicle", "body size of \"Bus\" is from 0.5 to 50 m"},
        RefusalCase{"CameraViewFarFromItsTarget",
                    R"({"objects": [{"name": "Cam", "camera": {"kind": "follow", "target": "Cam",
                                     "views": [{"offset": [0, 5000, -10]}]}}]})",
                    "/objects/0/camera/views/0/offset/1", "offset of \"Cam\" is from -1000 to 1000 m"},
        RefusalCase{"CameraKeyAfterAnHour",
                    R"({"objects": [{"name": "Intro", "camera": {"kind": "path", "path": [
                        {"time": 0, "position": [0, 5, 0]}, {"time": 1e7, "position": [0, 6, 0]}]}}]})",
                    "/objects/0/camera/path/1/time", "time of \"Intro\" is from 0 to 3600 s"},
        RefusalCase{"CameraFieldOfView",
                    R"({"objects": [{"name": "Cam", "camera": {"kind": "fixed", "fieldOfView": 179}}]})",
                    "/objects/0/camera/fieldOfView", "fieldOfView of \"Cam\" is from 10 to 120 degrees"},
        RefusalCase{"DriveTopSpeed", R"({"objects": [{"name": "Bus", "vehicle": {"topSpeed": 1e30}}]})",
                    "/objects/0/vehicle/topSpeed", "topSpeed of \"Bus\" is from 1 to 100 m/s"},
        RefusalCase{"DriveWheelRadius", R"({"objects": [{"name": "Bus", "vehicle": {"wheelRadius": 50}}]})",
                    "/objects/0/vehicle/wheelRadius", "wheelRadius of \"Bus\" is from 0.1 to 2 m"},
        RefusalCase{
            "VolumeRadius",
            R"({"objects": [{"name": "Zone", "trigger": {"shape": "sphere", "size": [1e6, 1e6, 1e6]}}]})",
            "/objects/0/trigger/size/0", "size of \"Zone\" is from 0.01 to 200000 m"},
        RefusalCase{"MudStrongerThanAWall",
                    R"({"objects": [{"name": "Mud", "trigger": {"surface": {"rollingResistance": 40}}}]})",
                    "/objects/0/trigger/surface/rollingResistance",
                    "rollingResistance of \"Mud\" is from 0 to 1 of the weight"},
        RefusalCase{"ComponentNumberField",
                    R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [
                        {"class": "Probe", "fields": {"amount": -1e30}}]}]}]})",
                    "/objects/0/children/0/components/0/fields/amount",
                    "a number field of \"A/B\" is from -100000 to 100000"},
        RefusalCase{"FontSize", R"({"objects": [{"name": "A", "ui": {"kind": "text", "fontSize": 100000}}]})",
                    "/objects/0/ui/fontSize", "fontSize of \"A\" is from 1 to 512 px"},
        RefusalCase{"UiWidth",
                    R"({"objects": [{"name": "A", "ui": {"kind": "panel", "rect": [0, 0, -5, 10]}}]})",
                    "/objects/0/ui/rect/2", "width of \"A\" is from 0 to 10000 px"}),
    [](const auto& param) { return std::string(param.param.name); });

// What a good file gives: every reference resolved, forward ones too.
TEST(SceneLoaderTest, ReferencesMayPointForwardAndBindingsKeepTheirArguments) {
  // A loads before "B" and "C" have been read, so its target cannot be looked up at the moment its
  // field is met. A loader that resolved each reference on sight would refuse this file.
  ProbeWorld world{{}};
  // The two bindings cover both kinds of argument, an integer and a text, and call an object later
  // in the file as well as the button's own. The path "B/C" starts at the top-level objects of the
  // scene.
  world.writeScene("Good", R"({"objects": [
      {"name": "A", "components": [{"class": "Probe", "fields": {"label": "a", "target": "B/C"}}],
       "ui": {"kind": "button", "onClick": [{"object": "B", "class": "Probe", "op": "Take", "arg": 7},
                                            {"object": "A", "class": "Probe", "op": "Say", "arg": "hi"}]}},
      {"name": "B", "components": [{"class": "Probe"}], "children": [{"name": "C"}]}]})");
  // Declared after world, so it is destroyed first, while the engine it was made with still
  // exists. The same order is kept in the tests below.
  SceneObject root(world.engine(), "");
  // No handler here: a refusal leaves the test body as an exception, which GoogleTest reports as a
  // failure of this test.
  SceneLoader(world.engine()).build(world.sceneFile("Good"), root, false);
  // The result of find is used at once, so the names looked up here have to match those in the
  // scene text above.
  Probe* a = root.find("A")->getComponent<Probe>();
  // Has to be an ASSERT: the lines below read through the pointer, and an EXPECT would go on and
  // dereference null.
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->label, "a");
  // Compares addresses, so the field must hold the very object in the tree under root, not a copy
  // or another one named "C".
  EXPECT_EQ(a->target, root.find("B/C"));
  // Stops the test if the count is wrong, as indexing past the end of the list below would be
  // undefined.
  ASSERT_EQ(root.find("A")->ui->onClick.size(), 2u);
  // Integer and text arguments sit in separate members, and the bindings keep the order of the
  // file: the 7 belongs to the first, "hi" to the second.
  EXPECT_EQ(root.find("A")->ui->onClick[0].arg.integer, 7);
  EXPECT_EQ(root.find("A")->ui->onClick[1].arg.text, "hi");
}

// A minimap names what it centres on and points to; the target may come later.
TEST(SceneLoaderTest, AMinimapKeepsItsCentreTargetAndScale) {
  ProbeWorld world{{}};
  // "Map" gives every key and "Plain" leaves out all but the centre, the one key a minimap cannot
  // do without. Both stand before "Bus" and "Stop", so the check that those objects exist has to
  // wait until the whole list is known. The 250 lies within the accepted 20 to 5000 m.
  world.writeScene("Good", R"({"objects": [
      {"name": "Map", "ui": {"kind": "minimap", "minimap": {"centre": "Bus", "target": "Stop", "metres": 250}}},
      {"name": "Plain", "ui": {"kind": "minimap", "minimap": {"centre": "Bus"}}},
      {"name": "Bus"}, {"name": "Stop"}]})");
  SceneObject root(world.engine(), "");
  SceneLoader(world.engine()).build(world.sceneFile("Good"), root, false);
  // Refers to the element inside the tree, so it is valid as long as root keeps the object "Map".
  const UiElement& map = *root.find("Map")->ui;
  EXPECT_EQ(map.kind, UiKind::Minimap);
  // Centre and target stay as the paths written in the file, unlike a Probe's target or a walker's
  // view, which become pointers. A path that leads nowhere is still refused at load, as the
  // minimap rows above show.
  EXPECT_EQ(map.minimap.centre, "Bus");
  EXPECT_EQ(map.minimap.target, "Stop");
  EXPECT_FLOAT_EQ(map.minimap.metres, 250.0f);
  // Leaving out the target is no fault, while leaving out the centre is: the field just stays
  // empty.
  EXPECT_EQ(root.find("Plain")->ui->minimap.target, "");
  // The default is spelled out as a number here, so changing it in the engine means changing this
  // line too. The walker test below takes its defaults from the type instead.
  EXPECT_FLOAT_EQ(root.find("Plain")->ui->minimap.metres, 300.0f);
}

// Flat shapes have no height to speak of, a mass of 0 is a static collider, and a joint may name a
// body further down the file.
TEST(SceneLoaderTest, FlatShapesStaticsAndForwardJointsLoad) {
  ProbeWorld world{{}};
  // Sits on the edges of the ranges. A plane and a road may have a height of 0, though a body's
  // size otherwise starts at 0.01 m and a plane's width still does. A mass may be 0 or at least
  // 0.1 kg, nothing between. "C" has an empty "body" because a joint to an object without one is
  // refused. A's first joint points down the file and its second back up to "Ground".
  world.writeScene("Good", R"({"objects": [
      {"name": "Ground", "body": {"shape": "plane", "size": [100, 0, 100], "mass": 0},
       "visual": {"shape": "road", "size": [8, 0, 100]}},
      {"name": "A", "body": {"mass": 2, "joints": [{"to": "B/C", "anchor": [0, 0, 0.5], "axis": [1, 0, 0]},
                                                     {"to": "Ground"}]}},
      {"name": "B", "children": [{"name": "C", "body": {}}]}]})");
  SceneObject root(world.engine(), "");
  SceneLoader(world.engine()).build(world.sceneFile("Good"), root, false);
  // A reference into the tree, not a copy; it is good while root lives.
  const RigidBody& a = *root.find("A")->body;
  // Guards the indexing below, and shows that neither joint was dropped or merged with the other.
  ASSERT_EQ(a.joints.size(), 2u);
  // The nested object itself has to be found, by address, though it came after the joint in the
  // file.
  EXPECT_EQ(a.joints[0].to, root.find("B/C"));
  // The extra parentheses keep the preprocessor from splitting the macro's argument at the commas
  // inside the braces. Exact comparison is fine, as 0.5 has an exact float value.
  EXPECT_EQ(a.joints[0].anchor, (Vec3{0, 0, 0.5f}));
  // Must stop the test when the axis is missing, since the next line dereferences the optional and
  // that is undefined for an empty one.
  ASSERT_TRUE(a.joints[0].axis.has_value());
  // The axis given already has length 1, so this holds whether or not the loader scales it to unit
  // length.
  EXPECT_EQ(*a.joints[0].axis, (Vec3{1, 0, 0}));
  // A static body is accepted as the other side of a joint.
  EXPECT_EQ(a.joints[1].to, root.find("Ground"));
  // An axis left out stays absent and does not become a zero vector. The difference matters,
  // because [0, 0, 0] written in the file is refused for giving no direction.
  EXPECT_FALSE(a.joints[1].axis.has_value());
}

// A walker names its view further down the file; what it leaves out takes the defaults.
TEST(SceneLoaderTest, AWalkerFindsItsViewAndTakesDefaults) {
  ProbeWorld world{{}};
  // The driver meets the rules the walker rows test one by one: it is a top-level object, has a
  // body, is held by no joint, and its sizes of 0.6 and 1.8 lie within 0.1 to 5 m. The view is a
  // nested object that comes later, so it too can be resolved only after its place in the file has
  // been read.
  world.writeScene("Good", R"({"objects": [
      {"name": "Driver", "body": {"shape": "capsule", "size": [0.6, 1.8, 0.6]},
       "walker": {"speed": 2.5, "view": "Views/OnFoot"}},
      {"name": "Views", "children": [{"name": "OnFoot"}]}]})");
  SceneObject root(world.engine(), "");
  SceneLoader(world.engine()).build(world.sceneFile("Good"), root, false);
  const Walker& walker = *root.find("Driver")->walker;
  // 2.5 is exact in a float, so no tolerance is needed. It also has to differ from the default if
  // this line is to show that the file's value was taken.
  EXPECT_EQ(walker.speed, 2.5f);
  // The path has become a pointer to the object in the tree.
  EXPECT_EQ(walker.view, root.find("Views/OnFoot"));
  // Compared with a freshly made Walker and not with fixed numbers, so the test follows when the
  // defaults change. It checks that the loader leaves a missing key alone and does not write a
  // zero there, which would lie outside the accepted 1 to 3600 degrees per second.
  EXPECT_EQ(walker.turnSpeed, Walker{}.turnSpeed);
  EXPECT_EQ(walker.stepHeight, Walker{}.stepHeight);
}

}  // namespace
}  // namespace engine::testing
