// The page's side of the phone: a fresh runner module for each run (one device a process),
// its frames copied into the canvas, the person's mouse and keyboard sent to it as the
// window's, its transcript (standard output) shown as it comes.
"use strict";

const $ = (id) => document.getElementById(id);
const statusLine = $("status");
const canvas = $("phone");
const context = canvas.getContext("2d");

// What the runner's page window takes (web/page_window.cpp).
const EVENT = { mouseDown: 1, mouseUp: 2, keyDown: 3, keyUp: 4, screenshot: 5, close: 6,
                scale: 7, keyboardLost: 8 };

// The window's keyboard bindings, as the phone's virtual keys.
function phoneKeyOf(event) {
  const key = event.key;
  if (/^[0-9]$/.test(key)) return key.charCodeAt(0);
  const keys = {
    ArrowUp: 0x26, ArrowDown: 0x28, ArrowLeft: 0x25, ArrowRight: 0x27, Enter: 0x0d,
    F1: 0x70, F2: 0x71, "+": 0x75, "=": 0x75, "-": 0x76, "*": 0x77, "#": 0x78,
    Home: 0x5b, Escape: 0x1b, Backspace: 0x1b,
  };
  return keys[key];
}

let run = null;       // the running module and what belongs to it
let lines = [];       // the transcript, as it came
let kinds = new Set();
let pendingStart = null;

function setStatus(text) { statusLine.textContent = text; }

// What the page needs of the browser, said plainly where it is missing.
function lacking() {
  const missing = [];
  if (typeof WebAssembly !== "object") missing.push("WebAssembly");
  if (typeof SharedArrayBuffer === "undefined") missing.push("SharedArrayBuffer");
  if (!self.crossOriginIsolated) {
    missing.push("cross-origin isolation (the page must be served with the headers " +
                 "Cross-Origin-Opener-Policy: same-origin and " +
                 "Cross-Origin-Embedder-Policy: require-corp)");
  }
  if (typeof QuorvelPhone !== "function") missing.push("quorvel-web.js, which did not load");
  return missing;
}

function base64urlOf(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function textOfBase64url(code) {
  const binary = atob(code.replace(/-/g, "+").replace(/_/g, "/"));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

function download(name, data, type) {
  const url = URL.createObjectURL(new Blob([data], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function pngUrl(mod, file) {
  try {
    return URL.createObjectURL(new Blob([mod.FS.readFile(file)], { type: "image/png" }));
  } catch (e) {
    return null;
  }
}

function addShot(url, caption, account = "") {
  const figure = document.createElement("figure");
  const img = document.createElement("img");
  img.src = url;
  img.alt = caption;
  const text = document.createElement("figcaption");
  text.textContent = caption;
  figure.append(img, text);
  if (account) {
    // The story's account of the stage beside its picture.
    figure.classList.add("stage");
    const told = document.createElement("pre");
    told.textContent = account;
    figure.appendChild(told);
  }
  $("shots").appendChild(figure);
}

// The transcript: each line kept, shown unless the filter leaves its kind out.
function onTranscriptLine(line, showShots = true) {
  let kind = "";
  try { kind = JSON.parse(line).event || ""; } catch (e) { kind = ""; }
  lines.push({ line, kind });
  if (kind && !kinds.has(kind)) {
    kinds.add(kind);
    const option = document.createElement("option");
    option.value = option.textContent = kind;
    $("filter").appendChild(option);
  }
  const filter = $("filter").value;
  if (!filter || filter === kind) {
    const out = $("transcript");
    const atEnd = out.scrollTop + out.clientHeight >= out.scrollHeight - 4;
    out.append(line + "\n");
    if (atEnd) out.scrollTop = out.scrollHeight;
  }
  $("count").textContent = `(${lines.length} events)`;
  if (kind === "shot" && run && showShots) {
    const file = JSON.parse(line).file;
    // The file is written before its event.
    const url = pngUrl(run.mod, file);
    if (url) addShot(url, file);
  }
}

function showTranscript() {
  const filter = $("filter").value;
  $("transcript").textContent =
    lines.filter((l) => !filter || l.kind === filter).map((l) => l.line + "\n").join("");
}

function onMessage(line) {
  console.log(line);
  const shot = /^quorvel-sim: screenshot (.*)$/.exec(line);
  if (shot && run) {
    try {
      download(shot[1].split("/").pop(), run.mod.FS.readFile(shot[1]), "image/png");
    } catch (e) { /* the message says what went wrong */ }
    return;
  }
  if (line.startsWith("quorvel-sim:")) setStatus(line);
}

// Frames: the runner's latest, copied into the canvas when it changes.
function drawLoop() {
  requestAnimationFrame(drawLoop);
  if (!run || !run.ready) return;
  const mod = run.mod;
  const sequence = mod._quorvel_page_frame_sequence();
  if (sequence !== run.drawn && sequence !== 0) {
    const width = mod._quorvel_page_frame_width();
    const height = mod._quorvel_page_frame_height();
    const pointer = mod._quorvel_page_frame_pixels();
    const words = new Uint32Array(mod.HEAPU8.buffer, pointer, width * height);
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const image = context.createImageData(width, height);
    const out = image.data;
    for (let i = 0, o = 0; i < words.length; ++i, o += 4) {
      const rgb = words[i];
      out[o] = (rgb >>> 16) & 0xff;
      out[o + 1] = (rgb >>> 8) & 0xff;
      out[o + 2] = rgb & 0xff;
      out[o + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    run.drawn = sequence;
    if (!run.firstFrameAt) {
      run.firstFrameAt = performance.now();
      document.body.dataset.firstFrameMs = String(Math.round(run.firstFrameAt));
      setStatus(`The phone is on (${run.label}).`);
    }
  }
  const titleSequence = mod._quorvel_page_title_sequence();
  if (titleSequence !== run.titleSequence) {
    run.titleSequence = titleSequence;
    $("title").textContent = mod.UTF8ToString(mod._quorvel_page_title());
  }
}

function send(type, a = 0, b = 0) {
  if (run && run.ready && !run.ended) run.mod._quorvel_page_event(type, a, b);
}

// Starts a fresh phone; what = { script } for a script first, { story: true } for the story.
async function start(what = {}) {
  if (run && !run.ended) {
    // The running phone closes its window first, as the window's close does; then the new one.
    pendingStart = what;
    send(EVENT.close);
    return;
  }
  const missing = lacking();
  if (missing.length) {
    $("lacks").hidden = false;
    $("lacks").textContent = "This browser cannot run the phone: it lacks " + missing.join("; ") + ".";
    setStatus("The phone cannot start here.");
    return;
  }
  lines = [];
  kinds = new Set();
  $("transcript").textContent = "";
  $("filter").length = 1;
  $("shots").textContent = "";
  $("account").hidden = true;
  const device = $("device").value;
  const args = ["--device", device];
  let label = device;
  if (what.story) {
    args.push("--demo", "/run/story");
    label += ", the built-in story";
    // The story runs without a window: its pictures show beside, stage by stage.
    context.clearRect(0, 0, canvas.width, canvas.height);
    $("title").textContent = "The built-in story: its pictures are beside.";
  } else {
    if (what.script !== undefined) args.push("--script", "/run/script.txt");
    args.push("--window", "--scale", $("scale").value, "--record", "/run/recording.txt");
    if (what.script !== undefined) label += ", after the script";
  }
  const current = { ready: false, ended: false, drawn: 0, titleSequence: -1, label, story: !!what.story,
                    account: [] };
  run = current;
  setStatus("Loading the phone…");
  const startedAt = performance.now();
  const mod = await QuorvelPhone({
    arguments: args,
    print: (line) => (current.story ? current.account.push(line) : onTranscriptLine(line)),
    printErr: onMessage,
    setStatus: (text) => { if (text) setStatus(text.replace(/^Downloading data\.\.\./, "Loading the font…")); },
    preRun: [(m) => {
      m.FS.mkdir("/run");
      if (what.script !== undefined) m.FS.writeFile("/run/script.txt", what.script);
      m.FS.chdir("/run");
    }],
    onExit: (code) => {
      current.ended = true;
      current.exitCode = code;
      if (current.story) showStory(current);
      setStatus(`The phone's run ended (exit ${code}).` + (pendingStart ? "" : " New phone starts another."));
      if (pendingStart && run === current) {
        const next = pendingStart;
        pendingStart = null;
        start(next);
      }
    },
  });
  current.mod = mod;
  current.ready = true;
  offerProfiles(mod);
  current.loadedMs = Math.round(performance.now() - startedAt);
  if (current.story) setStatus("Telling the story…");
}

// The profiles the device has, of those a phone of this kind comes in.
const PROFILE_NAMES = ["qvga", "176x220", "240x240", "320x240"];
let profilesOffered = false;
function offerProfiles(mod) {
  if (profilesOffered) return;
  profilesOffered = true;
  const select = $("device");
  const chosen = select.value;
  select.textContent = "";
  for (const name of PROFILE_NAMES) {
    const bytes = new TextEncoder().encode(name + "\0");
    const at = mod._malloc(bytes.length);
    mod.HEAPU8.set(bytes, at);
    const size = mod._quorvel_page_profile(at);
    mod._free(at);
    if (!size) continue;
    const option = document.createElement("option");
    option.value = name;
    const dimensions = `${size >>> 16} × ${size & 0xffff}`;
    option.textContent = name === `${size >>> 16}x${size & 0xffff}` ? dimensions : `${name} (${dimensions})`;
    select.appendChild(option);
  }
  select.value = chosen;
}

function showStory(current) {
  const mod = current.mod;
  let files = [];
  try { files = mod.FS.readdir("/run/story").filter((f) => f.endsWith(".png")).sort(); } catch (e) { files = []; }
  // The account tells each stage in a block that names its picture: "2. Enable ...   [02-enable.png]".
  const stages = {};
  let stage = null;
  const rest = [];
  for (const line of current.account) {
    const named = /\[([^\]]+\.png)\]\s*$/.exec(line);
    if (named) {
      stage = named[1];
      stages[stage] = [line.replace(/\s*\[[^\]]+\]\s*$/, "")];
    } else if (stage && line.trim() !== "") {
      stages[stage].push(line.trim());
    } else {
      stage = null;
      if (line.trim() !== "") rest.push(line);
    }
  }
  for (const file of files) {
    const url = pngUrl(mod, "/run/story/" + file);
    if (url) addShot(url, file, (stages[file] || []).join("\n"));
  }
  $("account").hidden = rest.length === 0;
  $("account").textContent = rest.join("\n");
  try {
    const transcript = mod.FS.readFile("/run/story/transcript.jsonl", { encoding: "utf8" });
    // Its pictures are shown above, stage by stage.
    for (const line of transcript.split("\n")) if (line) onTranscriptLine(line, false);
  } catch (e) { /* a story that failed early has none */ }
}

// The mouse: a key stays pressed while the button is held, as in the window.
canvas.addEventListener("mousedown", (event) => {
  if (event.button !== 0) return;
  const box = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - box.left) * canvas.width / box.width);
  const y = Math.floor((event.clientY - box.top) * canvas.height / box.height);
  // The keyboard's keys go to the phone from now on; the page stays where it is.
  canvas.focus({ preventScroll: true });
  send(EVENT.mouseDown, x, y);
  event.preventDefault();
});
window.addEventListener("mouseup", (event) => { if (event.button === 0) send(EVENT.mouseUp); });

function typing(event) {
  const target = event.target;
  return target && (target.tagName === "TEXTAREA" || target.tagName === "INPUT" || target.tagName === "SELECT");
}
window.addEventListener("keydown", (event) => {
  if (typing(event)) return;
  if (event.key === "F12") {
    send(EVENT.screenshot);
    event.preventDefault();
    return;
  }
  const vk = phoneKeyOf(event);
  if (vk === undefined) return;
  event.preventDefault();
  if (!event.repeat) send(EVENT.keyDown, vk);
});
window.addEventListener("keyup", (event) => {
  const vk = phoneKeyOf(event);
  if (vk !== undefined) send(EVENT.keyUp, vk);
});
window.addEventListener("blur", () => send(EVENT.keyboardLost));

$("scale").addEventListener("change", () => send(EVENT.scale, Number($("scale").value)));
$("device").addEventListener("change", () => start());
$("restart").addEventListener("click", () => start());
$("screenshot").addEventListener("click", () => send(EVENT.screenshot));
$("run").addEventListener("click", () => start({ script: $("script").value }));
$("story").addEventListener("click", () => start({ story: true }));
$("filter").addEventListener("change", showTranscript);
$("load").addEventListener("change", async (event) => {
  const file = event.target.files[0];
  if (file) $("script").value = await file.text();
});
$("recording").addEventListener("click", () => {
  if (!run || !run.mod) return;
  try {
    download("quorvel-session.txt", run.mod.FS.readFile("/run/recording.txt", { encoding: "utf8" }), "text/plain");
  } catch (e) {
    setStatus("No recording yet: the built-in story records nothing.");
  }
});
$("recording-to-box").addEventListener("click", () => {
  if (!run || !run.mod) return;
  try {
    $("script").value = run.mod.FS.readFile("/run/recording.txt", { encoding: "utf8" });
  } catch (e) {
    setStatus("No recording yet: the built-in story records nothing.");
  }
});
$("download-transcript").addEventListener("click", () =>
  download("transcript.jsonl", lines.map((l) => l.line + "\n").join(""), "application/x-ndjson"));
$("link").addEventListener("click", () => {
  const url = new URL(location.href);
  url.hash = "script=" + base64urlOf($("script").value) + "&device=" + $("device").value;
  $("link-out").textContent = url.href;
  history.replaceState(null, "", url.href);
});

// A link with a script replays it; otherwise a fresh phone.
function fromLink() {
  const params = new URLSearchParams(location.hash.slice(1));
  if (params.get("device")) $("device").value = params.get("device");
  if (params.has("script")) {
    try {
      const script = textOfBase64url(params.get("script"));
      $("script").value = script;
      return { script };
    } catch (e) {
      setStatus("The link's script could not be read; a fresh phone instead.");
    }
  }
  return {};
}

requestAnimationFrame(drawLoop);
start(fromLink());
// A link opened in this page's own tab replays too.
window.addEventListener("hashchange", () => start(fromLink()));
