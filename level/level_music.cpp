// SPDX-License-Identifier: MIT
// The level's music by the level number the menu chose.
#include "level/level_music.h"

#include "platform/audio/audio_source.h"
#include "platform/engine/reflection.h"
#include "platform/engine/scene_object.h"
#include "state/selection.h"

std::string LevelMusic::clipFor(int level) {
  if (level >= 15 && level <= 20) return "music_level_3";
  if (level >= 8 && level <= 14) return "music_level_2";
  return "music_level";
}

void LevelMusic::onWake() {
  if (auto* source = object().getComponent<platform::AudioSource>())
    source->clip = clipFor(MainMenuSelection::levelNo);
}

STUNTDRIVE_REFLECT(LevelMusic) {}
