// The workbench's page in a real headless Chromium: each test starts `zuno-workbench serve` on
// a free port and acts on the page as a user does. Every wait has a generous bound; nothing
// asserts on how long something took.
//   WORKBENCH  the program   CHROMIUM  the browser   WORK  a scratch folder
//   SCREENSHOTS  where the pictures of the pages go (docs/ when they are to be kept)
import {test, after} from "node:test";
import assert from "node:assert/strict";
import {spawn} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import {createRequire} from "node:module";

const require = createRequire(import.meta.url);
const {chromium} = require(path.join(process.env.WEB_PACKAGES, "node_modules", "playwright-core"));

const workbench = process.env.WORKBENCH;
const work = process.env.WORK;
const screenshots = process.env.SCREENSHOTS;
const bound = 60_000;  // ms: any single wait
fs.mkdirSync(screenshots, {recursive: true});

const servers = [];
let browser;

async function launch() {
  if (!browser) {
    const args = process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [];
    browser = await chromium.launch({executablePath: process.env.CHROMIUM, args, headless: true});
  }
  return browser;
}

after(async () => {
  if (browser) await browser.close();
  for (const s of servers) s.stop();
});

// Starts the server and waits for the address it prints.
function serve(name, args) {
  const out = path.join(work, name);
  fs.rmSync(out, {recursive: true, force: true});
  fs.mkdirSync(out, {recursive: true});
  const child = spawn(workbench, ["serve", "--out", path.join(out, "runs"), ...args], {
    stdio: ["ignore", "pipe", "pipe"], env: {...process.env, ZUNO_REGISTRY: path.join(out, "registry")},
  });
  let log = "";
  const logFile = fs.createWriteStream(path.join(out, "serve.log"));
  child.stdout.pipe(logFile);
  child.stderr.pipe(logFile);
  const exited = new Promise(resolve => child.on("exit", (code, signal) => resolve({code, signal})));
  const server = {
    out, child,
    log: () => log,
    stop: () => { if (child.exitCode === null) child.kill("SIGTERM"); },
    // Ends the server as Ctrl-C does: it must stop cleanly, with nothing the sanitizers saw.
    finish: async () => {
      server.stop();
      const {code, signal} = await exited;
      assert.equal(signal, null, log);
      assert.equal(code, 0, log);
      assert.match(log, /server stopped/);
      assert.doesNotMatch(log, /runtime error|AddressSanitizer|LeakSanitizer/);
    },
  };
  servers.push(server);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no address from serve:\n${log}`)), bound);
    const read = chunk => {
      log += chunk;
      const m = log.match(/http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64})/);
      if (m && !server.url) {
        clearTimeout(timer);
        Object.assign(server, {url: m[0], port: Number(m[1]), token: m[2]});
        resolve(server);
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", code => { if (!server.url) reject(new Error(`serve ended with ${code}:\n${log}`)); });
  });
}

async function open(server) {
  const context = await (await launch()).newContext({
    viewport: {width: 1300, height: 820}, acceptDownloads: true,
    permissions: ["clipboard-read", "clipboard-write"],
  });
  const page = await context.newPage();
  page.setDefaultTimeout(bound);
  const problems = [];
  page.on("pageerror", e => problems.push(e.message));
  await page.goto(server.url);
  await page.waitForSelector("body.ready.live[data-fitted]:not([data-fitting])");
  page.problems = problems;
  return page;
}

async function module(page, name) {
  await page.click(`#modules button[data-module="${name}"]`);
  await page.waitForSelector(`#modules button[data-module="${name}"][aria-pressed="true"]`);
  // The page is laid out for the window before the user acts on it.
  await page.waitForSelector("body:not([data-fitting])");
  await page.waitForSelector(`[data-control]`);
}

// Waits until the page shows what the module made of the action; returns the number of pages
// drawn before it.
function drawn(page) {
  return page.evaluate(() => Number(document.body.dataset.renders || 0));
}

async function redrawn(page, before) {
  await page.waitForFunction(n => Number(document.body.dataset.renders || 0) > n, before);
}

// Shows page n of the module as the user's click does, and waits until the page is drawn anew:
// an entry typed into before that redraw arrives would be drawn over with the old value.
async function showPage(page, n) {
  const before = await drawn(page);
  await page.click(`#pages button[data-page="${n}"]`);
  await redrawn(page, before);
}

// Types into an entry as a user does and returns what the entry then shows.
async function type(page, control, text) {
  const field = page.locator(`[data-field="${control}"]`);
  const before = await drawn(page);
  await field.fill(text);
  await field.press("Enter");
  await redrawn(page, before);
  return page.inputValue(`[data-field="${control}"]`);
}

async function samples(page, list) {
  await page.evaluate(() => { document.querySelector("#samples tbody").textContent = ""; });
  for (const [name, conc, type] of list) {
    await page.click("#sample-add");
    const row = page.locator("#samples tbody tr").last();
    await row.locator(".s-name").fill(name);
    await row.locator(".s-conc").fill(conc);
    await row.locator(".s-type").selectOption(String(type));
  }
}

async function runEnded(page) {
  await page.waitForFunction(() => document.querySelector("#run-result").dataset.code !== undefined &&
                                     !document.body.classList.contains("running"));
  return page.evaluate(() => ({...document.querySelector("#run-result").dataset,
                               text: document.querySelector("#run-result").textContent}));
}

function legend(page) {
  return page.$$eval("#live-graph .u-legend .u-series th", ths => ths.map(t => t.textContent.trim()));
}

// A raw request, so the Host header and the method are exactly as given.
function request(server, {method = "GET", path: p = "/api/state", headers = {}, body}) {
  return new Promise((resolve, reject) => {
    // With its length, as a browser sends a body.
    const length = body ? {"Content-Length": Buffer.byteLength(body)} : {};
    const req = http.request({host: "127.0.0.1", port: server.port, method, path: p,
                              headers: {Host: `127.0.0.1:${server.port}`, ...length, ...headers}}, res => {
      let text = "";
      res.on("data", c => { text += c; });
      res.on("end", () => resolve({status: res.statusCode, text}));
    });
    req.on("error", reject);
    if (body) req.write(body);
    req.end();
  });
}

test("the token guards every request, and a change needs it in the header of a POST", async () => {
  const server = await serve("token", ["ZUNOTempScan", "--speed", "0"]);
  const t = server.token;
  const wrong = t.replace(/^./, c => (c === "0" ? "1" : "0"));
  const cases = [
    ["no token", {path: "/api/state"}, 403],
    ["no token on the page", {path: "/"}, 403],
    ["no token on the events", {path: "/api/events"}, 403],
    ["a wrong token", {path: `/api/state?token=${wrong}`}, 403],
    ["a shorter token", {path: `/api/state?token=${t.slice(0, 10)}`}, 403],
    ["another host name", {path: `/api/state?token=${t}`, headers: {Host: `evil.example:${server.port}`}}, 403],
    ["a POST with the token in the address only",
     {method: "POST", path: `/api/stop?token=${t}`}, 403],
    ["a PUT", {method: "PUT", path: "/api/stop", headers: {"X-Zuno-Token": t}}, 405],
    ["the page with its token", {path: `/?token=${t}`}, 200],
    ["the state with the header", {path: "/api/state", headers: {"X-Zuno-Token": t}}, 200],
    ["a path out of the page's files", {path: `/static/../../Serve.cpp?token=${t}`}, 404],
  ];
  for (const [name, req, status] of cases) {
    const res = await request(server, req);
    assert.equal(res.status, status, `${name}: ${res.text.slice(0, 200)}`);
  }
  // The refused change did nothing, and a malformed one is the page's fault.
  const bad = await request(server, {method: "POST", path: "/api/action", headers: {"X-Zuno-Token": t},
                                     body: JSON.stringify({module: "ZUNOTempScan", action: "edit", control: "NoSuchControl", value: "1"})});
  assert.equal(bad.status, 400);
  const run = await request(server, {method: "POST", path: "/api/run", headers: {"X-Zuno-Token": t},
                                     body: JSON.stringify({module: "ZUNOTempScan", samples: [{name: "A", concentration: 1e400, type: 1}]})});
  assert.equal(run.status, 400, "a concentration that JSON cannot hold as a finite number");
  assert.equal(fs.existsSync(path.join(server.out, "runs")) && fs.readdirSync(path.join(server.out, "runs")).length, 0);
  await server.finish();
});

test("a 3D method edited on the page is stored, and a two-sample run is watched and stopped", async () => {
  const server = await serve("scan3d", ["ZUNOScan3D", "ZUNOTempScan", "--speed", "30"]);
  const page = await open(server);
  await module(page, "ZUNOScan3D");
  // The details: the instrument panel shows, and its settings take what the user changes.
  let before = await drawn(page);
  await page.click('[data-control="QVPShowDetails"]');
  await redrawn(page, before);
  assert.ok(await page.isVisible('[data-control="UCZUNO"]'));
  assert.equal(await page.inputValue('[data-setting="Slit"]'), "2");
  for (const [wl, shown] of [["450", "450.0"], ["2000", "450.0"]]) {
    before = await drawn(page);
    await page.locator('[data-setting="Wl"]').fill(wl);
    await page.locator('[data-setting="Wl"]').press("Tab");
    await redrawn(page, before);
    assert.equal(await page.inputValue('[data-setting="Wl"]'), shown, wl);
  }
  assert.match(await page.textContent("#note"), /Wl/);
  await page.evaluate(() => { document.querySelector("#note").hidden = true; });
  before = await drawn(page);
  await page.click('[data-control="QVPHideDetails"]');
  await redrawn(page, before);
  assert.ok(!(await page.isVisible('[data-control="UCZUNO"]')));

  // A value the entry cannot take is refused as the module refuses it, and the page says so.
  await page.locator('[data-field="QVEWLStep"]').fill("ten");
  await page.locator('[data-field="QVEWLStep"]').press("Enter");
  await page.waitForSelector("#note:not([hidden])");
  assert.match(await page.textContent("#note"), /QVEWLStep/);
  assert.equal(await type(page, "QVEWLHigh", "600"), "600");
  assert.equal(await type(page, "QVEWLLow", "300"), "300");
  assert.equal(await type(page, "QVEWLStep", "5"), "5.0");
  before = await drawn(page);
  await page.selectOption('[data-field="QVEOrdinate"]', "A");
  await redrawn(page, before);
  assert.equal(await page.inputValue('[data-field="QVEOrdinate"]'), "A");
  // The region grid: a second region typed into its cells.
  before = await drawn(page);
  await page.click('[data-control="QVPModScan(1)"]');
  await redrawn(page, before);
  await page.waitForFunction(() => document.querySelectorAll('[data-control="QVSScan"] tbody tr').length === 2);
  for (const [col, value] of [[1, "150"], [2, "240"], [3, "30"]]) {
    await page.dblclick(`[data-control="QVSScan"] td[data-cell="${col},2"]`);
    await page.locator('[data-control="QVSScan"] .cell-input').fill(value);
    await page.locator('[data-control="QVSScan"] .cell-input').press("Enter");
    await page.waitForFunction(([c, v]) => {
      const td = document.querySelector(`[data-control="QVSScan"] td[data-cell="${c},2"]`);
      return td && td.textContent.startsWith(v);
    }, [col, value]);
  }
  // The popup of the setup panel, with Copy Method onto the browser's clipboard.
  const box = await page.locator('[data-control="PnlSetupScan1"]').boundingBox();
  await page.mouse.click(box.x + box.width - 8, box.y + box.height - 8, {button: "right"});
  await page.click('#popup button[data-item="mnuCopyMethod"]');
  await page.waitForFunction(() => (document.body.dataset.clipboard || "").length > 0);
  const copied = await page.evaluate(() => navigator.clipboard.readText());
  assert.match(copied, /600/);
  await page.evaluate(() => { document.querySelector("#note").hidden = true; });
  await page.screenshot({path: path.join(screenshots, "web-setup-page.png")});


  // Stored: the download is the method file the workbench reads back.
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#method-save")]);
  const stored = path.join(server.out, "edited-method.json");
  await download.saveAs(stored);
  const method = JSON.parse(fs.readFileSync(stored, "utf8"));
  const text = JSON.stringify(method);
  for (const value of ["600", "300", "240"]) assert.ok(text.includes(value), `${value} in the method`);
  // ... and loads back through the upload, over a page edited since.
  assert.equal(await type(page, "QVEWLHigh", "550"), "550");
  before = await drawn(page);
  await page.setInputFiles("#method-load", stored);
  await redrawn(page, before);
  assert.match(await page.textContent("#note"), /LoadMethod: code 0/);
  assert.equal(await page.inputValue('[data-field="QVEWLHigh"]'), "600");
  // A file that is no method is refused by the method reader, and the page stays as it was.
  const garbage = path.join(server.out, "garbage.json");
  fs.writeFileSync(garbage, '{"format": "something else"');
  await page.setInputFiles("#method-load", garbage);
  await page.waitForFunction(() => /the uploaded method/.test(document.querySelector("#note").textContent));
  assert.equal(await page.inputValue('[data-field="QVEWLHigh"]'), "600");

  await samples(page, [["Sample A", "40", 1], ["Sample B", "80", 1]]);
  // Every curve the live graph shows while it grows, as the user watching it sees them.
  await page.evaluate(() => {
    window.seen = new Set();
    const graph = document.querySelector("#live-graph");
    new MutationObserver(() => {
      for (const th of graph.querySelectorAll(".u-legend .u-series th")) window.seen.add(th.textContent.trim());
    }).observe(graph, {childList: true, subtree: true});
  });
  await page.click("#run-start");
  await page.waitForSelector("body.running");
  await page.waitForFunction(() => document.querySelector("#status-progress").textContent.includes("sample"));
  // Both samples reach the graph; the user stops during the second.
  await page.waitForFunction(() => [...window.seen].some(n => n.startsWith("Sample B")), null, {timeout: 120_000});
  await page.click("#run-stop");
  const ended = await runEnded(page);
  assert.ok(ended.folder, ended.text);
  assert.match(ended.text, /stopped by the user/);
  const seen = await page.evaluate(() => [...window.seen]);
  assert.ok(seen.some(n => n.startsWith("Sample A")), seen.join(", "));
  const folder = path.join(server.out, "runs", ended.folder);
  for (const f of ["ZUNOScan3D-method.json", "ZUNOScan3D-data.sqlite", "ZUNOScan3D-table.txt"])
    assert.ok(fs.existsSync(path.join(folder, f)), f);

  // The result page, and the run among the earlier ones, opened again.
  await showPage(page, 2);
  await page.waitForFunction(() => document.querySelector('[data-control="QVGResult"]') &&
                                   document.querySelector('[data-control="QVGResult"]').style.display !== "none");
  await page.evaluate(() => { document.querySelector("#note").hidden = true; });
  await page.screenshot({path: path.join(screenshots, "web-result-page.png")});
  // The views' own popups switch between graph and table.
  const views = [["QVGResult", "Table", "QVSResult"], ["QVSResult", "Graph", "QVGResult"]];
  for (const [from, command, to] of views) {
    await page.click(`[data-control="${from}"]`, {button: "right"});
    await page.click(`#popup button:text-is("${command}")`);
    await page.waitForSelector(`[data-control="${to}"]`, {state: "visible"});
    await page.waitForSelector(`[data-control="${from}"]`, {state: "hidden"});
  }
  // Showing an earlier run reads only: the method being edited stays, and no folder is made.
  await showPage(page, 1);
  await page.waitForSelector('[data-field="QVEWLHigh"]', {state: "visible"});
  assert.equal(await type(page, "QVEWLHigh", "550"), "550");
  const runsBefore = fs.readdirSync(path.join(server.out, "runs")).sort();
  await page.click("#runs-open");
  await page.click(`#runs-list tr:has-text("${ended.folder}") button`);
  await page.waitForSelector("#note:not([hidden])");
  assert.match(await page.textContent("#note"), new RegExp(`${ended.folder} shown`));
  assert.deepEqual(fs.readdirSync(path.join(server.out, "runs")).sort(), runsBefore);
  await showPage(page, 1);
  await page.waitForSelector('[data-field="QVEWLHigh"]', {state: "visible"});
  assert.equal(await page.inputValue('[data-field="QVEWLHigh"]'), "550");
  assert.deepEqual(page.problems, []);
  await page.context().close();
  await server.finish();
});

test("a melting run with autozero asks about the expired baseline in a dialog, and a longer one is aborted", async () => {
  const server = await serve("melting", ["ZUNOTempScan", "--speed", "600", "--config", "MaxBaseValid=5 n"]);
  const page = await open(server);
  // The page is laid out by the module again for a smaller window.
  const wide = await page.evaluate(() => document.querySelector("#page").style.width);
  await page.setViewportSize({width: 1000, height: 700});
  await page.waitForFunction(w => document.querySelector("#page").style.width !== w, wide);
  await page.waitForSelector("body:not([data-fitting])");
  const narrow = await page.evaluate(() => parseFloat(document.querySelector("#page").style.width));
  assert.ok(narrow < parseFloat(wide), `${narrow} < ${wide}`);
  assert.equal(await type(page, "QVETempEnd", "30"), "30.0");
  const before = await drawn(page);
  await page.selectOption('[data-field="QVEOrdinate"]', "A");
  await redrawn(page, before);
  await samples(page, [["DNA 1", "50", 1], ["DNA 2", "100", 1]]);
  await page.click("#run-start");
  // The first sample's baseline is older than five minutes when the second begins.
  await page.waitForSelector("#question[open]", {timeout: 120_000});
  assert.match(await page.textContent("#question-text"), /re-measure the baseline/);
  await page.click("#question-yes");
  const ended = await runEnded(page);
  assert.equal(ended.code, "0", ended.text);
  const log = await page.textContent("#log");
  assert.equal((log.match(/MeasureCorrection code 0/g) || []).length, 2, log);
  const names = await legend(page);
  assert.ok(names.some(n => n.includes("DNA 2")), names.join(", "));
  // The evaluation `run` makes: its files in the run folder, its table on the page, and every
  // file of the run to download.
  const melted = path.join(server.out, "runs", ended.folder);
  assert.ok(fs.existsSync(path.join(melted, "ZUNOTempScan-results.csv")), fs.readdirSync(melted).join(" "));
  assert.match(await page.textContent("#results-text"), /DNA 2/);
  await page.waitForSelector('#run-files button[data-file="ZUNOTempScan-results.csv"]');
  const [csv] = await Promise.all([page.waitForEvent("download"),
                                   page.click('#run-files button[data-file="ZUNOTempScan-results.csv"]')]);
  assert.equal(fs.readFileSync(await csv.path(), "utf8"),
               fs.readFileSync(path.join(melted, "ZUNOTempScan-results.csv"), "utf8"));

  // A longer melt is aborted: the run ends and keeps what it measured.
  assert.equal(await type(page, "QVETempEnd", "60"), "60.0");
  await samples(page, [["DNA 3", "50", 1]]);
  await page.evaluate(() => {
    window.firstHeads = null;
    const box = document.querySelector("#live-table");
    new MutationObserver(() => {
      const ths = [...box.querySelectorAll("th")].map(th => th.textContent);
      if (!window.firstHeads && ths.length && document.body.classList.contains("running")) window.firstHeads = ths;
    }).observe(box, {childList: true, subtree: true});
  });
  await page.click("#run-start");
  await page.waitForFunction(() => /point [1-9]/.test(document.querySelector("#status-progress").textContent));
  // The second run's live table is this run's from the first one shown, and the bar shows its
  // progress.
  await page.waitForFunction(() => window.firstHeads && window.firstHeads.length > 0);
  const heads = await page.evaluate(() => window.firstHeads);
  assert.ok(heads.some(h => h.includes("DNA 3")), heads.join(", "));
  assert.ok(await page.evaluate(() => document.querySelector("#run-progress").value > 0));
  await page.click("#run-abort");
  const aborted = await runEnded(page);
  assert.match(aborted.text, /\(aborted by the user\)/);
  assert.doesNotMatch(aborted.text, /code \d/);
  assert.ok(aborted.folder, aborted.text);
  assert.ok(fs.existsSync(path.join(server.out, "runs", aborted.folder, "ZUNOTempScan-data.sqlite")));
  // A small window leaves the module's page its room, and nothing runs off to the side.
  await page.setViewportSize({width: 800, height: 600});
  await page.waitForSelector("body:not([data-fitting])");
  const room = await page.evaluate(() => ({page: document.querySelector("#page-area").clientWidth,
                                           overflow: document.documentElement.scrollWidth}));
  assert.ok(room.page >= 500 && room.overflow <= 800, JSON.stringify(room));
  assert.deepEqual(page.problems, []);
  await page.context().close();
  await server.finish();
});

test("the German page writes and reads numbers with the decimal comma", async () => {
  const server = await serve("german", ["ZUNOTempScan", "--speed", "0", "--language", "de"]);
  const page = await open(server);
  assert.equal(await page.inputValue('[data-field="QVETempStart"]'), "25,0");
  // Slit and WL show what a run will use, not an empty invalid field.
  assert.equal(await page.inputValue('[data-field="QVEWL"]'), "500");
  assert.equal(await page.$$eval('[data-field="QVESlit"].invalid, [data-field="QVEWL"].invalid', f => f.length), 0);
  assert.equal(await type(page, "QVETempStep", "0,5"), "0,5");
  assert.equal(await type(page, "QVETempEnd", "27"), "27,0");
  await samples(page, [["Probe", "50", 1]]);
  await page.click("#run-start");
  const ended = await runEnded(page);
  assert.equal(ended.code, "0", ended.text);
  const ticks = (await page.getAttribute("#live-graph", "data-ticks")).split("|");
  assert.ok(ticks.some(t => /^\d+,\d+$/.test(t)), ticks.join(" "));
  assert.ok(!ticks.some(t => /\d\.\d/.test(t)), ticks.join(" "));
  const cells = await page.$$eval("#live-table td", tds => tds.map(t => t.textContent));
  assert.ok(cells.includes("26,5"), cells.join(" "));
  // The page's own controls speak German too.
  assert.equal((await page.textContent("#run-start")).trim(), "Start");
  assert.deepEqual(await page.$$eval("#samples thead th", ths => ths.map(th => th.textContent).slice(0, 2)),
                   ["Probe", "Konz. [%]"]);
  assert.match(await page.textContent("#run-result"), /^Ergebnisse in /);
  assert.equal((await page.textContent("#run-abort")).trim(), "Abbrechen");
  await page.evaluate(() => { document.querySelector("#note").hidden = true; });
  await page.screenshot({path: path.join(screenshots, "web-german-page.png")});
  // The graph is read point by point under the cursor, and zoomed by dragging.
  const plot = await page.locator("#live-graph .u-over").boundingBox();
  await page.mouse.move(plot.x + plot.width * 0.5, plot.y + plot.height * 0.5);
  await page.waitForFunction(() => [...document.querySelectorAll("#live-graph .u-legend td.u-value")]
    .some(td => /\d,\d/.test(td.textContent)));
  const span = () => page.evaluate(() => { const s = document.querySelector("#live-graph").plot.scales.x; return s.max - s.min; });
  const wide = await span();
  await page.mouse.move(plot.x + plot.width * 0.3, plot.y + plot.height * 0.5);
  await page.mouse.down();
  await page.mouse.move(plot.x + plot.width * 0.6, plot.y + plot.height * 0.6, {steps: 5});
  await page.mouse.up();
  await page.waitForFunction(w => { const s = document.querySelector("#live-graph").plot.scales.x; return s.max - s.min < w * 0.8; }, wide);
  // A curve of a single point is seen as a dot.
  const inked = await page.evaluate(async () => {
    const el = document.createElement("div");
    el.style.cssText = "position:fixed;left:0;top:0;width:300px;height:200px";
    document.body.append(el);
    const axis = {caption: "x", unit: "", format: "0.0", min: 0, max: 2};
    const p = ZunoChart.draw(el, {axes: [axis, {...axis, caption: "y"}], curves: [{name: "one", x: [1], y: [1]}]}, ",");
    await new Promise(resolve => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const canvas = el.querySelector("canvas");
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let coloured = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i + 3] > 0 && pixels[i + 2] > pixels[i] + 60) coloured++;
    p.destroy();
    el.remove();
    return coloured;
  });
  assert.ok(inked > 0, "the single point is drawn");
  assert.deepEqual(page.problems, []);
  await page.context().close();

  // The command line, given the method the page stored and the same sample, stores the same.
  const folder = path.join(server.out, "runs", ended.folder);
  const cli = path.join(server.out, "cli");
  await new Promise((resolve, reject) => {
    const c = spawn(workbench, ["run", "ZUNOTempScan", "--method", path.join(folder, "ZUNOTempScan-method.json"),
                                "--sample", "Probe:50:1", "--language", "de", "--out", cli, "--no-analysis"],
                    {stdio: "ignore", env: {...process.env, ZUNO_REGISTRY: path.join(server.out, "registry")}});
    c.on("exit", code => (code === 0 ? resolve() : reject(new Error(`run ended with ${code}`))));
  });
  const [cliRun] = fs.readdirSync(cli);
  for (const file of ["ZUNOTempScan-table.txt", "ZUNOTempScan-method.json"])
    assert.equal(fs.readFileSync(path.join(cli, cliRun, file), "utf8"),
                 fs.readFileSync(path.join(folder, file), "utf8"), file);
  await server.finish();
});

test("a page opened during a run shows all of it, many tabs stay usable, and nothing is edited while it goes", async () => {
  const server = await serve("tabs", ["ZUNOScan3D", "--speed", "30"]);
  const page = await open(server);
  await module(page, "ZUNOScan3D");
  assert.equal(await type(page, "QVEWLHigh", "600"), "600");
  assert.equal(await type(page, "QVEWLLow", "300"), "300");
  assert.equal(await type(page, "QVEWLStep", "5"), "5.0");
  await samples(page, [["Sample A", "40", 1], ["Sample B", "80", 1]]);
  await page.click("#run-start");
  await page.waitForSelector("body.running");
  await page.waitForFunction(() => Number(document.querySelector("#live-graph").dataset.points || 0) > 0);
  // The page shows that its entries take nothing now, as the server refuses them.
  await page.waitForSelector('[data-field="QVEWLHigh"]:disabled');
  const refused = await request(server, {method: "POST", path: "/api/action", headers: {"X-Zuno-Token": server.token},
    body: JSON.stringify({module: "ZUNOScan3D", action: "edit", control: "QVEWLHigh", value: "500"})});
  assert.equal(refused.status, 409);

  // Seven more tabs of the same browser, opened during the run: each is usable and shows the
  // run as the first one does.
  const tabs = [];
  for (let i = 0; i < 7; ++i) {
    const tab = await page.context().newPage();
    tab.setDefaultTimeout(bound);
    await tab.goto(server.url);
    await tab.waitForSelector("body.ready.live.running");
    tabs.push(tab);
  }
  const late = tabs[tabs.length - 1];
  await late.waitForFunction(() => Number(document.querySelector("#live-graph").dataset.points || 0) > 0);
  assert.equal(await late.getAttribute('#modules button[aria-pressed="true"]', "data-module"), "ZUNOScan3D");
  assert.deepEqual(await late.$$eval("#samples .s-name", inputs => inputs.map(i => i.value)), ["Sample A", "Sample B"]);
  assert.ok(await late.isDisabled('[data-field="QVEWLHigh"]'));
  // The tab still acts: it asks the server and draws what comes back.
  const before = await drawn(late);
  await late.click('#pages button[data-page="1"]');
  await late.waitForFunction(n => Number(document.body.dataset.renders || 0) > n || document.querySelector("#note:not([hidden])"), before);

  await page.waitForFunction(() => /sample 2/.test(document.querySelector("#status-progress").textContent), null, {timeout: 120_000});
  await page.click("#run-stop");
  const ended = await runEnded(page);
  assert.ok(ended.folder, ended.text);
  await runEnded(late);
  // The late tab holds every point the first one does: what it loaded and what followed.
  const points = p => p.evaluate(() => document.querySelector("#live-graph").dataset.points);
  assert.equal(await points(late), await points(page));
  assert.equal(await late.textContent("#run-result"), await page.textContent("#run-result"));
  // Reopened after the run, a tab shows how it ended.
  const again = await page.context().newPage();
  await again.goto(server.url);
  await again.waitForSelector("body.ready.live");
  assert.equal(await again.textContent("#run-result"), await page.textContent("#run-result"));
  for (const p of [page, ...tabs, again]) assert.deepEqual(p.problems || [], []);
  await page.context().close();
  await server.finish();
});
