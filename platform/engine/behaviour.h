// SPDX-License-Identifier: MIT
// The base of the game's behaviours: a component with timed sequences, delayed calls and the
// platform services at hand.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/sequence.h"
#include "platform/engine/world.h"

namespace platform {

class Behaviour : public Component {
 protected:
  // Runs the sequence now up to its first wait. Refused (dropped) while the object is inactive.
  void startSequence(Sequence sequence, std::string name = {}) {
    world().startSequence(*this, std::move(sequence), std::move(name));
  }
  void stopSequences(std::string_view name) { world().stopSequences(*this, name); }
  void stopAllSequences() { world().stopSequences(*this, ""); }

  // Calls a member operation once after `seconds` of game time; cancelled if the object dies.
  template <class C>
  void callLater(void (C::*operation)(), double seconds, std::string name = {}) {
    C* self = static_cast<C*>(this);
    world().callLater(
        *this, [self, operation] { (self->*operation)(); }, seconds, std::move(name));
  }
  void cancelCalls(std::string_view name) { world().cancelCalls(*this, name); }
  bool isCallPending(std::string_view name) const { return world().isCallPending(*this, name); }

  Services& services() const { return world().services(); }
  // The services every behaviour may count on (the host always provides them).
  SaveStore& save() const { return *world().services().save; }
  Log& log() const { return *world().services().log; }
  Random& random() const { return *world().services().random; }
  AppServices& app() const { return *world().services().app; }
  Time& time() const { return world().time(); }
  float deltaTime() const { return world().time().dt(); }
};

}  // namespace platform
