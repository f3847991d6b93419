// SPDX-License-Identifier: MIT
// Every class of the audio source that a scene may name, in one list: a class left out is one
// the scene loader does not know, and says so.
#include "platform/audio/audio_classes.h"

#include "platform/engine/reflection.h"

namespace platform {

void registerAudioClasses() { STUNTDRIVE_REGISTER(AudioSource); }

}  // namespace platform
