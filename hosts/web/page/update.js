// A new version of the game, installed by the service worker while an earlier one played, takes
// over only at a start: here, before the game has drawn anything, and only when no other tab
// still plays the earlier one (sw.js decides). The page then loads again, all of it new.
(function() {
if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return;
  navigator.serviceWorker.getRegistration().then(function(registration) {
    if (!registration || !registration.waiting) return;
    navigator.serviceWorker.addEventListener('controllerchange', function() { location.reload(); });
    registration.waiting.postMessage('start');
  }).catch(function() {});
})();
