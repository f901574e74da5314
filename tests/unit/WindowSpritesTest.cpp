// The UI's pictures and its text markup.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "engine/JsonFile.h"
#include "window/rendering/UiRenderer.h"
#include "window/ui/SpriteAtlas.h"

namespace window {
namespace {

// Every sprite the scenes name (on an element, or in a component's sprite field) has a picture: a
// name typed wrong would otherwise draw as a plain block.
TEST(WindowSpritesTest, EverySpriteTheScenesNameIsPainted) {
  const SpriteAtlas atlas;
  std::set<std::string> named;
  std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& v,
                                                                            const std::string& key) {
    if (v.is_object()) {
      for (const auto& [k, child] : v.items()) walk(child, k);
    } else if (v.is_array()) {
      for (const auto& child : v) walk(child, key);
    } else if (v.is_string() &&
               (key == "sprite" || key.starts_with("levelButtonSprite") || key == "avatar")) {
      named.insert(v.get<std::string>());
    }
  };
  // The scenes and the prefabs their instances name (scenes/prefabs/).
  for (const auto& file :
       std::filesystem::recursive_directory_iterator(std::string(BUSGAME_SOURCE_DIR) + "/scenes")) {
    if (!file.is_regular_file()) continue;
    walk(engine::JsonFile::read(file.path(), file.path().filename().string()), "");
  }
  ASSERT_GE(named.size(), 10u);
  for (const std::string& name : named) {
    // Bars are drawn as rounded shapes of their colour, filled from the left: no picture.
    if (name.starts_with("bar_")) continue;
    EXPECT_TRUE(atlas.has(name)) << name;
  }
  EXPECT_FALSE(atlas.has("no_such_sprite"));
}

// Each picture has ink and clear ground in its cell, and its corners are clear: a shape whose
// inside and outside were swapped would fill the cell.
TEST(WindowSpritesTest, EachPictureIsAShapeOnClearGround) {
  const SpriteAtlas atlas;
  for (const char* name :
       {"icon_pause",     "icon_horn",       "icon_sound_on",   "icon_sound_off",  "icon_music_on",
        "icon_music_off", "icon_camera",     "icon_door",       "icon_arrow_left", "icon_arrow_right",
        "icon_arrows",    "icon_wheel",      "icon_video",      "icon_coin",       "icon_lock",
        "icon_open",      "city_level_open", "snow_level_open", "avatar_2",        "splash_logo",
        "icon_spinner"}) {
    SCOPED_TRACE(name);
    int ink = 0;
    for (int y = 0; y < SpriteAtlas::kCell; y += 2) {
      for (int x = 0; x < SpriteAtlas::kCell; x += 2) ink += (atlas.texel(name, x, y) & 0xff) > 128 ? 1 : 0;
    }
    const int all = (SpriteAtlas::kCell / 2) * (SpriteAtlas::kCell / 2);
    EXPECT_GT(ink, all / 20);
    EXPECT_LT(ink, all * 9 / 10);
    EXPECT_EQ(atlas.texel(name, 0, 0) & 0xff, 0u);
    EXPECT_EQ(atlas.texel(name, SpriteAtlas::kCell - 1, SpriteAtlas::kCell - 1) & 0xff, 0u);
  }
  // The left arrow points left: its ink lies further left at the tip's height than the right one's.
  auto firstInk = [&](const char* name) {
    for (int x = 0; x < SpriteAtlas::kCell; ++x) {
      if ((atlas.texel(name, x, 64) & 0xff) > 128) return x;
    }
    return -1;
  };
  EXPECT_LT(firstInk("icon_arrow_left"), firstInk("icon_arrow_right"));
}

TEST(WindowSpritesTest, MarkupIsLeftOutOfTextsAndASizeTagSetsTheSize) {
  struct Case {
    const char* text;
    const char* shown;
    float px;
  };
  const Case cases[] = {
      {"<size=100>50%</size>", "50%", 100},
      {"plain", "plain", 24},
      {"<b>Bold</b> and <color=#ff0000>red</color>", "Bold and red", 24},
      {"1 < 2 > 0", "1 < 2 > 0", 24},
      {"<size=huge>x</size>", "x", 24},
      {"<size=0>x", "x", 24},
      {"a <tag> stays", "a <tag> stays", 24},
      {"<size=30", "<size=30", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    float px = 24;
    EXPECT_EQ(plainText(c.text, px), c.shown);
    EXPECT_EQ(px, c.px);
  }
}

}  // namespace
}  // namespace window
