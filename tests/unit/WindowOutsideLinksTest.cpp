// The menu's outside links: a tap on one reaches the desktop platform's opener with the settings'
// address (the opener watched here, so no browser starts), a platform that cannot open it costs one
// log line, a run with no screen only records, and an address that is not https: is refused at load.

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/SceneDataError.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/ScriptedPlatform.h"
#include "tests/unit/TestWorld.h"
#include "window/GameWindow.h"
#include "window/platform/SdlPlatform.h"
#include "window/ui/UiLayout.h"

namespace window {
namespace {

using nlohmann::json;
using testworld::gameScenes;
using testworld::TestFolder;
using testworld::TestWorld;

constexpr const char* kPrivacy = "https://busgame.example.org/privacy-policy";
constexpr int kWidth = 640, kHeight = 360;

json menuScene() {
  return json::parse(R"({"name": "Boot", "objects": [
    {"name": "Menu", "components": [{"class": "MenuController", "fields": {
      "PrivacyAddress": "https://busgame.example.org/privacy-policy"}}]},
    {"name": "Canvas", "ui": {"kind": "panel", "anchor": "stretch", "color": "#00000000"}, "children": [
      {"name": "Privacy", "ui": {"kind": "button", "rect": [0, 0, 300, 120], "anchor": "center",
                                 "onClick": {"object": "Menu", "class": "MenuController", "op": "Privacy"}}},
      {"name": "RateUs", "ui": {"kind": "button", "rect": [0, -200, 300, 120], "anchor": "center",
                                "onClick": {"object": "Menu", "class": "MenuController", "op": "RateUs"}}}]}]})");
}

// A click of the mouse on a UI element, through SDL's own queue as the desktop gets a player's.
void click(TestWorld& world, GameWindow& window, const std::string& path) {
  const UiLayout layout(kWidth, kHeight);
  for (const PlacedUi& p : layout.layout(world.engine().scenes())) {
    if (p.object->path() != path) continue;
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(p.rect.x + p.rect.width / 2);
      e.button.y = static_cast<int>(p.rect.y + p.rect.height / 2);
      SDL_PushEvent(&e);
    }
    ASSERT_TRUE(window.handleEvents(world.engine()));
    world.frames(1);
    return;
  }
  FAIL() << path << " is not on screen";
}

TEST(WindowOutsideLinks, ATapReachesTheDesktopOpenerWithTheSettingsAddressOrSaysWhyNot) {
  struct Case {
    const char* what;
    bool screen;                    // a player's screen: the window opens addresses
    const char* openerProblem;      // what the watched opener answers; null: it opens
    std::vector<std::string> seen;  // what reached the opener
    const char* logged;             // the one error line, or null for none
  };
  const std::vector<Case> cases = {
      {"the desktop opens it", true, nullptr, {kPrivacy}, nullptr},
      {"no browser",
       true,
       "there is no xdg-open on PATH",
       {kPrivacy},
       "MenuController: cannot open https://busgame.example.org/privacy-policy for Privacy: there is no "
       "xdg-open on PATH"},
      {"no screen: only recorded", false, nullptr, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld world{gameScenes({{"Boot", menuScene()}})};
    world.boot();
    PlatformOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    std::string problem;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::open(options, problem);
    ASSERT_TRUE(platform) << problem;
    std::vector<std::string> seen;
    platform->setUrlOpener([&](const std::string& address, std::string& why) {
      seen.push_back(address);
      if (c.openerProblem) why = c.openerProblem;
      return c.openerProblem == nullptr;
    });
    platform->poll();  // what the window's opening queued
    std::unique_ptr<GameWindow> window = GameWindow::open(std::move(platform), false, problem);
    ASSERT_TRUE(window) << problem;
    if (c.screen) window->openOutsideAddresses(world.engine());
    const std::size_t linesBefore = world.log().lineCount();

    click(world, *window, "Canvas/Privacy");
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(world.engine().device().lastOpenedUrl(), kPrivacy) << "play scripts still read it";
    std::vector<std::string> errors;
    for (const engine::LogLine& line : world.log().linesSince(linesBefore)) {
      if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    }
    EXPECT_EQ(errors, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    // The game goes on: the next tap is heard, and a link with no address says so.
    click(world, *window, "Canvas/RateUs");
    EXPECT_TRUE(world.logged(engine::LogLevel::Error, "no address is set for RateUs"));
    EXPECT_EQ(seen, c.seen) << "an empty address reaches no opener";
  }
}

// The device hands only https: addresses on, whoever asks; the window gone, the opener says so
// instead of reaching a platform that is no more.
TEST(WindowOutsideLinks, TheDeviceHandsOnlyHttpsAddressesToAWindowThatIsThere) {
  TestWorld world{gameScenes({{"Boot", menuScene()}})};
  world.boot();
  PlatformOptions options;
  options.offscreen = true;
  std::string problem;
  std::unique_ptr<SdlPlatform> platform = SdlPlatform::open(options, problem);
  ASSERT_TRUE(platform) << problem;
  std::vector<std::string> seen;
  platform->setUrlOpener([&](const std::string& address, std::string&) {
    seen.push_back(address);
    return true;
  });
  std::unique_ptr<GameWindow> window = GameWindow::open(std::move(platform), false, problem);
  ASSERT_TRUE(window) << problem;
  window->openOutsideAddresses(world.engine());
  engine::Device& device = world.engine().device();
  EXPECT_EQ(device.openUrl("https://example.org/a"), "");
  EXPECT_NE(device.openUrl("javascript:alert(1)").find("only https:"), std::string::npos);
  EXPECT_NE(device.openUrl("file:///etc/passwd").find("only https:"), std::string::npos);
  EXPECT_EQ(seen, std::vector<std::string>{"https://example.org/a"});
  EXPECT_EQ(device.lastOpenedUrl(), "file:///etc/passwd");
  window.reset();
  EXPECT_EQ(device.openUrl("https://example.org/b"), "the window has closed");
  EXPECT_EQ(seen.size(), 1u);
}

// A platform that opens addresses only from inside a player's event hands the events over there: the
// tap reaches its button before any frame runs, and a close heard there is not lost to the frame.
TEST(WindowOutsideLinks, EventsTakenFromInsideAPlayersEventReachTheGameThereAndThen) {
  TestWorld world{gameScenes({{"Boot", menuScene()}})};
  world.boot();
  PlatformOptions options;
  options.offscreen = true;
  options.width = kWidth;
  options.height = kHeight;
  std::string problem;
  std::unique_ptr<Platform> surface = openSdlPlatform(options, problem);
  ASSERT_TRUE(surface) << problem;
  auto scripted = std::make_unique<testsupport::ScriptedPlatform>(std::move(surface));
  testsupport::ScriptedPlatform* platform = scripted.get();
  std::unique_ptr<GameWindow> window = GameWindow::open(std::move(scripted), false, problem);
  ASSERT_TRUE(window) << problem;
  window->openOutsideAddresses(world.engine());
  ASSERT_TRUE(platform->eventsNow);
  const float x = kWidth / 2.0f, y = kHeight / 2.0f;
  using Kind = PlatformEvent::Kind;
  platform->pending = {testsupport::pointerEvent(Kind::PointerDown, 1, x, y),
                       testsupport::pointerEvent(Kind::PointerUp, 1, x, y)};
  const auto frames = world.frameCount();
  platform->eventsNow();
  EXPECT_EQ(world.engine().device().lastOpenedUrl(), kPrivacy);
  EXPECT_EQ(world.frameCount(), frames);
  platform->pending = {testsupport::windowEvent(Kind::Quit)};
  platform->eventsNow();
  EXPECT_FALSE(window->handleEvents(world.engine())) << "the close heard inside the event";
}

// An address of the settings that is not https: stops the start with the file, the place and why;
// an empty one is no address, and the scheme's case does not matter.
TEST(WindowOutsideLinks, AnAddressThatIsNotHttpsIsRefusedAtLoadWithFileAndPlace) {
  struct Case {
    std::string address;
    const char* reason;  // a part of it; null: accepted
  };
  const std::vector<Case> cases = {
      {"https://busgame.example.org/privacy-policy", nullptr},
      {"HTTPS://busgame.example.org/", nullptr},
      {"", nullptr},
      {"http://busgame.example.org/privacy-policy", "its scheme is \"http:\"; only https:"},
      {"javascript:alert(1)", "its scheme is \"javascript:\""},
      {"file:///etc/passwd", "its scheme is \"file:\""},
      {"intent://scan/#Intent;scheme=zxing;end", "its scheme is \"intent:\""},
      {"busgame.example.org/privacy-policy", "it names no scheme"},
      {"https:privacy-policy", "it names no host"},
      {"https:///privacy-policy", "it names no host"},
      {"https://busgame.example.org/privacy policy", "a space or a control character"},
      {"https://busgame.example.org/\n", "a space or a control character"},
      {"https://busgame.example.org/" + std::string(3000, 'a'), "at most 2048"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.substr(0, 60));
    TestFolder folder;
    for (const char* name : {"Boot", "Menu", "HolderBus", "HolderBusSnow", "GamePlay"}) {
      folder.writeScene(std::string(name) + ".json", R"({"objects": [{"name": "Empty"}]})");
    }
    folder.writeFields({{"MenuController", {{"PrivacyAddress", c.address}}}});
    host::GameHostSettings settings = host::GameHostSettings::forGame();
    settings.assets = folder.assets();
    settings.dataDir = folder.data();
    settings.logToStderr = false;
    host::GameHost game(std::move(settings), host::gameModules());
    try {
      game.start();
      EXPECT_EQ(c.reason, nullptr) << "accepted";
    } catch (const engine::SceneDataError& e) {
      ASSERT_NE(c.reason, nullptr) << e.what();
      EXPECT_NE(e.file().find("fields.json"), std::string::npos) << e.what();
      EXPECT_EQ(e.where(), "/MenuController/PrivacyAddress") << e.what();
      EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.what();
      EXPECT_LT(e.reason().size(), 260u) << "the address is quoted in short";
    }
  }
}

}  // namespace
}  // namespace window
