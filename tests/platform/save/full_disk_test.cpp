// SPDX-License-Identifier: MIT
// A full disk, as SQLite reports it (SQLITE_FULL), without a disk to fill: a file system shim
// under the store fails every write with "disk full" while it is switched on. A full disk is a
// passing condition of the machine, not a fault of the file: the file stays where it is, play
// goes on, and the frame is written once there is room again.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/save/save_store.h"

namespace {

namespace fs = std::filesystem;
using platform::SaveStore;

// ---- the shim: the default file system, with writes that fail while `full` is set

std::atomic<bool> full{false};
sqlite3_vfs* real = nullptr;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* inner;  // the real file, right after this struct
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->inner; }

int shimClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int shimRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  return inner(f)->pMethods->xRead(inner(f), p, n, at);
}
int shimWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  if (full) return SQLITE_FULL;
  return inner(f)->pMethods->xWrite(inner(f), p, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return inner(f)->pMethods->xTruncate(inner(f), size);
}
int shimSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int shimSize(sqlite3_file* f, sqlite3_int64* size) {
  return inner(f)->pMethods->xFileSize(inner(f), size);
}
int shimLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
int shimCheck(sqlite3_file* f, int* out) {
  return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int shimControl(sqlite3_file* f, int op, void* arg) {
  return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int shimSector(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int shimDevice(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int shimShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // The shared-memory index of the log grows as the log does: a full disk stops it too.
  if (full && extend) return SQLITE_FULL;
  return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int shimShmUnmap(sqlite3_file* f, int drop) {
  return inner(f)->pMethods->xShmUnmap(inner(f), drop);
}

const sqlite3_io_methods kShimMethods = {
    2,           shimClose,      shimRead,     shimWrite,   shimTruncate, shimSync,   shimSize,
    shimLock,    shimUnlock,     shimCheck,    shimControl, shimSector,   shimDevice, shimShmMap,
    shimShmLock, shimShmBarrier, shimShmUnmap, nullptr,     nullptr,
};

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* s = reinterpret_cast<ShimFile*>(f);
  s->inner = reinterpret_cast<sqlite3_file*>(s + 1);
  const int rc = real->xOpen(real, name, s->inner, flags, outFlags);
  s->base.pMethods = s->inner->pMethods ? &kShimMethods : nullptr;
  return rc;
}

sqlite3_vfs shim;

// The shim as the default file system for the test's lifetime.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    real = sqlite3_vfs_find(nullptr);
    ASSERT_NE(real, nullptr);
    shim = *real;
    shim.zName = "full-disk-shim";
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + real->szOsFile;
    shim.xOpen = shimOpen;
    ASSERT_EQ(sqlite3_vfs_register(&shim, 1), SQLITE_OK);
    full = false;
    char dir[] = "/tmp/sd-full-disk-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    root_ = dir;
  }
  void TearDown() override {
    full = false;
    sqlite3_vfs_unregister(&shim);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Files beside the save that the store moved aside.
  std::vector<fs::path> movedAside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(root_))
      if (e.path().filename().string().rfind("save.db.corrupt", 0) == 0) out.push_back(e.path());
    return out;
  }
  fs::path root_;
};

struct Messages {
  std::vector<std::string> lines;
  SaveStore::Reporter reporter() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

// Between attempts to use the file again during play.
constexpr auto kRetryWait = std::chrono::milliseconds(600);

TEST_F(FullDisk, DuringPlayKeepsTheFileAndWritesTheFrameOnceThereIsRoom) {
  Messages messages;
  SaveStore store;
  ASSERT_TRUE(store.open(root_, messages.reporter()));
  store.set("coins", 120);
  store.set("Level5", 1);
  store.commitFrame();
  ASSERT_FALSE(store.hasPendingWrites());

  full = true;
  store.set("coins", 200);
  for (int frame = 0; frame < 3; ++frame) store.commitFrame();
  EXPECT_TRUE(store.hasPendingWrites()) << "the frame waits for room";
  EXPECT_EQ(store.get("coins"), 200) << "play goes on from the cache";
  EXPECT_TRUE(movedAside().empty()) << "a healthy file was moved aside";
  ASSERT_FALSE(messages.lines.empty());
  EXPECT_EQ(messages.lines.size(), 1u) << "said more than once: " << messages.lines.back();

  full = false;
  std::this_thread::sleep_for(kRetryWait);
  store.commitFrame();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(store.close(), 0u);
  EXPECT_TRUE(movedAside().empty());

  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_));
  EXPECT_EQ(reopened.get("coins"), 200);
  EXPECT_EQ(reopened.get("Level5"), 1);
}

TEST_F(FullDisk, AtStartKeepsTheFileAndItsProgress) {
  {
    SaveStore store;
    ASSERT_TRUE(store.open(root_));
    store.set("coins", 120);
    store.set("Car2", 1);
    ASSERT_EQ(store.close(), 0u);
  }
  full = true;
  Messages messages;
  {
    SaveStore store;
    store.open(root_, messages.reporter());
    EXPECT_TRUE(movedAside().empty()) << "a healthy file was moved aside";
    store.set("coins", 130);
    store.commitFrame();
    full = false;
    std::this_thread::sleep_for(kRetryWait);
    store.commitFrame();
    EXPECT_FALSE(store.hasPendingWrites());
    EXPECT_EQ(store.close(), 0u);
  }
  SaveStore reopened;
  ASSERT_TRUE(reopened.open(root_));
  EXPECT_EQ(reopened.get("coins"), 130);
  EXPECT_EQ(reopened.get("Car2"), 1) << "the file's progress survived the full disk";
  EXPECT_TRUE(movedAside().empty());
}

}  // namespace
