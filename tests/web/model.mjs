// Models for the import tests: a small textured model of our own, a twisted
// ring (a torus whose tube turns once around it) as OBJ with a material and
// a PNG texture of coloured stripes, so that a wrong texture or wrong
// coordinates show; and a model file with the files dropped beside it.
import fs from 'node:fs';
import path from 'node:path';

import { PNG } from 'pngjs';

export function writeRingModel(folder) {
    fs.mkdirSync(folder, { recursive: true });
    const around = 48, tube = 16, lines = ['mtllib ring.mtl', 'usemtl stripes'];
    for (let i = 0; i <= around; i++) {
        const u = (i / around) * 2 * Math.PI;
        for (let j = 0; j <= tube; j++) {
            const v = (j / tube) * 2 * Math.PI + u / 2;
            const r = 3 + Math.cos(v) * (1 + 0.4 * Math.sin(3 * u));
            lines.push(`v ${(r * Math.cos(u)).toFixed(6)} ${(r * Math.sin(u)).toFixed(6)} ${(1.2 * Math.sin(v)).toFixed(6)}`);
            lines.push(`vt ${(i / around).toFixed(6)} ${(j / tube).toFixed(6)}`);
        }
    }
    const at = (i, j) => i * (tube + 1) + j + 1;
    for (let i = 0; i < around; i++)
        for (let j = 0; j < tube; j++) {
            const a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            lines.push(`f ${a}/${a} ${b}/${b} ${c}/${c}`, `f ${a}/${a} ${c}/${c} ${d}/${d}`);
        }
    fs.writeFileSync(path.join(folder, 'ring.obj'), lines.join('\n') + '\n');
    fs.writeFileSync(path.join(folder, 'ring.mtl'), 'newmtl stripes\nKd 1 1 1\nmap_Kd stripes.png\n');
    const size = 64, png = new PNG({ width: size, height: size });
    for (let y = 0; y < size; y++)
        for (let x = 0; x < size; x++) {
            const k = (y * size + x) * 4, band = Math.floor(x / 8) % 3;
            png.data[k] = band === 0 ? 240 : 40;
            png.data[k + 1] = band === 1 ? 220 : 60 + 2 * y;
            png.data[k + 2] = band === 2 ? 250 : 30;
            png.data[k + 3] = 255;
        }
    fs.writeFileSync(path.join(folder, 'stripes.png'), PNG.sync.write(png));
    return path.join(folder, 'ring.obj');
}

// A model file and, to drop with it, every other file of its folder that is
// no model (isModel(name) says) and smaller than maxBytes: its textures,
// buffers and material libraries.  {name: bytes}.
export function modelWithCompanions(file, isModel, maxBytes) {
    const folder = path.dirname(file);
    const files = { [path.basename(file)]: fs.readFileSync(file) };
    for (const name of fs.readdirSync(folder)) {
        const at = path.join(folder, name);
        if (!isModel(name) && fs.statSync(at).isFile() && fs.statSync(at).size < maxBytes)
            files[name] = fs.readFileSync(at);
    }
    return files;
}
