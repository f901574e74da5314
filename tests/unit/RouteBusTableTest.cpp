// The route scenes' bus and variant arrays against the one bus table the garage reads: a saved bus or
// variant index the garage offers must pick an entry in every route scene, in the same order.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using nlohmann::json;

json readJson(const std::string& relative) {
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/" + relative);
  return json::parse(in);
}

// The fields of the scene's level controller.
json controllerFields(const json& scene, const std::string& cls) {
  for (const json& object : scene["objects"]) {
    for (const json& component : object.value("components", json::array())) {
      if (component["class"] == cls) return component["fields"];
    }
  }
  return json();
}

TEST(RouteBusTable, RouteScenesHoldEveryBusAndVariantOfTheTableInItsOrder) {
  const json table = readJson("config/buses.json");
  const std::size_t buses = table["buses"].size();
  struct Case {
    const char* scene;
    const char* cls;
  };
  for (const Case c :
       {Case{"scenes/HolderBus.json", "Holder"}, Case{"scenes/HolderBusSnow.json", "HolderSnow"}}) {
    SCOPED_TRACE(c.scene);
    const json fields = controllerFields(readJson(c.scene), c.cls);
    ASSERT_TRUE(fields.is_object());
    ASSERT_EQ(fields["bus"].size(), buses);
    EXPECT_EQ(fields["busgate"].size(), buses);
    for (std::size_t i = 0; i < buses; ++i) {
      EXPECT_EQ(fields["bus"][i], "Bus/Body" + std::to_string(i));
      EXPECT_EQ(fields["busgate"][i], "bus" + std::to_string(i) + "_gate");
    }
    const struct {
      const char* field;
      const char* list;
      const char* object;
    } variants[] = {{"playerRoof", "roofs", "Bus/Roof"},
                    {"playerFront", "frontBumpers", "Bus/Front"},
                    {"playerBack", "backBumpers", "Bus/Back"}};
    for (const auto& v : variants) {
      SCOPED_TRACE(v.field);
      ASSERT_EQ(fields[v.field].size(), table[v.list].size());
      for (std::size_t i = 0; i < table[v.list].size(); ++i) {
        EXPECT_EQ(fields[v.field][i], v.object + std::to_string(i));
      }
    }
    for (const char* perLevel :
         {"levels", "instruction", "cutscene", "Pickcutscene", "Dropcutscene", "Pickpeople", "pickposition",
          "Dropposition", "startposition", "Thiredpersonposition"}) {
      EXPECT_EQ(fields[perLevel].size(), 5u) << perLevel;
    }
  }
}

}  // namespace
