// Benchmark (not a test): the processor time the web page costs in headless
// Chromium (WebGL on SwiftShader, which draws on the processor too), in four
// states: at the browser's full rate, capped at 30 frames a second
// (?fps=30), paused by a host (Wallpaper Engine's setPaused(true)) and
// hidden (the page told it is hidden, as a covered window or another tab
// is).  Each state runs in a fresh browser, the states taken in turn several
// times so that a change of the machine's load moves them alike; prints
// every run, the medians and the load average.
//
//   node bench/web_cpu.mjs PAGE [SECONDS] [--runs N] [--size WxH]
//
// Processor use is the user and system time of the browser's processes
// (all of them: browser, renderer, GPU) over the measured seconds, as a
// share of one core, from /proc; the frames are the page's presented
// frames.  An idle page costs what the browser's own machinery costs.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, openPage, presented, sleep } from '../tests/web/browser.mjs';

function usage(message) {
    if (message) console.error(`web_cpu: ${message}`);
    console.error('usage: node bench/web_cpu.mjs SHELLWAVE_HTML [SECONDS] [--runs N] [--size WxH]');
    process.exit(2);
}

const positional = [];
let runs = 3, width = 1280, height = 720;
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${argv[i]} needs a value`));
    if (argv[i] === '--runs') runs = Number(value());
    else if (argv[i] === '--size') [width, height] = value().split('x').map(Number);
    else if (argv[i].startsWith('--')) usage(`unknown option ${argv[i]}`);
    else positional.push(argv[i]);
}
const [page, seconds = '8'] = positional;
if (!page) usage();
if (!(runs >= 1) || !(width >= 1) || !(height >= 1)) usage('bad --runs or --size');
const url = pathToFileURL(path.resolve(page)).href;

// Clock ticks of user and system time of pid and every process below it.
const TICKS_PER_SECOND = 100;
function treeTicks(root) {
    const parents = new Map(), ticks = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
            parents.set(Number(entry), Number(fields[1]));
            ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
        } catch { /* the process has ended */ }
    }
    let sum = 0;
    for (const [pid, count] of ticks) {
        for (let p = pid; p > 1; p = parents.get(p) ?? 0)
            if (p === root) { sum += count; break; }
    }
    return sum;
}

const STATES = {
    'full rate': { query: '', act: null },
    'capped at 30': { query: '?fps=30', act: null },
    paused: { query: '', act: () => window.wallpaperPropertyListener.setPaused(true) },
    hidden: {
        query: '', act: () => {
            Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
            Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
            document.dispatchEvent(new Event('visibilitychange'));
        },
    },
};

async function measure(state) {
    const browser = await launch();
    try {
        const tab = await openPage(browser, { width, height });
        await tab.goto(url + state.query);
        const count = () => presented(tab);
        while ((await count()) < 30) await sleep(50);
        if (state.act) await tab.evaluate(`(${state.act})()`);
        await sleep(1000);
        const pid = browser.process().pid;
        const frames0 = await count(), ticks0 = treeTicks(pid), t0 = performance.now();
        await sleep(1000 * Number(seconds));
        const frames = (await count()) - frames0, ticks = treeTicks(pid) - ticks0;
        const elapsed = (performance.now() - t0) / 1000;
        return { cpu: ticks / TICKS_PER_SECOND / elapsed, fps: frames / elapsed };
    } finally {
        await browser.close();
    }
}

const median = (list) => {
    const sorted = [...list].sort((a, b) => a - b), mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');

console.log(`${os.cpus().length} cores, load average ${load()}; ${runs} runs of ${seconds} s per state at ${width}x${height}`);
const results = Object.fromEntries(Object.keys(STATES).map((name) => [name, []]));
for (let run = 1; run <= runs; run++) {
    const line = [];
    for (const [name, state] of Object.entries(STATES)) {
        const r = await measure(state);
        results[name].push(r);
        line.push(`${name} ${(100 * r.cpu).toFixed(0)} % at ${r.fps.toFixed(1)} frames/s`);
    }
    console.log(`run ${run}: ${line.join(', ')}`);
}
console.log(`load average ${load()}`);
for (const [name, list] of Object.entries(results))
    console.log(`${name}: median ${(100 * median(list.map((r) => r.cpu))).toFixed(0)} % of one core, ` +
        `${median(list.map((r) => r.fps)).toFixed(1)} frames/s`);
