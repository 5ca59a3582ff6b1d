// The page's front-end for the demo: draws the PC's picture on the canvas at 4:3 with sharp pixels,
// queues key events for the program (keys going down and coming up, which it turns into PC keys and
// keystrokes), plays the PC speaker through Web Audio, and offers full screen and a 320 by 200 PNG
// screenshot. The program (korvath.js) calls window.korvathPage.
'use strict';
(function () {
  const kWidth = 320, kHeight = 200;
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
  };

  function setStatus(text) { statusLine.textContent = text; }

  // The sharp rule: each PC pixel blown up by the largest whole factors that fit, then the result filtered
  // to the exact 4:3 rectangle, so every pixel keeps its size and the edges stay crisp.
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
    const factorX = Math.max(1, Math.floor(shownWidth / kWidth));
    const factorY = Math.max(1, Math.floor(shownHeight / kHeight));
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
    context.drawImage(wholeFactors, Math.floor((width - shownWidth) / 2), Math.floor((height - shownHeight) / 2),
                      shownWidth, shownHeight);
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
      const link = document.createElement('a');
      link.href = URL.createObjectURL(png);
      link.download = 'korvath-' + String(state.screenshots).padStart(4, '0') + '.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  document.getElementById('fullscreen').addEventListener('click', (event) => { event.currentTarget.blur(); toggleFullscreen(); });
  document.getElementById('screenshot').addEventListener('click', (event) => { event.currentTarget.blur(); screenshot(); });

  document.addEventListener('keydown', (event) => {
    if (event.metaKey) return;
    enableSound();
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (event.key === 'F11' || event.key === 'F12') return;  // the browser's own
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

  let consoleLine = '';
  window.korvathPage = {
    state,
    picture,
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
        setStatus('Ready: type the keys listed beside the picture.');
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
