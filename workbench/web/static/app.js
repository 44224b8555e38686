// The workbench's page: each module's page drawn from its live controls, the user's actions
// sent to them, and the runs followed through the server's event stream.
"use strict";

const token = document.body.dataset.token;
const TWIPS = 15;  // twips per pixel, as the page pictures have it
const state = {modules: [], current: null, pages: {}, graphs: {}, tables: {}, language: "en",
               running: false, question: null};
const $ = id => document.getElementById(id);

// The page's own words in the user's language (the module's texts come in it already).
const WORDS = {
  de: {
    "Save method…": "Methode speichern…", "Load method…": "Methode laden…", "Earlier runs": "Frühere Messungen",
    "Run": "Messung", "Sample": "Probe", "Conc. [%]": "Konz. [%]", "Result type": "Ergebnistyp",
    "Add sample": "Probe hinzufügen", "Start": "Start", "Stop": "Stopp", "Abort": "Abbrechen",
    "Events": "Ereignisse", "Run folder": "Messordner", "Module": "Modul", "Close": "Schließen",
    "Open": "Öffnen", "Yes": "Ja", "No": "Nein", "Question": "Frage", "Results": "Ergebnisse",
    "Files": "Dateien", "Results in": "Ergebnisse in", "Nothing was measured": "Nichts wurde gemessen",
    "stopped by the user": "vom Benutzer gestoppt", "aborted by the user": "vom Benutzer abgebrochen",
    "3 sample": "3 Probe", "1 standard": "1 Standard", "Remove sample": "Probe entfernen",
    "Sample name": "Probenname", "Concentration": "Konzentration",
    "Save table…": "Tabelle speichern…", "Print": "Drucken", "Graph": "Grafik", "Table": "Tabelle",
    "Copy": "Kopieren", "(being written)": "(wird geschrieben)", "shown": "angezeigt",
    "Method saved as": "Methode gespeichert als", "Every sample needs a name and a concentration":
      "Jede Probe braucht einen Namen und eine Konzentration",
    "Copied to the clipboard": "In die Zwischenablage kopiert",
    "Copied, but the browser kept its clipboard closed": "Kopiert, doch der Browser hielt seine Zwischenablage geschlossen",
    "A run is in progress: the page shows the method as it is": "Eine Messung läuft: die Seite zeigt die Methode, wie sie ist",
  },
};
function t(english) { return (WORDS[state.language] || {})[english] || english; }

function translatePage() {
  for (const el of document.querySelectorAll("[data-t]")) {
    const text = t(el.dataset.t);
    if (el.dataset.tAttr) el.setAttribute(el.dataset.tAttr, text);
    else if (el.firstChild && el.firstChild.nodeType === Node.TEXT_NODE) el.firstChild.nodeValue = text;
    else el.textContent = text;
  }
}

// ---- Requests -------------------------------------------------------------------------------

async function api(path, body, raw) {
  const init = {headers: {"X-Zuno-Token": token}};
  if (body !== undefined) {
    init.method = "POST";
    init.body = raw ? body : JSON.stringify(body);
    init.headers["Content-Type"] = raw ? "application/octet-stream" : "application/json";
  }
  const res = await fetch(path, init);
  const answer = await res.json().catch(() => ({}));
  if (!res.ok) throw Object.assign(new Error(answer.error || res.statusText), {status: res.status});
  return answer;
}

function note(text) {
  const n = $("note");
  n.textContent = text;
  n.hidden = false;
  clearTimeout(note.timer);
  note.timer = setTimeout(() => { n.hidden = true; }, 6000);
}

function log(line) {
  const pre = $("log");
  pre.textContent += line + "\n";
  if (pre.textContent.length > 60000) pre.textContent = pre.textContent.slice(-40000);
}

// ---- The page -------------------------------------------------------------------------------

function px(twips) { return (twips / TWIPS) + "px"; }

function place(el, c) {
  el.style.left = px(c.left);
  el.style.top = px(c.top);
  el.style.width = px(c.width);
  el.style.height = px(c.height);
  if (!c.visible) el.style.display = "none";
  if (!c.enabled) el.classList.add("disabled");
  el.dataset.control = c.id;
}

async function act(action) {
  const module = state.current;
  try {
    const answer = await api("/api/action", {module, ...action});
    if (answer.outcome === "refused") note(`${action.control || action.setting || ""}: ${answer.text}`);
    if (answer.outcome === "raised") note(`${action.control || action.setting || ""}: ${answer.text}`);
    state.pages[module] = answer.page;
    render();
    return answer;
  } catch (e) {
    if (e.status === 409) {
      // A run holds the module: nothing was taken, and the page shows so.
      note(t("A run is in progress: the page shows the method as it is"));
      try { await loadPage(module); } catch (_) { /* the note says enough */ }
      render();
    } else {
      note(e.message);
    }
    return null;
  }
}

// The list item that stands for the value shown: the same text, or the same number ("2" for
// "2.0").
function listItem(items, text, sep) {
  if (items.includes(text)) return text;
  const n = Number(String(text).replace(sep, "."));
  return text !== "" && isFinite(n) ? items.find(item => Number(item) === n) : undefined;
}

function entryElement(c, sep) {
  const el = document.createElement("div");
  el.className = "entry";
  const caption = document.createElement("span");
  caption.className = "caption";
  caption.textContent = c.caption;
  caption.style.width = px(c.labelWidth);
  if (c.captionBold) caption.style.fontWeight = "bold";
  el.append(caption);
  let field;
  if (c.ctrlType === "check") {
    field = document.createElement("input");
    field.type = "checkbox";
    field.checked = c.checked;
    field.addEventListener("change", () => act({action: "check", control: c.id, value: field.checked}));
  } else if (c.ctrlType === "list") {
    field = document.createElement("select");
    // A value outside the list (or none yet) is shown as it is, above the list's items.
    const current = listItem(c.items, c.text, sep);
    const items = current !== undefined ? c.items : [c.text, ...c.items];
    const selected = current !== undefined ? current : c.text;
    for (const item of items) field.append(new Option(item, item, false, item === selected));
    field.addEventListener("change", () => act({action: "edit", control: c.id, value: field.value}));
  } else {
    field = document.createElement("input");
    field.type = "text";
    field.value = c.text;
    field.dataset.shown = c.text;
    if (c.numeric) field.inputMode = "decimal";
    const send = () => {
      if (field.value === c.text || field.value === field.dataset.shown) return;
      field.dataset.shown = field.value;  // sent: what comes back shows what the entry made of it
      act({action: "edit", control: c.id, value: field.value});
    };
    field.addEventListener("change", send);
    field.addEventListener("keydown", e => { if (e.key === "Enter") send(); });
  }
  field.className = "field";
  // The field never gets narrower than its value needs; the unit then moves right.
  if (c.ctrlType !== "check")
    field.style.minWidth = Math.round(c.text.length * 6.5 + 10 + (c.ctrlType === "list" ? 18 : 0)) + "px";
  field.dataset.field = c.id;
  field.setAttribute("aria-label", c.caption || c.id);
  if (!c.reachable) field.disabled = true;
  if (!c.valid) {
    field.classList.add("invalid");
    field.setAttribute("aria-invalid", "true");
    field.title = c.range ? `allowed: ${c.range}` : "invalid";
  }
  el.append(field);
  if (c.unit) {
    const unit = document.createElement("span");
    unit.className = "unit";
    unit.textContent = c.unit;
    el.append(unit);
  }
  return el;
}

function gridElement(c, module) {
  const el = document.createElement("div");
  el.className = "grid";
  const table = document.createElement("table");
  const tab = c.table;
  const head = table.createTHead().insertRow();
  if (tab.rowCaptions) head.append(document.createElement("th"));
  for (const col of tab.columns) {
    const th = document.createElement("th");
    th.textContent = col.unit ? `${col.caption} [${col.unit}]` : col.caption;
    th.style.width = px(col.width);
    head.append(th);
  }
  const body = table.createTBody();
  tab.rows.forEach((row, r) => {
    const tr = body.insertRow();
    if (r + 1 === tab.selectedRow) tr.className = "selected";
    if (tab.rowCaptions) { const th = document.createElement("th"); th.textContent = r + 1; tr.append(th); }
    row.forEach((text, k) => {
      const td = tr.insertCell();
      td.textContent = text;
      td.dataset.cell = `${tab.columns[k].col},${r + 1}`;
      // A click selects the row; a double click types into the cell, as in a spreadsheet, so
      // the selection waits a moment to see whether a second click follows.
      td.addEventListener("click", () => {
        if (!c.reachable || tab.selectedRow === r + 1) return;
        clearTimeout(el.selectTimer);
        el.selectTimer = setTimeout(() => act({action: "select-row", control: c.id, row: r + 1}), 300);
      });
      td.addEventListener("dblclick", () => {
        clearTimeout(el.selectTimer);
        if (!c.reachable) return;
        const input = document.createElement("input");
        input.value = text;
        input.className = "cell-input";
        td.textContent = "";
        td.append(input);
        input.focus();
        let done = false;
        const send = () => {
          if (done) return;
          done = true;
          if (input.value !== text) act({action: "cell", control: c.id, col: tab.columns[k].col, row: r + 1, value: input.value});
          else render();
        };
        input.addEventListener("keydown", e => { if (e.key === "Enter") send(); if (e.key === "Escape") { done = true; render(); } });
        input.addEventListener("blur", send);
      });
    });
  });
  el.append(table);
  el.addEventListener("contextmenu", e => {
    e.preventDefault();
    showMenu(e.clientX, e.clientY, [
      {caption: t("Save table…"), run: () => download(`${module}-table.txt`, tableText(tab), "text/plain")},
      {caption: t("Print"), run: () => act({action: "request", control: c.id, what: "print"})},
      {caption: t("Graph"), run: () => act({action: "request", control: c.id, what: "graph"})},
    ]);
  });
  return el;
}

function tableText(tab) {
  const lines = [tab.columns.map(col => col.unit ? `${col.caption} [${col.unit}]` : col.caption).join("\t")];
  for (const row of tab.rows) lines.push(row.join("\t"));
  return lines.join("\n") + "\n";
}

function graphElement(c) {
  const el = document.createElement("div");
  el.className = "chart in-page";
  el.addEventListener("contextmenu", e => {
    e.preventDefault();
    showMenu(e.clientX, e.clientY, [
      {caption: t("Table"), run: () => act({action: "request", control: c.id, what: "table"})},
      {caption: t("Print"), run: () => act({action: "request", control: c.id, what: "print"})},
      {caption: t("Copy"), run: () => act({action: "request", control: c.id, what: "copy"})},
    ]);
  });
  return el;
}

function instrumentElement(c, sep) {
  const el = document.createElement("div");
  el.className = "instrument";
  for (const s of c.settings) {
    const row = document.createElement("label");
    row.className = "setting";
    const caption = document.createElement("span");
    caption.textContent = s.caption || s.name;
    row.append(caption);
    let field;
    if (s.items.length) {
      field = document.createElement("select");
      const current = listItem(s.items, s.text, sep);
      const items = current !== undefined ? s.items : [s.text, ...s.items];
      const selected = current !== undefined ? current : s.text;
      for (const item of items) field.append(new Option(item, item, false, item === selected));
    } else {
      field = document.createElement("input");
      field.value = s.text;
    }
    field.dataset.setting = s.name;
    if (!c.reachable) field.disabled = true;
    field.addEventListener("change", () => act({action: "panel", setting: s.name, value: field.value}));
    row.append(field);
    if (s.unit) { const u = document.createElement("span"); u.textContent = s.unit; row.append(u); }
    el.append(row);
  }
  return el;
}

function panelElement(c) {
  const el = document.createElement("div");
  el.className = "panel" + (c.border ? " border" : "");
  el.style.background = c.backColor;
  if (c.caption) {
    const cap = document.createElement("span");
    cap.className = "panel-caption";
    cap.textContent = c.caption;
    el.append(cap);
  }
  // A press on the panel itself (not on a control in it) goes to the panel, in twips.
  const press = (e, button) => {
    if (e.target !== el && !e.target.classList.contains("panel-caption")) return;
    if (!c.reachable) return;
    e.preventDefault();
    const r = el.getBoundingClientRect();
    const x = Math.round((e.clientX - r.left) * TWIPS), y = Math.round((e.clientY - r.top) * TWIPS);
    mouse(c.id, button, x, y, e.clientX, e.clientY);
  };
  el.addEventListener("contextmenu", e => press(e, 2));
  return el;
}

// A press that makes the module pop a menu up: the menu is shown here, and the item picked is
// chosen as the same press pops it up again.
async function mouse(control, button, x, y, cx, cy) {
  const answer = await act({action: "mouse", control, button, x, y});
  if (!answer || !answer.popup) return;
  showMenu(cx, cy, answer.popup.items.map(item => ({
    caption: item.caption, enabled: item.enabled, id: item.id,
    run: () => act({action: "mouse", control, button, x, y, choose: item.id}),
  })));
}

function showMenu(x, y, items) {
  const menu = $("popup");
  menu.textContent = "";
  for (const item of items) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = item.caption;
    if (item.id) b.dataset.item = item.id;
    b.disabled = item.enabled === false;
    b.addEventListener("click", () => { menu.hidden = true; item.run(); });
    menu.append(b);
  }
  menu.style.left = x + "px";
  menu.style.top = y + "px";
  menu.hidden = false;
}
document.addEventListener("click", e => { if (!$("popup").contains(e.target)) $("popup").hidden = true; });
document.addEventListener("keydown", e => { if (e.key === "Escape") $("popup").hidden = true; });

function render() {
  const module = state.current;
  const page = state.pages[module];
  if (!page) return;
  const active = document.activeElement;
  const focused = active && active.dataset ? active.dataset.field || active.dataset.setting : null;
  // What the user is typing survives a redraw that came from elsewhere (a resize, a run).
  const typing = focused && active.tagName === "INPUT" && active.type === "text" &&
    active.value !== active.dataset.shown ? active.value : null;
  const root = $("page");
  root.textContent = "";
  root.style.width = px(page.width);
  root.style.height = px(page.height);
  const elements = {};
  const graphs = [];
  for (const c of page.controls) {
    let el;
    switch (c.kind) {
      case "entry": el = entryElement(c, page.decimalSeparator); break;
      case "button":
        el = document.createElement("button");
        el.type = "button";
        el.className = "picbutton";
        el.textContent = c.caption;
        el.disabled = !c.reachable;
        el.addEventListener("click", () => act({action: "click", control: c.id}));
        break;
      case "label":
        el = document.createElement("div");
        el.className = "label";
        el.textContent = c.caption;
        if (c.bold) el.style.fontWeight = "bold";
        break;
      case "panel": el = panelElement(c); break;
      case "grid": el = gridElement(c, module); break;
      case "graph": el = graphElement(c); graphs.push(el); break;
      case "instrument": el = instrumentElement(c, page.decimalSeparator); break;
      default: continue;  // menus show only when they pop up
    }
    place(el, c);
    el.classList.add("control");
    elements[c.id] = {el, container: c.container};
  }
  for (const {el, container} of Object.values(elements)) {
    const parent = container && elements[container] ? elements[container].el : root;
    parent.append(el);
  }
  for (const el of graphs) ZunoChart.draw(el, liveGraph(module), page.decimalSeparator);
  if (focused) {
    const again = root.querySelector(`[data-field="${CSS.escape(focused)}"], [data-setting="${CSS.escape(focused)}"]`);
    if (again) {
      if (typing !== null) again.value = typing;
      again.focus();
    }
  }
  renderLive();
  document.body.dataset.renders = String(Number(document.body.dataset.renders || 0) + 1);
}

// ---- Modules and pages ----------------------------------------------------------------------

function liveGraph(module) {
  if (state.graphs[module]) return state.graphs[module];
  const page = state.pages[module];
  const c = page && page.controls.find(k => k.kind === "graph" && k.id === "QVGResult");
  return c ? c.graph : {axes: [{caption: "", unit: "", format: "", min: 0, max: 1}, {caption: "", unit: "", format: "", min: 0, max: 1}], curves: []};
}

function renderLive() {
  const module = state.current;
  const page = state.pages[module];
  if (!page) return;
  ZunoChart.draw($("live-graph"), liveGraph(module), page.decimalSeparator);
  // During a run the table is the run's own, once the module has told of its data.
  const tab = state.tables[module] ||
    (state.running ? null : (page.controls.find(k => k.id === "QVSResult") || {}).table);
  const box = $("live-table");
  box.textContent = "";
  if (!tab) return;
  const table = document.createElement("table");
  const head = table.createTHead().insertRow();
  for (const col of tab.columns) {
    const th = document.createElement("th");
    th.textContent = col.unit ? `${col.caption} [${col.unit}]` : col.caption;
    head.append(th);
  }
  const body = table.createTBody();
  for (const row of tab.rows) {
    const tr = body.insertRow();
    for (const text of row) tr.insertCell().textContent = text;
  }
  box.append(table);
}

async function loadPage(module) {
  state.pages[module] = await api(`/api/page?module=${encodeURIComponent(module)}`);
  // The page's own graph is the truth outside a run.
  if (!state.running) { delete state.graphs[module]; delete state.tables[module]; }
}

async function selectModule(module) {
  document.body.dataset.fitting = "1";  // until the new page is laid out for the window
  state.current = module;
  for (const b of $("modules").children) b.setAttribute("aria-pressed", String(b.dataset.module === module));
  const info = state.modules.find(m => m.name === module);
  const pages = $("pages");
  pages.textContent = "";
  for (const p of info.pages) {
    const [id, , caption] = p.split(";");
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = caption || p;
    b.dataset.page = id;
    b.addEventListener("click", async () => {
      try {
        state.pages[module] = await api("/api/display", {module, page: Number(id)});
        render();
      } catch (e) { note(e.message); }
    });
    pages.append(b);
  }
  await loadPage(module);
  render();
  fit();
}

// The control follows the window: the module lays its page out for the size it is given.
let fitTimer = null;
function fit() {
  clearTimeout(fitTimer);
  document.body.dataset.fitting = "1";
  fitTimer = setTimeout(async () => {
    const area = $("page-area");
    const width = Math.round(area.clientWidth * TWIPS), height = Math.round(area.clientHeight * TWIPS);
    const page = state.pages[state.current];
    try {
      if (page && !state.running && (page.width !== width || page.height !== height)) {
        state.pages[state.current] = await api("/api/resize", {module: state.current, width, height});
        render();
      }
    } catch (e) { note(e.message); }
    document.body.dataset.fitted = `${width}x${height}`;
    delete document.body.dataset.fitting;
  }, 150);
}
window.addEventListener("resize", fit);

// ---- Samples and runs -----------------------------------------------------------------------

function addSample(name, conc, type) {
  const tr = $("samples").tBodies[0].insertRow();
  tr.innerHTML = `<td><input class="s-name"></td>
    <td><input class="s-conc" inputmode="decimal"></td>
    <td><select class="s-type"><option value="3"></option><option value="1"></option></select></td>
    <td><button type="button" class="s-remove">×</button></td>`;
  tr.querySelector(".s-name").setAttribute("aria-label", t("Sample name"));
  tr.querySelector(".s-conc").setAttribute("aria-label", t("Concentration"));
  tr.querySelector(".s-type").setAttribute("aria-label", t("Result type"));
  tr.querySelector(".s-remove").setAttribute("aria-label", t("Remove sample"));
  tr.querySelector('.s-type option[value="3"]').textContent = t("3 sample");
  tr.querySelector('.s-type option[value="1"]').textContent = t("1 standard");
  tr.querySelector(".s-name").value = name;
  tr.querySelector(".s-conc").value = conc;
  tr.querySelector(".s-type").value = String(type);
  tr.querySelector(".s-remove").addEventListener("click", () => tr.remove());
}

function readNumber(text) {
  const sep = (state.pages[state.current] || {}).decimalSeparator || ".";
  const t = text.trim();
  const invariant = sep !== "." && !t.includes(".") ? t.replace(sep, ".") : t;
  return /^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$/.test(invariant) ? Number(invariant) : NaN;
}

async function startRun() {
  const samples = [];
  for (const tr of $("samples").tBodies[0].rows) {
    const concentration = readNumber(tr.querySelector(".s-conc").value);
    const name = tr.querySelector(".s-name").value.trim();
    if (!name || !isFinite(concentration)) { note(t("Every sample needs a name and a concentration")); return; }
    samples.push({name, concentration, type: Number(tr.querySelector(".s-type").value)});
  }
  try {
    await api("/api/run", {module: state.current, samples});
  } catch (e) { note(e.message); }
}

// A new run starts its live views empty; the server's events fill them.
function setRunning(running, module) {
  state.running = running;
  $("run-start").disabled = running;
  $("run-stop").disabled = !running;
  $("run-abort").disabled = !running;
  for (const id of ["method-save", "method-load", "runs-open", "sample-add"]) $(id).disabled = running;
  $("method-load").closest("label").classList.toggle("disabled", running);
  for (const el of $("samples").querySelectorAll("input, select, button")) el.disabled = running;
  document.body.classList.toggle("running", running);
  if (running && module) {
    state.graphs[module] = {axes: liveGraph(module).axes, curves: []};
    delete state.tables[module];
  }
}

// The samples of the run as the server measures them.
function showSamples(list) {
  if (!list || !list.length) return;
  $("samples").tBodies[0].textContent = "";
  const sep = (state.pages[state.current] || {}).decimalSeparator || ".";
  for (const s of list) addSample(s.name, String(s.concentration).replace(".", sep), s.type);
}

// "[sample 2/3, point 14/71 | …]": how far the run is, whatever the words' language.
function showProgress(text) {
  $("status-progress").textContent = text || "";
  const bar = $("run-progress");
  const pairs = [...(text || "").matchAll(/(\d+)\/(\d+)/g)].map(m => [Number(m[1]), Number(m[2])]);
  if (pairs.length < 2 || !pairs[0][1] || !pairs[1][1]) { bar.removeAttribute("value"); return; }
  const [[sample, samples], [done, all]] = pairs;
  bar.value = Math.min(1, (sample - 1 + done / all) / samples);
}

// How a run ended, in the user's words: the user's stop or abort is named as such.
function showEnded(ev) {
  const result = $("run-result");
  result.dataset.code = ev.code;
  result.dataset.folder = ev.folder || "";
  const how = ev.aborted ? t("aborted by the user") : ev.stopped ? t("stopped by the user") : ev.text;
  result.textContent = (ev.measured ? `${t("Results in")} ${ev.folder}` : t("Nothing was measured")) + ` (${how})`;
  $("results").hidden = !ev.results;
  $("results-text").textContent = ev.results || "";
  showFiles(ev.measured ? ev.folder : null);
}

// The run folder's files, each downloaded through a request that carries the token in its
// header.
async function showFiles(run) {
  const box = $("run-files");
  box.textContent = "";
  box.hidden = !run;
  if (!run) return;
  try {
    const {files} = await api(`/api/files?run=${encodeURIComponent(run)}`);
    for (const f of files) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = f.name;
      b.dataset.file = f.name;
      b.addEventListener("click", async () => {
        try {
          const res = await fetch(`/api/file?run=${encodeURIComponent(run)}&name=${encodeURIComponent(f.name)}`,
                                  {headers: {"X-Zuno-Token": token}});
          if (!res.ok) throw new Error((await res.json().catch(() => ({}))).error || res.statusText);
          downloadBlob(f.name, await res.blob());
        } catch (e) { note(e.message); }
      });
      box.append(b);
    }
  } catch (e) { note(e.message); }
}

// ---- Methods and earlier runs ----------------------------------------------------------------

function download(name, text, type) { downloadBlob(name, new Blob([text], {type})); }

function downloadBlob(name, blob) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 10000);
}

$("method-save").addEventListener("click", async () => {
  try {
    const answer = await api("/api/method/save", {module: state.current});
    download(answer.file, answer.text, "application/json");
    note(`${t("Method saved as")} ${answer.file}`);
  } catch (e) { note(e.message); }
});

$("method-load").addEventListener("change", async e => {
  const file = e.target.files[0];
  e.target.value = "";
  if (!file) return;
  try {
    const answer = await api(`/api/method/load?module=${encodeURIComponent(state.current)}`, await file.text(), true);
    state.pages[state.current] = answer.page;
    render();
    note(`LoadMethod: ${answer.text}`);
  } catch (err) { note(err.message); }
});

$("runs-open").addEventListener("click", async () => {
  try {
    const {runs} = await api("/api/runs");
    const body = $("runs-list").tBodies[0];
    body.textContent = "";
    for (const r of runs) {
      const tr = body.insertRow();
      tr.insertCell().textContent = r.run;
      tr.insertCell().textContent = r.module + (r.writing ? " " + t("(being written)") : "");
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = t("Open");
      b.addEventListener("click", async () => {
        $("runs").close();
        try {
          const shown = await api("/api/show", {run: r.run});
          if (state.current !== shown.module) await selectModule(shown.module);
          state.pages[shown.module] = shown.page;
          delete state.graphs[shown.module];
          delete state.tables[shown.module];
          render();
          note(`${r.run} ${t("shown")} (${shown.text})`);
        } catch (e) { note(e.message); }
      });
      tr.insertCell().append(b);
    }
    $("runs").showModal();
  } catch (e) { note(e.message); }
});

// ---- Questions -------------------------------------------------------------------------------

function ask(q) {
  state.question = q;
  $("question-title").textContent = q.title || t("Question");
  $("question-text").textContent = q.text;
  if (!$("question").open) $("question").showModal();
}

$("question").addEventListener("close", async () => {
  const q = state.question;
  if (!q) return;
  state.question = null;
  try {
    await api("/api/answer", {id: q.id, yes: $("question").returnValue === "yes"});
  } catch (e) { note(e.message); }
});

// ---- Events ----------------------------------------------------------------------------------

function applyGraph(ev) {
  const g = state.graphs[ev.module] && !ev.reset ? state.graphs[ev.module] : {axes: ev.axes, curves: []};
  g.axes = ev.axes;
  for (const c of ev.curves) {
    if (!g.curves[c.index]) g.curves[c.index] = {name: c.name, x: [], y: []};
    g.curves[c.index].x.push(...c.x);
    g.curves[c.index].y.push(...c.y);
  }
  state.graphs[ev.module] = g;
}

let drawPending = false;
function redrawSoon() {
  if (drawPending) return;
  drawPending = true;
  requestAnimationFrame(() => {
    drawPending = false;
    const page = state.pages[state.current];
    if (!page) return;
    for (const el of document.querySelectorAll("#page .chart")) ZunoChart.draw(el, liveGraph(state.current), page.decimalSeparator);
    renderLive();
  });
}

// What each event does to the page. Events arrive once each, in order, after the state the
// page loaded (state.after).
const handlers = {
  status: ev => { $("status-text").textContent = ev.text; showProgress(ev.progress); },
  progress: ev => showProgress(ev.progress),
  trace: ev => log(ev.line),
  note: ev => note(ev.text),
  graph: ev => { applyGraph(ev); if (ev.module === state.current) redrawSoon(); },
  table: ev => { state.tables[ev.module] = ev.table; if (ev.module === state.current) redrawSoon(); },
  question: ask,
  answered: ev => {
    if (state.question && state.question.id === ev.id) { state.question = null; $("question").close(); }
  },
  clipboard: async ev => {
    document.body.dataset.clipboard = ev.text;
    try {
      await navigator.clipboard.writeText(ev.text);
      note(t("Copied to the clipboard"));
    } catch (e) {
      note(t("Copied, but the browser kept its clipboard closed"));
    }
  },
  run: async ev => {
    if (ev.state === "running") {
      setRunning(true, ev.module);
      $("run-result").textContent = "";
      delete $("run-result").dataset.code;
      $("results").hidden = true;
      showFiles(null);
      showSamples(ev.samples);
      if (ev.page) state.pages[ev.module] = ev.page;
      if (state.current !== ev.module) await selectModule(ev.module);
      else render();
      return;
    }
    setRunning(false);
    showEnded(ev);
    if (ev.page) { state.pages[ev.module] = ev.page; }
    if (ev.module === state.current) render();
  },
};
const EVENT_TYPES = [...Object.keys(handlers), "reload"];

// Events wait in order until the page has loaded the state they follow.
let eventChain = Promise.resolve();
function handle(type, id, data) {
  if (type === "reload") { location.reload(); return; }
  if (state.after === undefined) { (state.early = state.early || []).push([type, id, data]); return; }
  if (id <= state.lastId) return;  // already covered by the state loaded, or seen
  state.lastId = id;
  eventChain = eventChain.then(() => handlers[type](JSON.parse(data))).catch(e => note(e.message));
}

// The tabs of one browser share one event stream: the tab that holds the lock reads it and
// passes each event on to the others, so many tabs hold one connection, not one each.
function listen() {
  const name = "zuno-events-" + location.port;
  const channel = new BroadcastChannel(name);
  channel.onmessage = m => handle(m.data.type, m.data.id, m.data.data);
  const read = () => new Promise(() => {
    const events = new EventSource(`/api/events?token=${token}&after=${state.lastId}`);
    for (const type of EVENT_TYPES) {
      events.addEventListener(type, e => {
        const id = Number(e.lastEventId || 0);
        channel.postMessage({type, id, data: e.data});
        handle(type, id, e.data);
      });
    }
    events.addEventListener("open", () => { document.body.dataset.reader = "1"; });
  });
  if (navigator.locks) navigator.locks.request(name, read);
  else read();
  document.body.classList.add("live");
}

// The whole state of the runs as it stands, for a page opened at any moment.
async function restore() {
  const live = await api("/api/live");
  let running = null;
  for (const m of live.modules) {
    if (m.running) {
      running = m;
      if (m.graph) state.graphs[m.module] = m.graph;
      if (m.table) state.tables[m.module] = m.table;
    }
  }
  const last = live.modules.find(m => m.lastRun && m.lastRun.state === "ended");
  if (running) {
    setRunning(true);
    showSamples(running.samples);
    showProgress(running.progress);
  } else if (last) {
    showEnded(last.lastRun);
  }
  if (live.status) { $("status-text").textContent = live.status.text; if (running) showProgress(live.status.progress || running.progress); }
  state.lastId = live.after;
  state.after = live.after;
  for (const [type, id, data] of state.early || []) handle(type, id, data);
  delete state.early;
  return running ? running.module : null;
}

// ---- Start -----------------------------------------------------------------------------------

$("sample-add").addEventListener("click", () => addSample(`${t("Sample")} ${$("samples").tBodies[0].rows.length + 1}`, "50", 3));
$("run-start").addEventListener("click", startRun);
$("run-stop").addEventListener("click", () => api("/api/stop", {}).catch(e => note(e.message)));
$("run-abort").addEventListener("click", () => api("/api/abort", {}).catch(e => note(e.message)));

(async () => {
  const s = await api("/api/state");
  state.modules = s.modules;
  state.language = s.language;
  document.documentElement.lang = s.language;
  translatePage();
  for (const m of s.modules) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = m.name;
    b.dataset.module = m.name;
    b.addEventListener("click", () => selectModule(m.name));
    $("modules").append(b);
  }
  addSample(`${t("Sample")} 1`, "50", 3);
  const running = await restore();
  listen();
  await selectModule(running || s.modules[0].name);
  if (s.question) ask(s.question);
  document.body.classList.add("ready");
})().catch(e => note(e.message));
