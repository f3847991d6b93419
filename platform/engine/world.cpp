// SPDX-License-Identifier: MIT
// The frame loop, lifecycle dispatch, sequences, delayed calls and scene swaps.
#include "platform/engine/world.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Clock comparisons forgive rounding: 180 frames of 1/60 s must count as 3 s.
constexpr double kClockSlack = 1e-9;

constexpr std::size_t slot(FrameHook h) { return static_cast<std::size_t>(h); }
}  // namespace

#ifndef NDEBUG
namespace {
// Compiled in only without NDEBUG, like the two checks below that call it; it prints the broken
// rule with the way round it, then aborts.
[[noreturn]] void refuse(const char* what, const char* when, const char* instead) {
  std::fprintf(stderr, "stuntdrive: %s %s; %s\n", what, when, instead);
  std::abort();
}
}  // namespace
#endif

// With NDEBUG defined this does nothing, so in such a build keeping to the rule is up to the
// caller.
void World::checkNotWalking(const char* what) const {
#ifdef NDEBUG
  (void)what;
#else
  if (walking_ > 0)
    refuse(what, "while the world walks its objects (a hook, an activation or a teardown)",
           "do it from outside the walk, or later (callLater)");
#endif
}

// Wider than checkNotWalking: inFrame_ also covers the stretches of a frame where no walk is open,
// such as sequences, delayed calls and the systems' frame start.
void World::checkOutsideFrame(const char* what) const {
#ifdef NDEBUG
  (void)what;
#else
  if (walking_ > 0 || inFrame_)
    refuse(what, "inside a frame", "ask for a scene with requestLoad; it loads at the frame's end");
#endif
}

// The wait is counted in scaled game time, and a negative or NaN length becomes 0. Storing the
// current frame makes even a zero wait last until the next frame: a 0.5 s wait begun in frame 120
// at time 2.0 gets due 2.5 and is looked at from frame 121 on.
void Wait::await_suspend(Sequence::Handle h) const noexcept {
  SequenceEntry* e = h.promise().entry;
  const Time& t = e->world->time();
  e->due = t.time + (seconds > 0.0 ? seconds : 0.0);
  e->waitFrame = t.frameCount;
}

World::World(Services services) : services_(services) {}

World::~World() {
  WalkScope walk(*this);
  while (!roots_.empty()) {
    std::unique_ptr<SceneObject> root = std::move(roots_.back());
    roots_.pop_back();
    tearDown(*root);
  }
  // Entries the teardown already stopped hold no handle and are merely marked dead again; a
  // suspended coroutine that is left has its frame destroyed here.
  for (auto& e : sequences_) killEntry(*e);
}

void World::takeMovedPoses(std::vector<ObjectId>& out) {
  out.clear();
  // The swap hands over the list without copying and leaves the caller's old buffer here for the
  // next reports. Clearing reported_ below is what lets a later write list the object again.
  out.swap(movedPoses_);
  for (ObjectId id : out)
    if (SceneObject* o = resolve(id)) o->transform_.reported_ = false;
}

// ---------------------------------------------------------------- objects

SceneObject& World::createObject(std::string name, SceneObject* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& o = *object;
  if (parent) {
    parent->addChild(std::move(object));
  } else {
    // The object enters roots_ before it is activated, so a callback run by the activation already
    // finds it there. The reference o survives the move, since only the owning pointer moves.
    roots_.push_back(std::move(object));
    o.attachTree();
    o.setActiveInHierarchy(true);
  }
  return o;
}

std::unique_ptr<SceneObject> World::createDetached(std::string name) {
  return std::make_unique<SceneObject>(*this, std::move(name));
}

// The flag keeps an object from being listed twice. The list holds ids, not pointers, because an
// ancestor destroyed first takes the object with it.
void World::destroy(SceneObject& object) {
  if (object.destroyPending_) return;
  object.destroyPending_ = true;
  pendingDestroy_.push_back(object.id());
}

// replaceScene reads this flag on roots; a child goes or stays with its root, whatever its own
// flag says.
void World::keepForRun(SceneObject& root) { root.keepForRun_ = true; }

// Unlike findWithTag, this also finds inactive roots; with equal names the first in root order
// wins.
SceneObject* World::findRoot(std::string_view name) const {
  for (const auto& r : roots_)
    if (r->name() == name) return r.get();
  return nullptr;
}

namespace {
// Tests the objects below o but not o itself, so the caller checks the root first. An inactive
// object hides its whole subtree from the search.
SceneObject* findTagged(const SceneObject& o, std::string_view tag) {
  for (const auto& c : o.children()) {
    if (!c->activeInHierarchy()) continue;
    if (c->compareTag(tag)) return c.get();
    if (SceneObject* hit = findTagged(*c, tag)) return hit;
  }
  return nullptr;
}
}  // namespace

SceneObject* World::findWithTag(std::string_view tag) const {
  for (const auto& r : roots_) {
    if (!r->activeInHierarchy()) continue;
    if (r->compareTag(tag)) return r.get();
    if (SceneObject* hit = findTagged(*r, tag)) return hit;
  }
  return nullptr;
}

// order_ only grows, so components_ stays sorted by it, and the hook lists can be searched by it.
// While the typed lists are stale nothing is added to them, as refreshTyped will refill them from
// components_ anyway.
void World::listComponent(Component& c) {
  if (c.listed_) return;
  c.listed_ = true;
  c.order_ = nextOrder_++;
  c.listIndex_ = components_.size();
  components_.push_back(&c);
  if (!typedStale_)
    for (auto& [key, list] : typed_) list->add(c);
}

void World::refreshTyped() {
  if (!typedStale_) return;
  typedStale_ = false;
  for (auto& [key, list] : typed_) {
    list->clear();
    for (Component* c : components_)
      if (c) list->add(*c);
  }
}

void World::joinHookLists(Component& c) {
  // The hooks this component has but is not yet listed for: hooks_ 1100 with hookLists_ 0100
  // leaves 1000. Joining again after a switch off and on therefore makes no second entry.
  const std::uint8_t missing = c.hooks_ & static_cast<std::uint8_t>(~c.hookLists_);
  if (!missing) return;
  for (std::size_t h = 0; h < hooks_.size(); ++h) {
    if (!(missing & hookBit(static_cast<FrameHook>(h)))) continue;
    std::vector<Component*>& list = hooks_[h];
    // Nearly always the newest component: it goes at the end.
    auto at =
        list.empty() || list.back()->order_ < c.order_
            ? list.end()
            : std::upper_bound(list.begin(), list.end(), c.order_,
                               [](std::uint64_t o, const Component* x) { return o < x->order_; });
    // Taken before the insert, which invalidates `at`. With the walk at index 4, an insert at 2
    // pushes the walked component to 5 and walkIndex_ follows it; an insert at 5 or later is still
    // reached in this walk.
    const auto pos = static_cast<std::size_t>(at - list.begin());
    list.insert(at, &c);
    // Behind the walk: it waits for the next frame, and the walk stays on its component.
    if (walkedHook_ == static_cast<int>(h) && pos <= walkIndex_) ++walkIndex_;
  }
  c.hookLists_ |= missing;
}

void World::leaveHookLists(Component& c) {
  for (std::size_t h = 0; h < hooks_.size(); ++h) {
    if (!(c.hookLists_ & hookBit(static_cast<FrameHook>(h)))) continue;
    std::vector<Component*>& list = hooks_[h];
    // The list is sorted by order_, so the component is found by binary search; the pointer is
    // compared before anything is erased.
    auto at = std::lower_bound(list.begin(), list.end(), c.order_,
                               [](const Component* x, std::uint64_t o) { return x->order_ < o; });
    if (at == list.end() || *at != &c) continue;
    list.erase(at);  // never under a hook walk: teardowns run between them
  }
  c.hookLists_ = 0;
}

void World::dropStaleHooks() {
  if (!hooksStale_) return;
  hooksStale_ = false;
  for (std::size_t h = 0; h < hooks_.size(); ++h) {
    const std::uint8_t bit = hookBit(static_cast<FrameHook>(h));
    std::erase_if(hooks_[h], [bit](Component* c) {
      // Decided by the state now, so a component switched off and on again within the frame keeps
      // its place. Clearing the bit for a dropped one lets joinHookLists add it again later.
      if (c->live_ && c->started_) return false;
      c->hookLists_ &= static_cast<std::uint8_t>(~bit);
      return true;
    });
  }
}

void World::onActivated(SceneObject& o) {
  // Indexes: a wake may add components to its own object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    // woken_ is never reset here, so a second activation skips onWake. Each component wakes and
    // then refreshes its live state before the next one's turn.
    if (!c.woken_ && !c.dying_) {
      c.woken_ = true;
      c.onWake();
    }
    c.refreshLive();
  }
}

// Sequences end with the deactivation, but delayed calls do not: runCalls asks only whether the
// owner object still exists.
void World::onDeactivated(SceneObject& o) {
  for (std::size_t i = 0; i < o.components_.size(); ++i) o.components_[i]->refreshLive();
  if (o.sequenceCount_ > 0) stopSequencesOf(o);
}

// Before any callback of a dying subtree runs, so that nothing one of them switches on inside
// it can wake or enable again.
void World::markDying(SceneObject& o) {
  for (const auto& c : o.components_) c->dying_ = true;
  for (const auto& ch : o.children_) markDying(*ch);
}

void World::tearDown(SceneObject& o) {
  markDying(o);
  tearDownMarked(o);
}

// A parent is torn down before its children. Sequences stop before onDestroy runs, and a component
// that never woke gets no onDestroy. The objects themselves are freed by the caller, who holds the
// owning pointer.
void World::tearDownMarked(SceneObject& o) {
  for (WorldSystem* s : systems_) s->objectDestroyed(*this, o);
  // Indexes throughout: a callback may add to these lists.
  for (std::size_t i = 0; i < o.components_.size(); ++i) o.components_[i]->refreshLive();
  if (o.sequenceCount_ > 0) stopSequencesOf(o);
  for (std::size_t i = 0; i < o.components_.size(); ++i)
    if (o.components_[i]->woken_) o.components_[i]->onDestroy();
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    if (c.hookLists_) leaveHookLists(c);
    if (c.listed_) {
      // Emptied rather than erased, so the listIndex_ of the other components stays right until
      // compactLists closes the gaps. Code that reads components_ in between must skip nulls.
      components_[c.listIndex_] = nullptr;
      c.listed_ = false;
      componentsDirty_ = true;
      typedStale_ = !typed_.empty();
    }
  }
  for (std::size_t i = 0; i < o.children_.size(); ++i) tearDownMarked(*o.children_[i]);
  o.attached_ = false;
  o.activeInHierarchy_ = false;
}

void World::runDestroys() {
  WalkScope walk(*this);
  // The size is read again each round, so an object that an onDestroy callback marks for
  // destruction goes in this same pass.
  for (std::size_t i = 0; i < pendingDestroy_.size(); ++i) {
    SceneObject* o = resolve(pendingDestroy_[i]);
    if (!o) continue;  // went with an ancestor destroyed earlier in this list
    auto& siblings = o->parent_ ? o->parent_->children_ : roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [o](const auto& p) { return p.get() == o; });
    if (it == siblings.end()) continue;
    std::unique_ptr<SceneObject> doomed = std::move(*it);
    siblings.erase(it);
    tearDown(*doomed);
  }
  pendingDestroy_.clear();
}

void World::compactLists() {
  dropStaleHooks();
  if (componentsDirty_) {
    // Slides the remaining components down in order and renumbers them: A, null, C becomes A, C,
    // and C's listIndex_ goes from 2 to 1.
    std::size_t n = 0;
    for (Component* c : components_) {
      if (!c) continue;
      c->listIndex_ = n;
      components_[n++] = c;
    }
    components_.resize(n);
    componentsDirty_ = false;
  }
  // A stopped sequence that is still running keeps its entry, because runEntry has yet to return
  // to it and free the coroutine.
  std::erase_if(sequences_, [](const auto& e) { return e->dead && !e->running; });
  std::erase_if(calls_, [](const DelayedCall& c) { return c.dead; });
}

// ---------------------------------------------------------------- scenes

void World::requestLoad(int buildIndex) { pendingLoad_ = buildIndex; }

void World::replaceScene(SceneBuild build) {
  checkOutsideFrame("World::replaceScene");
  std::vector<std::unique_ptr<SceneObject>> kept;
  std::vector<std::unique_ptr<SceneObject>> old = std::move(roots_);
  roots_.clear();
  {
    WalkScope walk(*this);
    for (auto& r : old) {
      if (r->keepForRun_) {
        kept.push_back(std::move(r));
      } else {
        tearDown(*r);
        r.reset();
      }
    }
  }
  runDestroys();  // objects marked earlier this frame that the teardown did not cover
  roots_ = std::move(kept);
  // Kept roots come first and are already awake; the loops below start here, so they attach and
  // activate what came after them.
  const std::size_t first = roots_.size();
  for (auto& r : build.roots) {
    // A build root may arrive with a parent set. Its watched transforms must leave the counts of
    // that parent and its ancestors while the link still exists. The count is widened to a signed
    // type before the minus, as negating the unsigned value would wrap.
    if (r->parent_ && r->transform_.watchedBelow_ > 0)
      r->parent_->transform_.countWatched(-std::int64_t{r->transform_.watchedBelow_});
    r->parent_ = nullptr;
    // A valid cache is trusted to name the current parent, so without this the root would go on
    // reading its pose through the old one.
    r->transform_.forgetCache();
    roots_.push_back(std::move(r));
  }
  // Every new root is attached before the first is activated, so an early wake runs with the whole
  // new scene in place.
  for (std::size_t i = first; i < roots_.size(); ++i) roots_[i]->attachTree();
  sceneIndex_ = build.buildIndex;
  sceneName_ = std::move(build.name);
  ++loadCount_;
  // Every wake and enable of the new scene before any start: starts run in the next frame.
  for (std::size_t i = first; i < roots_.size(); ++i) roots_[i]->setActiveInHierarchy(true);
  compactLists();
  for (WorldSystem* s : systems_) s->sceneLoaded(*this);
}

bool World::loadNow(int buildIndex, std::string* error) {
  std::string why;
  SceneBuild build;
  // The provider fills a local build, so a failure leaves the running scene untouched.
  if (!provider_ || !provider_(buildIndex, build, why)) {
    if (why.empty()) why = "no scene with build index " + std::to_string(buildIndex);
    if (error) *error = why;
    return false;
  }
  replaceScene(std::move(build));
  return true;
}

// ---------------------------------------------------------------- frame

void World::runStarts() {
  if (!startsPending_) return;
  WalkScope walk(*this);
  startsPending_ = false;  // set again by anything that goes live during the pass
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (c && c->live_ && !c->started_) {
      c->started_ = true;
      c->onStart();
      // onStart may have switched its own component off, and the hook lists take only live,
      // started ones.
      if (c->live_) joinHookLists(*c);
    }
  }
}

// The walk's hook and index are members so that joinHookLists can adjust them. There is one pair
// of them, so hook walks must not nest.
template <FrameHook H>
void World::walk() {
  std::vector<Component*>& list = hooks_[slot(H)];
  if (list.empty()) return;
  WalkScope scope(*this);
  walkedHook_ = static_cast<int>(H);
  // By index, re-read each time: a hook may switch components on (the list grows around us).
  for (walkIndex_ = 0; walkIndex_ < list.size(); ++walkIndex_) {
    Component* c = list[walkIndex_];
    if (!c->live_ || !c->started_) continue;  // switched off since it joined
    if constexpr (H == FrameHook::Input)
      c->onInput();
    else if constexpr (H == FrameHook::FixedStep)
      c->onFixedStep();
    else if constexpr (H == FrameHook::Update)
      c->onUpdate();
    else
      c->onLateUpdate();
  }
  walkedHook_ = -1;
}

void World::frame(double dt) {
  checkOutsideFrame("World::frame");
  inFrame_ = true;
  time_.frameCount++;
  time_.unscaledDeltaTime = dt;
  time_.unscaledTime += dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;

  for (WorldSystem* s : systems_) s->frameStart(*this);
  runStarts();
  walk<FrameHook::Input>();

  fixedAccumulator_ += time_.deltaTime;
  // During fixed steps deltaTime holds the step length, so the frame's own value is kept here and
  // put back for the updates. time_.time is not stepped: it already stands at the frame's end.
  const double frameDelta = time_.deltaTime;
  int steps = 0;
  // With a step of 0.02 s, a 0.05 s frame takes two steps and leaves 0.01 s for the next frame,
  // which gives a fixedAlpha of 0.5.
  while (fixedAccumulator_ + kClockSlack >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0.0) {
    if (steps == maxFixedStepsPerFrame) {
      fixedAccumulator_ = 0.0;  // drop the backlog rather than spiral
      break;
    }
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    walk<FrameHook::FixedStep>();
    for (WorldSystem* s : systems_) s->fixedStep(*this, time_.fixedDeltaTime);
    ++steps;
    ++time_.fixedSteps;
  }
  time_.deltaTime = frameDelta;
  // The slack can let a step run slightly early and leave the accumulator just below zero, hence
  // the clamp.
  time_.fixedAlpha = time_.fixedDeltaTime > 0.0
                         ? std::clamp(fixedAccumulator_ / time_.fixedDeltaTime, 0.0, 1.0)
                         : 0.0;

  // A second pass, so what went live during input or the fixed steps is started before this
  // frame's updates.
  runStarts();
  walk<FrameHook::Update>();
  runSequences();
  runCalls();
  walk<FrameHook::LateUpdate>();
  runDestroys();
  for (WorldSystem* s : systems_) s->frameEnd(*this);
  compactLists();
  inFrame_ = false;

  if (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    // Cleared before the load, so a request made by the new scene's own wakes is kept and served
    // at the end of the next frame.
    pendingLoad_ = -1;
    std::string why;
    if (!loadNow(index, &why) && onLoadError) onLoadError(why);
  }
}

// ---------------------------------------------------------------- sequences

void World::startSequence(Component& owner, Sequence sequence, std::string name) {
  if (!sequence.valid()) return;
  SceneObject& o = owner.object();
  if (!o.activeInHierarchy() || owner.dying_) return;  // the Sequence's destructor frees it
  auto entry = std::make_unique<SequenceEntry>();
  SequenceEntry& e = *entry;
  e.world = this;
  e.handle = sequence.release();
  // Wait finds its entry through the promise, so this link must be set before the first resume.
  e.handle.promise().entry = &e;
  e.ownerObject = o.id();
  e.owner = &owner;
  e.name = std::move(name);
  e.waitFrame = time_.frameCount;
  ++o.sequenceCount_;
  sequences_.push_back(std::move(entry));
  // The body runs at once, up to its first suspension, inside this call. The entry is owned by
  // pointer, so e stays valid even if the body starts more sequences and the list grows.
  runEntry(e);
}

void World::runEntry(SequenceEntry& e) {
  // While this is set, killEntry only marks the entry; the coroutine frame is destroyed below,
  // once the body has suspended or finished.
  e.running = true;
  e.handle.resume();
  e.running = false;
  if (e.dead || e.handle.done()) {
    e.dead = false;
    killEntry(e);
  }
}

void World::killEntry(SequenceEntry& e) {
  if (!e.handle) {
    e.dead = true;
    return;
  }
  if (e.running) {
    e.dead = true;  // stopped from inside its own body: freed once it suspends
    return;
  }
  e.handle.destroy();
  e.handle = {};
  e.dead = true;
  // Undoes the increment of startSequence. It is reached once per entry, since a cleared handle
  // returns early above.
  if (SceneObject* o = e.world->resolve(e.ownerObject)) --o->sequenceCount_;
}

void World::stopSequencesOf(const SceneObject& o) {
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    SequenceEntry& e = *sequences_[i];
    if (e.handle && e.ownerObject == o.id()) killEntry(e);
  }
}

void World::stopSequences(const Component& owner, std::string_view name) {
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    SequenceEntry& e = *sequences_[i];
    // Pointer and object id must both match, because a component of another object may later sit
    // at a freed one's address. The delayed calls are matched the same way.
    if (e.handle && e.owner == &owner && e.ownerObject == owner.object().id() &&
        (name.empty() || e.name == name))
      killEntry(e);
  }
}

std::size_t World::pendingSequences() const {
  return static_cast<std::size_t>(std::count_if(
      sequences_.begin(), sequences_.end(), [](const auto& e) { return e->handle && !e->dead; }));
}

void World::runSequences() {
  const std::size_t n = sequences_.size();  // sequences started below wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    SequenceEntry& e = *sequences_[i];
    if (!e.handle || e.dead || e.running) continue;
    // Both must hold: an earlier frame and the due time reached. A body that waits again is
    // stamped with the current frame, so it resumes at most once per pass.
    if (e.waitFrame >= time_.frameCount || time_.time + kClockSlack < e.due) continue;
    if (!resolve(e.ownerObject)) {
      killEntry(e);
      continue;
    }
    runEntry(e);
  }
}

// ---------------------------------------------------------------- delayed calls

void World::callLater(Component& owner, std::function<void()> call, double seconds,
                      std::string name) {
  DelayedCall c;
  c.ownerObject = owner.object().id();
  c.owner = &owner;
  c.call = std::move(call);
  c.name = std::move(name);
  // Scaled time again, so a timeScale of 0 holds the call back. A negative delay counts as 0 and,
  // through setFrame, still waits for the next frame.
  c.due = time_.time + std::max(0.0, seconds);
  c.setFrame = time_.frameCount;
  calls_.push_back(std::move(c));
}

void World::cancelCalls(const Component& owner, std::string_view name) {
  // Only marks the calls; compactLists erases them, so cancelling from inside a running call does
  // not shift the indexes runCalls is using.
  for (auto& c : calls_)
    if (c.owner == &owner && c.ownerObject == owner.object().id() &&
        (name.empty() || c.name == name))
      c.dead = true;
}

bool World::isCallPending(const Component& owner, std::string_view name) const {
  for (const auto& c : calls_)
    if (!c.dead && c.owner == &owner && c.ownerObject == owner.object().id() &&
        (name.empty() || c.name == name))
      return true;
  return false;
}

void World::runCalls() {
  // Calls added during the pass lie beyond n and wait. Due calls run in the order they were
  // scheduled, not by due time.
  const std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].dead || calls_[i].setFrame >= time_.frameCount ||
        time_.time + kClockSlack < calls_[i].due)
      continue;
    // Marked before it runs, so inside its own body the call no longer counts as pending and can
    // schedule itself again under the same name.
    calls_[i].dead = true;
    if (!resolve(calls_[i].ownerObject)) continue;
    // Moved out first: the call may schedule more calls and grow the list under us.
    std::function<void()> call = std::move(calls_[i].call);
    call();
  }
}

}  // namespace platform
