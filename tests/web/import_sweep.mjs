// By hand: the page's importer over every model of a folder of test models
// (Debian's assimp-testmodels by default) against the Linux tool, in headless
// Chromium, one drop per model with the other files of its folder that are
// no model.  Prints a Markdown table per format: models the Linux tool
// imports, of those the same three files from the page, and the page's
// refusals with the Linux tool's line or another; then every difference.
//
//   node tests/web/import_sweep.mjs PAGE LINUX_BUILD [MODELS] [--only SUBSTRING]
//
// PAGE is a built shellwave.html with shellwave-import.js beside it,
// LINUX_BUILD a Linux build (shellwave-assets, tools/model-extensions).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { dropForImport, launch, offeredFiles, openPage } from './browser.mjs';
import { modelWithCompanions } from './model.mjs';

const args = process.argv.slice(2);
const only = args.includes('--only') ? args.splice(args.indexOf('--only'), 2)[1] : '';
const [PAGE, LINUX, MODELS = '/usr/share/assimp/models'] = args;
if (!PAGE || !LINUX) {
    console.error('usage: node tests/web/import_sweep.mjs PAGE LINUX_BUILD [MODELS] [--only SUBSTRING]');
    process.exit(2);
}
const FILES = ['sp_txt1.raw', 'kar.raw', 'kar1.3d'];
const extensions = new Set(execFileSync(path.join(LINUX, 'tools', 'model-extensions'), { encoding: 'utf8' })
    .split('\n').filter(Boolean));
const lowerExtension = (name) => (name.toLowerCase().endsWith('.mesh.xml') ? 'mesh.xml'
    : name.slice(name.lastIndexOf('.') + 1).toLowerCase());
const isModel = (name) => name.lastIndexOf('.') > 0 && extensions.has(lowerExtension(name));

function walk(folder, out = []) {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
        const at = path.join(folder, entry.name);
        if (entry.isDirectory()) walk(at, out);
        else if (entry.isFile() && isModel(entry.name)) out.push(at);
    }
    return out;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'shellwave-web-sweep-'));
const models = walk(MODELS).sort().filter((m) => m.includes(only));
const browser = await launch();
let page = await openPage(browser);
await page.goto(pathToFileURL(PAGE).href);
await page.waitForFunction(() => window.Module && Module.page && Module.page.presented >= 1);
const rows = new Map(), notes = [];
const started = Date.now();
for (const model of models) {
    const name = path.basename(model);
    const files = modelWithCompanions(model, isModel, 64e6);
    const here = path.join(work, 'linux');
    fs.rmSync(here, { recursive: true, force: true });
    fs.mkdirSync(here);
    for (const [n, bytes] of Object.entries(files)) fs.writeFileSync(path.join(here, n), bytes);
    const linux = spawnSync(path.join(LINUX, 'shellwave-assets'), ['import', name, 'out'], { cwd: here, encoding: 'utf8', timeout: 300000 });
    const linuxLine = linux.stderr.trim().split('\n').pop().replace(/^shellwave-assets: /, '');
    let line;
    try {
        ({ line } = await dropForImport(page, files, 1100000));
    } catch (error) {
        line = `no end: ${error.message}`;
    }
    const format = lowerExtension(name), row = rows.get(format) || { files: 0, linux: 0, same: 0, refusedSame: 0, refusedOther: 0, differ: 0 };
    row.files++;
    const relative = path.relative(MODELS, model);
    if (linux.status === 0) {
        row.linux++;
        if (line.startsWith(`${name} imported`)) {
            const saved = await offeredFiles(page);
            const differs = FILES.filter((f) => !saved[f] || !saved[f].equals(fs.readFileSync(path.join(here, 'out', f))));
            if (differs.length) { row.differ++; notes.push(`${relative}: differs in ${differs.join(', ')}`); } else row.same++;
        } else {
            row.differ++;
            notes.push(`${relative}: the Linux tool imports it, the page: ${line}`);
        }
    } else if (line === linuxLine) {
        row.refusedSame++;
    } else {
        row.refusedOther++;
        notes.push(`${relative}: refused; Linux "${linuxLine}", page "${line}"`);
    }
    rows.set(format, row);
    if (line.startsWith('no end') || line.startsWith('the importer failed')) {
        await page.close();
        page = await openPage(browser);
        await page.goto(pathToFileURL(PAGE).href);
        await page.waitForFunction(() => window.Module && Module.page && Module.page.presented >= 1);
    }
}
await browser.close();
fs.rmSync(work, { recursive: true, force: true });
const total = { files: 0, linux: 0, same: 0, refusedSame: 0, refusedOther: 0, differ: 0 };
console.log('| format | files | Linux imports | same bytes | differ | refused, same line | refused, other line |');
console.log('|---|---|---|---|---|---|---|');
for (const [format, r] of [...rows].sort()) {
    console.log(`| ${format} | ${r.files} | ${r.linux} | ${r.same} | ${r.differ} | ${r.refusedSame} | ${r.refusedOther} |`);
    for (const k of Object.keys(total)) total[k] += r[k];
}
console.log(`| **all** | ${total.files} | ${total.linux} | ${total.same} | ${total.differ} | ${total.refusedSame} | ${total.refusedOther} |`);
console.log(`\n${models.length} models in ${((Date.now() - started) / 1000).toFixed(0)} s`);
for (const note of notes) console.log(`- ${note}`);
