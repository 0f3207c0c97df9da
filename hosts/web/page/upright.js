// A phone held upright shows the game as tall slivers: while the page is taller than wide the
// game pauses (sp_set_upright) under a wordless picture of a phone turning to landscape over
// the dimmed board, and goes on where it was once the phone is turned.
(function() {
  var sp = window.shapePuzzle = window.shapePuzzle || {};
  var ns = 'http://www.w3.org/2000/svg';
  // Built the first time the page is upright, once the first frame is shown.
  var built = false;
  function build() {
    if (built) return;
    built = true;
    var style = document.createElement('style');
    style.textContent =
      '#upright { position: fixed; inset: 0; display: none; align-items: center; justify-content: center;' +
      '  background: rgba(0, 0, 0, 0.6); z-index: 10; touch-action: none; }' +
      'body.upright #upright { display: flex; }' +
      '#upright svg { width: min(60vw, 60vh); height: min(60vw, 60vh); }' +
      '#upright .phone { transform-origin: 50px 50px; animation: upright-turn 2.4s ease-in-out infinite; }' +
      '@keyframes upright-turn { 0%, 25% { transform: rotate(0deg); } 55%, 85% { transform: rotate(-90deg); }' +
      '  100% { transform: rotate(0deg); } }' +
      '@media (prefers-reduced-motion: reduce) { #upright .phone { animation: none; transform: rotate(-45deg); } }';
    document.head.appendChild(style);

    function el(name, attributes, parent) {
      var e = document.createElementNS(ns, name);
      for (var k in attributes) e.setAttribute(k, attributes[k]);
      if (parent) parent.appendChild(e);
      return e;
    }
    // A phone with its screen and button, and a curved arrow the way it turns; no words.
    var picture = document.createElement('div');
    picture.id = 'upright';
    picture.setAttribute('role', 'img');
    picture.setAttribute('aria-label', 'Turn the phone on its side');
    var svg = el('svg', {viewBox: '0 0 100 100'}, picture);
    el('path', {d: 'M 84 40 A 36 36 0 0 0 60 15', fill: 'none', stroke: '#f5a623', 'stroke-width': 4,
                'stroke-linecap': 'round'}, svg);
    el('path', {d: 'M 55 8 L 62 20 L 68 9 Z', fill: '#f5a623'}, svg);
    var phone = el('g', {'class': 'phone'}, svg);
    el('rect', {x: 34, y: 22, width: 32, height: 56, rx: 6, fill: '#fff'}, phone);
    el('rect', {x: 37.5, y: 28, width: 25, height: 42, rx: 2, fill: '#4a90d9'}, phone);
    el('circle', {cx: 50, cy: 74, r: 2, fill: '#4a90d9'}, phone);
    // A touch on the picture is no touch on the board beneath.
    ['touchstart', 'touchmove', 'touchend', 'mousedown', 'pointerdown'].forEach(function(type) {
      picture.addEventListener(type, function(e) { e.preventDefault(); }, {passive: false});
    });
    document.body.appendChild(picture);
  }

  function follow() {
    var upright = window.innerHeight > window.innerWidth;
    if (upright === sp.upright) return;
    sp.upright = upright;
    Module.shapeUpright = upright;  // read by main, when the game has not started yet
    document.body.classList.toggle('upright', upright);
    if (upright) sp.whenShown(build);
    if (Module._sp_set_upright && Module.calledRun) Module._sp_set_upright(upright ? 1 : 0);
    if (sp.awake) sp.awake.follow();
  }
  window.addEventListener('resize', follow);
  if (screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener('change', follow);
  follow();

  // An installed app starts full screen: it asks for landscape where the browser lets it.
  sp.lockLandscape = function() {
    try {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function() {});
    } catch (e) {}
  };
  sp.installed = ['fullscreen', 'standalone', 'minimal-ui'].some(function(mode) {
    return window.matchMedia && window.matchMedia('(display-mode: ' + mode + ')').matches;
  }) || navigator.standalone === true;
  if (sp.installed) sp.lockLandscape();
})();
