/*
 * Adds the script commands that steer and question the simulated ad network. Reading a command
 * checks its words, mostly against the SDK's own name tables, and yields the work to do later;
 * that work is given its module or looks up the network when it runs, so nothing here stores a
 * pointer to either. Settings change how the network behaves, player commands act on a full-screen
 * ad, and expectations compare the network's state with the script and fail on a difference. Where
 * a format is optional, the empty value stands for the extra word "all" or "none".
 */
#include "script/AdsCommands.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/BoundedJson.h"
#include "host/AdNetworkModule.h"
#include "script/ModuleCommands.h"
#include "sdk/local/ads/SimulatedAdNetwork.h"

namespace script {

namespace {

using host::AdNetworkModule;
using sdk::ads::AdFormat;
using sdk::ads::kAdFormatNames;

// "none" for no format.
std::string wordOf(std::optional<AdFormat> format) {
  return format ? std::string(kAdFormatNames.word(*format)) : std::string("none");
}

// Looks the module up through the context on each call, so steps need not capture it. The return
// counts on fail not coming back when there is no network.
sdk::ads::SimulatedAdNetwork& networkOf(ScriptContext& ctx) {
  AdNetworkModule& module = moduleOf<AdNetworkModule>(ctx);
  if (!module.network()) ctx.fail("the ad network has not been built (the ads module was not configured)");
  return *module.network();
}

// A count a script expects: exactly N, or at most / at least N when written <=N or >=N.
struct CountCheck {
  enum class Kind { Exactly, AtMost, AtLeast } kind = Kind::Exactly;
  long long value = 0;

  // The limits are inclusive: 2 satisfies both <=2 and >=2, while 3 satisfies just the second.
  bool holds(long long found) const {
    switch (kind) {
      case Kind::AtMost:
        return found <= value;
      case Kind::AtLeast:
        return found >= value;
      case Kind::Exactly:
        break;
    }
    return found == value;
  }
  // Gives the count back with its prefix, for failure messages.
  std::string written() const {
    return (kind == Kind::AtMost ? "<=" : kind == Kind::AtLeast ? ">=" : "") + std::to_string(value);
  }
};

// A prefix picks the kind and is cut off; what remains has to be a number through to the end.
// "<=3" becomes AtMost with 3, and a plain "3" stays Exactly.
CountCheck readCount(ArgReader& args) {
  const std::string word = args.word("the number of requests (N, <=N or >=N)");
  CountCheck check;
  std::string_view digits = word;
  if (digits.starts_with("<=")) {
    check.kind = CountCheck::Kind::AtMost;
    digits.remove_prefix(2);
  } else if (digits.starts_with(">=")) {
    check.kind = CountCheck::Kind::AtLeast;
    digits.remove_prefix(2);
  }
  long long value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars takes a minus sign but no plus: "-1" parses and falls to the last test, "+1" fails
  // at once. The end test catches "3x", and ec also catches a number too big for long long.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 0) {
    args.fail("expected the number of requests as N, <=N or >=N, found " + base::excerptOfText(word));
  }
  check.value = value;
  return check;
}

// peek points into the line's token array, so its distance from the start is the index of the next
// unread word. In `expect requests all >=4` that index is 3 of 4 once the format is read, which
// leaves 1.
std::size_t wordsLeft(const ArgReader& args) {
  const Token* next = args.peek();
  return next ? args.line().tokens.size() - static_cast<std::size_t>(next - args.line().tokens.data()) : 0;
}

bool onOff(ArgReader& args) {
  return args.choice({"on", "off"}) == "on";
}

using NetworkChange = std::function<void(AdNetworkModule&)>;

// Each reader turns its words into a change that takes the module as its argument, so values are
// checked with no module at hand. The changes use m.network() directly and need it built by the
// time they run.
void addSettings(CommandTable& table) {
  addModuleSetting<AdNetworkModule>(table, "ads fill", "FORMAT on|off", [](ArgReader& args) -> NetworkChange {
    const std::optional<AdFormat> format = args.choice(kAdFormatNames, "all");
    const bool on = onOff(args);
    // No format means the script said "all"; the numbers from 0 to kAdFormatCount - 1 are then
    // cast to formats in turn.
    if (!format) {
      return [on](AdNetworkModule& m) {
        for (int f = 0; f < sdk::ads::kAdFormatCount; ++f) m.network()->setFill(static_cast<AdFormat>(f), on);
      };
    }
    return [f = *format, on](AdNetworkModule& m) { m.network()->setFill(f, on); };
  });
  addModuleSetting<AdNetworkModule>(table, "ads latency", "SECONDS", [](ArgReader& args) -> NetworkChange {
    const double seconds = args.number("the seconds from a request to its answer");
    // Zero is a valid wait, so the test refuses just what lies below it.
    if (seconds < 0) args.fail("a latency cannot be negative");
    return [seconds](AdNetworkModule& m) { m.network()->setLatency(seconds); };
  });
  addModuleSetting<AdNetworkModule>(table, "ads init", "SECONDS", [](ArgReader& args) -> NetworkChange {
    const double seconds = args.number("the seconds until the SDK is ready");
    if (seconds < 0) args.fail("an initialisation delay cannot be negative");
    return [seconds](AdNetworkModule& m) { m.network()->setInitDelay(seconds); };
  });
  addModuleSetting<AdNetworkModule>(table, "ads offline", "on|off", [](ArgReader& args) -> NetworkChange {
    const bool on = onOff(args);
    return [on](AdNetworkModule& m) { m.network()->setOffline(on); };
  });
  addModuleSetting<AdNetworkModule>(table, "ads threaded", "on|off", [](ArgReader& args) -> NetworkChange {
    const bool on = onOff(args);
    return [on](AdNetworkModule& m) { m.network()->setThreaded(on); };
  });
}

// The player's side of a full-screen ad on screen. Acting on nothing is a script that lost track of
// the game, so it stops the run.
void addPlayer(CommandTable& table) {
  const auto player = [&table](const char* phrase, const char* what,
                               bool (sdk::ads::SimulatedAdNetwork::*act)()) {
    table.add({.phrase = phrase, .usage = phrase, .compile = [what, act](ArgReader&) -> Step {
                 return [what, act](ScriptContext& ctx) {
                   sdk::ads::SimulatedAdNetwork& network = networkOf(ctx);
                   // The act reports false when it had nothing to work on; what is showing is then
                   // read to give the failure its "found" side.
                   if (!(network.*act)()) {
                     const auto on = network.showing();
                     ctx.fail(what, on ? wordOf(on) + " on screen" : std::string("no ad on screen"));
                   }
                 };
               }});
  };
  player("ads close", "a full-screen ad on screen to close", &sdk::ads::SimulatedAdNetwork::closeShowing);
  player("ads watch", "a rewarded ad on screen that has not rewarded yet",
         &sdk::ads::SimulatedAdNetwork::watchShowing);
  player("ads click", "a full-screen ad on screen to click", &sdk::ads::SimulatedAdNetwork::clickShowing);
  // Concerns the next show, so unlike the acts above it does not ask for an ad on screen.
  table.add({.phrase = "ads fail-show", .usage = "ads fail-show", .compile = [](ArgReader&) -> Step {
               return [](ScriptContext& ctx) { networkOf(ctx).failNextShow(); };
             }});
}

void addExpectations(CommandTable& table) {
  table.add({.phrase = "expect requests",
             .usage = "expect requests FORMAT|all [UNIT] N|<=N|>=N",
             .compile = [](ArgReader& args) -> Step {
               const std::optional<AdFormat> format = args.choice(kAdFormatNames, "all");
               std::optional<std::string> unit;
               // One word left is the count; with two or more, the first is the unit.
               if (wordsLeft(args) >= 2) {
                 if (!format) args.fail("a unit belongs to one format, not to all");
                 unit = args.name("the ad unit");
               }
               const CountCheck count = readCount(args);
               args.end();
               return [format, unit, count](ScriptContext& ctx) {
                 sdk::ads::SimulatedAdNetwork& network = networkOf(ctx);
                 long long found = 0;
                 // A unit without a format was refused while compiling, so this branch need not
                 // look at unit.
                 if (!format) {
                   for (int f = 0; f < sdk::ads::kAdFormatCount; ++f)
                     found += network.requestCount(static_cast<AdFormat>(f));
                 } else if (unit) {
                   found = network.requestCount(*format, *unit);
                 } else {
                   found = network.requestCount(*format);
                 }
                 if (!count.holds(found)) {
                   const std::string written = format ? std::string(kAdFormatNames.word(*format)) : "all";
                   ctx.fail(count.written() + " " + written + " requests" +
                                (unit ? " for unit " + *unit : std::string()),
                            std::to_string(found));
                 }
               };
             }});

  table.add({.phrase = "expect showing",
             .usage = "expect showing FORMAT|none",
             .compile = [](ArgReader& args) -> Step {
               const std::optional<AdFormat> format = args.choice(kAdFormatNames, "none");
               // The name table holds the banner too, so it has to be turned away by hand. "none"
               // gives an empty optional, which does not equal Banner and passes.
               if (format == AdFormat::Banner)
                 args.fail("banners are not full-screen ads; use expect banner");
               args.end();
               return [format](ScriptContext& ctx) {
                 const auto on = networkOf(ctx).showing();
                 // Two optionals are equal when both are empty or both hold the same format, so
                 // `expect showing none` needs no case of its own.
                 if (on != format) ctx.fail(wordOf(format) + " on screen", wordOf(on));
               };
             }});

  // The state words in the usage text come from the table the argument is read with, so the two
  // cannot drift apart.
  table.add({.phrase = "expect banner",
             .usage = "expect banner POSITION SIZE " + sdk::ads::kBannerStateNames.wordList("|", "|"),
             .compile = [](ArgReader& args) -> Step {
               const sdk::ads::AdPosition p = args.choice(sdk::ads::kAdPositionNames);
               const sdk::ads::SizeKind k = args.choice(sdk::ads::kSizeKindNames);
               const sdk::ads::BannerState state = args.choice(sdk::ads::kBannerStateNames);
               args.end();
               return [p, k, state](ScriptContext& ctx) {
                 const sdk::ads::BannerState found = networkOf(ctx).bannerState(p, k);
                 // Enum values are compared; the words are looked up just for the failure text.
                 if (found != state) {
                   ctx.fail(std::string(sdk::ads::kSizeKindNames.word(k)) + " banner at " +
                                std::string(sdk::ads::kAdPositionNames.word(p)) + " " +
                                std::string(sdk::ads::kBannerStateNames.word(state)),
                            std::string(sdk::ads::kBannerStateNames.word(found)));
                 }
               };
             }});
}

}  // namespace

// None of the three groups relies on another having been added first.
void addAdsCommands(CommandTable& table) {
  addSettings(table);
  addPlayer(table);
  addExpectations(table);
}

}  // namespace script
