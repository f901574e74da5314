// What the game's sound costs: mixing a busy second on the audio thread (the bus's engine in two
// layers, the ground under it, twelve cars of traffic going by, the air of the level with a bird),
// handing a frame's cues over on the main thread (reading the route level's sources and the bus, then
// the mixer's book of voices), and making every clip once at start.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/Engine.h"
#include "host/GameHost.h"
#include "host/GameModules.h"
#include "tests/support/TempFolder.h"
#include "window/audio/AudioMixer.h"
#include "window/audio/SceneAudio.h"

namespace {

using window::AudioMixer;
using window::SoundCue;

// The cues of a busy moment `t` seconds in: revs and pans moving as they would.
std::vector<SoundCue> busyCues(double t) {
  const auto wave = static_cast<float>(std::sin(t));
  std::vector<SoundCue> cues = {
      {"Bus#engine", "engine_hum", true, true, 0, 0.3f, 1.4f + 0.2f * wave},
      {"Bus#engine_load", "engine_load", true, true, 0, 0.2f, 1.4f + 0.2f * wave},
      {"Bus#ground_gravel", "surface_gravel", true, true, 0, 0.4f, 1.1f},
      {"Levels/Level0/Ambient", "ambient_birds", true, true, 1, 0.35f, 1.0f},
      {"Levels/Level0/Ambient#bird0", "bird_song", false, true, 1, 0.4f, 1.1f, -0.5f},
  };
  const char* kinds[] = {"traffic_car", "traffic_van", "traffic_truck", "traffic_tractor"};
  for (int i = 0; i < 12; ++i) {
    cues.push_back({"Traffic/Car" + std::to_string(i), kinds[i % 4], true, true, 1,
                    0.1f + 0.05f * static_cast<float>(i % 5), 0.95f + 0.01f * static_cast<float>(i),
                    std::sin(static_cast<float>(t) + static_cast<float>(i)) * 0.8f});
  }
  return cues;
}

// One second of sound in the platform's buffers of 1024 frames, with the cues renewed at 60 frames
// a second between them as the main thread would. The time reported is the audio thread's.
void BM_AudioMixABusySecond(benchmark::State& state) {
  AudioMixer mixer;
  std::vector<float> buffer(2 * 1024);
  std::vector<std::vector<SoundCue>> frames;
  for (int f = 0; f < 60; ++f) frames.push_back(busyCues(f / 60.0));
  mixer.setCues(frames[0]);
  for (auto _ : state) {
    int done = 0, frame = 0;
    while (done < AudioMixer::kSampleRate) {
      const int n = std::min(1024, AudioMixer::kSampleRate - done);
      state.PauseTiming();
      while (frame < 60 && done >= frame * AudioMixer::kSampleRate / 60)
        mixer.setCues(frames[static_cast<std::size_t>(frame++)]);
      state.ResumeTiming();
      mixer.mix(buffer.data(), n);
      done += n;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["voices"] = static_cast<double>(frames[0].size());
}
BENCHMARK(BM_AudioMixABusySecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AudioMakeClips(benchmark::State& state) {
  for (auto _ : state) {
    window::SoundClips clips(AudioMixer::kSampleRate);
    benchmark::DoNotOptimize(clips.find("menu_music"));
  }
}
BENCHMARK(BM_AudioMakeClips)->Unit(benchmark::kMillisecond);

// The main thread's share of a frame: the route level's sounds read and handed to the mixer.
void BM_AudioCuesOfARouteLevel(benchmark::State& state) {
  testsupport::TempFolder folder("audiobench");
  auto host = std::make_unique<host::GameHost>(bench::gameSettings(folder.path()), host::gameModules());
  host->start();
  host->engine().scenes().load(2);
  host->runFrame();
  host->runFrame();
  for (auto [className, operation] :
       {std::pair{"Holder", "dely1"}, std::pair{"Holder", "okay"}, std::pair{"PlayerTrigger", "Door"}}) {
    const auto found = host->engine().components(className);
    if (found.size() != 1) throw std::runtime_error("no route level");
    host->engine().runOperation(*found.front(), operation);
    host->runFrame();
  }
  AudioMixer mixer;
  window::SceneAudio audio;
  std::size_t cues = 0;
  for (auto _ : state) {
    std::vector<SoundCue> frame = audio.cues(host->engine());
    cues = frame.size();
    mixer.setCues(frame);
  }
  state.counters["cues"] = static_cast<double>(cues);
  host.reset();
}
BENCHMARK(BM_AudioCuesOfARouteLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
