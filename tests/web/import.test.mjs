// The page's model import in headless Chromium: models dropped onto the page
// (with their textures and buffers) give the Linux tool's three data files
// byte for byte, offered for saving, and the animation goes on with them;
// hostile files get the tool's own line and the page goes on; a page without
// its importer beside it says what to do.
//
// Set by CTest (tests/web/web_tests.cmake):
//   SHELLWAVE_PAGE         the built shellwave.html, shellwave-import.js beside it
//   SHELLWAVE_LINUX_BUILD  the Linux build: shellwave-assets, shellwave-render,
//                          tools/model-extensions
//   SHELLWAVE_WORK         a folder for the pictures (kept for a look) and models
//   SHELLWAVE_TEST_MODELS  the test models (default: Debian's assimp-testmodels)
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { dropForImport, expectSamePicture, launch, offeredFiles, openPage, renderFrames, shot } from './browser.mjs';
import { modelWithCompanions, writeRingModel } from './model.mjs';

const PAGE = process.env.SHELLWAVE_PAGE;
const LINUX = process.env.SHELLWAVE_LINUX_BUILD;
const WORK = process.env.SHELLWAVE_WORK;
const MODELS = process.env.SHELLWAVE_TEST_MODELS || '/usr/share/assimp/models';
assert.ok(PAGE && LINUX && WORK, 'SHELLWAVE_PAGE, SHELLWAVE_LINUX_BUILD and SHELLWAVE_WORK must be set');
const TOOL = path.join(LINUX, 'shellwave-assets');
const FILES = ['sp_txt1.raw', 'kar.raw', 'kar1.3d'];
const CLOCK = 500;

// One model of each format the page names, from the test models: the file
// and, dropped with it, every other file of its folder that is no model
// (its textures, buffers and material libraries).  Several are simplified.
const SAMPLES = [
    'glTF2/ClearCoat-glTF/ClearCoatTest.gltf',
    'glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb',
    'OBJ/spider.obj',
    'FBX/spider.fbx',
    'Collada/duck.dae',
    'STL/Wuson.stl',
    'PLY/Wuson.ply',
    '3DS/cube_with_diffuse_texture.3DS',
    '3DS/test1.3ds', // names IMAGE1.JPG beside IMAGE1.jpg
    'BLEND/HUMAN.blend',
];

let browser, extensions;
const figures = [];

function isModel(name) {
    const dot = name.lastIndexOf('.');
    return dot > 0 && extensions.has(name.slice(dot + 1).toLowerCase());
}

// The files dropped for a model of the test models: {name: bytes}.
function sampleFiles(relative) {
    return modelWithCompanions(path.join(MODELS, relative), isModel, 8e6);
}

// The Linux tool's import of the same files (a promise), side by side in a folder of
// their own and named as the page names them: its status, its error line
// without the tool's name, and the files it wrote.
async function linuxImport(label, files, model) {
    const folder = path.join(WORK, 'linux', label);
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder, { recursive: true });
    for (const [name, bytes] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), bytes);
    const run = spawn(TOOL, ['import', model, 'out'], { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    run.stderr.on('data', (chunk) => { stderr += chunk; });
    const status = await new Promise((resolve) => run.on('close', resolve));
    const line = stderr.trim().split('\n').pop().replace(/^shellwave-assets: /, '');
    const out = path.join(folder, 'out');
    const written = status === 0
        ? Object.fromEntries(FILES.map((name) => [name, fs.readFileSync(path.join(out, name))])) : null;
    return { status, line, out, written };
}

async function goesOn(page, since) {
    await page.waitForFunction((n) => Module.page.presented >= n + 10, { timeout: 20000, polling: 50 }, since);
}

async function load(page, url) {
    await page.goto(url);
    await page.waitForFunction(() => window.Module && Module.page && Module.page.presented >= 1,
        { timeout: 20000, polling: 20 });
}

before(async () => {
    fs.rmSync(WORK, { recursive: true, force: true });
    fs.mkdirSync(WORK, { recursive: true });
    assert.ok(fs.existsSync(path.join(path.dirname(PAGE), 'shellwave-import.js')),
        'shellwave-import.js is not beside the page');
    extensions = new Set(execFileSync(path.join(LINUX, 'tools', 'model-extensions'), { encoding: 'utf8' })
        .split('\n').filter(Boolean));
    browser = await launch();
});

after(async () => {
    await browser?.close();
    if (figures.length) console.log(figures.join('\n'));
});

describe('a model dropped onto the page', () => {
    test('our ring (OBJ, MTL, PNG): the tool\'s files, offered for saving, and its frame', async () => {
        const folder = path.dirname(writeRingModel(path.join(WORK, 'ring')));
        const files = Object.fromEntries(fs.readdirSync(folder).map((n) => [n, fs.readFileSync(path.join(folder, n))]));
        const linux = await linuxImport('ring', files, 'ring.obj');
        assert.equal(linux.status, 0, linux.line);
        const page = await openPage(browser);
        await load(page, `${pathToFileURL(PAGE).href}?frame=${CLOCK}`);
        const { line } = await dropForImport(page, files);
        assert.match(line, /^ring\.obj imported: kar1\.3d: \d+ vertices, \d+ triangles$/);
        const saved = await offeredFiles(page);
        assert.deepEqual(Object.keys(saved).sort(), [...FILES].sort());
        for (const name of FILES) assert.ok(saved[name].equals(linux.written[name]), `${name} differs from the Linux tool's`);
        // The animation goes on with it: the still frame is shellwave-render's
        // of the Linux tool's files.
        await page.$eval('#save', (e) => { e.style.visibility = 'hidden'; });
        const reference = renderFrames(path.join(LINUX, 'shellwave-render'), linux.out, [CLOCK], 640, 480, WORK)[CLOCK];
        expectSamePicture(await shot(page, { hideMessage: true }), reference, `import-ring-${CLOCK}`,
            path.join(WORK, 'pictures'), figures);
        assert.deepEqual(page.log.errors, [], 'the console has errors');
        await page.close();
    });

    test('one of each format from the test models: the Linux tool\'s bytes', async () => {
        const page = await openPage(browser);
        await load(page, pathToFileURL(PAGE).href);
        const differ = [];
        for (const relative of SAMPLES) {
            const files = sampleFiles(relative), model = path.basename(relative);
            const linux = await linuxImport(model, files, model);
            assert.equal(linux.status, 0, `${relative}: the Linux tool: ${linux.line}`);
            const { line, before } = await dropForImport(page, files);
            assert.ok(line.startsWith(`${model} imported: `), `${relative}: ${line}`);
            const saved = await offeredFiles(page);
            const same = FILES.filter((name) => saved[name] && saved[name].equals(linux.written[name]));
            figures.push(`${relative}: ${same.length === 3 ? 'the same bytes' : `differs in ${FILES.filter((n) => !same.includes(n))}`}`);
            if (same.length !== 3) differ.push(relative);
            await goesOn(page, before);
        }
        assert.deepEqual(differ, [], 'the page\'s data differ from the Linux tool\'s');
        await page.close();
    });
});

describe('hostile drops', () => {
    // Counts far beyond the file's bytes: the import library asks for
    // gigabytes.  Each ends with the Linux tool's own line, and the page goes
    // on with the data it had.
    const BOMBS = [
        { label: 'memory bomb (OFF)', files: { 'huge-count.off': 'OFF\n300000000 300000000 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n' } },
        { label: 'memory bomb (PLY)', files: { 'huge.ply': 'ply\nformat ascii 1.0\nelement vertex 2147483647\nproperty float x\nproperty float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n' } },
    ];
    test('bombs: the Linux tool\'s line, and the page goes on with its data', async () => {
        const page = await openPage(browser);
        await load(page, pathToFileURL(PAGE).href);
        for (const bomb of BOMBS) {
            const model = Object.keys(bomb.files)[0];
            const linux = await linuxImport(model, bomb.files, model);
            assert.equal(linux.status, 1, `${bomb.label}: the Linux tool did not refuse it`);
            const started = Date.now();
            const { line, before } = await dropForImport(page, bomb.files);
            figures.push(`${bomb.label}: "${line}" after ${((Date.now() - started) / 1000).toFixed(1)} s`);
            assert.equal(line, linux.line, bomb.label);
            assert.equal(await page.$eval('#save', (e) => e.textContent), '', 'data offered after a refusal');
            await goesOn(page, before);
        }
        assert.deepEqual(page.log.errors, [], 'the console has errors');
        await page.close();
    });

    // The library never finishes this one: the page ends the worker at the
    // tool's deadline, with the Linux tool's line (both run at once, 60 s).
    test('a model the library never finishes is stopped at the deadline', async () => {
        const files = { 'endless.ply': 'ply\nformat ascii 1.0\nelement vertex0\n' };
        const linux = linuxImport('endless.ply', files, 'endless.ply');
        const page = await openPage(browser);
        await load(page, pathToFileURL(PAGE).href);
        const started = Date.now();
        const { line, before } = await dropForImport(page, files, 200000);
        const seconds = (Date.now() - started) / 1000;
        figures.push(`endless.ply: "${line}" after ${seconds.toFixed(1)} s`);
        assert.equal(line, (await linux).line);
        assert.ok(seconds >= 60, `stopped after ${seconds} s`);
        await goesOn(page, before);
        await page.close();
    });

    test('no model, or several: one line each', async () => {
        const page = await openPage(browser);
        await load(page, pathToFileURL(PAGE).href);
        const cases = [
            { files: { 'notes.txt': 'hello' }, line: 'none of the dropped files (notes.txt) is a model the importer reads; drop a model with its textures, or the three data files' },
            { files: { 'a.obj': 'v 0 0 0\n', 'b.stl': 'solid b\nendsolid b\n' }, line: 'the dropped files hold several models (a.obj, b.stl); drop one at a time' },
        ];
        for (const c of cases) {
            const { line, before } = await dropForImport(page, c.files);
            assert.equal(line, c.line);
            await goesOn(page, before);
        }
        await page.close();
    });

    test('a page without its importer beside it says what to do', async () => {
        const alone = path.join(WORK, 'alone');
        fs.mkdirSync(alone, { recursive: true });
        fs.copyFileSync(PAGE, path.join(alone, 'shellwave.html'));
        const page = await openPage(browser);
        await load(page, pathToFileURL(path.join(alone, 'shellwave.html')).href);
        const { line, before } = await dropForImport(page, { 'tri.obj': 'v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n' });
        assert.equal(line, 'to import a model, this page needs its importer, shellwave-import.js, beside it; ' +
            'without it, drop the three data files (sp_txt1.raw, kar.raw, kar1.3d)');
        await goesOn(page, before);
        await page.close();
    });
});
