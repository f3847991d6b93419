// SPDX-License-Identifier: MIT
// Fuzz target: a save file of arbitrary bytes. Opening it must never crash: the store either
// reads it, or moves it aside and starts fresh, and in both cases a frame can be written and
// read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/save/save_store.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path dir = fuzzing::scratchDir() / "save";
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
  fuzzing::writeFile(dir / "save.db", data, size);
  {
    platform::SaveStore store;
    if (store.open(dir, [](const std::string&) {})) {
      store.get("coins");
      store.set("coins", store.get("coins") + 1);
      store.set("fuzz.marker", 7);
      store.commitFrame();
      if (store.get("fuzz.marker") != 7) std::abort();
      if (!store.hasPendingWrites()) {
        // What was committed is what the next start reads (one store per folder at a time).
        store.close();
        platform::SaveStore again;
        if (!again.open(dir, [](const std::string&) {}) || again.get("fuzz.marker") != 7)
          std::abort();
      }
    }
  }
  fs::remove_all(dir, ec);
  return 0;
}
