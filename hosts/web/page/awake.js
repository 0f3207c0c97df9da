// The screen stays awake while a level (and its celebration) runs: a screen wake lock, let go
// when the tab hides, the page is held upright, the game rests or leaves the level, and taken
// again on return. The browser lets go of it by itself when the tab hides.
(function() {
  var sp = window.shapePuzzle = window.shapePuzzle || {};
  var state = sp.awake = {held: false, taken: 0, released: 0, resting: false};
  var scene = '', lock = null, asking = false;
  var wanted = function() {
    return /^Level\d+$/.test(scene) && document.visibilityState === 'visible' && !sp.upright && !state.resting;
  };
  state.follow = function() {
    if (!navigator.wakeLock) return;
    if (wanted() && !lock && !asking) {
      asking = true;
      navigator.wakeLock.request('screen').then(function(taken) {
        asking = false;
        lock = taken;
        state.held = true;
        state.taken++;
        taken.addEventListener('release', function() {
          state.released++;
          if (lock !== taken) return;
          lock = null;
          state.held = false;
        });
        if (!wanted()) state.follow();
      }, function() { asking = false; });
    } else if (!wanted() && lock) {
      var held = lock;
      lock = null;
      state.held = false;
      held.release().catch(function() {});
    }
  };
  // From the game (web_main.cpp): each change of the running screen.
  Module.shapeScene = function(name) {
    scene = name;
    sp.scene = name;
    state.follow();
  };
  // While the game rests nobody plays: the screen may go dark.
  state.rest = function(resting) {
    state.resting = !!resting;
    state.follow();
  };
  document.addEventListener('visibilitychange', state.follow);
})();
