// The page under the programs that show it as a wallpaper, and as an app
// installed from a web server, in headless Chromium:
//   - the Wallpaper Engine folder and zip and the Lively zip the build made
//     are complete, parse and hold the page byte for byte;
//   - the page loaded as each host loads it (Wallpaper Engine: from its
//     folder, file://; Lively: served over a secure local origin) answers
//     the host's calls: paused, it presents nothing and the clock holds; on
//     play it goes on from the next clock value; a cap of 30 gives at most
//     30 frames a second; a hidden page presents nothing;
//   - ?fps=N caps the same way;
//   - served over http, the manifest parses and names the icons there are,
//     and a tap goes full screen (with the screen kept awake while playing);
//     the service worker has tests of its own (worker.test.mjs).
//
// Set by CTest (tests/web/web_tests.cmake):
//   SHELLWAVE_PAGE         the built shellwave.html, the hosts' packages beside it
//   SHELLWAVE_LINUX_BUILD  the Linux build: shellwave-render, data/
//   SHELLWAVE_WORK         a folder for the unpacked packages and the pictures
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { compare, expectSamePicture, launch, load, meanLevel, message, openPage, presented, readPng, renderFrames, serve,
    shot, sleep, waitFrames, waitPresented } from './browser.mjs';

const PAGE = process.env.SHELLWAVE_PAGE;
const LINUX = process.env.SHELLWAVE_LINUX_BUILD;
const WORK = process.env.SHELLWAVE_WORK;
assert.ok(PAGE && LINUX && WORK, 'SHELLWAVE_PAGE, SHELLWAVE_LINUX_BUILD and SHELLWAVE_WORK must be set');
const PAGE_DIR = path.dirname(PAGE);
const RENDER = path.join(LINUX, 'shellwave-render');
const DATA = path.join(LINUX, 'data');
// The frame-rate cap asked for, and how long its frames are counted.
const CAP = 30, COUNTED_SECONDS = 3;

let browser, lively, site, weFolder, livelyFolder;
const figures = [];

// The entries of a zip, and the zip unpacked into folder.
function unzip(zip, folder) {
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder, { recursive: true });
    execFileSync('unzip', ['-q', zip, '-d', folder]);
    return execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).split('\n').filter(Boolean).sort();
}

function readJson(file) {
    return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// A picture of the package: a PNG of the animation (lit, not empty).
function expectPicture(file, label) {
    const image = readPng(file);
    assert.ok(image.width >= 64 && image.height >= 64, `${label}: ${image.width}x${image.height}`);
    assert.ok(meanLevel(image) > 20, `${label} is dark`);
    return image;
}

// Frames presented over COUNTED_SECONDS, after the page has had time to take
// a change.
async function framesPerSecond(page) {
    await sleep(300);
    const start = await presented(page), t0 = Date.now();
    await sleep(1000 * COUNTED_SECONDS);
    const frames = (await presented(page)) - start;
    return frames / ((Date.now() - t0) / 1000);
}

function expectCapped(rate, label) {
    figures.push(`${label}: ${rate.toFixed(1)} frames/s`);
    // An upper bound only: the cap, plus the one frame a count may catch
    // at each end.
    assert.ok(rate <= CAP + 2 / COUNTED_SECONDS + 0.5, `${label}: ${rate.toFixed(1)} frames a second, more than ${CAP}`);
}

// The page as the host left it: nothing presented for half a second, the
// picture unchanged, and that picture shellwave-render's frame of the last
// clock value presented (so the clock held where it was).
async function expectHeld(page, label) {
    await waitFrames(page, 3);
    const at = await presented(page);
    const before = await shot(page);
    await sleep(500);
    assert.equal(await presented(page), at, `${label}: frames were presented`);
    assert.equal(compare(before, await shot(page)).mean, 0, `${label}: the picture changed`);
    const reference = renderFrames(RENDER, DATA, [at - 1], 640, 480, WORK)[at - 1];
    expectSamePicture(before, reference, `${label}-${at - 1}`, path.join(WORK, 'pictures'), figures);
    return at;
}

// The page made hidden as a covered or minimised window is: document.hidden
// and visibilityState say so, and the browser tells the page.
async function setHidden(page, hidden) {
    await page.evaluate((on) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => on });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (on ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
}

before(async () => {
    fs.rmSync(WORK, { recursive: true, force: true });
    fs.mkdirSync(WORK, { recursive: true });
    browser = await launch();
    // A web server's folder: the page and every file the build put beside it.
    site = path.join(WORK, 'site');
    fs.mkdirSync(site);
    for (const name of ['shellwave.html', 'shellwave-import.js', 'shellwave.webmanifest', 'shellwave-sw.js',
        'shellwave-192.png', 'shellwave-512.png'])
        if (fs.existsSync(path.join(PAGE_DIR, name))) fs.copyFileSync(path.join(PAGE_DIR, name), path.join(site, name));
});

after(async () => {
    await browser?.close();
    await lively?.close();
    if (figures.length) console.log(figures.join('\n'));
});

describe('the packages', () => {
    test('Wallpaper Engine: a folder shellwave/ with project.json, the page as built, its preview', () => {
        const zip = path.join(PAGE_DIR, 'shellwave-wallpaper-engine.zip');
        const unpacked = path.join(WORK, 'wallpaper-engine');
        assert.deepEqual(unzip(zip, unpacked), ['shellwave/preview.png', 'shellwave/project.json', 'shellwave/shellwave.html']);
        weFolder = path.join(unpacked, 'shellwave');
        const project = readJson(path.join(weFolder, 'project.json'));
        assert.equal(project.type, 'web');
        assert.equal(project.file, 'shellwave.html');
        assert.equal(project.title, 'shellwave');
        assert.ok(fs.readFileSync(path.join(weFolder, project.file)).equals(fs.readFileSync(PAGE)), 'the page differs');
        expectPicture(path.join(weFolder, project.preview), 'the preview');
        const cap = project.general.properties.framerate;
        assert.deepEqual([cap.type, cap.min, cap.value], ['slider', 0, 0]);
        assert.ok(cap.max >= 60 && cap.text, 'the frame-rate property');
        // The folder beside the page is the zip's.
        for (const name of ['project.json', 'shellwave.html', 'preview.png'])
            assert.ok(fs.readFileSync(path.join(PAGE_DIR, 'wallpaper-engine', 'shellwave', name))
                .equals(fs.readFileSync(path.join(weFolder, name))), name);
    });

    test('Lively: LivelyInfo.json for a web page with the pause event, its properties, the page, its pictures', () => {
        const zip = path.join(PAGE_DIR, 'shellwave-lively.zip');
        livelyFolder = path.join(WORK, 'lively');
        assert.deepEqual(unzip(zip, livelyFolder),
            ['LivelyInfo.json', 'LivelyProperties.json', 'preview.png', 'shellwave-192.png', 'shellwave-512.png',
                'shellwave-sw.js', 'shellwave.html', 'shellwave.webmanifest', 'thumbnail.png']);
        const info = readJson(path.join(livelyFolder, 'LivelyInfo.json'));
        assert.equal(info.Type, 1, 'a web page');
        assert.equal(info.FileName, 'shellwave.html');
        assert.equal(info.IsAbsolutePath, false);
        assert.equal(info.Arguments, '--pause-event true');
        for (const field of ['AppVersion', 'Title', 'Desc', 'Author', 'License'])
            assert.ok(typeof info[field] === 'string' && info[field], field);
        assert.ok(fs.readFileSync(path.join(livelyFolder, info.FileName)).equals(fs.readFileSync(PAGE)), 'the page differs');
        expectPicture(path.join(livelyFolder, info.Thumbnail), 'the thumbnail');
        expectPicture(path.join(livelyFolder, info.Preview), 'the preview');
        // Served over https there, the page asks for its manifest and worker: the ones beside the page.
        for (const name of ['shellwave.webmanifest', 'shellwave-sw.js', 'shellwave-192.png', 'shellwave-512.png'])
            assert.ok(fs.readFileSync(path.join(livelyFolder, name)).equals(fs.readFileSync(path.join(PAGE_DIR, name))), name);
        const cap = readJson(path.join(livelyFolder, 'LivelyProperties.json')).framerate;
        assert.deepEqual([cap.type, cap.min, cap.value], ['slider', 0, 0]);
        assert.ok(cap.max >= 60 && cap.step === 1 && cap.text, 'the frame-rate property');
    });
});

// Each host as it loads the page and as it calls it.
const HOSTS = [
    {
        name: 'wallpaper-engine',
        url: () => pathToFileURL(path.join(weFolder, 'shellwave.html')).href,
        pause: (on) => window.wallpaperPropertyListener.setPaused(on),
        // What the host's pause call needs: defined by the page's script.
        listener: 'wallpaperPropertyListener',
        caps: {
            'its general limit': (fps) => window.wallpaperPropertyListener.applyGeneralProperties({ fps }),
            'the user property': (fps) => window.wallpaperPropertyListener.applyUserProperties({ framerate: { value: fps } }),
        },
    },
    {
        name: 'lively',
        url: () => `${lively.url}shellwave.html`,
        pause: (on) => window.livelyWallpaperPlaybackChanged(JSON.stringify({ IsPaused: on })),
        listener: 'livelyWallpaperPlaybackChanged',
        caps: { 'its property': (fps) => window.livelyPropertyListener('framerate', fps) },
    },
];

describe('the page under its hosts', () => {
    before(async () => {
        assert.ok(weFolder && livelyFolder, 'the packages were not unpacked');
        lively = await serve(livelyFolder);
    });

    for (const host of HOSTS) {
        test(`${host.name}: paused, nothing is presented and the clock holds; played, it goes on from the next value`, async () => {
            const page = await openPage(browser);
            await load(page, host.url(), 3);
            assert.ok(await page.evaluate(() => window.isSecureContext || location.protocol === 'file:'));
            await page.evaluate(`(${host.pause})(true)`);
            const held = await expectHeld(page, `${host.name}-paused`);
            await page.evaluate(`(${host.pause})(false)`);
            await waitPresented(page, held + 10);
            // Paused again: the frames of the pause were never counted.
            await page.evaluate(`(${host.pause})(true)`);
            assert.ok(await expectHeld(page, `${host.name}-paused-again`) >= held + 10);
            await page.evaluate(`(${host.pause})(false)`);
            await waitPresented(page, held + 20);
            assert.equal(await message(page), '');
            assert.deepEqual(page.log.errors, []);
            await page.close();
        });

        test(`${host.name}: paused before the first frame, the first frame shows and holds`, async () => {
            const page = await openPage(browser);
            // The host pauses as soon as the page can take it: when the
            // page's script defines the listener, before the module runs.
            await page.evaluateOnNewDocument((name, pause) => {
                Object.defineProperty(window, name, {
                    configurable: true,
                    set(value) {
                        Object.defineProperty(window, name, { value, writable: true, configurable: true });
                        (0, eval)(`(${pause})(true)`);
                    },
                });
            }, host.listener, String(host.pause));
            await page.goto(host.url());
            await waitPresented(page, 1, 10000);
            assert.equal(await expectHeld(page, `${host.name}-paused-at-start`), 1);
            await page.evaluate(`(${host.pause})(false)`);
            await waitPresented(page, 5);
            assert.deepEqual(page.log.errors, []);
            await page.close();
        });

        test(`${host.name}: a cap change ends a wait for a frame already begun`, async () => {
            const page = await openPage(browser);
            await load(page, host.url(), 3);
            for (const [label, call] of Object.entries(host.caps)) {
                // At 0.01 frames a second the next frame is 100 s away.
                await page.evaluate(`(${call})(0.01)`);
                await sleep(500);
                const at = await presented(page);
                await page.evaluate(`(${call})(0)`);
                await waitPresented(page, at + 5, 5000).catch((error) => {
                    throw new Error(`${host.name}, ${label}: ${error.message}`);
                });
            }
            await page.close();
        });

        test(`${host.name}: a cap of ${CAP} presents at most ${CAP} frames a second`, async () => {
            const page = await openPage(browser);
            await load(page, host.url(), 3);
            for (const [label, call] of Object.entries(host.caps)) {
                await page.evaluate(`(${call})(${CAP})`);
                expectCapped(await framesPerSecond(page), `${host.name}, ${label} at ${CAP}`);
                await page.evaluate(`(${call})(0)`);
            }
            assert.deepEqual(page.log.errors, []);
            await page.close();
        });

        test(`${host.name}: hidden, nothing is presented; shown, the frames come again`, async () => {
            const page = await openPage(browser);
            await load(page, host.url(), 3);
            await setHidden(page, true);
            const at = await expectHeld(page, `${host.name}-hidden`);
            await setHidden(page, false);
            await waitPresented(page, at + 5);
            await page.close();
        });
    }
});

// Calls with what the host never sends: each is ignored, as null is.
const GARBAGE_CALLS = [
    "window.wallpaperPropertyListener.applyUserProperties('framerate')",
    'window.wallpaperPropertyListener.applyUserProperties(42)',
    'window.wallpaperPropertyListener.applyUserProperties({ framerate: { value: true } })',
    "window.wallpaperPropertyListener.applyUserProperties({ framerate: { value: '30' } })",
    'window.wallpaperPropertyListener.applyUserProperties({ framerate: 30 })',
    "window.wallpaperPropertyListener.applyGeneralProperties('fps')",
    'window.wallpaperPropertyListener.applyGeneralProperties({ fps: true })',
    "window.wallpaperPropertyListener.setPaused('false')",
    'window.wallpaperPropertyListener.setPaused(1)',
    'window.wallpaperPropertyListener.setPaused({})',
    "window.livelyPropertyListener('framerate', true)",
    "window.livelyPropertyListener('framerate', { value: 5 })",
    'window.livelyWallpaperPlaybackChanged(\'{"IsPaused": "false"}\')',
    'window.livelyWallpaperPlaybackChanged(\'{"IsPaused": 1}\')',
    "window.livelyWallpaperPlaybackChanged('not json')",
    'window.livelyWallpaperPlaybackChanged({ IsPaused: true })',
    'window.livelyWallpaperPlaybackChanged(null)',
];

test('a host call with what no host sends: ignored, with nothing on the message line', async () => {
    const page = await openPage(browser);
    await load(page, pathToFileURL(PAGE).href, 3);
    for (const call of GARBAGE_CALLS) {
        await page.evaluate(call);
        assert.deepEqual(await page.evaluate(() => [Module.playback.paused(), Module.playback.cap()]), [false, 0], call);
        assert.equal(await message(page), '', call);
        assert.deepEqual(page.log.errors, [], call);
    }
    // The documented calls still hold after all that.
    await page.evaluate(() => window.wallpaperPropertyListener.setPaused(true));
    assert.equal(await page.evaluate(() => Module.playback.paused()), true);
    await page.evaluate(() => window.wallpaperPropertyListener.setPaused(false));
    await page.evaluate(() => window.livelyPropertyListener('framerate', 24));
    assert.equal(await page.evaluate(() => Module.playback.cap()), 24);
    await page.close();
});

describe('?fps=N', () => {
    test(`?fps=${CAP} presents at most ${CAP} frames a second`, async () => {
        const page = await openPage(browser);
        await load(page, `${pathToFileURL(PAGE).href}?fps=${CAP}`, 3);
        expectCapped(await framesPerSecond(page), `?fps=${CAP}`);
        assert.equal(await message(page), '');
        await page.close();
    });

    test('a value that is no frame rate: one line, and the animation runs uncapped', async () => {
        const page = await openPage(browser);
        // [value, as the line quotes it]: past 32 bytes a value is cut at a
        // character's start, with an ellipsis, and the reason still shows.
        const cases = [['abc'], ['0'], ['-5'], ['30.5'], ['1001'], [''], ['x'.repeat(5000), `${'x'.repeat(32)}…`],
            ['€'.repeat(20), `${'€'.repeat(10)}…`], [`30${' '.repeat(40)}`, `30${' '.repeat(30)}…`]];
        for (const [value, quoted = value] of cases) {
            await load(page, `${pathToFileURL(PAGE).href}?fps=${encodeURIComponent(value)}`, 3);
            assert.equal(await message(page), `?fps=${quoted} is not a frame rate from 1 to 1000: the animation runs uncapped`);
            assert.ok(await page.$eval('#message', (e) => e.scrollWidth <= e.clientWidth), `the line is cut for ${quoted}`);
        }
        await page.close();
    });
});

describe('installed from a web server', () => {
    let server;
    before(async () => { server = await serve(site); });
    after(async () => { await server?.close(); });

    test('the manifest: full screen, any orientation, dark, with icons of the animation that are there', async () => {
        const page = await openPage(browser);
        await load(page, `${server.url}shellwave.html`, 3);
        const href = await page.evaluate(() => document.querySelector('link[rel=manifest]')?.href);
        assert.equal(href, `${server.url}shellwave.webmanifest`);
        const manifest = readJson(path.join(site, 'shellwave.webmanifest'));
        assert.equal(manifest.display, 'fullscreen');
        assert.equal(manifest.orientation, 'any');
        assert.equal(manifest.background_color, '#000000');
        assert.equal(manifest.start_url, 'shellwave.html');
        assert.ok(manifest.name && manifest.short_name);
        const sizes = manifest.icons.map((icon) => {
            const image = expectPicture(path.join(site, icon.src), icon.src);
            assert.equal(`${image.width}x${image.height}`, icon.sizes, icon.src);
            assert.equal(icon.type, 'image/png');
            return icon.sizes;
        });
        assert.deepEqual(sizes, ['192x192', '512x512']);
        // Chromium reads it as we do.
        const client = await page.target().createCDPSession();
        const { errors } = await client.send('Page.getAppManifest');
        assert.deepEqual(errors, []);
        await page.close();
    });

    test('from a file, the page asks for neither manifest nor worker', async () => {
        const page = await openPage(browser);
        await load(page, pathToFileURL(PAGE).href, 3);
        assert.deepEqual(await page.evaluate(() => [document.querySelector('link[rel=manifest]'),
            !!(navigator.serviceWorker && navigator.serviceWorker.controller)]), [null, false]);
        assert.deepEqual(page.log.errors, []);
        await page.close();
    });

    test('one tap goes full screen; the screen stays awake while full screen and playing', async () => {
        const page = await openPage(browser);
        await page.setViewport({ width: 640, height: 480, hasTouch: true, isMobile: true });
        await load(page, `${server.url}shellwave.html`, 3);
        await page.touchscreen.tap(320, 240);
        await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
        const awake = () => page.evaluate(() => !!(Module.playback.wakeLock && Module.playback.wakeLock.sentinel));
        const until = (want) => page.waitForFunction((w) => !!(Module.playback.wakeLock && Module.playback.wakeLock.sentinel) === w,
            { timeout: 5000, polling: 20 }, want).then(() => true, () => false);
        if (await page.evaluate(() => !!navigator.wakeLock)) {
            assert.ok(await until(true), 'no wake lock in full screen');
            await page.evaluate(() => window.wallpaperPropertyListener.setPaused(true));
            assert.ok(await until(false), 'the wake lock held while paused');
            await page.evaluate(() => window.wallpaperPropertyListener.setPaused(false));
            assert.ok(await until(true), 'no wake lock after play');
            await page.keyboard.press('Escape');
            await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });
            assert.ok(await until(false), `the wake lock held after Escape (${await awake()})`);
        }
        await page.close();
    });
});
