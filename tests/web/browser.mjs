// Helpers of the page's browser tests and benchmark: headless Chromium
// (Debian's, driven by puppeteer-core) with WebGL on SwiftShader, the
// page's pictures as pixels, the comparison with shellwave-render's frames,
// and a loopback http server for pages that fetch data.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

// Chromium: SHELLWAVE_CHROMIUM, else `chromium` on PATH, else Debian's.
export function chromiumPath() {
    if (process.env.SHELLWAVE_CHROMIUM) return process.env.SHELLWAVE_CHROMIUM;
    for (const dir of (process.env.PATH || '').split(path.delimiter)) {
        const candidate = path.join(dir, 'chromium');
        if (dir && fs.existsSync(candidate)) return candidate;
    }
    return '/usr/bin/chromium';
}

// A fresh profile (--user-data-dir) each launch, nothing fetched by the browser itself, and
// WebGL on SwiftShader (no GPU here).  The sandbox needs a non-root user.
export async function launch(extraArgs = []) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'shellwave-chromium-'));
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--disable-default-apps', '--disable-extensions', ...extraArgs];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, args,
        userDataDir: profile });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
    };
    return browser;
}

// A page that keeps what the console and the page's errors said, and every
// request that left the page other than file: and data: ones.
export async function openPage(browser, { width = 640, height = 480, scale = 1 } = {}) {
    const page = await browser.newPage();
    page.log = { errors: [], warnings: [], requests: [] };
    page.on('console', (m) => {
        if (m.type() === 'error') page.log.errors.push(m.text());
        if (m.type() === 'warn') page.log.warnings.push(m.text());
    });
    page.on('pageerror', (e) => page.log.errors.push(String(e.message || e)));
    page.on('request', (r) => {
        if (!/^(file|data):/.test(r.url())) page.log.requests.push(r.url());
    });
    await page.setViewport({ width, height, deviceScaleFactor: scale });
    return page;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until the page has presented `frames` more animation frames.
export async function waitFrames(page, frames) {
    await page.evaluate((n) => new Promise((resolve) => {
        const step = () => (--n <= 0 ? resolve() : requestAnimationFrame(step));
        requestAnimationFrame(step);
    }), frames + 1);
}

export async function message(page) {
    return page.$eval('#message', (e) => e.textContent);
}

// Frames presented by the page so far (0 before the module runs).
export function presented(page) {
    return page.evaluate(() => (window.Module && Module.page ? Module.page.presented : 0));
}

// Waits until the page has presented count frames in all; on time out says
// how far it got, with its message line and errors.
export async function waitPresented(page, count, timeout = 20000) {
    try {
        await page.waitForFunction((n) => window.Module && Module.page && Module.page.presented >= n,
            { timeout, polling: 20 }, count);
    } catch (error) {
        throw new Error(`${page.url()}: ${await presented(page)} frames presented, not ${count}; ` +
            `message "${await message(page)}", errors ${JSON.stringify(page.log.errors)}`);
    }
}

// Opens url in page and waits for its first frames.
export async function load(page, url, frames = 1) {
    await page.goto(url);
    await waitPresented(page, frames);
}

// Waits until the message line says something (or the time is up).
export async function waitForMessage(page, timeout = 15000) {
    try {
        await page.waitForFunction(() => document.getElementById('message').textContent !== '',
            { timeout, polling: 50 });
    } catch { /* the caller's assertion says what was missing */ }
    return message(page);
}

// The page as the user sees it: {width, height, data: RGBA}.
// With hideMessage the message line is hidden for the shot, so that only
// the canvas is seen.
export async function shot(page, { hideMessage = false } = {}) {
    if (hideMessage) await page.$eval('#message', (e) => { e.style.visibility = 'hidden'; });
    const png = await page.screenshot({ type: 'png' });
    if (hideMessage) await page.$eval('#message', (e) => { e.style.visibility = ''; });
    return PNG.sync.read(Buffer.from(png));
}

export function readPng(file) {
    return PNG.sync.read(fs.readFileSync(file));
}

export function writePng(file, image) {
    fs.writeFileSync(file, PNG.sync.write(image));
}

// Mean brightness over R, G and B, 0 to 255.
export function meanLevel(image) {
    let sum = 0;
    for (let i = 0; i < image.data.length; i += 4)
        sum += image.data[i] + image.data[i + 1] + image.data[i + 2];
    return sum / (image.data.length / 4 * 3);
}

// Mean absolute difference per channel (R, G, B) and the share of pixels
// with a channel off by more than 32 levels.
export function compare(a, b) {
    if (a.width !== b.width || a.height !== b.height)
        throw new Error(`sizes differ: ${a.width}x${a.height} against ${b.width}x${b.height}`);
    let sum = 0, far = 0;
    for (let i = 0; i < a.data.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; c++) {
            const d = Math.abs(a.data[i + c] - b.data[i + c]);
            sum += d;
            if (d > worst) worst = d;
        }
        if (worst > 32) far++;
    }
    const pixels = a.data.length / 4;
    return { mean: sum / (pixels * 3), farShare: far / pixels };
}

// The picture of |a - b| (brightened), for a look at where two frames differ.
export function differenceImage(a, b) {
    const out = new PNG({ width: a.width, height: a.height });
    for (let i = 0; i < a.data.length; i += 4) {
        for (let c = 0; c < 3; c++)
            out.data[i + c] = Math.min(255, 4 * Math.abs(a.data[i + c] - b.data[i + c]));
        out.data[i + 3] = 255;
    }
    return out;
}

// shellwave-render's frames of a data folder: {clock: image}.
export function renderFrames(render, data, clocks, width, height, workDir) {
    const out = fs.mkdtempSync(path.join(workDir, 'render-'));
    execFileSync(render, ['--data', data, '--frame', clocks.join(','), '--size', `${width}x${height}`,
        '--jobs', '1', '--out', path.join(out, '%d.png')], { stdio: ['ignore', 'ignore', 'inherit'] });
    const frames = {};
    for (const clock of clocks) frames[clock] = readPng(path.join(out, `${clock}.png`));
    return frames;
}

// Serves folder on the loopback interface; resolves to {url, close}.
// Options: lastModified sends each file's time as Last-Modified and answers
// a request whose If-Modified-Since is not older with 304, as most static
// servers do, with no Cache-Control; answer(name, request, response), when
// given, may answer a request itself (returning true) before the folder
// does, name being the request's path.
export function serve(folder, { lastModified = false, answer = null } = {}) {
    const types = { '.html': 'text/html', '.raw': 'application/octet-stream', '.3d': 'application/octet-stream',
        '.js': 'text/javascript', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
        '.png': 'image/png' };
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        if (answer && answer(name, request, response)) return;
        const file = path.join(folder, path.normalize(name));
        if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' };
        if (lastModified) {
            const modified = new Date(Math.floor(fs.statSync(file).mtimeMs / 1000) * 1000);
            const since = Date.parse(request.headers['if-modified-since'] || '');
            if (since >= modified.getTime()) {
                response.writeHead(304);
                response.end();
                return;
            }
            headers['Last-Modified'] = modified.toUTCString();
        }
        response.writeHead(200, headers);
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); }),
    })));
}

// Drops files onto the page as a user would, from {name: bytes}.
export async function dropFiles(page, files) {
    const encoded = Object.entries(files).map(([name, bytes]) => [name, Buffer.from(bytes).toString('base64')]);
    await page.evaluate((list) => {
        const transfer = new DataTransfer();
        for (const [name, base64] of list) {
            const binary = atob(base64);
            const bytes = new Uint8Array(binary.length);
            for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
            transfer.items.add(new File([bytes], name));
        }
        const target = document.getElementById('canvas');
        target.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, encoded);
}

// Drops files from disk onto the page as a user would (the browser reads
// them only when the page does, so they may be of any size).
export async function dropDiskFiles(page, files) {
    const input = await page.evaluateHandle(() => {
        const element = document.createElement('input');
        element.type = 'file';
        element.multiple = true;
        element.style.display = 'none';
        document.body.appendChild(element);
        return element;
    });
    await input.uploadFile(...files);
    await page.evaluate((element) => {
        const transfer = new DataTransfer();
        for (const file of element.files) transfer.items.add(file);
        element.remove();
        const target = document.getElementById('canvas');
        target.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
        target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, input);
    await input.dispose();
}

// The page's picture against shellwave-render's: both saved under dir, with
// their difference, for a look; the figures go into the list figures.
export function expectSamePicture(actual, expected, label, dir, figures) {
    const { mean, farShare } = compare(actual, expected);
    fs.mkdirSync(dir, { recursive: true });
    writePng(path.join(dir, `${label}-page.png`), actual);
    writePng(path.join(dir, `${label}-render.png`), expected);
    writePng(path.join(dir, `${label}-difference.png`), differenceImage(actual, expected));
    figures.push(`${label}: mean difference ${mean.toFixed(3)} levels, ${(100 * farShare).toFixed(3)} % of pixels off by more than 32`);
    assert.ok(mean <= 1 && farShare <= 0.005,
        `${label}: mean difference ${mean.toFixed(3)} (at most 1), ${(100 * farShare).toFixed(3)} % far off (at most 0.5 %)`);
}

// Drops files meant for the page's importer and waits for the import's last
// line: the model imported, or a refusal (anything but the lines shown while
// it runs).  The line of the drop before goes first, so that only this drop's
// lines count.  Gives {line, before}, before the frames presented until then.
export async function dropForImport(page, files, timeout = 120000) {
    const before = await page.evaluate(() => {
        document.getElementById('message').textContent = '';
        return Module.page.presented;
    });
    await dropFiles(page, files);
    await page.waitForFunction(() => {
        const line = document.getElementById('message').textContent;
        return line !== '' && !/^(loading the importer|importing )/.test(line);
    }, { timeout, polling: 100 });
    return { line: await message(page), before };
}

// The files the page offers for saving after an import, as bytes: {name: bytes}.
export async function offeredFiles(page) {
    const list = await page.evaluate(async () => {
        const out = [];
        for (const link of document.querySelectorAll('#save a')) {
            const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
            let text = '';
            for (let i = 0; i < bytes.length; i += 0x8000)
                text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
            out.push([link.download, btoa(text)]);
        }
        return out;
    });
    return Object.fromEntries(list.map(([name, base64]) => [name, Buffer.from(base64, 'base64')]));
}
