// The first frame's pictures (marked in the first package's index) are decoded by the browser,
// on its own threads, as soon as the package is in: meanwhile the main thread makes the drawing context and starts the code. The
// game then reads only each file's size and shape (its own chunk) and uploads the bitmap
// (page/pre.js). Straight alpha and no colour management: the texels stay those of the file.
// Only on a visit the service worker does not answer (the first): then the game's code runs
// as the browser's quick first compile, which decodes three times slower. From the worker's
// cache it comes fully compiled and decodes them sooner than the browser hands them over.
(function(start) {
  if (!start.data || typeof createImageBitmap !== 'function' || typeof Map !== 'function') return;
  if (navigator.serviceWorker && navigator.serviceWorker.controller) return;
  var options = {premultiplyAlpha: 'none', colorSpaceConversion: 'none'};
  var bitmaps = start.bitmaps = new Map(), decoding = start.decoding = new Set();
  start.decoded = [];  // every name, for pre.js
  start.pictures = start.data.then(function(buffer) {
    var length = new DataView(buffer).getUint32(0, true);
    var index = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    // One blob of the package, cut into pictures: a blob of each would cost the main thread
    // a copy and a round trip to the browser apiece.
    var whole = new Blob([buffer]), offset = 4 + length, all = [];
    index.forEach(function(entry) {
      var name = entry[0], part = whole.slice(offset, offset + entry[1], 'image/png');
      offset += entry[1];
      if (!entry[2]) return;
      // A picture the browser will not decode is decoded by the game instead.
      decoding.add(name);
      start.decoded.push(name);
      all.push(createImageBitmap(part, options).then(function(bitmap) {
        if (decoding.has(name)) bitmaps.set(name, bitmap);
        else bitmap.close();  // its upload went ahead without it
      }, function() { decoding.delete(name); }));
    });
    return Promise.all(all);
  });
  start.pictures.then(function() { performance.mark('pictures decoded'); }, function() {});
})(Module.shapeStart);
