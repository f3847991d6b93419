// SPDX-License-Identifier: MIT
// Runs before the game's main: mounts the save folder on IndexedDB and reads what the last
// visit left there, so the save store opens a file that is already in place. Where the browser
// refuses the storage (private mode, storage off) the folder stays in memory and the game says
// so once; where it stops taking the copies later (storage full), the page says so once.

// A line at the top of the page for a few seconds, over the game that goes on.
Module.showNotice = function (text) {
  var box = document.getElementById("notice");
  if (!box) return;
  box.textContent = text;
  box.style.display = "block";
  setTimeout(function () { box.style.display = "none"; }, 8000);
};
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir("/save");
  try {
    FS.mount(IDBFS, {}, "/save");
  } catch (e) {
    Module.storageProblem = String(e);
    return;
  }
  addRunDependency("lasting-storage");
  FS.syncfs(true, function (err) {
    if (err) Module.storageProblem = String(err && err.message ? err.message : err);
    removeRunDependency("lasting-storage");
  });
});

// Copies the folder to IndexedDB. One copy at a time: its writes are asynchronous, and a second
// copy started before the first ends could land first and then be overwritten by the older
// one. A copy asked for meanwhile runs when the current one ends, so the last commit lands.
Module.flushStorage = function () {
  if (Module.storageProblem) return;
  if (Module.storageFlushing) {
    Module.storageFlushAgain = true;
    return;
  }
  Module.storageFlushing = true;
  FS.syncfs(false, function (err) {
    Module.storageFlushing = false;
    if (err && !Module.storageFlushFailed) {
      Module.storageFlushFailed = true;
      console.error("save: the browser would not keep the progress (" + err + "); playing on");
      Module.showNotice("The browser stopped keeping the game's progress (its storage may be " +
                        "full): you can play on, but what you do now may be gone when the page closes.");
    }
    if (Module.storageFlushAgain) {
      Module.storageFlushAgain = false;
      Module.flushStorage();
    }
    Module.storageFlushes = (Module.storageFlushes || 0) + 1;
  });
};
