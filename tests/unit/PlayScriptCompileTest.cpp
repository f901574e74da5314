/*
 * These tests feed script text through PlayScript::parse and then through the command table's
 * compile, and check the compiled lines or the problems reported, without running a single step.
 * The fixture builds one table over a registry that holds the Probe class and two scenes; a test
 * that needs driving or walking commands adds them before it compiles anything. Refusals are
 * gathered by problems(), which joins what parsing and compiling each report, while accepted
 * scripts go through compile(). Reference parsing is observed through a side effect: the probe
 * command stores each reference in refs_ while its line compiles.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "script/BuiltinCommands.h"
#include "script/CommandTable.h"
#include "script/DriveCommands.h"
#include "script/PlayScript.h"
#include "script/ScriptError.h"
#include "script/WalkCommands.h"
#include "tests/unit/ScriptProbe.h"

namespace script {
namespace {

// The built-in commands over the Probe class, plus `probe REF`, which keeps the reference it read.
class PlayScriptCompile : public ::testing::Test {
 protected:
  // The table receives the registry while it is still empty, and Probe is registered just after.
  // Class names are looked up later, when a line compiles. The two scenes make 0 and 1 the valid
  // scene numbers, which is why "expect scene 2" is refused below.
  PlayScriptCompile() : table_(registry_, {{"Boot", "Boot.json"}, {"Menu", "Menu.json"}}) {
    testing::registerProbe(registry_);
    addBuiltinCommands(table_);
    table_.add({.phrase = "probe", .usage = "probe REF", .compile = [this](ArgReader& args) -> Step {
                  // The reference is stored while the line compiles, so a test sees it without
                  // running anything; the step handed back does nothing. The lambda captures the
                  // fixture, which owns the table and so lives as long as it.
                  refs_.push_back(args.ref());
                  return [](ScriptContext&) {};
                }});
  }

  // For scripts expected to be good: a ScriptError is not caught here, so a refused line fails the
  // calling test.
  std::vector<CompiledLine> compile(const std::string& text) {
    return table_.compile(PlayScript::parse(text));
  }

  // The problems of a script, or none.
  std::vector<ScriptProblem> problems(const std::string& text) {
    const PlayScript script = PlayScript::parse(text);
    // Parsing does not throw on a bad line but keeps its problems in the script, so they are
    // copied first and the compile problems are added behind them. The result is therefore grouped
    // by stage, not sorted by line.
    std::vector<ScriptProblem> out = script.problems();
    try {
      // Only the exception matters here, so the compiled lines are dropped. Anything other than a
      // ScriptError passes through and fails the test.
      table_.compile(script);
    } catch (const ScriptError& e) {
      out.insert(out.end(), e.problems().begin(), e.problems().end());
    }
    return out;
  }

  // Declared before table_, because members are built in declaration order and the table's
  // constructor takes the registry.
  engine::ClassRegistry registry_;
  CommandTable table_;
  std::vector<ObjectRef> refs_;
};

// The line is an owned string because some cases are assembled at run time from repeated brackets
// or zeros.
struct Malformed {
  std::string line;
  const char* reason;  // a part of the reason given
};

// "0, 0, ..., 0": `count` zeros.
std::string zeros(std::size_t count) {
  // zeros(3) gives "0, 0, 0"; zeros(0) gives an empty string. The caller adds the surrounding
  // brackets.
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += i == 0 ? "0" : ", 0";
  return out;
}

// Each line holds one mistake and must give exactly one problem, so a second complaint about the
// same mistake fails too.
TEST_F(PlayScriptCompile, RefusesMalformedLinesWithTheirReason) {
  // Numbers fail in two ways. 1e309 does not fit a double, so it is refused as no number at all,
  // while 1e308 is read and then fails the 3600 second limit. Likewise 99999999999999999999 fits
  // no 64-bit integer and is "not whole", but 216001 is read and is out of range.
  const std::vector<Malformed> cases = {
      {"frobnicate", "unknown command \"frobnicate\""},
      {"expect colour A red", "after \"expect\" comes one of: active"},
      {"\"frames\" 3", "unknown command"},
      {"frames", "missing the number of frames"},
      {"frames ten", "expected the number of frames (a whole number), found ten"},
      {"frames -1", "must be within 0"},
      {"frames 2.5", "a whole number"},
      {"frames 1 2", "unexpected \"2\""},
      {"wait soon", "(a number)"},
      {"wait -0.5", "cannot be negative"},
      {"wait nan", "(a number)"},
      {"wait inf", "(a number)"},
      {"wait -inf", "(a number)"},
      {"wait 1e309", "(a number)"},
      // Past an hour of game time a line is a typo, not a wait: 1e308 s is no number of frames.
      {"wait 1e308", "a wait is at most 3600 seconds"},
      {"wait 3600.01", "a wait is at most 3600 seconds"},
      {"frames 216001", "must be within 0 and 216000"},
      {"frames 99999999999999999999", "(a whole number)"},
      {"call Nobody.poke", "unknown component class \"Nobody\""},
      {"call Probe.jump", "Probe has no operation \"jump\""},
      {"call Probe", "expected CLASS.OPERATION"},
      {"call Probe.poke 3", "takes no argument"},
      {"call Probe.add", "missing Probe.add's integer argument"},
      {"call Probe.add \"3\"", "(a whole number)"},
      {"call Probe.say hello", "in quotes"},
      {"tap", "missing an object"},
      {"tap Probe.count", "holds an integer, not a reference"},
      {"tap Probe.items", "is an array: name an element"},
      {"tap Probe.target[0]", "is a single reference"},
      {"tap Probe.items[x]", "malformed index"},
      {"tap Probe.nothing", "Probe has no field \"nothing\""},
      {"tap Nobody.target", "unknown component class \"Nobody\""},
      {"tap Root.child(x)", "malformed .child(K)"},
      {"tap .child(1)", "expected an object before .child(K)"},
      {"tap \"\"", "an empty object path"},
      {"trigger bump Probe Pick", "expected enter|stay|exit"},
      {"trigger enter Nobody Pick", "unknown component class"},
      {"trigger enter Probe", "missing the tag"},
      {"pointer move 1", "missing DY"},
      {"pointer sideways", "unknown command \"pointer sideways\""},
      {"drag move Root/Door 1", "missing DY"},
      {"app quit", "after \"app\" comes one of: background, return"},
      {"net wifi", "expected none|carrier|lan"},
      {"expect key Coins", "missing the expected value"},
      {"expect key Coins 99999999999", "must be within"},
      {"expect scene 2", "must be within 0 and 1"},
      {"expect scene Garage", "no scene named \"Garage\""},
      {"expect active Root/Door yes", "(true or false)"},
      {"expect text Root/Panel/Label hello", "in quotes"},
      {"expect fill Root/Bar half", "(a number)"},
      {"expect field Probe.speed", "missing the expected value (JSON)"},
      {"expect field Probe.speed 1 2", "is not one JSON value"},
      {"expect field Probe.colour 1", "Probe has no field \"colour\""},
      {"expect url https://example.org", "in quotes"},
      {"expect log", "missing the text"},
      {"restart now", "unexpected \"now\""},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.line);
    const auto found = problems(c.line);
    // Must be an ASSERT: the checks below call front(), which is undefined on an empty vector.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().line, 1);
    EXPECT_NE(found.front().reason.find(c.reason), std::string::npos) << found.front().reason;
  }
}

// The physics module's driving commands, read like any others before anything runs.
TEST_F(PlayScriptCompile, DrivingLinesAreCheckedWhenTheScriptIsRead) {
  // Added to this test's table only. GoogleTest builds a new fixture for each test, so the phrases
  // are not added twice.
  addDriveCommands(table_);
  const std::vector<Malformed> cases = {
      {"hold for 2", "nothing to hold"},
      {"hold gas 2", "expected gas|brake|left|right|wheel|key, found \"2\""},
      {"hold gas", "missing for"},
      {"hold wheel 1.5 for 1", "the wheel turns from -1 to 1, found 1.5"},
      {"hold wheel left for 1", "(a number)"},
      {"hold brake for -1", "the seconds held are 0 to 3600"},
      {"hold gas for 1 more", "unexpected \"more\""},
      {"hold gas until Root/Bus within 5", "expected off-road"},
      {"hold gas until off-road Root/Bus for 5", "expected within"},
      {"hold gas until off-road Root/Bus within 5000", "the seconds held are 0 to 3600"},
      {"drive to", "missing an object"},
      {"drive to Root/Pick at 0", "the cruising speed is above 0"},
      {"drive to Root/Pick at 41", "at most 40 m/s"},
      {"drive to Root/Pick within 1e9", "the seconds allowed are 0 to 3600"},
      {"drive to Root/Pick soon", "expected at|within"},
      {"control-mode 1", "expected 0|2"},
      {"expect speed Root/Bus 3 1", "the lowest speed 3 is above the highest 1"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.line);
    const auto found = problems(c.line);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front().reason.find(c.reason), std::string::npos) << found.front().reason;
  }
  // The accepted side of the same rules: several controls held at once, a hold of 0 seconds, a
  // negative wheel position, a target given as a path or as a component field, and the optional
  // "at" and "within" left out or both present.
  EXPECT_EQ(compile("hold gas left key up for 2\nhold wheel -0.5 brake for 0\ndrive to Root/Pick\n"
                    "drive to Probe.target at 12 within 30\ncontrol-mode 2\nexpect speed Root/Bus -1 1\n"
                    "hold gas until off-road Root/Bus within 60\n")
                .size(),
            7u);
}

// A place is a number within the reach of the world on each axis, as scene data's places are: at its
// edge it is taken, past it (or not a number) the line is refused before anything runs.
TEST_F(PlayScriptCompile, PlacesAreCheckedWhenTheScriptIsRead) {
  addWalkCommands(table_);
  // The reason quotes the number as read, not as typed: -1e6 comes back as -1000000. 1e39 is too
  // large for a float, yet it is reported as 1e+39 and not as infinity, so the range is checked
  // before any narrowing.
  const std::vector<Malformed> cases = {
      {"place Root/Bus 0 nan 0", "expected Y (a number), found nan"},
      {"place Root/Bus 100000.1 0 0",
       "a place is within 100000 m of the origin on each axis, found X 100000.1"},
      {"place Root/Bus 0 -1e6 0", "a place is within 100000 m of the origin on each axis, found Y -1000000"},
      {"place Root/Bus 0 0 1e39", "found Z 1e+39"},
      {"place Root/Bus 0 0", "missing Z"},
      // Turned some other way than upright: three angles of a turn.
      {"place Root/Bus 0 2 0 turned 0 0", "missing RZ"},
      {"place Root/Bus 0 2 0 turned 0 400 0", "a turn is within 360 degrees either way, found RY 400"},
      {"place Root/Bus 0 2 0 upright", "expected turned"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.line);
    const auto found = problems(c.line);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front().reason.find(c.reason), std::string::npos) << found.front().reason;
  }
  // The first line sits exactly on the limit in both directions. The last script line is split
  // over two literals, so the text holds three lines, not four.
  EXPECT_EQ(compile("place Root/Bus 100000 -100000 0\nplace Probe.target -6 0.9 2\nplace Root/Bus 0 2 0 "
                    "turned 0 -30 180\n")
                .size(),
            3u);
}

// Type, range, syntax and size are each refused with their own reason. One level or one entry too
// many is enough (65 brackets, 257 entries), and 2147483648 is one above the largest 32-bit int.
// The 10000 unclosed brackets must be reported as bad JSON, while the 100000 matched pairs must be
// reported as too deep.
TEST_F(PlayScriptCompile, RefusesSettingsTheFieldCannotTake) {
  // Thousands deep, a value would overflow the stack of whatever walks it next.
  const std::string deep = "set field Probe.items " + std::string(100000, '[') + std::string(100000, ']');
  // Checked as a scene load would read them, so a typo fails before the game starts.
  const std::vector<Malformed> cases = {
      {"set field Probe.count \"five\"", "expected an integer"},
      {"set field Probe.count 5000000000", "out of range"},
      {"set field Probe.speed true", "expected a number"},
      {"set field Probe.items \"Root/Door\"", "expected an array"},
      {"set field Probe.frames 3", "is state, not a setting"},
      {"set field Probe.shared [1]", "expected an integer"},
      {"set field Probe.colour 1", "Probe has no field \"colour\""},
      {"set field Nobody.count 1", "unknown component class"},
      {"set field Probe.count", "missing the value (JSON)"},
      {"set field Probe.count {", "is not one JSON value"},
      {"set field Probe.speed 1e309", "1e309"},
      {"set field Probe.numbers [1, -1e400]", "-1e400"},
      {"set field Probe.numbers " + std::string(65, '[') + std::string(65, ']'),
       "nested deeper than 64 levels"},
      {"set field Probe.numbers [" + zeros(257) + "]", "a list of 257 entries; settings take at most 256"},
      {"set field Probe.label " + std::string(10000, '['), "is not one JSON value"},
      {"set field Probe.count 53e5534", "number overflow parsing '53e5534'"},
      {"set field Probe.items [1, -2E400]", "is not one JSON value"},
      {deep.c_str(), "nested deeper than 64 levels"},
      {"set store \"\" 1", "a key has 1 to"},
      {"set store Coins 2147483648", "must be within"},
      {"set ram lots", "(a whole number)"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.line);
    const auto found = problems(c.line);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found.front().reason.find(c.reason), std::string::npos) << found.front().reason;
    // A bad value is quoted in short, however long the line.
    EXPECT_LT(found.front().reason.size(), 400u) << found.front().reason;
  }
  // The member is static, so a value written during checking would outlive this fixture and reach
  // other tests in the same process.
  EXPECT_EQ(testing::Probe::shared, 0) << "checking a class-wide value must not leave it set";
}

TEST_F(PlayScriptCompile, TheLimitsThemselvesAreAccepted) {
  // Both ends of each range are inclusive; 3600.01 and 216001 are the refused neighbours in the
  // tests above.
  EXPECT_TRUE(problems("wait 3600\nframes 216000\nwait 0\nframes 0\n").empty());
  EXPECT_TRUE(problems("set field Probe.numbers [" + zeros(256) + "]\n").empty());
  // Nesting within the limit reaches the field's own check: an array of numbers holds no arrays.
  const auto deep = problems("set field Probe.numbers " + std::string(64, '[') + std::string(64, ']') + "\n");
  // At 64 levels the complaint must come from the field's type check, which shows that the depth
  // limit let the value through.
  ASSERT_EQ(deep.size(), 1u);
  EXPECT_NE(deep.front().reason.find("expected an integer"), std::string::npos) << deep.front().reason;
}

TEST_F(PlayScriptCompile, ReportsEveryBadLineWithItsNumber) {
  const auto found = problems(
      "set ram 512\n"
      "frames 1\n"
      "\n"
      "frames x\n"
      "expect text Root/Panel/Label \"open\n"
      "set ram 1024\n"
      "expect key Coins 1\n"
      "call Probe.jump\n");
  std::vector<int> lines;
  for (const auto& p : found) lines.push_back(p.line);
  // Parse problems come before compile problems in the list, so the numbers are sorted before they
  // are compared. Comparing whole vectors also catches a line reported twice.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<int>{4, 5, 6, 8}));
  bool afterStart = false;
  for (const auto& p : found)
    afterStart = afterStart || (p.line == 6 && p.reason.find("started at line 2") != std::string::npos);
  EXPECT_TRUE(afterStart) << "a set after the game started must say where it started";
}

TEST_F(PlayScriptCompile, SettingsMayOnlyComeFirst) {
  // All three kinds of setting may stand together before the first command.
  EXPECT_TRUE(problems("set ram 512\nset store Coins 3\nset field Probe.count 4\nframes 1\n").empty());
  EXPECT_EQ(problems("restart\nset ram 512\n").size(), 1u)
      << "a later life starts at once: no settings after restart";
}

TEST_F(PlayScriptCompile, LongestPhraseWins) {
  // "expect nolog" must not be read as "expect" with arguments, nor "pointer move" as "pointer".
  const auto lines = compile("expect nolog \"x\"\npointer move 1 2\npointer down\n");
  ASSERT_EQ(lines.size(), 3u);
  // The matched phrase is compared in full, so a match on a shorter phrase with the rest left as
  // arguments would fail here.
  EXPECT_EQ(lines[0].spec->phrase, "expect nolog");
  EXPECT_EQ(lines[1].spec->phrase, "pointer move");
  EXPECT_EQ(lines[2].spec->phrase, "pointer down");
}

TEST_F(PlayScriptCompile, AModuleCannotTakeAPhraseTwice) {
  // "frames" is already taken by the built-in commands from the constructor. The clash is a
  // logic_error, not a ScriptError, because it is a mistake in the program and not in a script.
  EXPECT_THROW(
      table_.add({.phrase = "frames", .usage = "frames", .compile = [](ArgReader&) -> Step { return {}; }}),
      std::logic_error);
}

// An expected reference is either a path or a field of a component. The optional index keeps "no
// index" apart from index 0, so Probe.target and Probe.items[0] differ in more than the field
// name.
struct RefCase {
  const char* written;
  std::string path;   // for a path
  const char* field;  // for a component field, else null
  std::optional<std::size_t> index;
  std::vector<std::size_t> children;
};

TEST_F(PlayScriptCompile, ReadsEveryFormOfObjectReference) {
  // Quotes decide how a dotted name is read: Probe.target is the field of the component, while
  // "Probe.target" in quotes is an object's path. Child numbers are kept in written order, so
  // .child(0).child(12) gives {0, 12}.
  const std::vector<RefCase> cases = {
      {"Root", "Root", nullptr, {}, {}},
      {"Root/Panel/Label", "Root/Panel/Label", nullptr, {}, {}},
      {"Root.child(2)", "Root", nullptr, {}, {2}},
      {"Root/Panel.child(0).child(12)", "Root/Panel", nullptr, {}, {0, 12}},
      // A dot after a slash belongs to an object's name.
      {"Root/v1.2", "Root/v1.2", nullptr, {}, {}},
      {"\"Main Camera\"", "Main Camera", nullptr, {}, {}},
      {"\"Probe.target\"", "Probe.target", nullptr, {}, {}},
      {"Probe.target", "", "target", {}, {}},
      {"Probe.button", "", "button", {}, {}},
      {"Probe.items[1]", "", "items", 1, {}},
      {"Probe.items[0].child(3)", "", "items", 0, {3}},
      {"Probe.target.child(0).child(1)", "", "target", {}, {0, 1}},
  };
  for (const RefCase& c : cases) {
    SCOPED_TRACE(c.written);
    // All cases share one fixture, so without this the second case would find two references.
    refs_.clear();
    ASSERT_NO_THROW(compile(std::string("probe ") + c.written));
    ASSERT_EQ(refs_.size(), 1u);
    const ObjectRef& ref = refs_.front();
    if (c.field) {
      // An ASSERT, since the lines below read through the pointer.
      ASSERT_NE(ref.field, nullptr);
      EXPECT_EQ(ref.cls->name, "Probe");
      EXPECT_EQ(ref.field->name, c.field);
      // A field reference leaves the path empty, so the two forms cannot be confused.
      EXPECT_TRUE(ref.path.empty());
    } else {
      EXPECT_EQ(ref.field, nullptr);
      EXPECT_EQ(ref.path, c.path);
    }
    // Checked for both forms, so a path must also come back without an index.
    EXPECT_EQ(ref.index, c.index);
    EXPECT_EQ(ref.children, c.children);
  }
}

}  // namespace
}  // namespace script
