/*
 * Gives the game simulated ad, consent and crash-reporting SDKs and lets the command line and
 * scripts steer them. configure layers the settings: built-in defaults, then the JSON files under
 * the assets folder, then, for the ad network, the command line options, and last the changes
 * scripts queued with `set`. It then hands the three objects to the engine's services as plain
 * pointers, while the module keeps ownership. Script commands compile into steps that hold a
 * pointer to the module, so the module must outlive them. A setting run before configure waits in
 * pending_; one run later acts at once.
 */
#include "runner/AdsModule.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "runner/CommandTable.h"
#include "runner/GameHost.h"
#include "runner/ScriptContext.h"
#include "sdk/ads/SimulatedAdNetwork.h"
#include "sdk/crash/LocalCrashReporter.h"

namespace runner {

namespace {

using nlohmann::json;
using sdk::ads::AdFormat;

// The names scripts and the command line use for the formats, in the order of AdFormat.
constexpr std::array<std::string_view, sdk::ads::kAdFormatCount> kFormatWords = {
    "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open"};

// The position of the word in kFormatWords is taken as the enum value: "rewarded" at index 2
// becomes the AdFormat numbered 2, so the table must keep the enum's order. An unknown word gives
// nullopt. "all" is not in the table, so callers that accept it test for it first.
std::optional<AdFormat> formatFromWord(std::string_view word) {
  for (std::size_t i = 0; i < kFormatWords.size(); ++i) {
    if (kFormatWords[i] == word) return static_cast<AdFormat>(i);
  }
  return std::nullopt;
}

// The reverse lookup. at() throws for a value outside the table instead of reading past its end.
std::string_view wordOf(AdFormat format) {
  return kFormatWords.at(static_cast<std::size_t>(format));
}

// Pairs a script word with its enum value, so a table of these needs no particular order, unlike
// kFormatWords.
struct PositionWord {
  std::string_view word;
  sdk::ads::AdPosition position;
};
constexpr std::array<PositionWord, 7> kPositionWords = {{
    {"top", sdk::ads::AdPosition::Top},
    {"bottom", sdk::ads::AdPosition::Bottom},
    {"top-left", sdk::ads::AdPosition::TopLeft},
    {"top-right", sdk::ads::AdPosition::TopRight},
    {"bottom-left", sdk::ads::AdPosition::BottomLeft},
    {"bottom-right", sdk::ads::AdPosition::BottomRight},
    {"center", sdk::ads::AdPosition::Center},
}};

struct SizeWord {
  std::string_view word;
  sdk::ads::SizeKind kind;
};
// The words here and in kPositionWords must match the choices of `expect banner`: its lookup
// counts on finding each word it has accepted.
constexpr std::array<SizeWord, 6> kSizeWords = {{
    {"standard", sdk::ads::SizeKind::Standard},
    {"rectangle", sdk::ads::SizeKind::Rectangle},
    {"adaptive", sdk::ads::SizeKind::Adaptive},
    {"smart", sdk::ads::SizeKind::Smart},
    {"iab", sdk::ads::SizeKind::Iab},
    {"leaderboard", sdk::ads::SizeKind::Leaderboard},
}};

// There is no default case, so a compiler that checks enum switches can point out a state added
// later. None leaves the switch and shares the final return.
std::string_view wordOf(sdk::ads::BannerState state) {
  switch (state) {
    case sdk::ads::BannerState::Visible:
      return "visible";
    case sdk::ads::BannerState::Hidden:
      return "hidden";
    case sdk::ads::BannerState::None:
      break;
  }
  return "none";
}

// A settings file of this module: absent means the built-in defaults, present must be a JSON object.
std::optional<json> readSettings(const std::filesystem::path& assets, const char* relative) {
  const std::filesystem::path file = assets / relative;
  // With an error code exists() does not throw: a path that cannot be examined counts as absent
  // and the defaults stand.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file);
  if (!in) throw engine::SceneDataError(relative, "", "cannot open the file");
  json data;
  try {
    data = json::parse(in);
  } catch (const json::parse_error& e) {
    // e.byte is where the parser stopped, so the error points into the file: {"outcome": "ok",} is
    // reported at byte 18, the closing brace after the stray comma.
    throw engine::SceneDataError(relative, "byte " + std::to_string(e.byte),
                                 std::string("not valid JSON: ") + e.what());
  }
  // Valid JSON of another kind, such as [] or "ok", is refused here, so callers may treat what
  // they get as an object without asking again.
  if (!data.is_object())
    throw engine::SceneDataError(relative, "", "expected an object, found " + data.dump());
  return data;
}

// Keys of a small settings object, each read once; an unknown key is refused so a typo cannot pass.
void refuseUnknownKeys(const json& data, const char* file, std::initializer_list<std::string_view> known) {
  // An empty object passes, and a known key may be left out, in which case the caller keeps its
  // default. For {"outcom": "ok"} the error carries the path /outcom.
  for (const auto& [key, value] : data.items()) {
    bool found = false;
    for (auto k : known) found = found || k == key;
    if (!found) throw engine::SceneDataError(file, "/" + key, "unknown setting \"" + key + "\"");
  }
}

// The type is tested before get, so a number or null ends in the same message as an unknown word
// instead of the JSON library's own type error. dump() keeps the quotes, so the message shows
// whether a string or a bare value was found.
sdk::consent::ConsentOutcome readOutcome(const json& value, const char* file) {
  const auto outcome =
      value.is_string() ? sdk::consent::consentOutcomeFromString(value.get<std::string>()) : std::nullopt;
  if (!outcome) {
    throw engine::SceneDataError(file, "/outcome",
                                 "expected one of ok, deny, error, form-error, found " + value.dump());
  }
  return *outcome;
}

// Works like readOutcome, but builds the list of accepted names from kDependencyStatusNames, so
// the message follows that table.
sdk::crash::DependencyStatus readStatus(const json& value, const char* file) {
  const auto status =
      value.is_string() ? sdk::crash::dependencyStatusFromString(value.get<std::string>()) : std::nullopt;
  if (!status) {
    std::string names;
    for (auto n : sdk::crash::kDependencyStatusNames) names += (names.empty() ? "" : ", ") + std::string(n);
    throw engine::SceneDataError(file, "/dependencyStatus",
                                 "expected one of " + names + ", found " + value.dump());
  }
  return *status;
}

// "FORMAT=on|off" of --ads-fill, FORMAT as in scripts (or "all").
void applyFillOption(sdk::ads::SimulatedAdSettings& settings, const std::string& option) {
  // Splits at the first '=': "banner=on" gives "banner" and "on", while "banner=on=off" leaves
  // "on=off" as the state and is refused. With no '=' the whole text becomes the format and the
  // state stays empty, which is refused too.
  const std::size_t eq = option.find('=');
  const std::string format = option.substr(0, eq);
  const std::string state = eq == std::string::npos ? std::string() : option.substr(eq + 1);
  // Errors leave as std::invalid_argument, which both callers catch: the option's validator turns
  // them into text for the command line, configure into a SceneDataError. Nothing in settings has
  // changed by then.
  if (state != "on" && state != "off") {
    throw std::invalid_argument("--ads-fill " + option + ": expected FORMAT=on or FORMAT=off");
  }
  // "all" is no word of kFormatWords, so it has to be dealt with before the lookup, which would
  // call it unknown.
  if (format == "all") {
    settings.fill.fill(state == "on");
    return;
  }
  const auto f = formatFromWord(format);
  if (!f) throw std::invalid_argument("--ads-fill " + option + ": unknown format \"" + format + "\"");
  settings.setFill(*f, state == "on");
}

// For use inside a step, once configure has built the network. The line after fail dereferences
// the pointer, so this counts on fail not returning.
sdk::ads::SimulatedAdNetwork& networkOf(ScriptContext& ctx, const AdsModule& module) {
  if (!module.network()) ctx.fail("the ad network has not been built (the ads module was not configured)");
  return *module.network();
}

// A count a script expects: exactly N, or at most / at least N when written <=N or >=N.
struct CountCheck {
  enum class Kind { Exactly, AtMost, AtLeast } kind = Kind::Exactly;
  long long value = 0;

  // Both limits include the value: <=2 holds for 2 and fails for 3, >=2 holds for 2 and fails for
  // 1.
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
  // Puts the check back into the form the script used, so a failure shows "<=2" rather than a bare
  // 2.
  std::string written() const {
    return (kind == Kind::AtMost ? "<=" : kind == Kind::AtLeast ? ">=" : "") + std::to_string(value);
  }
};

// Strips a leading <= or >=, then demands that the rest is a number to its last character: ">=12"
// becomes AtLeast with 12. Without a prefix the kind stays Exactly.
CountCheck readCount(ArgReader& args) {
  const std::string word = args.word("the number of requests (N, <=N or >=N)");
  CountCheck check;
  // A view into word, so word has to stay alive and unchanged until the parsing is done.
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
  // Refused here: a bare "<=" with no digits, "x" or a number too large for long long (ec), "3x"
  // where parsing stops early (end), and "-1", which parses but cannot be a count.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 0) {
    args.fail("expected the number of requests as N, <=N or >=N, found " + word);
  }
  check.value = value;
  return check;
}

// Finds the index of the next unread token by its distance from the start of the line's tokens, so
// peek must point into that same array; null means nothing is left. In `expect requests banner
// home 3`, once the format is read, the next token is at index 3 of 5, which leaves 2.
std::size_t wordsLeft(const ArgReader& args) {
  const Token* next = args.peek();
  return next ? args.line().tokens.size() - static_cast<std::size_t>(next - args.line().tokens.data()) : 0;
}

// choice admits these two words, so whatever is not "on" here is "off".
bool onOff(ArgReader& args) {
  return args.choice({"on", "off"}) == "on";
}

}  // namespace

// The options exist from construction on, because addOptions binds the command line to their
// fields before configure reads them.
AdsModule::AdsModule() : options_(std::make_unique<NetworkOptions>()) {}

AdsModule::~AdsModule() {
  // The network's worker posts into the engine's queue: it goes first. The host has already taken the
  // engine down, so nothing of the game is left to receive a report.
  network_.reset();
  crash_.reset();
  consent_.reset();
}

// Registers the options by reference to the fields of options_, which have to stay in place until
// the command line is parsed. Values are stored here, not applied: configure lays them over the
// settings file later.
void AdsModule::addOptions(CLI::App& app) {
  app.add_option(
         "--ads-fill", options_->fill,
         "Simulated ad network: FORMAT=on|off (banner, interstitial, rewarded, rewarded_interstitial, "
         "app_open, all); may be repeated")
      ->type_name("FORMAT=on|off")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            // The check runs the option's real parser on throwaway settings, so a bad value is
            // refused by the same rules configure applies and they are written once.
            sdk::ads::SimulatedAdSettings scratch;
            try {
              applyFillOption(scratch, value);
            } catch (const std::invalid_argument& e) {
              return e.what();
            }
            // CLI11 takes an empty string from a validator as success and other text as the error.
            return {};
          },
          "FORMAT=on|off"));
  // Zero is allowed. The field stays empty when the option is not given, which lets configure tell
  // that from an explicit 0.
  app.add_option("--ads-latency", options_->latency,
                 "Simulated ad network: seconds from a request to its answer")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--ads-init", options_->initDelay, "Simulated ad network: seconds until the SDK is ready")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--ads-offline", options_->offline,
               "Simulated ad network: every request fails with a network error");
}

// Builds the three SDK objects, replays the queued changes and publishes the result, in that
// order. Each settings file may be absent, in which case the defaults set before reading it stand.
void AdsModule::configure(GameHost& host) {
  engine::Engine& engine = host.engine();
  const std::filesystem::path& assets = host.settings().assets;
  // This closure and the debug one keep references to the host's engine and log, so those must
  // still exist whenever an SDK object calls through them.
  const sdk::PostToMain post = [&engine](std::function<void()> work) {
    engine.mainThread().post(std::move(work));
  };
  engine::Log& log = host.log();
  const sdk::DebugLog debug = [&log](std::string_view line) { log.debug(line); };

  sdk::ads::SimulatedAdSettings settings;
  if (auto data = readSettings(assets, kNetworkFile)) {
    // A bad setting arrives as std::invalid_argument, which knows nothing of the file; wrapping it
    // adds the file's name.
    try {
      settings = sdk::ads::SimulatedAdSettings::fromJson(*data, settings);
    } catch (const std::invalid_argument& e) {
      throw engine::SceneDataError(kNetworkFile, "", e.what());
    }
  }
  try {
    // Applied in the order given, on top of the file: all=off followed by banner=on leaves banner
    // as the one format with its fill on.
    for (const std::string& option : options_->fill) applyFillOption(settings, option);
  } catch (const std::invalid_argument& e) {
    throw engine::SceneDataError("the command line", "--ads-fill", e.what());
  }
  // An option that was given replaces the file's value, even when it is 0.
  if (options_->latency) settings.latency = *options_->latency;
  if (options_->initDelay) settings.initDelay = *options_->initDelay;
  // The flag can switch offline on but not off: without it the file's value stays.
  if (options_->offline) settings.offline = true;
  network_ = std::make_unique<sdk::ads::SimulatedAdNetwork>(settings, post, debug);

  auto outcome = sdk::consent::ConsentOutcome::Ok;
  // Set anew on each call, and decided before setConsentOutcome below, which reads it.
  consentFormRequired_ = false;
  if (auto data = readSettings(assets, kConsentFile)) {
    refuseUnknownKeys(*data, kConsentFile, {"outcome", "formRequired"});
    if (data->contains("outcome")) outcome = readOutcome(data->at("outcome"), kConsentFile);
    if (data->contains("formRequired")) {
      // Tested before get<bool>, so a value such as "yes" or 1 gets an error with its file and
      // path.
      if (!data->at("formRequired").is_boolean()) {
        throw engine::SceneDataError(kConsentFile, "/formRequired", "expected true or false");
      }
      consentFormRequired_ = data->at("formRequired").get<bool>();
    }
  }
  consent_ =
      std::make_unique<sdk::consent::LocalConsentModule>(host.settings().dataDir, post, outcome, debug);
  // Without a form, the configured answer is already on record when the game first asks.
  if (!consentFormRequired_) setConsentOutcome(outcome);

  auto status = sdk::crash::DependencyStatus::Available;
  if (auto data = readSettings(assets, kCrashFile)) {
    refuseUnknownKeys(*data, kCrashFile, {"dependencyStatus"});
    if (data->contains("dependencyStatus")) status = readStatus(data->at("dependencyStatus"), kCrashFile);
  }
  crash_ = std::make_unique<sdk::crash::LocalCrashReporter>(host.settings().dataDir / "crashes", status);

  // Replayed once all three objects exist, since a change may touch the network, the consent
  // module or the reporter. The order is that of the script, so the later of two settings of the
  // same thing wins, and both win over the files and the command line.
  for (const auto& change : pending_) change(*this);
  // Emptied so that another configure would not apply the same changes a second time.
  pending_.clear();

  // Published last, so whoever looks up a service finds it with the queued changes already in
  // force.
  engine::Services& services = engine.services();
  services.provide<sdk::ads::AdsSdk>(network_.get());
  services.provide<sdk::consent::ConsentModule>(consent_.get());
  services.provide<sdk::crash::CrashReporter>(crash_.get());
}

// The null tests allow a call before configure has built the objects.
void AdsModule::afterFrame(GameHost& host) {
  if (network_) network_->advance(host.engine().clock().realTime());
  // The crash reporter's checks end here, and this waits for their continuations: same log every run.
  if (crash_) crash_->endFrame();
}

// Sets the outcome on the consent module and brings the record on disk into line with it. consent_
// must exist and consentFormRequired_ must be decided. Without a form, Ok writes
// {"consent":"granted","version":1} and Deny writes "denied" in its place. With a form required,
// or for an outcome that is no answer, the record is deleted, so no earlier answer is left to be
// found.
void AdsModule::setConsentOutcome(sdk::consent::ConsentOutcome outcome) {
  using sdk::consent::ConsentOutcome;
  consent_->setOutcome(outcome);
  const std::filesystem::path record = consent_->filePath();
  // Passing an error code keeps remove and create_directories from throwing; a record that was not
  // there to begin with needs no removal.
  std::error_code ec;
  const bool answers = outcome == ConsentOutcome::Ok || outcome == ConsentOutcome::Deny;
  if (consentFormRequired_ || !answers) {
    std::filesystem::remove(record, ec);
    return;
  }
  // The module's own record of an answer, written as if an earlier run had asked.
  std::filesystem::create_directories(record.parent_path(), ec);
  // Truncating replaces an earlier answer whole, so the file holds one record.
  std::ofstream out(record, std::ios::trunc);
  out << json{{"version", 1}, {"consent", outcome == ConsentOutcome::Ok ? "granted" : "denied"}}.dump()
      << '\n';
}

// crash_ must exist: a queued change gets here from configure after the reporter is built, a later
// one from a step that has found network_ set.
void AdsModule::setCrashDependencies(sdk::crash::DependencyStatus status) {
  crash_->setDependencyStatus(status);
}

// Each command has two stages: compile reads and checks the arguments and returns a step, and the
// step does the work when the script reaches it. What a step needs is captured by value, as the
// locals of the compile stage are gone by then.
void AdsModule::addCommands(CommandTable& table) {
  AdsModule* self = this;

  // Settings of the simulated SDKs. Each has a `set` twin for before the game starts (the boot scene's
  // components ask at once, so a setting made after the first frame would come too late for them); all
  // of them carry into the next life after a `restart`, like the device settings.
  const auto setting = [&table](const std::string& phrase, const std::string& arguments,
                                std::function<std::function<void(AdsModule&)>(ArgReader&)> read,
                                AdsModule* module) {
    // Registers the phrase twice, for instance `ads offline` for use in play and `set ads offline`
    // for before the start. Both share one reader and the same kind of step.
    for (const bool before : {false, true}) {
      const std::string full = (before ? "set " : "") + phrase;
      table.add({.phrase = full,
                 .usage = full + " " + arguments,
                 .time = before ? CommandTime::BeforeStart : CommandTime::Play,
                 .carriesAcrossRestart = true,
                 .compile = [read, module](ArgReader& args) -> Step {
                   // Reading happens while the script is compiled, so a bad argument is reported
                   // there and not when the step runs. apply is the change with its values already
                   // inside.
                   auto apply = read(args);
                   return [apply, module](ScriptContext&) {
                     // Before the game starts the SDK objects do not exist yet: configure applies it.
                     if (module->network_) {
                       apply(*module);
                     } else {
                       module->pending_.push_back(apply);
                     }
                   };
                 }});
    }
  };

  setting(
      "ads fill", "FORMAT on|off",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        const std::string format =
            args.choice({"banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open", "all"});
        const bool on = onOff(args);
        if (format == "all") {
          return [on](AdsModule& m) {
            for (int f = 0; f < sdk::ads::kAdFormatCount; ++f)
              m.network()->setFill(static_cast<AdFormat>(f), on);
          };
        }
        // The dereference relies on each word offered by choice above, apart from "all", being in
        // kFormatWords.
        const AdFormat f = *formatFromWord(format);
        return [f, on](AdsModule& m) { m.network()->setFill(f, on); };
      },
      self);
  setting(
      "ads latency", "SECONDS",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        const double seconds = args.number("the seconds from a request to its answer");
        if (seconds < 0) args.fail("a latency cannot be negative");
        return [seconds](AdsModule& m) { m.network()->setLatency(seconds); };
      },
      self);
  setting(
      "ads init", "SECONDS",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        const double seconds = args.number("the seconds until the SDK is ready");
        if (seconds < 0) args.fail("an initialisation delay cannot be negative");
        return [seconds](AdsModule& m) { m.network()->setInitDelay(seconds); };
      },
      self);
  setting(
      "ads offline", "on|off",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        const bool on = onOff(args);
        return [on](AdsModule& m) { m.network()->setOffline(on); };
      },
      self);
  setting(
      "ads threaded", "on|off",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        const bool on = onOff(args);
        return [on](AdsModule& m) { m.network()->setThreaded(on); };
      },
      self);
  setting(
      "consent", "ok|deny|error|form-error",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        // The four words offered must be known to consentOutcomeFromString, since its result is
        // dereferenced directly.
        const auto outcome =
            *sdk::consent::consentOutcomeFromString(args.choice({"ok", "deny", "error", "form-error"}));
        // Goes through the module rather than straight to the consent object, because the record
        // on disk has to change along with the outcome.
        return [outcome](AdsModule& m) { m.setConsentOutcome(outcome); };
      },
      self);
  setting(
      "crash-deps", "STATUS",
      [](ArgReader& args) -> std::function<void(AdsModule&)> {
        const std::string name = args.word("the dependency status");
        // Read as a free word and then looked up, so the accepted names come from
        // kDependencyStatusNames and need no copy here. `*status` below relies on args.fail not
        // returning.
        const auto status = sdk::crash::dependencyStatusFromString(name);
        if (!status) {
          std::string names;
          for (auto n : sdk::crash::kDependencyStatusNames)
            names += (names.empty() ? "" : "|") + std::string(n);
          args.fail("expected " + names + ", found " + name);
        }
        return [s = *status](AdsModule& m) { m.setCrashDependencies(s); };
      },
      self);

  // The player's side of a full-screen ad on screen. Acting on nothing is a script that lost track of
  // the game, so it stops the run.
  const auto player = [&table, self](const char* phrase, const char* what,
                                     bool (sdk::ads::SimulatedAdNetwork::*act)()) {
    // The step keeps the pointer `what`, not a copy of its text, so callers must pass text that
    // lives as long as the step, as the string literals below do.
    table.add({.phrase = phrase, .usage = phrase, .compile = [self, what, act](ArgReader&) -> Step {
                 return [self, what, act](ScriptContext& ctx) {
                   sdk::ads::SimulatedAdNetwork& network = networkOf(ctx, *self);
                   // act answers false when it had nothing to act on. showing() is then asked what
                   // is there, so an `ads watch` refused during an interstitial fails with
                   // "interstitial on screen" as what was found.
                   if (!(network.*act)()) {
                     const auto on = network.showing();
                     ctx.fail(what,
                              on ? std::string(wordOf(*on)) + " on screen" : std::string("no ad on screen"));
                   }
                 };
               }});
  };
  player("ads close", "a full-screen ad on screen to close", &sdk::ads::SimulatedAdNetwork::closeShowing);
  player("ads watch", "a rewarded ad on screen that has not rewarded yet",
         &sdk::ads::SimulatedAdNetwork::watchShowing);
  player("ads click", "a full-screen ad on screen to click", &sdk::ads::SimulatedAdNetwork::clickShowing);
  // Kept apart from the player commands: it concerns a show still to come, so no ad has to be on
  // screen and there is no result to test.
  table.add({.phrase = "ads fail-show", .usage = "ads fail-show", .compile = [self](ArgReader&) -> Step {
               return [self](ScriptContext& ctx) { networkOf(ctx, *self).failNextShow(); };
             }});

  // Compares the requests the network has counted with the number the script expects. With `expect
  // requests banner home <=2` and 3 found, the step fails with "<=2 banner requests for unit home"
  // against "3".
  table.add({.phrase = "expect requests",
             .usage = "expect requests FORMAT|all [UNIT] N|<=N|>=N",
             .compile = [self](ArgReader& args) -> Step {
               const std::string format = args.choice(
                   {"banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open", "all"});
               std::optional<std::string> unit;
               // The unit is optional and stands before the count, so the number of words left
               // decides: with `home 3` the first word is the unit, with `3` alone there is none.
               if (wordsLeft(args) >= 2) {
                 if (format == "all") args.fail("a unit belongs to one format, not to all");
                 unit = args.name("the ad unit");
               }
               const CountCheck count = readCount(args);
               args.end();
               return [self, format, unit, count](ScriptContext& ctx) {
                 sdk::ads::SimulatedAdNetwork& network = networkOf(ctx, *self);
                 long long found = 0;
                 // The total is the sum of the counts of the single formats, banners included.
                 if (format == "all") {
                   for (int f = 0; f < sdk::ads::kAdFormatCount; ++f)
                     found += network.requestCount(static_cast<AdFormat>(f));
                 } else if (unit) {
                   found = network.requestCount(*formatFromWord(format), *unit);
                 } else {
                   found = network.requestCount(*formatFromWord(format));
                 }
                 if (!count.holds(found)) {
                   ctx.fail(count.written() + " " + format + " requests" +
                                (unit ? " for unit " + *unit : std::string()),
                            std::to_string(found));
                 }
               };
             }});

  // With nothing showing, the result is written as "none", the same word the script uses, so one
  // comparison of words covers both cases.
  table.add({.phrase = "expect showing",
             .usage = "expect showing FORMAT|none",
             .compile = [self](ArgReader& args) -> Step {
               const std::string format = args.choice(
                   {"banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open", "none"});
               // "banner" is among the choices above so that it reaches this line and gets a hint
               // about the right command.
               if (format == "banner") args.fail("banners are not full-screen ads; use expect banner");
               args.end();
               return [self, format](ScriptContext& ctx) {
                 const auto on = networkOf(ctx, *self).showing();
                 const std::string found = on ? std::string(wordOf(*on)) : std::string("none");
                 if (found != format) ctx.fail(format + " on screen", found);
               };
             }});

  table.add({.phrase = "expect banner",
             .usage = "expect banner POSITION SIZE visible|hidden|none",
             .compile = [self](ArgReader& args) -> Step {
               const std::string position = args.choice(
                   {"top", "bottom", "top-left", "top-right", "bottom-left", "bottom-right", "center"});
               const std::string size =
                   args.choice({"standard", "rectangle", "adaptive", "smart", "iab", "leaderboard"});
               const std::string state = args.choice({"visible", "hidden", "none"});
               args.end();
               // The words become enum values once, while compiling. Both loops find a match,
               // because choice admits just the words of the two tables; the {} values hold until
               // then.
               sdk::ads::AdPosition p{};
               for (const auto& w : kPositionWords) {
                 if (w.word == position) p = w.position;
               }
               sdk::ads::SizeKind k{};
               for (const auto& w : kSizeWords) {
                 if (w.word == size) k = w.kind;
               }
               return [self, p, k, position, size, state](ScriptContext& ctx) {
                 // The words are captured beside the enum values for the failure text, for example
                 // "standard banner at top visible" against "hidden".
                 const std::string_view found = wordOf(networkOf(ctx, *self).bannerState(p, k));
                 if (found != state)
                   ctx.fail(size + " banner at " + position + " " + state, std::string(found));
               };
             }});
}

}  // namespace runner
