// The game's sounds made audible: each audio source's plays become voices of a clip synthesised
// from its name, mixed at the listener's volume and held while the game's audio is paused.
// The window's loop calls update() once a frame; the sound card pulls samples through render().
// Without a sound card (a server, a virtual display) it keeps its books and stays silent.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/object_id.h"

namespace platform {

class World;
class AudioSource;

class SoundMixer {
 public:
  static constexpr int kRate = 44100;

  SoundMixer();
  ~SoundMixer();
  SoundMixer(const SoundMixer&) = delete;
  SoundMixer& operator=(const SoundMixer&) = delete;

  // Opens the default output; false with the reason (the game plays on, silent).
  bool open(std::string& why);
  // Starts voices for the plays made since the last call, ends loops whose source stopped.
  void update(World& world);
  // Mixes the next `count` mono samples into `out` (overwriting it).
  void render(float* out, int count);

  std::size_t voices() const { return voices_.size(); }
  const std::vector<float>& clip(const std::string& name) const;

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;
    std::size_t at = 0;
    bool loop = false;
    float gain = 1.0f;
    const AudioSource* source = nullptr;  // compared only, never followed
    ObjectId owner;
  };
  struct Seen {
    ObjectId owner;
    std::int32_t plays = 0;
  };
  void lock();
  void unlock();

  std::map<std::string, std::vector<float>> clips_;
  std::vector<Voice> voices_;
  std::map<const AudioSource*, Seen> seen_;
  bool paused_ = false;
  std::uint32_t device_ = 0;
};

}  // namespace platform
