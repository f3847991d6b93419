// SPDX-License-Identifier: MIT
// The music, composed in code: a relaxed loop for the menu, a whole number of bars whose tails
// wrap round to the start so it loops without a seam, and a longer driving piece for each group
// of levels (the first, the middle and the last), played as a stream.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/clip_stream.h"

namespace platform::music {

std::vector<float> menuLoop();
// A level group's music (0 the first levels, 1 the middle, 2 the last): over a minute of
// sections after a short intro before any of it comes round again, made as it plays.
std::unique_ptr<ClipStream> levelTrack(int group);
// Makes ahead of time what the piece's notes will need (their oscillators' tables), so none of
// it is made on the sound card's thread while the piece plays. Any thread.
void prepareLevelTrack(int group);
// Its tempo, beats a minute (four to a bar).
float levelTrackBpm(int group);

// The oscillators the music is played on, band-limited: a note at `hz`, `phase` in cycles
// (any value), carries only the harmonics below the Nyquist frequency, so nothing folds back
// as an alias however high it plays. Values within about -1..1.
float saw(float hz, float phase);
float triangle(float hz, float phase);

}  // namespace platform::music
