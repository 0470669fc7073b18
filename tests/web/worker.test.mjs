// The page's service worker (src/frontends/web/shellwave-sw.js) in headless
// Chromium, the page and the files the build puts beside it served on
// 127.0.0.1:
//   - without a network the page reloads, importer and all;
//   - the folder's own address (a listing) never becomes the page;
//   - after a new deployment the kept files are of one version;
//   - an updated page shows at the next visit from a server that sends only
//     Last-Modified;
//   - an answer for the page that is no good copy of it (a 503, a captive
//     portal's page) neither shows nor is kept in its place.
// Each test serves its own copy of the files on a port of its own, so each
// has a worker and kept files of its own.
//
// Set by CTest (tests/web/web_tests.cmake):
//   SHELLWAVE_PAGE  the built shellwave.html, its files beside it
//   SHELLWAVE_WORK  a folder for the served copies
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import { launch, load, meanLevel, message, openPage, serve, shot, waitPresented } from './browser.mjs';

const PAGE = process.env.SHELLWAVE_PAGE;
const WORK = process.env.SHELLWAVE_WORK;
assert.ok(PAGE && WORK, 'SHELLWAVE_PAGE and SHELLWAVE_WORK must be set');
const PAGE_DIR = path.dirname(PAGE);
const FILES = ['shellwave.html', 'shellwave-import.js', 'shellwave.webmanifest', 'shellwave-sw.js',
    'shellwave-192.png', 'shellwave-512.png'];
const HAS_IMPORTER = fs.existsSync(path.join(PAGE_DIR, 'shellwave-import.js'));

let browser;

before(async () => {
    fs.rmSync(WORK, { recursive: true, force: true });
    fs.mkdirSync(WORK, { recursive: true });
    browser = await launch();
});

after(async () => {
    await browser?.close();
});

// A copy of the files to serve, in WORK/name/sub; gives {root, dir}.
function site(name, sub = '') {
    const root = path.join(WORK, name), dir = path.join(root, sub);
    fs.mkdirSync(dir, { recursive: true });
    for (const file of FILES)
        if (fs.existsSync(path.join(PAGE_DIR, file))) fs.copyFileSync(path.join(PAGE_DIR, file), path.join(dir, file));
    return { root, dir };
}

// A new deployment into dir: the page titled "shellwave 2", the importer
// ending in a line that names it.
function deploySecond(dir) {
    const page = path.join(dir, 'shellwave.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<title>shellwave</title>', '<title>shellwave 2</title>'));
    const importer = path.join(dir, 'shellwave-import.js');
    if (fs.existsSync(importer)) fs.appendFileSync(importer, '\n// deployment 2\n');
}

// The page at url, once the worker controls it (it has kept its files by
// then: the install keeps them before the worker takes over).
async function openControlled(url) {
    const page = await openPage(browser);
    await load(page, url, 3);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
    return page;
}

// No network: the server gone and the page offline.
async function goOffline(page, server) {
    await server.close();
    await page.setOfflineMode(true);
}

// The animation is on the page (and not another answer in its place).
async function expectAnimation(page, label) {
    assert.equal(await page.title(), 'shellwave', `${label}: another page shows`);
    await waitPresented(page, 3, 10000);
    assert.equal(await message(page), '', label);
    assert.ok(meanLevel(await shot(page)) > 20, `${label}: dark`);
}

test('without a network the page reloads, importer and all', async () => {
    const { root } = site('offline');
    const server = await serve(root);
    const page = await openControlled(`${server.url}shellwave.html?fps=40`);
    try {
        await goOffline(page, server);
        await page.reload();
        await expectAnimation(page, 'offline');
        if (HAS_IMPORTER)
            assert.ok(await page.evaluate(async () => (await fetch('shellwave-import.js')).ok), 'the importer offline');
        assert.deepEqual(page.log.errors.filter((e) => !/ERR_INTERNET_DISCONNECTED|ERR_CONNECTION_REFUSED/.test(e)), []);
    } finally {
        await page.setOfflineMode(false);
        await page.close();
        await server.close();
    }
});

test("the folder's own address (a listing) does not become the page", async () => {
    const { root } = site('folder', 'a/b');
    const listing = '<!doctype html><title>Index of /a/b/</title><h1>Index of /a/b/</h1>';
    const server = await serve(root, {
        answer: (name, request, response) => {
            if (name !== '/a/b/') return false;
            response.writeHead(200, { 'Content-Type': 'text/html' });
            response.end(listing);
            return true;
        },
    });
    const page = await openControlled(`${server.url}a/b/shellwave.html`);
    try {
        await page.goto(`${server.url}a/b/`);
        assert.equal(await page.title(), 'Index of /a/b/');
        await goOffline(page, server);
        await page.goto(`${server.url}a/b/shellwave.html`);
        await expectAnimation(page, 'offline after the listing');
    } finally {
        await page.setOfflineMode(false);
        await page.close();
        await server.close();
    }
});

test('after a new deployment and a plain visit, the kept files are of one version', { skip: !HAS_IMPORTER }, async () => {
    const { root } = site('versions');
    const server = await serve(root);
    const url = `${server.url}shellwave.html`;
    const page = await openControlled(url);
    try {
        deploySecond(root);
        await load(page, url, 3);
        assert.equal(await page.title(), 'shellwave 2', 'the new page at this visit');
        await goOffline(page, server);
        // What the worker keeps, read until it has kept the new deployment:
        // at every read one deployment, never the page of one and the
        // importer of the other.
        const reads = await page.evaluate(async () => {
            const seen = [];
            for (let i = 0; i < 50; i++) {
                const html = await (await fetch('shellwave.html')).text();
                const importer = await (await fetch('shellwave-import.js')).text();
                const read = [html.includes('<title>shellwave 2</title>') ? 2 : 1, importer.endsWith('// deployment 2\n') ? 2 : 1];
                seen.push(read);
                if (read[0] === 2 && read[1] === 2) break;
                await new Promise((resolve) => setTimeout(resolve, 200));
            }
            return seen;
        });
        for (const [html, importer] of reads)
            assert.equal(importer, html, `kept: the page of deployment ${html}, the importer of deployment ${importer}`);
        assert.deepEqual(reads.at(-1), [2, 2], 'the new deployment was never kept');
    } finally {
        await page.setOfflineMode(false);
        await page.close();
        await server.close();
    }
});

test('an updated page shows at the next visit from a server that sends only Last-Modified', async () => {
    const { root } = site('last-modified');
    // Files a month old: the browser would take them as fresh for days.
    const old = new Date(Date.now() - 30 * 86400 * 1000);
    for (const file of fs.readdirSync(root)) fs.utimesSync(path.join(root, file), old, old);
    const server = await serve(root, { lastModified: true });
    const url = `${server.url}shellwave.html`;
    const page = await openControlled(url);
    try {
        deploySecond(root);
        await load(page, url, 3);
        assert.equal(await page.title(), 'shellwave 2');
    } finally {
        await page.close();
        await server.close();
    }
});

// Answers for the page that are not the page.
const BAD_ANSWERS = [
    { label: 'a 503', status: 503, type: 'text/plain', body: 'Service Unavailable' },
    { label: 'a 404', status: 404, type: 'text/plain', body: 'Not Found' },
    { label: "a captive portal's page of its own", status: 200, type: 'text/html',
        body: '<!doctype html><title>Sign in to the network</title><p>Accept the terms to go on.</p>' },
];

for (const bad of BAD_ANSWERS) {
    test(`${bad.label} answered for the page: the kept page shows, and stays kept`, async () => {
        const { root } = site(`bad-${BAD_ANSWERS.indexOf(bad)}`);
        let failing = false;
        const server = await serve(root, {
            answer: (name, request, response) => {
                if (!failing || name !== '/shellwave.html') return false;
                response.writeHead(bad.status, { 'Content-Type': bad.type });
                response.end(bad.body);
                return true;
            },
        });
        const url = `${server.url}shellwave.html`;
        const page = await openControlled(url);
        try {
            failing = true;
            await page.goto(url);
            await expectAnimation(page, `online, ${bad.label}`);
            await goOffline(page, server);
            await page.goto(url);
            await expectAnimation(page, `offline after ${bad.label}`);
        } finally {
            await page.setOfflineMode(false);
            await page.close();
            await server.close();
        }
    });
}
