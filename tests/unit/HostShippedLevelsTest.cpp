// The shipped route levels as `busgame --describe-levels` gives them: every marker stands on the road
// where config/routes.json puts it along the road, each surface is as long as the table's stretches
// make it, and from the first level to the last the roads grow into what the levels are meant to be.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace {

using nlohmann::json;

// What the program prints for `args` on the shipped assets, and its exit status.
std::pair<std::string, int> run(const std::string& args) {
  const std::string command = std::string(BUSGAME_BINARY) + " --assets " + BUSGAME_SOURCE_DIR + " " + args;
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = pclose(pipe);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(ShippedLevels, EveryMarkerAndStretchIsWhereTheLevelTableSays) {
  const auto [text, status] = run("--describe-levels --json");
  ASSERT_EQ(status, 0) << text;
  const json described = json::parse(text);
  std::ifstream in(std::string(BUSGAME_SOURCE_DIR) + "/config/routes.json");
  const json table = json::parse(in);
  for (const char* mode : {"city", "snow"}) {
    ASSERT_EQ(described.at(mode).size(), table.at(mode).size()) << mode;
    for (std::size_t k = 0; k < table.at(mode).size(); ++k) {
      SCOPED_TRACE(std::string(mode) + " level " + std::to_string(k));
      const json& level = described.at(mode).at(k);
      const json& row = table.at(mode).at(k);
      const double length = level.at("length");

      std::map<std::string, double> at;
      for (const json& m : level.at("markers")) {
        const std::string name = m.at("name");
        at[name] = m.at("distance");
        // On the road's centreline, within its length.
        EXPECT_LT(std::abs(m.at("offset").get<double>()), 0.5) << name;
        EXPECT_GT(m.at("distance").get<double>(), 0) << name;
        EXPECT_LT(m.at("distance").get<double>(), length) << name;
      }
      // The table's distances are along its own smooth curve, the scene's along the samples laid on
      // it: they part by a little over a long road.
      const auto expectAt = [&](const std::string& name, double distance) {
        ASSERT_EQ(at.count(name), 1u) << name;
        EXPECT_NEAR(at[name], distance, std::max(1.0, 0.002 * distance)) << name;
      };
      const json& markers = row.at("markers");
      expectAt("PickMarker", markers.at("pick"));
      expectAt("DropMarker", markers.at("drop"));
      for (std::size_t i = 0; i < markers.at("checkpoints").size(); ++i)
        expectAt("Checkpoint" + std::to_string(i), markers.at("checkpoints").at(i));
      expectAt("MudZone", markers.at("mud"));
      expectAt("WaterZone", markers.at("ford"));

      // Each stretch runs to the next one's start, the last to the road's end; the road changes
      // surface at a sample (a few metres apart), and a bridge's span is none of them.
      std::map<std::string, double> wanted;
      std::map<std::string, int> stretches;
      const json& rows = row.at("stretches");
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const double to = i + 1 < rows.size() ? rows.at(i + 1).at("from").get<double>() : length;
        wanted[rows.at(i).at("surface")] += to - rows.at(i).at("from").get<double>();
        ++stretches[rows.at(i).at("surface")];
      }
      const double bridge = level.at("surfaces").value("bridge", 0.0);
      for (const auto& [surface, metres] : wanted) {
        const double got = level.at("surfaces").value(surface, 0.0);
        const double slack = 6.0 * stretches[surface];
        EXPECT_GE(got, metres - bridge - slack) << surface;
        EXPECT_LE(got, metres + slack) << surface;
      }
    }

    // From the first level to the last: 0.6 to 2.5 km of road, longer each level; at least half a
    // turn and 5 m of climbing in the first, two whole turns and 40 m in the last.
    const json& levels = described.at(mode);
    for (std::size_t k = 0; k < levels.size(); ++k) {
      SCOPED_TRACE(std::string(mode) + " level " + std::to_string(k));
      EXPECT_GE(levels.at(k).at("length").get<double>(), 600);
      EXPECT_LE(levels.at(k).at("length").get<double>(), 2500);
      if (k > 0) {
        EXPECT_GT(levels.at(k).at("length").get<double>(), levels.at(k - 1).at("length").get<double>());
      }
    }
    EXPECT_GE(levels.front().at("turning").get<double>(), 180) << mode;
    EXPECT_GE(levels.back().at("turning").get<double>(), 720) << mode;
    EXPECT_GE(levels.front().at("elevation").at("range").get<double>(), 5) << mode;
    EXPECT_GE(levels.back().at("elevation").at("range").get<double>(), 40) << mode;
  }
}

}  // namespace
