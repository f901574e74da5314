/*
 * Reads a scene object's sound settings into a local SoundSource, with defaults for absent keys,
 * and then stores it on the object.
 */
#include "engine/SoundSourceReader.h"

#include "engine/SceneDataReader.h"
#include "engine/SceneObject.h"

namespace engine {

namespace {

// The numbers of a sound source, and why a scene needs no others.
constexpr NumberRange kSoundRanges[] = {
    {"volume", 0, 1, "", "a share of the clip's own loudness"},
    {"range", 0, 2000, "m", "a sound of the world is heard within a couple of kilometres at most"},
};

}  // namespace

void readSound(const nlohmann::json& data, SceneObject& object, LoadContext& ctx, const std::string& where) {
  const SceneDataReader in(data, ctx, where);
  in.allowOnly({"clip", "loop", "playOnAwake", "volume", "enabled", "range"});
  SoundSource source;
  source.clip = in.read<std::string>("clip", "");
  source.loop = in.read<bool>("loop", false);
  // Only recorded here: play is not called, so the stored source is not yet playing and its play
  // count is 0.
  source.playOnAwake = in.read<bool>("playOnAwake", false);
  source.volume = in.number(rangeOf(kSoundRanges, "volume"), 1.0f);
  source.range = in.number(rangeOf(kSoundRanges, "range"), 0.0f);
  // Goes through the setter because the flag is private; a source without the key is enabled.
  source.setEnabled(in.read<bool>("enabled", true));
  object.sound = source;
}

}  // namespace engine
