// A small wordless button in the top-right corner, clear of the game's buttons, enters and
// leaves full screen. Not shown in an installed app (already full screen) nor where the page
// cannot go full screen. Entering also asks for landscape where the browser allows it.
(function() {
  var sp = window.shapePuzzle = window.shapePuzzle || {};
  // Built once the first frame is shown (page/pre.js).
  sp.whenShown(function() {
    var doc = document;
    var enabled = doc.fullscreenEnabled || doc.webkitFullscreenEnabled;
    if (!enabled || sp.installed) return;
    var current = function() { return doc.fullscreenElement || doc.webkitFullscreenElement || null; };
    var style = doc.createElement('style');
    style.textContent =
      '#fullscreen { position: fixed; top: 6px; right: 6px; width: 32px; height: 32px; padding: 5px; margin: 0;' +
      '  border: 0; border-radius: 8px; background: rgba(0, 0, 0, 0.35); z-index: 5; touch-action: manipulation; }' +
      '#fullscreen svg { width: 100%; height: 100%; display: block; }' +
      '#fullscreen .leave, body.fullscreen #fullscreen .enter { display: none; }' +
      'body.fullscreen #fullscreen .leave { display: inline; }' +
      'body.upright #fullscreen { display: none; }';
    doc.head.appendChild(style);
    var button = doc.createElement('button');
    button.id = 'fullscreen';
    button.type = 'button';
    button.setAttribute('aria-label', 'Full screen');
    // Four corners pointing out (enter) or in (leave).
    button.innerHTML = '<svg viewBox="0 0 24 24" fill="none" stroke="#fff" stroke-width="2.5" stroke-linecap="round">' +
      '<path class="enter" d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6"/>' +
      '<path class="leave" d="M9 3v6H3M21 9h-6V3M15 21v-6h6M3 15h6v6"/></svg>';
    var follow = function() {
      var full = !!current();
      sp.fullscreen = full;
      doc.body.classList.toggle('fullscreen', full);
      button.setAttribute('aria-pressed', full ? 'true' : 'false');
    };
    button.addEventListener('click', function() {
      var done;
      try {
        if (current()) {
          done = (doc.exitFullscreen || doc.webkitExitFullscreen).call(doc);
        } else {
          var root = doc.documentElement;
          done = (root.requestFullscreen || root.webkitRequestFullscreen).call(root, {navigationUI: 'hide'});
          if (done && done.then) done.then(sp.lockLandscape || function() {}, function() {});
        }
      } catch (e) {}
      if (done && done.catch) done.catch(function() {});
    });
    doc.addEventListener('fullscreenchange', follow);
    doc.addEventListener('webkitfullscreenchange', follow);
    follow();
    doc.body.appendChild(button);
  });
})();
