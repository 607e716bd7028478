// The web build's saves, read before the game starts: the data folder is mounted on the browser's
// IndexedDB and filled from it while the page holds back main() (a run dependency), so the game's first
// read of the settings store already sees them. load_browser_storage() picks up the outcome.
// The folder is the game's default data folder in the page ($HOME/.local/share/mallcart).
Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
  var folder = "/home/web_user/.local/share/mallcart";
  var state = Module["mallcartSaves"] = { folder: folder, done: false, kept: 0, error: "" };
  try {
    if (typeof indexedDB === "undefined" || indexedDB === null) throw new Error("this browser keeps no IndexedDB");
    FS.mkdirTree(folder);
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    state.done = true;
    state.error = String(e && e.message || e);
    return;
  }
  addRunDependency("mallcart-saves");
  FS.syncfs(true, function (error) {
    state.done = true;
    if (error) {
      state.error = String(error && error.message || error);
    } else {
      state.kept = FS.readdir(folder).filter(function (name) { return name !== "." && name !== ".."; }).length;
    }
    removeRunDependency("mallcart-saves");
  });
}]);
