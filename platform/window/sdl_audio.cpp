// SPDX-License-Identifier: MIT
// SDL's audio device pulling float samples from the mixer on SDL's audio thread.
#include "platform/window/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <string>

namespace platform {

namespace {

// Stereo, left and right interleaved; SDL converts for a device with other channels.
void pull(void* mixer, Uint8* stream, int bytes) {
  static_cast<Mixer*>(mixer)->renderStereo(reinterpret_cast<float*>(stream),
                                           bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

SdlAudio::SdlAudio(World& world) : world_(world) {
  mixer_.makeClipsAside();
  world_.addSystem(&mixer_);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // No threads in the browser: opened here, which costs the page nothing it would notice. The
  // browser keeps the sound suspended until the player's first click or touch, when SDL
  // resumes it.
  open();
#else
  opener_ = std::thread([this] { open(); });
#endif
}

SdlAudio::~SdlAudio() {
  if (opener_.joinable()) opener_.join();
  if (const std::uint32_t d = device_.load()) {
    SDL_CloseAudioDevice(d);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  world_.removeSystem(&mixer_);
}

void SdlAudio::open() {
  // The device first, so sound starts as soon as it can; then every clip, long before the
  // menu's music is first wanted (a play made earlier waits for its clip).
  auto fail = [](const char* what) {
    std::fprintf(stderr, "stuntdrive: no sound (%s: %s); playing on silent\n", what,
                 SDL_GetError());
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fail("audio driver");
    mixer_.clips().warm();
    return;
  }
  SDL_AudioSpec want{}, got{};
  want.freq = Mixer::kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = pull;
  want.userdata = &mixer_;
  const SDL_AudioDeviceID d = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!d) {
    fail("audio device");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer_.clips().warm();
    return;
  }
  device_ = d;
  SDL_PauseAudioDevice(d, 0);
  mixer_.clips().warm();
}

}  // namespace platform
