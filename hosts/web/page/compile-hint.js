//# allFunctionsCalledOnLoad
// (most of this script runs as the page starts: the browser compiles it all at once, off the main thread)
