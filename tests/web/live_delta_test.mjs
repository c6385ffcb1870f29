// The live delta as everyone downstream of the car sees it. velmora-sim drives laps fifteen times faster
// than life on a virtual X server of its own; velmora-cli serve -> velmora-cli web --interval 50 with a
// stream viewer reading every message, and velmora-cli publish --interval 50 to a Mosquitto broker read by
// mosquitto_sub. At each line both carry a final delta equal to the lap time minus the session's best
// earlier lap within 10 ms, and through each lap a finite delta without a jump; the page shows it signed
// and coloured. Everything on 127.0.0.1.
// Usage: node --experimental-websocket live_delta_test.mjs VELMORA_SIM VELMORA_CLI PACKAGES_FOLDER ARTEFACT_FOLDER
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir, userInfo } from "node:os";
import path from "node:path";
import { checks, freePort, launchBrowser, portOf, start, startXServer, stopAll, waitFor, within } from "./browser/harness.mjs";

const [simPath, cliPath, packagesFolder, artefactFolder] = process.argv.slice(2);
const { counts, check } = checks();
const children = [];
const scratch = mkdtempSync(path.join(tmpdir(), "velmora-delta-"));
const LAPS = 6;  // lap 1 leaves the pit box and cannot serve: lines 3 to 6 have a reference

function track(handle) {
  children.push(handle.child);
  return handle;
}


const xServer = () => startXServer(children);

// A car's state as a subscriber keeps it, message by message; `lines` gets what it held as each lap
// ended (the first message with the new lap count), `through` every delta within a lap.
function follower() {
  const car = { state: {}, lines: new Map(), through: [] };
  car.take = (values, full) => {
    if (full) car.state = {};
    const lapBefore = car.state.lap;
    Object.assign(car.state, values);
    const { lap, delta_s: delta, predicted_lap_s: predicted } = car.state;
    if (typeof lap === "number" && typeof lapBefore === "number" && lap === lapBefore + 1) {
      car.lines.set(lap, { delta, predicted });
    } else if (typeof lap === "number" && "delta_s" in values) {
      car.through.push({ lap, delta });
    }
  };
  car.lapTime = (lap) => (Array.isArray(car.state["L" + lap]) ? car.state["L" + lap][1] : undefined);
  return car;
}

// At each line with a reference: the final delta is the lap time minus the reference, which is an earlier
// lap's time within 10 ms and never slower than the reference before (a new best takes its place; a lap
// the reference rule refuses, such as the one out of the pit box, does not); the predicted lap is the lap
// time. Through the laps: finite, and no step larger than a poll's worth of driving can make.
function judge(who, car) {
  let reference;
  let judged = 0;
  const earlier = typeof car.lapTime(1) === "number" ? [car.lapTime(1)] : [];
  for (let lap = 2; lap <= LAPS; ++lap) {
    const line = car.lines.get(lap);
    const time = car.lapTime(lap);
    if (!line || typeof time !== "number") {
      check(`${who}: line ${lap} seen with its lap time`, false, JSON.stringify({ line, time }));
      continue;
    }
    if (typeof line.delta !== "number") {
      // Nothing to measure against: only before the first lap that can serve.
      check(`${who}: line ${lap} has no reference yet`, reference === undefined, JSON.stringify(line));
      earlier.push(time);
      continue;
    }
    const measuredAgainst = time - line.delta;
    const anEarlierLap = earlier.some((other) => Math.abs(other - measuredAgainst) < 0.010);
    const noWorse = reference === undefined || measuredAgainst <= reference + 0.010;
    check(`${who}: line ${lap}: delta ${line.delta} = ${time} - ${measuredAgainst.toFixed(3)}, ` +
          `an earlier lap (${earlier.join(", ")}), predicted ${line.predicted}`,
          anEarlierLap && noWorse && Math.abs(line.predicted - time) < 0.010, JSON.stringify(line));
    reference = measuredAgainst;
    earlier.push(time);
    ++judged;
  }
  check(`${who}: at least three lines with a delta (${judged})`, judged >= 3);
  // Smooth through the laps driven as the reference was, within 2 s: a lap with a pit stop or a slow
  // stretch rightly gains a second for each second the car stands.
  let largest = 0;
  let previous;
  let finite = true;
  let steps = 0;
  for (const { lap, delta } of car.through) {
    const final = car.lines.get(lap + 1)?.delta;
    if (delta === null || delta === undefined || typeof final !== "number" || Math.abs(final) > 2) {
      previous = undefined;
      continue;
    }
    finite = finite && Number.isFinite(delta);
    if (previous && previous.lap === lap) {
      largest = Math.max(largest, Math.abs(delta - previous.delta));
      ++steps;
    }
    previous = { lap, delta };
  }
  check(`${who}: the delta is finite through the clean laps and moves at most 0.25 s a message ` +
        `(${steps} steps, largest ${largest.toFixed(3)} s)`, finite && steps > 100 && largest < 0.25);
}

let browser;
try {
  const display = await xServer();
  const env = { ...process.env, DISPLAY: display };
  const sim = track(start(simPath, ["--time-scale", "15"], { env }));
  const ready = await sim.next();
  if (!ready.startsWith("ready")) throw new Error(`velmora-sim: ${ready}`);

  const brokerPort = await freePort();
  writeFileSync(path.join(scratch, "mosquitto.conf"),
                [`user ${userInfo().username}`, `listener ${brokerPort} 127.0.0.1`, "allow_anonymous true", ""].join("\n"));
  const broker = track(start("mosquitto", ["-c", path.join(scratch, "mosquitto.conf")]));
  if ((await within(5000, () => broker.err.includes("listen socket on port " + brokerPort))) < 0) {
    throw new Error(`mosquitto did not start: ${broker.err}`);
  }
  const sub = track(start("mosquitto_sub", ["-h", "127.0.0.1", "-p", String(brokerPort), "-v", "-t", "velmora/#"]));
  const published = follower();
  (async () => {
    for (;;) {
      let line;
      try {
        line = await sub.next(600000);
      } catch {
        return;
      }
      const [topic, ...rest] = line.split(" ");
      if (topic === "velmora/car/state" || topic === "velmora/car/delta") {
        published.take(JSON.parse(rest.join(" ")).v, topic.endsWith("state"));
      }
    }
  })();

  const serve = track(start(cliPath, ["serve", "--port", "0", "--bind", "127.0.0.1", "--trace-log",
                                      path.join(scratch, "protocole.txt")], { env }));
  const servePort = await portOf(serve);
  const web = track(start(cliPath, ["web", "--from", `127.0.0.1:${servePort}`, "--http", "0", "--interval", "50"]));
  const webPort = await portOf(web);
  const publisher = track(start(cliPath, ["publish", "--broker", `mqtt://127.0.0.1:${brokerPort}`, "--car", "car",
                                          "--interval", "50"], { env }));
  check("the publisher publishes", (await publisher.next()) === "publishing velmora/car");

  const relayed = follower();
  const socket = new WebSocket(`ws://127.0.0.1:${webPort}/stream`);
  socket.onmessage = (event) => {
    const message = JSON.parse(event.data);
    relayed.take(message.v, message.full === 1);
  };

  const done = await within(LAPS * 20000, () => relayed.lines.has(LAPS + 1) && published.lines.has(LAPS + 1));
  check(`${LAPS} laps driven and seen by both (${done} ms)`, done >= 0,
        `(relay at lap ${relayed.state.lap}, league at lap ${published.state.lap})`);
  judge("relay", relayed);
  judge("league", published);
  check("both say what the delta measures against",
        relayed.state.reference === "session_best" && published.state.reference === "session_best");

  // The page shows the same delta, signed with three decimals, green when faster and red when slower.
  browser = await launchBrowser(packagesFolder, path.join(scratch, "profile"));
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(`http://127.0.0.1:${webPort}/`, { waitUntil: "load" });
  const shown = await waitFor(page, () => /^[+-]\d+\.\d{3}$/.test(document.getElementById("delta_s")?.textContent),
                              undefined, 10000);
  const readout = await page.$eval("#delta_s", (element) => ({
    text: element.textContent, colour: getComputedStyle(element).color,
    predicted: document.getElementById("predicted_lap_s").textContent }));
  const value = Number(readout.text);
  const colour = value < 0 ? "rgb(46, 204, 113)" : value > 0 ? "rgb(255, 92, 92)" : readout.colour;
  check(`the page shows the delta ${readout.text} in ${readout.colour}, predicted ${readout.predicted}`,
        shown >= 0 && readout.colour === colour && /^\d+:\d\d\.\d{3}$/.test(readout.predicted));

  // Every column of the laps' table shows whole at 1280 px: the Fuel column ends inside its card.
  const edges = await page.evaluate(() => ({
    fuel: document.querySelector("#laps tr td:last-child")?.getBoundingClientRect().right,
    card: document.querySelector(".race").getBoundingClientRect().right,
    viewport: document.documentElement.clientWidth }));
  check(`the Fuel column ends at ${edges.fuel} px, inside its card (${edges.card}) and the page (${edges.viewport})`,
        edges.fuel > 0 && edges.fuel <= edges.card && edges.card <= edges.viewport);
  await page.screenshot({ path: path.join(artefactFolder, "pit_wall_delta.png") });
  socket.close();
} catch (error) {
  check("the test ran to its end", false, error.stack);
} finally {
  if (browser) await browser.close();
  await stopAll(children);
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`${counts.passed} passed, ${counts.failed} failed`);
process.exit(counts.failed === 0 && counts.passed > 0 ? 0 : 1);
