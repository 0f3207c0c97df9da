// Fingers, the pen and the mouse through Pointer Events, with every sample the browser took
// (getCoalescedEvents): a brisk flick on a fast-sampling screen reaches the game as the several
// small moves it was, in order, not as the last of them. Where Pointer Events are missing the
// game takes touch and mouse events instead (web_main.cpp).
(function() {
  if (!window.PointerEvent) return;
  Module.shapePointers = true;
  var kPhase = {pointerdown: 0, pointermove: 1, pointerup: 2, pointercancel: 3};
  var canvas = function() { return Module.canvas; };
  var hand = function(phase, e) {
    if (!Module.calledRun || !Module._sp_pointer) return;
    Module._sp_pointer(phase, e.pointerType === 'mouse' ? 1 : 0, e.pointerId, e.clientX, e.clientY);
  };
  var listen = function(type, handler, target) {
    (target || window).addEventListener(type, handler, {passive: false});
  };
  listen('pointerdown', function(e) {
    if (e.target !== canvas()) return;
    if (e.pointerType === 'mouse' && e.button !== 0) return;
    e.preventDefault();  // no mouse events made up from it, no focus, no text selection
    // The moves and the release come here wherever the finger or the mouse goes.
    try { e.target.setPointerCapture(e.pointerId); } catch (err) {}
    hand(kPhase.pointerdown, e);
  });
  listen('pointermove', function(e) {
    if (e.target !== canvas()) return;
    var samples = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
    if (!samples.length) samples = [e];
    for (var i = 0; i < samples.length; ++i) hand(kPhase.pointermove, {pointerType: e.pointerType,
      pointerId: e.pointerId, clientX: samples[i].clientX, clientY: samples[i].clientY});
  });
  ['pointerup', 'pointercancel'].forEach(function(type) {
    listen(type, function(e) {
      if (e.pointerType === 'mouse' && e.button !== 0) return;
      hand(kPhase[type], e);
    });
  });
})();
