// A press that leads past the main screen before the rest of the files are in (a slow first
// visit): a small ring over the pressed button fills with the bytes as they arrive, and goes
// once they are all in; the game then opens the next screen by itself.
(function() {
  var sp = window.shapePuzzle = window.shapePuzzle || {};
  var ns = 'http://www.w3.org/2000/svg';
  var progress = sp.restProgress = {received: 0, total: 0, shown: false};
  var kRadius = 20, kLength = 2 * Math.PI * kRadius;
  // Made at the first wait: most starts never need it.
  var svg = null, fill = null;
  var build = function() {
    if (svg) return;
    var style = document.createElement('style');
    style.textContent = '#waiting { position: fixed; width: 56px; height: 56px; margin: -28px 0 0 -28px; z-index: 4;' +
      '  pointer-events: none; display: none; } body.waiting #waiting { display: block; }';
    document.head.appendChild(style);
    svg = document.createElementNS(ns, 'svg');
    svg.id = 'waiting';
    svg.setAttribute('viewBox', '0 0 56 56');
    svg.setAttribute('aria-hidden', 'true');
    svg.innerHTML = '<circle cx="28" cy="28" r="' + kRadius + '" fill="rgba(0,0,0,0.35)" stroke="rgba(255,255,255,0.35)" stroke-width="6"/>' +
      '<circle class="fill" cx="28" cy="28" r="' + kRadius + '" fill="none" stroke="#fff" stroke-width="6" stroke-linecap="round"' +
      ' transform="rotate(-90 28 28)" stroke-dasharray="' + kLength + '" stroke-dashoffset="' + kLength + '"/>';
    document.body.appendChild(svg);
    fill = svg.querySelector('.fill');
  };

  var draw = function() {
    var part = progress.total > 0 ? Math.min(1, progress.received / progress.total) : 0;
    progress.fraction = part;
    if (fill) fill.setAttribute('stroke-dashoffset', String(kLength * (1 - part)));
  };
  // From the game (web_main.cpp): the player waits at this point of the canvas (CSS pixels).
  Module.shapeWaiting = function(x, y) {
    if (Module.shapeRestIn) return;
    build();
    var box = Module.canvas.getBoundingClientRect();
    svg.style.left = (box.left + x) + 'px';
    svg.style.top = (box.top + y) + 'px';
    progress.shown = true;
    draw();
    document.body.classList.add('waiting');
  };
  // From page/pre.js, as the rest's bytes arrive, and once they are written in.
  Module.shapeRestProgress = function(received, total) {
    progress.received = received;
    progress.total = total;
    if (Module.shapeRestIn) document.body.classList.remove('waiting');
    else draw();
  };
})();
