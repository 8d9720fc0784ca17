// The page around the game: the canvas sized to the screen, the saved store on IndexedDB, the browser's
// back as the game's back key, and a page parameter that runs a script and shows what it printed.
//   index.html                      plays, from the splash
//   index.html?script=NAME          runs /scenarios/NAME (web/scenarios/), then shows its output
//   index.html?args=--quality%201   more of the command line, as busline takes it
//   index.html?threads=0            the build without threads, as a page that is not cross-origin
//                                   isolated gets
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const result = document.getElementById('result');
  // The game's default store place (XDG data home under the emscripten user's home).
  const dataDir = '/home/web_user/.local/share/busline';
  const lines = [];

  // The drawing buffer in device pixels, so text and lines are as sharp as the screen.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const h = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  let syncing = false, again = false;
  // Copies the store's files to IndexedDB; a commit during a copy asks for one more.
  function save(done) {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('Saving the progress to IndexedDB failed:', err);
      if (again) { again = false; save(done); } else if (done) done(err);
    });
  }

  const args = ['--assets', '/assets'];
  if (params.get('script')) args.push('--script', '/scenarios/' + params.get('script').replace(/[^\w.-]/g, ''));
  if (params.get('args')) args.push(...params.get('args').split(' ').filter((a) => a));

  function finish(code) {
    window.buslineResult = { code: code, output: lines.join('\n') };
    result.textContent = lines.join('\n') + '\n\nexit ' + code;
    result.style.display = 'block';
    save(() => { window.buslineSaved = true; document.title = 'Busline: exit ' + code; });
  }

  window.Module = {
    canvas: canvas,
    print: (t) => { lines.push(t); console.log(t); },
    printErr: (t) => { lines.push(t); console.warn(t); },
    setStatus: (t) => { status.textContent = t; },
    // Called by the store after each commit (src/platform/store/store.cpp): saved once the commit is done.
    buslineCommitted: () => setTimeout(() => save(), 0),
    onRuntimeInitialized: () => {
      const FS = Module.FS;
      FS.mkdirTree(dataDir);
      FS.mount(FS.filesystems.IDBFS, {}, dataDir);
      FS.syncfs(true, (err) => {
        if (err) console.error('Reading the saved progress from IndexedDB failed:', err);
        status.style.display = 'none';
        window.buslineStarted = true;
        let code = 0;
        try {
          // A script returns here when it ends; play does not (the browser drives its frames).
          code = Module.callMain(args);
        } catch (e) {
          if (e === 'unwind') return;
          code = e && typeof e.status === 'number' ? e.status : 1;
          if (!(e && typeof e.status === 'number')) lines.push(String(e));
        }
        if (params.get('script')) finish(code);
      });
    },
  };

  // WebAssembly threads share memory, which a browser gives only to a cross-origin isolated page (its
  // server sends the two headers web/serve.mjs sends). Elsewhere the build without threads plays, its
  // scenes built on the main thread.
  const threads = params.get('threads') !== '0' && window.crossOriginIsolated === true &&
                  typeof SharedArrayBuffer === 'function';
  window.buslineThreads = threads;
  const game = document.createElement('script');
  game.src = threads ? 'busline.js' : 'busline-nothreads.js';
  document.body.appendChild(game);

  // Browsers start sound only after the player has touched the page: the audio contexts the game
  // makes (OpenAL's, under it Web Audio's) are resumed at the first touch, click or key.
  const audioContexts = [];
  const NativeAudioContext = window.AudioContext || window.webkitAudioContext;
  if (NativeAudioContext) {
    window.AudioContext = function (...a) {
      const c = new NativeAudioContext(...a);
      audioContexts.push(c);
      return c;
    };
    window.AudioContext.prototype = NativeAudioContext.prototype;
  }
  const resumeSound = () => audioContexts.forEach((c) => { if (c.state === 'suspended') c.resume(); });
  for (const e of ['pointerdown', 'touchstart', 'keydown']) window.addEventListener(e, resumeSound, { capture: true });

  // The browser's back is the game's back key: a history entry of our own is always there to go back from.
  history.pushState({ busline: true }, '');
  window.addEventListener('popstate', () => {
    if (Module._busline_back) Module._busline_back();
    history.pushState({ busline: true }, '');
  });
  // A closed tab or a page going to the background keeps what was written.
  document.addEventListener('visibilitychange', () => { if (document.hidden && Module.FS) save(); });
  canvas.addEventListener('pointerdown', () => canvas.focus());
})();
