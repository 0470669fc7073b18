// Benchmark (not a test): frames per second of the web page in headless
// Chromium at 1280x720, beside shellwave-render's rate on Mesa at the same
// size with one job, taken alternately several times so that a change of
// the machine's load moves both alike; prints every run, the medians and
// the load average.
//
//   node bench/web_rate.mjs PAGE LINUX_BUILD [SECONDS] [options]
//     --runs N            page and native runs, alternating (default 5)
//     --size WxH          the window and the native frame (default 1280x720)
//     --rasteriser NAME   WebGL's rasteriser in the browser: swiftshader
//                         (Chromium's own, the default there without a GPU)
//                         or llvmpipe (Mesa's, the native renderer's, through
//                         ANGLE's OpenGL ES backend), or both, each in
//                         turn (the default)
//     --flag ARG          one more Chromium switch (repeatable)
//
// The browser's frame-rate limit and vsync are off, so the page runs as fast
// as it can compose and present; the page counts its presented frames.
// Headless Chromium reads every presented frame back from the rasteriser,
// as shellwave-render --bench reads back each of its frames.
import { execFileSync } from 'node:child_process';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, openPage, sleep } from '../tests/web/browser.mjs';

function usage(message) {
    if (message) console.error(`web_rate: ${message}`);
    console.error('usage: node bench/web_rate.mjs SHELLWAVE_HTML LINUX_BUILD [SECONDS] [--runs N] ' +
        '[--size WxH] [--rasteriser swiftshader|llvmpipe|both] [--flag ARG]...');
    process.exit(2);
}

const positional = [], flags = [];
let runs = 5, width = 1280, height = 720, rasteriser = 'both';
const argv = process.argv.slice(2);
for (let i = 0; i < argv.length; i++) {
    const value = () => (i + 1 < argv.length ? argv[++i] : usage(`${argv[i]} needs a value`));
    if (argv[i] === '--runs') runs = Number(value());
    else if (argv[i] === '--size') [width, height] = value().split('x').map(Number);
    else if (argv[i] === '--rasteriser') rasteriser = value();
    else if (argv[i] === '--flag') flags.push(value());
    else if (argv[i].startsWith('--')) usage(`unknown option ${argv[i]}`);
    else positional.push(argv[i]);
}
const [page, linux, seconds = '10'] = positional;
if (!page || !linux) usage();
if (!(runs >= 1) || !(width >= 1) || !(height >= 1)) usage('bad --runs or --size');
const rasterisers = { swiftshader: [], llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'] };
const chosen = rasteriser === 'both' ? Object.keys(rasterisers) : [rasteriser];
if (!chosen.every((name) => name in rasterisers)) usage(`no rasteriser ${rasteriser}`);

async function pageRate(name) {
    // The last of two equal switches is the one Chromium takes.
    const browser = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync',
        ...rasterisers[name], ...flags]);
    try {
        const tab = await openPage(browser, { width, height });
        await tab.goto(pathToFileURL(path.resolve(page)).href);
        const count = () => tab.evaluate(() => (window.Module && Module.page ? Module.page.presented : 0));
        while ((await count()) < 30) await sleep(50);
        const renderer = await tab.evaluate(() => {
            const gl = document.createElement('canvas').getContext('webgl');
            const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
            return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'unknown';
        });
        const size = await tab.evaluate(() => [Module.canvas.width, Module.canvas.height]);
        const start = await count(), t0 = performance.now();
        await sleep(1000 * Number(seconds));
        const frames = (await count()) - start, elapsed = (performance.now() - t0) / 1000;
        return { fps: frames / elapsed, size, renderer };
    } finally {
        await browser.close();
    }
}

function nativeRate() {
    const out = execFileSync(path.join(linux, 'shellwave-render'),
        ['--data', path.join(linux, 'data'), '--bench', '--size', `${width}x${height}`, '--jobs', '1'],
        { encoding: 'utf8' });
    const match = out.match(/([0-9.]+) frames\/s/);
    if (!match) throw new Error(`no rate in shellwave-render's output:\n${out}`);
    return Number(match[1]);
}

const median = (list) => {
    const sorted = [...list].sort((a, b) => a - b), mid = sorted.length >> 1;
    return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');

console.log(`${os.cpus().length} cores, load average ${load()}; ${runs} runs of ${seconds} s at ` +
    `${width}x${height}${flags.length ? ', flags ' + flags.join(' ') : ''}`);
const rates = Object.fromEntries(chosen.map((name) => [name, []]));
const native = [];
const renderers = {};
for (let run = 1; run <= runs; run++) {
    const line = [];
    for (const name of chosen) {
        const web = await pageRate(name);
        if (web.size[0] !== width || web.size[1] !== height)
            throw new Error(`the canvas is ${web.size.join('x')}, not ${width}x${height}`);
        rates[name].push(web.fps);
        renderers[name] = web.renderer;
        line.push(`page (${name}) ${web.fps.toFixed(1)}`);
    }
    native.push(nativeRate());
    line.push(`native ${native.at(-1).toFixed(1)} frames/s`);
    console.log(`run ${run}: ${line.join(', ')}`);
}
console.log(`load average ${load()}`);
for (const name of chosen)
    console.log(`page, ${name} (${renderers[name]}): median ${median(rates[name]).toFixed(1)} frames/s`);
console.log(`shellwave-render --bench --size ${width}x${height} --jobs 1 (Mesa): median ${median(native).toFixed(1)} frames/s`);
for (const name of chosen) {
    const ratios = rates[name].map((r, i) => r / native[i]);
    console.log(`ratio page (${name}) / native: median ${median(ratios).toFixed(2)} of the runs' ratios ` +
        `(${ratios.map((r) => r.toFixed(2)).join(' ')}; goal at least 0.8)`);
}
