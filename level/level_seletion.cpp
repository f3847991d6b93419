// SPDX-License-Identifier: MIT
// The chosen level's root and the sky look. A level number outside the list leaves every root
// as the scene has it rather than reaching for an entry that is not there.
#include "level/level_seletion.h"

#include "platform/engine/random.h"
#include "platform/engine/reflection.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sky.h"
#include "state/selection.h"

void LevelSeletion::onStart() {
  selectLevel();
  Instance = this;
  Selection_Sky();
}

void LevelSeletion::selectLevel() {
  // In 64 bits: a level number set from outside (a scenario) may be INT_MIN.
  const std::int64_t k = std::int64_t{MainMenuSelection::levelNo} - 1;
  if (k < 0 || static_cast<std::uint64_t>(k) >= levels.size()) return;
  for (const auto& root : levels)
    if (platform::SceneObject* o = root.get()) o->setActive(false);
  if (platform::SceneObject* o = levels[static_cast<std::size_t>(k)].get()) o->setActive(true);
}

void LevelSeletion::Selection_Sky() {
  const platform::Handle<platform::Material>* skies[] = {&sky1, &sky2, &sky3};
  const platform::Handle<platform::Material>* cubes[] = {&Cube1, &Cube2, &Cube3};
  const std::int32_t drawn = random().range(0, 3);
  if (platform::Sky* sky = platform::Sky::current(world())) sky->material = *skies[drawn];
  platform::SceneObject* cube = CommonCube.get();
  platform::MeshRenderer* mesh = cube ? cube->getComponent<platform::MeshRenderer>() : nullptr;
  if (!mesh) return;
  mesh->sharedMaterial = *cubes[drawn];
  // A renderer that already drew from its own copy keeps drawing that copy: refresh it too.
  if (mesh->hasOwnMaterial())
    if (const platform::Material* m = cubes[drawn]->get())
      mesh->material() = static_cast<const platform::MaterialState&>(*m);
}

STUNTDRIVE_REFLECT(LevelSeletion) {
  r.field("levels", &LevelSeletion::levels).required();
  r.field("sky1", &LevelSeletion::sky1).required();
  r.field("sky2", &LevelSeletion::sky2).required();
  r.field("sky3", &LevelSeletion::sky3).required();
  r.field("Cube1", &LevelSeletion::Cube1).required();
  r.field("Cube2", &LevelSeletion::Cube2).required();
  r.field("Cube3", &LevelSeletion::Cube3).required();
  r.field("CommonCube", &LevelSeletion::CommonCube).required();
  r.operation("selectLevel", &LevelSeletion::selectLevel);
  r.operation("Selection_Sky", &LevelSeletion::Selection_Sky);
}
