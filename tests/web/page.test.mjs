// The web page in headless Chromium: loaded from file:// with networking
// off, its frames against shellwave-render's, its options, own data fetched
// and dropped (good and bad), a lost context, resizes, full screen, and a
// browser without WebGL.
//
// Set by CTest (cmake/web.cmake):
//   SHELLWAVE_PAGE         the built shellwave.html
//   SHELLWAVE_LINUX_BUILD  the Linux build: shellwave-render, shellwave-assets, data/
//   SHELLWAVE_WORK         a folder for the pictures (kept for a look) and data
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import {
    compare, dropDiskFiles, dropFiles, expectSamePicture, launch, load, meanLevel, message, openPage, presented,
    renderFrames, serve, shot, sleep, waitForMessage, waitPresented,
} from './browser.mjs';
import { writeRingModel } from './model.mjs';

const PAGE = process.env.SHELLWAVE_PAGE;
const LINUX = process.env.SHELLWAVE_LINUX_BUILD;
const WORK = process.env.SHELLWAVE_WORK;
assert.ok(PAGE && LINUX && WORK, 'SHELLWAVE_PAGE, SHELLWAVE_LINUX_BUILD and SHELLWAVE_WORK must be set');
const RENDER = path.join(LINUX, 'shellwave-render');
const DATA = path.join(LINUX, 'data');
const FILES = ['sp_txt1.raw', 'kar.raw', 'kar1.3d'];

// The frames compared, default data and imported data.
const DEFAULT_CLOCKS = [0, 100, 1000, 12345];
const IMPORTED_CLOCKS = [0, 500];

let browser, server, imported, references, importedReferences, pageUrl;
const figures = [];

function readFolder(folder, names = FILES) {
    return Object.fromEntries(names.map((name) => [name, fs.readFileSync(path.join(folder, name))]));
}

function expectSame(actual, expected, label) {
    expectSamePicture(actual, expected, label, path.join(WORK, 'pictures'), figures);
}

before(async () => {
    fs.rmSync(WORK, { recursive: true, force: true });
    const served = path.join(WORK, 'served');
    fs.mkdirSync(served, { recursive: true });
    // Own data: a model of ours through the import, and a folder with one
    // file missing, served over http beside a copy of the page.
    imported = path.join(served, 'imported');
    execFileSync(path.join(LINUX, 'shellwave-assets'),
        ['import', writeRingModel(path.join(WORK, 'model')), imported], { stdio: ['ignore', 'ignore', 'inherit'] });
    fs.mkdirSync(path.join(served, 'partial'));
    for (const name of ['sp_txt1.raw', 'kar.raw']) fs.copyFileSync(path.join(imported, name), path.join(served, 'partial', name));
    fs.copyFileSync(PAGE, path.join(served, 'shellwave.html'));
    // What a page served over http asks for beside it.
    for (const name of ['shellwave.webmanifest', 'shellwave-sw.js', 'shellwave-192.png', 'shellwave-512.png'])
        fs.copyFileSync(path.join(path.dirname(PAGE), name), path.join(served, name));
    // The imported data with a mesh file of 3 GiB: its own bytes, then a hole.
    fs.mkdirSync(path.join(served, 'huge'));
    for (const name of FILES) fs.copyFileSync(path.join(imported, name), path.join(served, 'huge', name));
    fs.truncateSync(path.join(served, 'huge', 'kar1.3d'), 3 * 2 ** 30);
    references = renderFrames(RENDER, DATA, DEFAULT_CLOCKS, 640, 480, WORK);
    importedReferences = renderFrames(RENDER, imported, IMPORTED_CLOCKS, 640, 480, WORK);
    pageUrl = pathToFileURL(PAGE).href;
    browser = await launch();
    server = await serve(served);
});

after(async () => {
    await browser?.close();
    await server?.close();
    if (figures.length) console.log(figures.join('\n'));
});

test('from file:// with networking off: lit, moving, no request, no error, fills the window', async () => {
    const page = await openPage(browser);
    await page.setOfflineMode(true);
    await load(page, pageUrl, 5);
    const first = await shot(page);
    const at = await presented(page);
    await waitPresented(page, at + 20);
    const later = await shot(page);
    assert.ok(meanLevel(first) > 20, `the page is dark: mean level ${meanLevel(first).toFixed(1)}`);
    assert.ok(compare(first, later).mean > 1, 'the picture does not change over 20 frames');
    assert.deepEqual(page.log.requests, [], 'the page made network requests');
    assert.deepEqual(page.log.errors, [], 'the console has errors');
    assert.deepEqual(page.log.warnings, [], 'the console has warnings');
    assert.equal(await message(page), '');
    const layout = await page.evaluate(() => ({
        canvas: [Module.canvas.width, Module.canvas.height],
        scrolls: document.documentElement.scrollWidth > innerWidth || document.documentElement.scrollHeight > innerHeight,
        bytes: document.documentElement.outerHTML.length,
    }));
    assert.deepEqual(layout.canvas, [640, 480]);
    assert.equal(layout.scrolls, false, 'the page scrolls');
    await page.close();
});

describe('?frame=N', () => {
    for (const clock of DEFAULT_CLOCKS) {
        test(`frame ${clock} is shellwave-render's, and holds still`, async () => {
            const page = await openPage(browser);
            await load(page, `${pageUrl}?frame=${clock}`);
            const picture = await shot(page);
            expectSame(picture, references[clock], `default-${clock}`);
            await sleep(300);
            assert.equal(compare(picture, await shot(page)).mean, 0, 'the still frame changed');
            assert.equal(await message(page), '');
            await page.close();
        });
    }

    test('a value that is no clock: one line, and the animation runs', async () => {
        const page = await openPage(browser);
        // A long value is quoted up to 32 bytes, so that the reason shows.
        for (const [value, quoted] of [['12abc', '12abc'], [`${'9'.repeat(60)}abc`, `${'9'.repeat(32)}…`]]) {
            await load(page, `${pageUrl}?frame=${value}`, 3);
            assert.equal(await message(page), `?frame=${quoted} is not a clock value: the animation runs`);
            const at = await presented(page);
            await waitPresented(page, at + 5);
        }
        await page.close();
    });
});

describe('own data', () => {
    test('?data= over http: the imported data, frame for frame', async () => {
        const page = await openPage(browser);
        for (const clock of IMPORTED_CLOCKS) {
            await load(page, `${server.url}shellwave.html?data=imported&frame=${clock}`);
            expectSame(await shot(page), importedReferences[clock], `imported-${clock}`);
            assert.equal(await message(page), '');
        }
        await page.close();
    });

    test('?data= with a mesh file of 3 GiB: only what the loader reads is fetched, and the data are used', async () => {
        const page = await openPage(browser);
        const t0 = Date.now();
        await load(page, `${server.url}shellwave.html?data=huge&frame=500`);
        figures.push(`?data= with a 3 GiB kar1.3d: on screen after ${Date.now() - t0} ms`);
        assert.equal(await message(page), '');
        expectSame(await shot(page), importedReferences[500], 'huge-500');
        assert.deepEqual(page.log.errors, []);
        await page.close();
    });

    test('?data= with a file missing: the check\'s line, and the default data go on', async () => {
        const page = await openPage(browser);
        await load(page, `${server.url}shellwave.html?data=partial/&frame=100`);
        assert.equal(await message(page), 'cannot open kar1.3d: No such file or directory');
        expectSame(await shot(page, { hideMessage: true }), references[100], 'partial-100');
        await page.close();
    });

    // One page, one drop after another: each good drop replaces the data on
    // screen, each bad one leaves it and says why.
    test('dropped files: good data replace the picture, bad ones say why and change nothing', async () => {
        const page = await openPage(browser);
        await load(page, `${pageUrl}?frame=500`);
        const defaults500 = renderFrames(RENDER, DATA, [500], 640, 480, WORK)[500];
        const good = readFolder(imported);
        const tooMany = Buffer.from(good['kar1.3d']);
        tooMany.writeUInt16LE(6000, 0);
        const badCorner = Buffer.from(good['kar1.3d']);
        const vertices = badCorner.readUInt16LE(0);
        badCorner.writeUInt16LE(5000, 2 + 20 * vertices + 2);
        const steps = [
            { files: { 'kar.raw': good['kar.raw'] }, line: 'cannot open sp_txt1.raw: No such file or directory', expect: defaults500, label: 'drop-one-file' },
            { files: good, line: '', expect: importedReferences[500], label: 'drop-imported' },
            { files: { ...good, 'kar1.3d': tooMany }, line: 'kar1.3d: vertex count 6000 is more than the 5000 the store holds', expect: importedReferences[500], label: 'drop-too-many' },
            { files: { ...good, 'kar1.3d': badCorner }, line: 'kar1.3d: triangle 0 has corner index 5000, beyond the 5000 vertices the store holds', expect: importedReferences[500], label: 'drop-bad-corner' },
            { files: readFolder(DATA), line: '', expect: defaults500, label: 'drop-defaults' },
        ];
        for (const step of steps) {
            const at = await presented(page);
            await page.evaluate(() => { Module.showMessage('(waiting)'); });
            await dropFiles(page, step.files);
            await page.waitForFunction(() => document.getElementById('message').textContent !== '(waiting)' || false,
                { timeout: 15000, polling: 20 }).catch(() => {});
            await waitPresented(page, at + 1);
            assert.equal(await message(page), step.line, step.label);
            expectSame(await shot(page, { hideMessage: true }), step.expect, step.label);
        }
        assert.deepEqual(page.log.errors, []);
        await page.close();
    });
});

// Files of any size dropped from disk: a data file is read as far as the
// loader reads it, a model beyond the page's limit is refused unread.
describe('huge drops', () => {
    let big;
    before(() => {
        big = path.join(WORK, 'big');
        fs.mkdirSync(big, { recursive: true });
        for (const name of FILES) fs.copyFileSync(path.join(imported, name), path.join(big, name));
        fs.truncateSync(path.join(big, 'kar1.3d'), 1.5 * 2 ** 30);
        fs.writeFileSync(path.join(big, 'huge.obj'), 'v 0 0 0\n');
        fs.truncateSync(path.join(big, 'huge.obj'), 1.5 * 2 ** 30);
    });

    test('a mesh file of 1.5 GiB with the images: the data are used, and the page keeps what the loader reads', async () => {
        const page = await openPage(browser);
        await load(page, `${pageUrl}?frame=500`);
        const at = await presented(page);
        const t0 = Date.now();
        await dropDiskFiles(page, FILES.map((name) => path.join(big, name)));
        await waitPresented(page, at + 1);
        figures.push(`dropped 1.5 GiB kar1.3d: on screen after ${Date.now() - t0} ms`);
        assert.equal(await message(page), '');
        expectSame(await shot(page), importedReferences[500], 'big-drop-500');
        const kept = await page.evaluate(() => FS.stat(FS.cwd() + '/kar1.3d').size);
        assert.ok(kept <= 4 + 20 * 5000 + 8 * 5000, `the page keeps ${kept} bytes of the mesh file`);
        await page.close();
    });

    test('a model file of 1.5 GiB: "too large" in one line at once, and the picture stays', async () => {
        const page = await openPage(browser);
        await load(page, `${pageUrl}?frame=500`);
        const before = await shot(page);
        await dropDiskFiles(page, [path.join(big, 'huge.obj')]);
        assert.equal(await waitForMessage(page, 5000),
            'too large: the dropped files hold 1.5 GiB, and the page imports models of up to 512 MiB (shellwave-assets import takes any size)');
        assert.equal(compare(before, await shot(page, { hideMessage: true })).mean, 0);
        await page.close();
    });
});

// Drops read in their own time; the last one wins even when an earlier one
// is read last.
test('the last drop wins over an earlier one read later', async () => {
    const page = await openPage(browser);
    await load(page, `${pageUrl}?frame=500`);
    // The reads of the first drop take 1.5 s more.
    await page.evaluate(() => {
        const read = Blob.prototype.arrayBuffer;
        window.slowReads = true;
        Blob.prototype.arrayBuffer = function () {
            const reading = read.call(this);
            return window.slowReads ? reading.then((bytes) => new Promise((done) => setTimeout(() => done(bytes), 1500))) : reading;
        };
    });
    await dropFiles(page, readFolder(DATA));
    await page.evaluate(() => { window.slowReads = false; });
    await sleep(50);
    await dropFiles(page, readFolder(imported));
    await sleep(2500);
    assert.equal(await message(page), '');
    expectSame(await shot(page), importedReferences[500], 'last-drop-500');
    await page.close();
});

test('a lost WebGL context is survived, textures and all', async () => {
    const page = await openPage(browser);
    for (const url of [`${pageUrl}?frame=1000`, pageUrl]) {
        // Holding still, the page presents one frame and then one for each change.
        const still = url.includes('frame=');
        await load(page, url, still ? 1 : 3);
        await page.evaluate(() => { Module.lostContext = Module.canvas.getContext('webgl').getExtension('WEBGL_lose_context'); Module.lostContext.loseContext(); });
        await page.waitForFunction(() => Module.canvas.getContext('webgl').isContextLost(), { timeout: 5000 });
        await sleep(100);
        const at = await presented(page);
        await page.evaluate(() => Module.lostContext.restoreContext());
        await page.waitForFunction(() => !Module.canvas.getContext('webgl').isContextLost(), { timeout: 5000 });
        await waitPresented(page, at + (still ? 1 : 3));
        if (still) {
            expectSame(await shot(page), references[1000], 'restored-1000');
        } else {
            const first = await shot(page);
            await waitPresented(page, at + 20);
            assert.ok(meanLevel(first) > 20, 'dark after the restore');
            assert.ok(compare(first, await shot(page)).mean > 1, 'still after the restore');
        }
        assert.equal(await message(page), '');
    }
    assert.deepEqual(page.log.errors, []);
    await page.close();
});

test('the canvas follows the window and the pixel ratio, up to a ratio of 2', async () => {
    const page = await openPage(browser);
    await load(page, `${pageUrl}?frame=0`);
    const cases = [
        { width: 800, height: 300, scale: 1, canvas: [800, 300] },
        { width: 640, height: 480, scale: 1.5, canvas: [960, 720] },
        { width: 400, height: 300, scale: 3, canvas: [800, 600] },
        { width: 640, height: 480, scale: 1, canvas: [640, 480] },
    ];
    for (const c of cases) {
        const at = await presented(page);
        await page.setViewport({ width: c.width, height: c.height, deviceScaleFactor: c.scale });
        await waitPresented(page, at + 1);
        assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), c.canvas,
            `${c.width}x${c.height} at ${c.scale}`);
        if (c.scale === 1 && c.width === 800) {
            // The fixed projection stretched over a wide window, as on the desktop.
            const wide = renderFrames(RENDER, DATA, [0], 800, 300, WORK)[0];
            expectSame(await shot(page), wide, 'wide-0');
        }
    }
    await page.close();
});

test('a click or F: full screen with the cursor hidden; Escape or F leaves it', async () => {
    const page = await openPage(browser);
    await load(page, pageUrl, 3);
    const state = () => page.evaluate(() => [!!document.fullscreenElement, document.documentElement.style.cursor]);
    const until = (full) => page.waitForFunction((f) => !!document.fullscreenElement === f && (document.documentElement.style.cursor === 'none') === f,
        { timeout: 5000, polling: 20 }, full).then(() => true, () => false);
    await page.mouse.click(320, 240);
    assert.ok(await until(true), `after the click: ${await state()}`);
    await page.keyboard.press('Escape');
    assert.ok(await until(false), `after Escape: ${await state()}`);
    await page.keyboard.press('f');
    assert.ok(await until(true), `after F: ${await state()}`);
    await page.keyboard.press('F');
    assert.ok(await until(false), `after F again: ${await state()}`);
    await page.close();
});

test('a browser without WebGL: one line on the page', async () => {
    const bare = await launch(['--disable-webgl', '--disable-3d-apis']);
    try {
        const page = await openPage(bare);
        await page.goto(pageUrl);
        assert.equal(await waitForMessage(page), 'shellwave needs WebGL, and this browser offers none here.');
        assert.deepEqual(page.log.errors, []);
    } finally {
        await bare.close();
    }
});
