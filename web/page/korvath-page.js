// The page's front-end for the demo and the game: draws the PC's picture on the canvas at 4:3 with sharp
// pixels, as large as the page leaves room for; queues key events for the program (keys going down and
// coming up, which it turns into PC keys and keystrokes), from the keyboard, the touch controls and
// gamepads alike; plays the PC speaker through Web Audio; says what happened in a message over the
// picture, in the program's own Latin font; and offers full screen and a 320 by 200 PNG screenshot. The
// program (korvath.js, or the one the page names) calls window.korvathPage.
'use strict';
(function () {
  const kWidth = 320, kHeight = 200;
  const kMessageMs = 4000;     // a message stays over the picture this long
  const kRepeatMs = 120;       // a held walk types its key again this long after the last, once taken
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const statusLine = document.getElementById('status');
  const soundLine = document.getElementById('sound');

  // The picture as the PC shows it, one canvas pixel a PC pixel; the screen canvas shows it scaled.
  const picture = document.createElement('canvas');
  picture.width = kWidth;
  picture.height = kHeight;
  const pictureContext = picture.getContext('2d');
  const pictureImage = pictureContext.createImageData(kWidth, kHeight);
  const wholeFactors = document.createElement('canvas');

  const queuedKeys = [];
  // What the page has seen of the program; the browser test reads it too.
  const state = {
    pictures: 0,          // pictures drawn (the program sends only changed ones)
    pictureFrame: -1,     // the PC frame number of the picture on the canvas
    graphics: false,
    waiting: false,       // the program waits for a key and its picture is complete
    keysTaken: 0,         // key events the program has taken from the queue
    titleShownAt: null,   // ms since the page started loading: the title up and the program waiting
    ended: null,          // the exit status once the program has ended
    screenshots: 0,
    beeps: 0,             // beeps the program sounded
    sounding: 0,          // of them, beeps played through Web Audio (none before the first key)
    tones: 0,             // tones the speaker began (the beeps' included)
    tonesPlayed: 0,       // of them, tones played through Web Audio
    gameEvents: [],       // a game's events: { name, value, x }
    touch: false,         // the touch controls are shown
    pads: 0,              // gamepads connected
    message: '',          // the message over the picture now
  };

  function setStatus(text) { statusLine.textContent = text; }

  // The sharp rule, the window's: the largest whole factor that fits, and 2 between once and twice the
  // PC's size, so that the filter afterwards blends each edge over one screen pixel at most.
  function sharpFactor(size, source) {
    if (size > source && size < 2 * source) return 2;
    return Math.max(1, Math.floor(size / source));
  }

  // The stage is the largest 4:3 the page leaves room for: the width of the player, and the height of
  // the window less the rest of the page around it (and the touch controls where they go below it).
  function layout() {
    if (document.fullscreenElement === stage) return;
    const player = document.querySelector('.player');
    const controls = document.querySelector('.controls');
    const header = document.querySelector('header');
    const body = getComputedStyle(document.body);
    let width = player.clientWidth;
    let height = window.innerHeight - header.offsetHeight - controls.offsetHeight -
                 parseFloat(body.paddingTop) - parseFloat(body.paddingBottom) - 12;
    if (state.touch) {
      const walk = document.getElementById('touch-walk'), moves = document.getElementById('touch-moves');
      if (window.innerWidth > window.innerHeight) width -= walk.offsetWidth + moves.offsetWidth + 24;
      else height -= Math.max(walk.offsetHeight, moves.offsetHeight) + 12;
    }
    const shownWidth = Math.max(160, Math.floor(Math.min(width, height * 4 / 3)));
    stage.style.width = shownWidth + 'px';
    stage.style.height = Math.round(shownWidth * 3 / 4) + 'px';
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', () => {
    stage.style.width = stage.style.height = '';
    layout();
  });

  // The program's Latin font, 8 by 16, for the messages: 16 rows of 8 bits a glyph, from 0x20.
  let latinFont = null;
  let message = null;  // { text, until }
  let messageTimer = 0;

  function showMessage(text) {
    message = { text, until: performance.now() + kMessageMs };
    state.message = text;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { message = null; state.message = ''; draw(); }, kMessageMs);
    draw();
  }

  // A message in the picture's lower left corner: light text on a translucent dark box, each font pixel
  // a square of whole screen pixels.
  function drawMessage(context, x, y, width, height) {
    if (!message || !latinFont) return;
    const scale = Math.max(1, Math.floor(height / 500)), padding = 4;
    const columns = Math.max(0, Math.floor((width / scale - 4 * padding) / 8));
    let text = message.text;
    if (text.length > columns) text = columns > 3 ? '...' + text.slice(text.length - columns + 3) : '';
    const boxWidth = (text.length * 8 + 2 * padding) * scale, boxHeight = (16 + 2 * padding) * scale;
    const left = x + padding * scale, top = y + height - padding * scale - boxHeight;
    context.fillStyle = 'rgba(16, 16, 22, 0.75)';
    context.fillRect(left, top, boxWidth, boxHeight);
    context.fillStyle = '#f4e8c8';
    for (let i = 0; i < text.length; ++i) {
      let code = text.charCodeAt(i);
      if (code < 0x20 || code > 0x7e) code = 0x3f;
      for (let row = 0; row < 16; ++row) {
        const bits = latinFont[(code - 0x20) * 16 + row];
        for (let column = 0; column < 8; ++column) {
          if (bits & (0x80 >> column)) {
            context.fillRect(left + (padding + i * 8 + column) * scale, top + (padding + row) * scale, scale, scale);
          }
        }
      }
    }
  }

  // The sharp rule: each PC pixel blown up by its whole factors, then the result filtered to the exact
  // 4:3 rectangle, so every pixel keeps its size and the edges stay crisp.
  function draw() {
    const ratio = window.devicePixelRatio || 1;
    const bounds = stage.getBoundingClientRect();
    const width = Math.max(1, Math.round(bounds.width * ratio));
    const height = Math.max(1, Math.round(bounds.height * ratio));
    if (screen.width !== width || screen.height !== height) {
      screen.width = width;
      screen.height = height;
    }
    const shownWidth = Math.min(width, Math.floor(height * 4 / 3));
    const shownHeight = Math.min(height, Math.round(shownWidth * 3 / 4));
    const factorX = sharpFactor(shownWidth, kWidth), factorY = sharpFactor(shownHeight, kHeight);
    if (wholeFactors.width !== kWidth * factorX || wholeFactors.height !== kHeight * factorY) {
      wholeFactors.width = kWidth * factorX;
      wholeFactors.height = kHeight * factorY;
    }
    const blowUp = wholeFactors.getContext('2d');
    blowUp.imageSmoothingEnabled = false;
    blowUp.drawImage(picture, 0, 0, wholeFactors.width, wholeFactors.height);
    const context = screen.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'medium';
    const x = Math.floor((width - shownWidth) / 2), y = Math.floor((height - shownHeight) / 2);
    context.drawImage(wholeFactors, x, y, shownWidth, shownHeight);
    drawMessage(context, x, y, shownWidth, shownHeight);
  }
  new ResizeObserver(draw).observe(stage);

  // The PC speaker: a square wave at each pitch it plays, faded in and out over 0.75 ms so that no tone
  // clicks. Its changes come in PC time and are laid onto the audio clock a little behind, so that each
  // tone's end is known before it is heard. Browsers let a page make sound only after the user has done
  // something, so the sound starts with the first key.
  const kVolume = 0.08, kEdgeSeconds = 0.00075, kLatencySeconds = 0.03, kMostAheadSeconds = 0.25;
  let audio = null;
  const speaker = { program: 0, bell: 0, heard: 0, anchorPc: null, anchorAudio: 0, tone: null };
  function enableSound() {
    if (audio || !window.AudioContext) return;
    audio = new AudioContext();
    soundLine.textContent = 'Sound: on';
  }
  function beep() {
    state.beeps += 1;
    if (audio) state.sounding += 1;  // its sound is the speaker's bell
  }
  // The audio time of a PC time: the same time after the one laid on last, unless too soon or too far.
  function audioTime(pcMs, firstOfTurn) {
    const now = audio.currentTime;
    let at = speaker.anchorPc === null ? -1 : speaker.anchorAudio + (pcMs - speaker.anchorPc) / 1000;
    if (at < now + kEdgeSeconds || (firstOfTurn && at > now + kLatencySeconds + kMostAheadSeconds)) {
      speaker.anchorPc = pcMs;
      speaker.anchorAudio = now + kLatencySeconds;
      at = speaker.anchorAudio;
    }
    return at;
  }
  function stopTone(at) {
    const tone = speaker.tone;
    if (!tone) return;
    const fadeFrom = Math.max(at - kEdgeSeconds, tone.start + (at - tone.start) / 2);
    tone.gain.gain.setValueAtTime(kVolume, fadeFrom);
    tone.gain.gain.linearRampToValueAtTime(0, at);
    tone.oscillator.stop(at + 0.01);
    speaker.tone = null;
  }
  function startTone(hz, at) {
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.setValueAtTime(0, at);
    gain.gain.linearRampToValueAtTime(kVolume, at + kEdgeSeconds);
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start(at);
    speaker.tone = { oscillator, gain, start: at };
    state.tonesPlayed += 1;
  }
  // What the PC speaker plays from a PC time on: the program's tone, or the bell over it. The first of
  // the changes the program hands over at once happened about now.
  function speakerChange(pcMs, hz, bell, firstOfTurn) {
    if (bell) speaker.bell = hz; else speaker.program = hz;
    const heard = speaker.bell > 0 ? speaker.bell : speaker.program;
    if (heard === speaker.heard) return;
    speaker.heard = heard;
    if (heard > 0) state.tones += 1;
    if (!audio) return;
    const at = audioTime(pcMs, firstOfTurn);
    stopTone(at);
    if (heard > 0) startTone(heard, at);
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch((error) => setStatus('No full screen: ' + error.message));
  }

  // The PC picture as PNG, 320 by 200, saved as korvath-NNNN.png.
  function screenshot() {
    picture.toBlob((png) => {
      state.screenshots += 1;
      const name = 'korvath-' + String(state.screenshots).padStart(4, '0') + '.png';
      const link = document.createElement('a');
      link.href = URL.createObjectURL(png);
      link.download = name;
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
      showMessage('Screenshot saved as ' + name);
    }, 'image/png');
  }

  document.getElementById('fullscreen').addEventListener('click', (event) => { event.currentTarget.blur(); toggleFullscreen(); });
  document.getElementById('screenshot').addEventListener('click', (event) => { event.currentTarget.blur(); screenshot(); });

  // A key as the program takes it: its place on a US keyboard and what it types.
  // A key of the touch controls or a pad as the keyboard's would come: down, and up again unless held.
  function codeOf(key) { return key === 'q' ? 'KeyQ' : 'Digit' + key; }
  function queueDown(key) {
    if (state.ended !== null) return;
    enableSound();
    queuedKeys.push({ type: 'down', code: codeOf(key), key, shift: false, ctrl: false, alt: false });
  }
  function queueUp(key) {
    if (state.ended !== null) return;
    queuedKeys.push({ type: 'up', code: codeOf(key) });
  }
  function queueKey(key) {
    queueDown(key);
    queueUp(key);
  }

  document.addEventListener('keydown', (event) => {
    if (event.metaKey) return;
    enableSound();
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (event.key === 'F11' || event.key === 'F12') return;  // the browser's own
    if (event.target.closest && event.target.closest('a, button') && (event.key === 'Enter' || event.key === ' ')) return;
    if (state.ended !== null) return;
    event.preventDefault();
    queuedKeys.push({ type: 'down', code: event.code, key: event.key, shift: event.shiftKey, ctrl: event.ctrlKey,
                      alt: event.altKey });
  });
  // A key coming up lets the PC's key go; keys held when the page loses the keyboard are all let go.
  document.addEventListener('keyup', (event) => {
    if (state.ended !== null) return;
    queuedKeys.push({ type: 'up', code: event.code });
  });
  window.addEventListener('blur', () => { if (state.ended === null) queuedKeys.push({ type: 'blur' }); });

  stage.addEventListener('pointerdown', () => { enableSound(); stage.focus(); });

  // Walking on while a walk is held, on the touch controls or a pad: the key again once the program
  // waits for one and a little time has passed, as the window's pad does.
  const held = { touch: null, pad: null, lastTyped: 0 };
  let loopRunning = false;
  function heldWalk() { return held.touch || held.pad; }
  function pressWalk(source, key) {
    if (held[source] === key) return;
    if (held[source]) queueUp(held[source]);
    held[source] = key;
    if (key) {
      queueDown(key);
      held.lastTyped = performance.now();
    }
    startLoop();
  }
  // The loop runs only while something needs it (a pad to read, a walk held), so an idle page is idle.
  function startLoop() {
    if (loopRunning) return;
    loopRunning = true;
    requestAnimationFrame(loop);
  }
  function loop(now) {
    readPads();
    const walk = heldWalk();
    if (walk && state.waiting && queuedKeys.length === 0 && now - held.lastTyped >= kRepeatMs) {
      queueDown(walk);  // again, as a held key repeats
      held.lastTyped = now;
    }
    if (walk || state.pads > 0) requestAnimationFrame(loop);
    else loopRunning = false;
  }

  // Touch controls, shown where the screen is touched: on a device whose main pointer is coarse or that
  // reports touch points, or once anything is touched.
  function showTouchControls() {
    if (state.touch) return;
    state.touch = true;
    document.body.classList.add('touch');
    for (const pad of document.querySelectorAll('.touch-pad')) pad.hidden = false;
    layout();
  }
  if (navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches) showTouchControls();
  window.addEventListener('touchstart', showTouchControls, { passive: true });
  for (const button of document.querySelectorAll('.touch-pad button')) {
    const key = button.dataset.key;
    const walk = key === '4' || key === '6';
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      button.classList.add('held');
      if (walk) pressWalk('touch', key);
      else queueKey(key);
    });
    const release = () => {
      button.classList.remove('held');
      if (walk && held.touch === key) pressWalk('touch', null);
    };
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) button.addEventListener(type, release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // Gamepads through the browser's Gamepad API, mapped as the window maps SDL's pads: the standard
  // layout's buttons (0 A, 1 B, 2 X, 3 Y, 4 and 5 the shoulders, 6 and 7 the triggers, 9 Start, 14 and
  // 15 the d-pad's left and right) and its left stick.
  const kPadButtons = [[2, '7'], [3, '9'], [0, '3'], [1, '2'], [4, '1'], [5, '8'], [6, '5'], [7, '5'], [9, 'q']];
  const kPressedAt = 0.5, kReleasedBelow = 0.25;  // a stick or trigger between the two keeps its state
  const padState = new Map();  // by pad index: buttons down, stick direction
  function pressed(button, wasDown) {
    const value = button.value > 0 ? button.value : (button.pressed ? 1 : 0);  // a trigger's value is how far
    return wasDown ? value >= kReleasedBelow : value >= kPressedAt;
  }
  function readPads() {
    const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()).filter((pad) => pad) : [];
    state.pads = pads.length;
    let walk = null;
    for (const pad of pads) {
      const last = padState.get(pad.index) || { down: new Set(), stick: null };
      const down = new Set();
      for (const [index, key] of kPadButtons) {
        const isDown = pad.buttons[index] && pressed(pad.buttons[index], last.down.has(index));
        if (isDown) down.add(index);
        if (isDown && !last.down.has(index)) queueDown(key);  // held while the button is
        if (!isDown && last.down.has(index)) queueUp(key);
      }
      const x = pad.axes[0] || 0;
      let stick = last.stick;
      if (x >= kPressedAt) stick = '6';
      else if (x <= -kPressedAt) stick = '4';
      else if (Math.abs(x) < kReleasedBelow) stick = null;
      const left = pad.buttons[14] && pad.buttons[14].pressed, right = pad.buttons[15] && pad.buttons[15].pressed;
      const direction = left !== right ? (right ? '6' : '4') : stick;
      if (direction) walk = direction;
      padState.set(pad.index, { down, stick });
    }
    if (walk !== held.pad) pressWalk('pad', walk);
  }
  window.addEventListener('gamepadconnected', (event) => {
    showMessage('Gamepad: ' + (event.gamepad ? event.gamepad.id : 'connected'));
    startLoop();
  });
  window.addEventListener('gamepaddisconnected', (event) => {
    if (event.gamepad) padState.delete(event.gamepad.index);
    showMessage('Gamepad gone');
  });

  let consoleLine = '';
  window.korvathPage = {
    state,
    picture,
    setFont(glyphs) { latinFont = Uint8Array.from(glyphs); },
    showPicture(rgba, graphics, frameNumber) {
      pictureImage.data.set(rgba);
      pictureContext.putImageData(pictureImage, 0, 0);
      state.pictures += 1;
      state.pictureFrame = frameNumber;
      state.graphics = graphics;
      draw();
    },
    beep,
    speaker: speakerChange,
    waitingForKey() {
      state.waiting = true;
      if (state.titleShownAt === null && state.graphics) {
        state.titleShownAt = performance.now();
        setStatus(state.touch ? 'Ready: touch the keys beside the picture, or type them.'
                              : 'Ready: type the keys listed with the picture.');
      }
    },
    takeKey() {
      const event = queuedKeys.shift();
      if (!event) return null;
      if (event.type === 'down') {
        state.keysTaken += 1;
        state.waiting = false;
      }
      return event;
    },
    // What the program writes to its console and standard error, a line at a time (DOS ends lines with CR LF).
    console(stream, bytes) {
      for (const byte of bytes) {
        if (byte === 13) continue;
        if (byte !== 10) { consoleLine += String.fromCharCode(byte); continue; }
        (stream === 2 ? console.warn : console.log)(consoleLine);
        consoleLine = '';
      }
    },
    // A game's events as they happen (the screen it shows, its walks, each point, each life lost), for
    // the test.
    gameEvent(name, value, x) {
      state.gameEvents.push({ name, value, x });
    },
    programEnded(exitStatus) {
      state.ended = exitStatus;
      const what = document.body.dataset.programName || 'The demo';
      setStatus(exitStatus === 0 ? what + ' has ended. Reload the page to play again.'
                                 : what + ' stopped with status ' + exitStatus + ' (see the browser console).');
    },
  };
  layout();

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    document.querySelector('main').hidden = true;
    document.getElementById('no-wasm').hidden = false;
    setStatus('');
    return;
  }
  window.Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => setStatus('The demo failed: ' + what),
  };
  // The page names its program: the demo, or the game on game.html.
  const program = document.createElement('script');
  program.src = document.body.dataset.program || 'korvath.js';
  program.onerror = () => setStatus('The program ' + program.src + ' could not be loaded.');
  document.body.appendChild(program);
})();
