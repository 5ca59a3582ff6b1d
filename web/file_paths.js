// The in-memory drive's file system puts every path it is given into its normal form several times an
// open, splitting and joining it each time, and the program opens a few files at every frame. A path
// that is already normal (from the root or not, no empty, "." or ".." part, no slash at the end) is
// its own normal form, and an absolute one resolves to itself: those answers come at once, every
// other path the long way.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(() => {
  const kSlash = 47, kDot = 46;
  const normal = (path) => {
    const length = path.length;
    let start = path.charCodeAt(0) === kSlash ? 1 : 0;
    if (start >= length) return false;  // "" and "/" go the long way
    for (let i = start; i <= length; ++i) {
      if (i < length && path.charCodeAt(i) !== kSlash) continue;
      const part = i - start;
      if (part === 0) return false;
      if (part <= 2 && path.charCodeAt(start) === kDot && (part === 1 || path.charCodeAt(start + 1) === kDot)) return false;
      start = i + 1;
    }
    return true;
  };
  const normalize = PATH.normalize, join2 = PATH.join2, resolve = PATH_FS.resolve;
  PATH.normalize = (path) => (normal(path) ? path : normalize(path));
  PATH.join2 = (left, right) => {
    const joined = left === '/' ? '/' + right : left + '/' + right;
    return normal(joined) ? joined : join2(left, right);
  };
  PATH_FS.resolve = (...paths) => {
    const last = paths[paths.length - 1];
    return typeof last === 'string' && last.charCodeAt(0) === kSlash && normal(last) ? last : resolve(...paths);
  };
});
