// SPDX-License-Identifier: MIT
// Level-end payouts. The amounts are drawn at random when the panel first shows; none depends
// on how the level was driven.
#include "level/level_end_rewards.h"

#include <string>

#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/reflection.h"
#include "platform/save/save_store.h"
#include "state/save_keys.h"
#include "state/selection.h"

void CompleteStars::onStart() {
  // The bonus is 500 plus whole hundreds: a draw of 3 gives 800.
  bonusCoins = 500 + 100 * random().range(0, 4);
  if (platform::Text* t = CompleteLvlCoins_.get()) t->text = std::to_string(bonusCoins);
  log().line("bonusCoins" + std::to_string(bonusCoins));
  // Added to the balance as soon as the panel starts, with no wait, unlike the total that
  // StartShowing pays.
  save().set(keys::coins, save().get(keys::coins) + bonusCoins);
}

void TextShowing::onStart() {
  startSequence(StartShowing(), "StartShowing");
  // The sequence is already started here, but it reads these amounts only after its first wait. A
  // row shown before that wait could print the old values.
  Time = random().range(350, 450);
  savepoint = random().range(100, 300);
  Nocrash = random().range(40, 70);
  // Summed once all three parts are drawn: 400 + 200 + 50 gives 650, the figure both shown in the
  // last row and paid.
  total = Nocrash + Time + savepoint;
}

platform::Sequence TextShowing::StartShowing() {
  // Object and text are looked up separately, so a missing one skips only its own half of the row.
  auto row = [](const platform::Handle<platform::SceneObject>& o,
                const platform::Handle<platform::Text>& t, std::int32_t v) {
    if (platform::SceneObject* s = o.get()) s->setActive(true);
    if (platform::Text* x = t.get()) x->text = std::to_string(v);
  };
  // The waits add up: rows appear at 1.0, 1.5, 2.0 and 2.5, and the payment follows the last.
  co_await platform::Wait{1.0};
  row(Text1, TIME, Time);
  co_await platform::Wait{0.5};
  row(Text2, SAVEPOINTS, savepoint);
  co_await platform::Wait{0.5};
  row(Text3, NOCRASH, Nocrash);
  co_await platform::Wait{0.5};
  row(Text4, TOTAL, total);
  // Paid only with the last row: leaving the panel earlier pays nothing.
  save().set(keys::coins, save().get(keys::coins) + total);
}

void LevelCompAnalyticss::onStart() {
  // A level number outside the list shows nothing (no entry -1).
  const std::int64_t k = std::int64_t{MainMenuSelection::levelNo} - 1;  // INT_MIN stays in range
  // With 20 entries, level 20 gives k = 19 and shows the last; level 21 gives 20 and stops here,
  // as does any level when the list is empty.
  if (k < 0 || static_cast<std::uint64_t>(k) >= Levels.size()) return;
  if (platform::SceneObject* o = Levels[static_cast<std::size_t>(k)].get()) o->setActive(true);
}

STUNTDRIVE_REFLECT(CompleteStars) {
  r.field("bonusCoins", &CompleteStars::bonusCoins);
  r.field("_CompleteLvlCoins", &CompleteStars::CompleteLvlCoins_).required();
}

STUNTDRIVE_REFLECT(TextShowing) {
  r.field("TIME", &TextShowing::TIME).required();
  r.field("SAVEPOINTS", &TextShowing::SAVEPOINTS).required();
  r.field("NOCRASH", &TextShowing::NOCRASH).required();
  r.field("TOTAL", &TextShowing::TOTAL).required();
  r.field("Text1", &TextShowing::Text1).required();
  r.field("Text2", &TextShowing::Text2).required();
  r.field("Text3", &TextShowing::Text3).required();
  r.field("Text4", &TextShowing::Text4).required();
  // onStart assigns these four, so values loaded before it runs do not last.
  r.field("Time", &TextShowing::Time);
  r.field("savepoint", &TextShowing::savepoint);
  r.field("Nocrash", &TextShowing::Nocrash);
  r.field("total", &TextShowing::total);
}

STUNTDRIVE_REFLECT(LevelCompAnalyticss) { r.field("Levels", &LevelCompAnalyticss::Levels); }
