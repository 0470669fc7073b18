// Benchmark (not a test): frames per second of the web page in headless
// Chromium (WebGL on SwiftShader) at 1280x720, beside shellwave-render's
// rate on Mesa at the same size with one job, in the same run.
//
//   node bench/web_rate.mjs BUILD_WEB/shellwave.html LINUX_BUILD [SECONDS]
//
// The browser's frame-rate limit and vsync are off, so the page runs as fast
// as it can compose and present; the page counts its presented frames.
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { launch, openPage, sleep } from '../tests/web/browser.mjs';

const [page, linux, seconds = '10'] = process.argv.slice(2);
if (!page || !linux) {
    console.error('usage: node bench/web_rate.mjs SHELLWAVE_HTML LINUX_BUILD [SECONDS]');
    process.exit(2);
}

async function pageRate() {
    const browser = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
    try {
        const tab = await openPage(browser, { width: 1280, height: 720 });
        await tab.goto(pathToFileURL(path.resolve(page)).href);
        const count = () => tab.evaluate(() => (window.Module && Module.page ? Module.page.presented : 0));
        while ((await count()) < 30) await sleep(50);
        const size = await tab.evaluate(() => [Module.canvas.width, Module.canvas.height]);
        const start = await count(), t0 = performance.now();
        await sleep(1000 * Number(seconds));
        const frames = (await count()) - start, elapsed = (performance.now() - t0) / 1000;
        return { fps: frames / elapsed, frames, elapsed, size };
    } finally {
        await browser.close();
    }
}

function nativeRate() {
    const out = execFileSync(path.join(linux, 'shellwave-render'),
        ['--data', path.join(linux, 'data'), '--bench', '--size', '1280x720', '--jobs', '1'], { encoding: 'utf8' });
    const match = out.match(/([0-9.]+) frames\/s/);
    if (!match) throw new Error(`no rate in shellwave-render's output:\n${out}`);
    return { fps: Number(match[1]), line: out.split('\n')[0] };
}

const web = await pageRate();
const native = nativeRate();
console.log(`page in headless Chromium (SwiftShader), ${web.size.join('x')}: ${web.frames} frames in ${web.elapsed.toFixed(1)} s, ${web.fps.toFixed(1)} frames/s`);
console.log(`shellwave-render --bench --size 1280x720 --jobs 1 (Mesa): ${native.line}`);
console.log(`ratio page / native: ${(web.fps / native.fps).toFixed(2)} (goal at least 0.8)`);
