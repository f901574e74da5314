// The window's cost on the software rasterizer (SDL's offscreen driver, Mesa), at 1280 x 720:
// - the busiest route level (the city's third level, with the long bridge, the bus driving) drawn
//   alone, and the whole frame of it (the game's logic and physics, then the drawing), each frame waited
//   for to its last pixel; medians of many frames;
// - a plain reference drawn in the same run, 2,000 lit cubes in one instanced draw, and the level's
//   ratio to it, so the figures can be read on any machine;
// - while the levels are still the flat strips, the same level with land under it: the hand-made
//   fixture route at the longest level's length (2.5 km of road, its terrain, horizon and water) laid
//   on the level, with the frame its land is first drawn in (the frame its level becomes active, which
//   makes the land's meshes), and the land's meshes made alone;
// - the time from the game host's creation to the first frame on the screen;
// - the garage with the pictures of its choices: the frame that draws them all, the frames after it
//   that keep them, and the same frame with plain labelled buttons instead;
// - the whole frame with what the wheels throw up, their tracks and the snowfall, against the same
//   frames without them.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Graphics.h"
#include "engine/ProgressStore.h"
#include "engine/Route.h"
#include "engine/SceneObject.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/RouteFixture.h"
#include "tests/support/TempFolder.h"
#include "window/platform/Platform.h"
#include "window/rendering/GlProgram.h"
#include "window/rendering/LandMesh.h"
#include "window/rendering/Renderer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLevelFrames = 240;
constexpr int kReferenceFrames = 240;

double millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// An offscreen surface with its GL context current, and the game's renderer on it.
struct Screen {
  std::unique_ptr<window::Platform> platform;
  std::unique_ptr<window::Renderer> renderer;

  Screen() {
    window::PlatformOptions options;
    options.offscreen = true;
    options.width = kWidth;
    options.height = kHeight;
    std::string problem;
    platform = window::openSdlPlatform(options, problem);
    if (!platform) throw std::runtime_error(problem);
    renderer = window::Renderer::create(problem);
    if (!renderer) throw std::runtime_error(problem);
  }
  ~Screen() {
    renderer.reset();  // its GL objects go while the context is there
    platform.reset();
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // The game's frame on the surface, to its last pixel.
  void draw(engine::Engine& engine) {
    window::UiExtras extras;
    extras.ads = &engine.screenOverlay();
    renderer->draw(engine.scenes(), kWidth, kHeight, extras);
    platform->present();
    glFinish();
  }
};

// The third city level, the one with the 30-segment bridge, with the driver on board and the bus
// driving off from its start, the top banners over it as in play.
class BridgeLevel {
 public:
  BridgeLevel() : host_(bench::gameSettings(data_.path()), host::gameModules()) {
    host_.start();
    engine::Engine& e = host_.engine();
    e.store().write("OffRoadMode", 2);
    e.scenes().load(2);
    frames(2);
    run("Holder", "dely1");
    tap("Canvas/Instructions/Instruction2/Okay");
    engine::SceneObject& driver = object("ThirdPerson");
    engine::SceneObject& zone = object("Bus/BoardingZone");
    e.reportTrigger(zone, engine::TriggerPhase::Enter, {&driver, driver.tag});
    e.reportTrigger(zone, engine::TriggerPhase::Stay, {&driver, driver.tag});
    frames(1);
    tap("Canvas/HUD/Door");
    e.input().driving().gas = true;
    frames(60);
  }

  host::GameHost& host() { return host_; }
  // The level's own route object, if it has one.
  engine::SceneObject* ownRoute() {
    for (const auto& child : object("Levels/Level2").children()) {
      if (child->route) return child.get();
    }
    return nullptr;
  }
  // The fixture route laid on the level's object: its land is drawn from the next frame on.
  void layLand() {
    engine::SceneObject& level = object("Levels/Level2");
    testsupport::RouteFixtureOptions options;
    options.length = 2500;
    options.margin = 300;
    level.route = testsupport::routeFixture(options);
    // The strips of ground, road and river the land stands in for are not drawn (the bus still
    // drives on their bodies).
    for (const char* strip : {"Ground", "GroundFar", "Road", "Verges", "RoadFar", "VergesFar", "Fields",
                              "FieldsFar", "RiverBed", "River", "BankWall", "BankWallFar"}) {
      if (engine::SceneObject* found = level.findChild(strip)) found->visual.reset();
    }
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host_.runFrame();
  }

 private:
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = host_.engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("the bridge level lacks " + path);
    return *found;
  }
  void tap(const std::string& path) {
    host_.engine().tap(object(path));
    frames(1);
  }
  void run(const std::string& className, const std::string& operation) {
    const auto found = host_.engine().components(className);
    if (found.size() != 1 || !host_.engine().runOperation(*found.front(), operation))
      throw std::runtime_error(className + "." + operation + " did not run");
    frames(1);
  }

  testsupport::TempFolder data_{"windowbench"};
  host::GameHost host_;
};

// A route level's first level with the driver aboard, the bus set down some metres before one of its
// markers and turned along it, the gas held: it drives into the marker's ground (the mud, the snowy
// road), throwing up what that ground throws up and leaving its tracks.
class MarkerDrive {
 public:
  MarkerDrive(const char* modeKey, int scene, const char* controller, std::string marker)
      : host_(bench::gameSettings(data_.path()), host::gameModules()), marker_(std::move(marker)) {
    host_.start();
    engine::Engine& e = host_.engine();
    e.store().write(modeKey, 0);
    e.scenes().load(scene);
    frames(2);
    const auto found = e.components(controller);
    if (found.size() != 1 || !e.runOperation(*found.front(), "dely1"))
      throw std::runtime_error(std::string(controller) + ".dely1 did not run");
    frames(1);
    e.tap(object("Canvas/Instructions/Instruction0/Okay"));
    frames(1);
    engine::SceneObject& driver = object("ThirdPerson");
    engine::SceneObject& zone = object("Bus/BoardingZone");
    e.reportTrigger(zone, engine::TriggerPhase::Enter, {&driver, driver.tag});
    e.reportTrigger(zone, engine::TriggerPhase::Stay, {&driver, driver.tag});
    frames(1);
    e.tap(object("Canvas/HUD/Door"));
    frames(1);
  }

  host::GameHost& host() { return host_; }
  // The bus at rest `back` metres before the marker, facing it, and the gas held from now on.
  void setDown(float back) {
    engine::SceneObject& marker = object(marker_);
    const engine::Route* route = nullptr;
    for (const auto& child : object("Levels/Level0").children()) {
      if (child->route) route = &*child->route;
    }
    if (!route) throw std::runtime_error("the level has no route");
    const engine::Vec3 at = marker.worldPosition();
    const float yaw = glm::radians(marker.rotation().y);
    const float x = at.x - std::sin(yaw) * back, z = at.z - std::cos(yaw) * back;
    engine::SceneObject& bus = object("Bus");
    bus.setPosition({x, route->groundAt(x, z) + 2.0f, z});
    bus.setRotation({0, marker.rotation().y, 0});
    host_.engine().input().driving().gas = true;
    frames(2);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) host_.runFrame();
  }

 private:
  engine::SceneObject& object(const std::string& path) {
    engine::SceneObject* found = host_.engine().scenes().findObject(path);
    if (!found) throw std::runtime_error("the level lacks " + path);
    return *found;
  }

  testsupport::TempFolder data_{"windowbench"};
  host::GameHost host_;
  std::string marker_;
};

// The menu's garage panel as a player opens it, with its roof, bumper, flag and driver choices.
class Garage {
 public:
  Garage() : host_(bench::gameSettings(data_.path()), host::gameModules()) {
    host_.start();
    engine::Engine& e = host_.engine();
    for (int i = 0; i < 900 && e.scenes().activeSceneName() != "Menu"; ++i) host_.runFrame();
    if (e.scenes().activeSceneName() != "Menu") throw std::runtime_error("the menu never came");
    // Its controller opens the main panel as it starts.
    host_.runFrame();
    host_.runFrame();
    const auto found = e.components("MenuController");
    if (found.size() != 1 || !e.runOperation(*found.front(), "LoadPlayers"))
      throw std::runtime_error("no garage to open");
    for (int i = 0; i < 30; ++i) host_.runFrame();
    if (!choices().activeInHierarchy()) throw std::runtime_error("the garage's choices are not shown");
  }
  engine::Engine& engine() { return host_.engine(); }
  engine::SceneObject& choices() {
    engine::SceneObject* found = host_.engine().scenes().findObject("Canvas/PlayersPanel/Customize");
    if (!found) throw std::runtime_error("the garage has no choices");
    return *found;
  }
  // The choices as the plain labelled buttons they were before they had pictures.
  void withoutPictures() {
    for (const auto& row : choices().children()) {
      for (const auto& choice : row->children()) {
        choice->ui->thumbnail = {};
        choice->ui->sprite.clear();
      }
    }
  }

 private:
  testsupport::TempFolder data_{"windowbench"};
  host::GameHost host_;
};

// 2,000 cubes in a 50 x 40 grid seen from above at an angle, lit by one sun, one instanced draw.
class CubeReference {
 public:
  static constexpr int kCubes = 2000;

  CubeReference() {
    std::string problem;
    if (!program_.build(kVertex, kFragment, problem)) throw std::runtime_error(problem);
    // Per face: its normal and four corners, as two triangles.
    std::vector<float> vertices;
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
      const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
      const glm::vec3 v = glm::cross(n, u);
      const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
      for (int i : {0, 1, 2, 0, 2, 3}) {
        const glm::vec3 p = corners[i] * 0.5f;
        vertices.insert(vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
      }
    }
    std::vector<float> offsets;
    for (int i = 0; i < kCubes; ++i) {
      offsets.insert(offsets.end(),
                     {static_cast<float>(i % 50) * 2.0f - 49.0f, 0.0f,
                      static_cast<float>(i / 50) * 2.0f - 39.0f, static_cast<float>(i % 7) / 7.0f});
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(2, buffers_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[1]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(offsets.size() * sizeof(float)), offsets.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    count_ = static_cast<GLsizei>(vertices.size() / 6);
  }
  ~CubeReference() {
    glDeleteBuffers(2, buffers_);
    glDeleteVertexArrays(1, &vao_);
  }
  CubeReference(const CubeReference&) = delete;
  CubeReference& operator=(const CubeReference&) = delete;

  void draw(window::Platform& platform, float turn) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.5f, 0.7f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const glm::vec3 eye{std::sin(turn) * 60.0f, 45.0f, std::cos(turn) * 60.0f};
    const glm::mat4 viewProjection =
        glm::perspective(glm::radians(60.0f), static_cast<float>(kWidth) / kHeight, 0.5f, 400.0f) *
        glm::lookAt(eye, glm::vec3(0), glm::vec3(0, 1, 0));
    glUseProgram(program_.id());
    glUniformMatrix4fv(program_.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    glBindVertexArray(vao_);
    glDrawArraysInstanced(GL_TRIANGLES, 0, count_, kCubes);
    glBindVertexArray(0);
    platform.present();
    glFinish();
  }

 private:
  static constexpr const char* kVertex = R"(#version 300 es
uniform mat4 uViewProjection;
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aOffset;
out vec3 vNormal;
out vec3 vColor;
void main() {
  vNormal = aNormal;
  vColor = mix(vec3(0.9, 0.5, 0.2), vec3(0.2, 0.5, 0.9), aOffset.w);
  gl_Position = uViewProjection * vec4(aPos + aOffset.xyz, 1.0);
}
)";
  static constexpr const char* kFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vColor;
out vec4 fragColor;
void main() {
  float sun = max(dot(normalize(vNormal), normalize(vec3(0.45, 0.85, -0.3))), 0.0);
  fragColor = vec4(vColor * (0.35 + 0.65 * sun), 1.0);
}
)";

  window::GlProgram program_;
  GLuint vao_ = 0, buffers_[2] = {0, 0};
  GLsizei count_ = 0;
};

double referenceMedian(Screen& screen) {
  CubeReference cubes;
  std::vector<double> times;
  for (int i = 0; i < kReferenceFrames; ++i) {
    const auto start = Clock::now();
    cubes.draw(*screen.platform, static_cast<float>(i) * 0.01f);
    times.push_back(millis(Clock::now() - start));
  }
  return bench::median(times);
}

void report(benchmark::State& state, const std::vector<double>& times, double reference) {
  const double level = bench::median(times);
  state.counters["median_ms"] = level;
  state.counters["reference_ms"] = reference;
  state.counters["ratio"] = reference > 0 ? level / reference : 0.0;
}

// The level drawn alone: the game moves on between the frames timed, so the bus drives as it is drawn.
void BM_WindowRenderBridgeLevel(benchmark::State& state) {
  Screen screen;
  const double reference = referenceMedian(screen);
  BridgeLevel level;
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 0; i < kLevelFrames; ++i) {
      level.frames(1);
      const auto start = Clock::now();
      screen.draw(level.host().engine());
      times.push_back(millis(Clock::now() - start));
    }
  }
  report(state, times, reference);
}
BENCHMARK(BM_WindowRenderBridgeLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole frame: the game's logic and physics, then the drawing.
void BM_WindowWholeFrameBridgeLevel(benchmark::State& state) {
  Screen screen;
  const double reference = referenceMedian(screen);
  BridgeLevel level;
  std::vector<double> times;
  for (auto _ : state) {
    for (int i = 0; i < kLevelFrames; ++i) {
      const auto start = Clock::now();
      level.frames(1);
      screen.draw(level.host().engine());
      times.push_back(millis(Clock::now() - start));
    }
  }
  report(state, times, reference);
}
BENCHMARK(BM_WindowWholeFrameBridgeLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole frame with the level's land at the highest quality: its own route's, or while the
// levels are flat strips the fixture's 2.5 km laid on it, with `without_ms` the frame before it was
// laid. `first_ms` is the frame its land is first drawn in, which makes its meshes: the frame its
// route object becomes active (the level's own is set inactive for one frame drawn before it, so
// that the rest of the world's first drawing is not counted in), `first_draw_ms` its drawing alone
// (the game's frame before it makes the route's colliders). `game_ms` is the game's share of a frame
// (its logic and physics), the rest the drawing; the last frame's draw calls, visuals drawn and left
// out, and triangles (the land's among them) say where the drawing's cost lies.
void BM_WindowWholeFrameBridgeLevelLand(benchmark::State& state) {
  Screen screen;
  const double reference = referenceMedian(screen);
  BridgeLevel level;
  engine::Graphics& graphics = level.host().engine().graphics();
  graphics.setQualityLevel(static_cast<int>(graphics.qualityLevels().size()) - 1);
  std::vector<double> game;
  auto frame = [&] {
    const auto start = Clock::now();
    level.frames(1);
    game.push_back(millis(Clock::now() - start));
    screen.draw(level.host().engine());
    return millis(Clock::now() - start);
  };
  std::vector<double> times, without;
  double first = 0, firstDraw = 0;
  engine::SceneObject* own = level.ownRoute();
  for (auto _ : state) {
    if (own) {
      own->setActive(false);
      screen.draw(level.host().engine());
      own->setActive(true);
    } else {
      for (int i = 0; i < kLevelFrames; ++i) without.push_back(frame());
      level.layLand();
    }
    auto start = Clock::now();
    level.frames(1);
    const auto drawn = Clock::now();
    screen.draw(level.host().engine());
    first = millis(Clock::now() - start);
    firstDraw = millis(Clock::now() - drawn);
    for (int i = 0; i < kLevelFrames; ++i) times.push_back(frame());
  }
  report(state, times, reference);
  state.counters["first_ms"] = first;
  state.counters["first_draw_ms"] = firstDraw;
  if (!own) state.counters["without_ms"] = bench::median(without);
  const window::WorldStats& stats = screen.renderer->world().lastStats();
  state.counters["land_triangles"] = stats.land.triangles;
  state.counters["land_chunks"] = stats.land.chunks;
  state.counters["game_ms"] = bench::median(game);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["objects"] = stats.objects;
  state.counters["culled"] = stats.culled;
  state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_WindowWholeFrameBridgeLevelLand)->Iterations(1)->Unit(benchmark::kMillisecond);

// The CPU time of every thread of the process (the rasterizer's among them), in milliseconds: less
// swayed than the wall clock by other work on the machine.
double processCpuMillis() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The whole frame at the highest quality with the effects busy, and the same frames without them
// (`without_ms`), with the drawing's own share and its CPU time over all threads (`draw_cpu_ms`): the city's
// first level driven from the dirt before its mud into it (mud thrown up, tracks, dust, exhaust), and the
// snow's driven along its snowy road (snowfall, tracks, powder). The frames alternate, each with the effects
// on then off, so the two medians see the same stretch of road; `particles`, `track_segments` and
// `snowflakes` are what the last frame with them drew.
void wholeFrameWithEffects(benchmark::State& state, const char* modeKey, int scene, const char* controller,
                           const char* marker, float back) {
  Screen screen;
  MarkerDrive level(modeKey, scene, controller, marker);
  engine::Graphics& graphics = level.host().engine().graphics();
  graphics.setQualityLevel(static_cast<int>(graphics.qualityLevels().size()) - 1);
  window::ParticleRenderer& effects = screen.renderer->world().effects();
  std::vector<double> with, without, drawWith, drawWithout, cpuWith, cpuWithout;
  window::EffectsStats drawn;
  for (auto _ : state) {
    level.setDown(back);
    for (int i = 0; i < kLevelFrames; ++i) {
      const bool on = i % 2 == 0;
      effects.setEnabled(on);
      const auto start = Clock::now();
      level.frames(1);
      const auto game = Clock::now();
      const double cpu = processCpuMillis();
      screen.draw(level.host().engine());
      const auto end = Clock::now();
      (on ? with : without).push_back(millis(end - start));
      (on ? drawWith : drawWithout).push_back(millis(end - game));
      (on ? cpuWith : cpuWithout).push_back(processCpuMillis() - cpu);
      if (on) drawn = effects.lastStats();
    }
  }
  effects.setEnabled(true);
  state.counters["median_ms"] = bench::median(with);
  state.counters["without_ms"] = bench::median(without);
  state.counters["draw_ms"] = bench::median(drawWith);
  state.counters["draw_without_ms"] = bench::median(drawWithout);
  state.counters["draw_cpu_ms"] = bench::median(cpuWith);
  state.counters["draw_cpu_without_ms"] = bench::median(cpuWithout);
  state.counters["particles"] = drawn.particles;
  state.counters["track_segments"] = drawn.trackSegments;
  state.counters["snowflakes"] = drawn.snowflakes;
}

void BM_WindowWholeFrameEffectsMud(benchmark::State& state) {
  wholeFrameWithEffects(state, "OffRoadMode", 2, "Holder", "Levels/Level0/MudZone", 22);
}
BENCHMARK(BM_WindowWholeFrameEffectsMud)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowWholeFrameEffectsSnow(benchmark::State& state) {
  wholeFrameWithEffects(state, "SnowMode", 3, "HolderSnow", "Levels/Level0/Checkpoint1", 20);
}
BENCHMARK(BM_WindowWholeFrameEffectsSnow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The land's meshes of the fixture's 2.5 km route made on the CPU (what a level's activation costs
// before the GPU takes them), and their size.
void BM_WindowLandMeshBuild(benchmark::State& state) {
  testsupport::RouteFixtureOptions options;
  options.length = 2500;
  options.margin = 300;
  const engine::Route route = testsupport::routeFixture(options);
  std::size_t vertices = 0;
  for (auto _ : state) {
    const window::LandMesh mesh = window::buildLandMesh(route);
    vertices = mesh.vertices.size();
    benchmark::DoNotOptimize(mesh.indices.data());
  }
  state.counters["vertices"] = static_cast<double>(vertices);
  state.counters["samples"] = static_cast<double>(route.terrain.heights.size());
}
BENCHMARK(BM_WindowLandMeshBuild)->Unit(benchmark::kMillisecond);

// The garage's frame: the first one draws every picture of parts, later ones keep them (each checked
// against what it shows); `without_ms` is the frame with the choices as plain labelled buttons.
void BM_WindowGaragePictures(benchmark::State& state) {
  Screen screen;
  Garage garage;
  double first = 0;
  std::vector<double> kept, without;
  for (auto _ : state) {
    auto start = Clock::now();
    screen.draw(garage.engine());
    first = millis(Clock::now() - start);
    for (int i = 0; i < kLevelFrames; ++i) {
      start = Clock::now();
      screen.draw(garage.engine());
      kept.push_back(millis(Clock::now() - start));
    }
    garage.withoutPictures();
    for (int i = 0; i < kLevelFrames; ++i) {
      start = Clock::now();
      screen.draw(garage.engine());
      without.push_back(millis(Clock::now() - start));
    }
  }
  state.counters["first_ms"] = first;
  state.counters["median_ms"] = bench::median(kept);
  state.counters["without_ms"] = bench::median(without);
  state.counters["pictures"] = screen.renderer->thumbnails().drawn();
}
BENCHMARK(BM_WindowGaragePictures)->Iterations(1)->Unit(benchmark::kMillisecond);

// From the game host's creation (settings read, every scene file checked, modules configured, the
// boot scene's first frame run) to its first frame drawn and presented: a process adds only its own
// start and the command line before it.
void BM_WindowFirstFrame(benchmark::State& state) {
  std::vector<double> times;
  for (auto _ : state) {
    testsupport::TempFolder data{"windowbench"};
    const auto start = Clock::now();
    auto host = std::make_unique<host::GameHost>(bench::gameSettings(data.path()), host::gameModules());
    host->start();
    auto screen = std::make_unique<Screen>();
    screen->draw(host->engine());
    times.push_back(millis(Clock::now() - start));
    state.PauseTiming();
    screen.reset();
    host.reset();
    state.ResumeTiming();
  }
  state.counters["median_ms"] = bench::median(times);
}
BENCHMARK(BM_WindowFirstFrame)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace
