// shellwave's model importer in a Web Worker of the page: the desktop tool,
// shellwave-assets, compiled to WebAssembly, runs `import` once on the files
// dropped onto the page and sends back the three data files it wrote.
//
// The page sends one message, the dropped files as [{name, file}] (the
// dropped File objects, read here and only here, so the page keeps no copy),
// and
// gets back, in order:
//   {started: MODEL, seconds, span, late, lateInAll}
//                the model the import reads, the deadline the page keeps
//                (seconds, stretched by each progress message up to span
//                times) and the lines it shows when the deadline passes
//   {progress: true}              the import goes on (any number)
//   {imported: MODEL, summary: LINE, report: [lines], files: {name: bytes}}
//                the tool's report, its line on the mesh file, and the files
// or instead {refused: LINE}, the tool's one line, when the import fails.
// The page ends the worker after the last message; one import per worker.
var shellwaveImport = {report: [], errors: [], request: null, ready: false};

Module["print"] = function (line) { shellwaveImport.report.push(line); };
Module["printErr"] = function (line) { shellwaveImport.errors.push(line); };
Module["onRuntimeInitialized"] = function () {
    shellwaveImport.ready = true;
    if (shellwaveImport.request)
        shellwaveImportDropped(shellwaveImport.request);
};
self.onmessage = function (event) {
    shellwaveImport.request = event.data;
    if (shellwaveImport.ready)
        shellwaveImportDropped(event.data);
};

// A line the tool writes into a buffer.
function shellwaveLineOf(call) {
    var size = 4096, at = _malloc(size);
    var result = call(at, size);
    var line = UTF8ToString(at);
    _free(at);
    return {result: result, line: line};
}

// The tool's error line without its name, as the page shows it.
function shellwaveToolLine(errors, fallback) {
    var line = errors.length ? errors[errors.length - 1] : fallback;
    return line.replace(/^shellwave-assets: /, "");
}

function shellwaveImportDropped(files) {
    var input = "/dropped", output = "/imported";
    FS.mkdir(input);
    // Each file read once; the file system keeps that buffer as the file.
    var reader = new FileReaderSync();
    files.forEach(function (file) {
        var bytes = file.bytes || new Uint8Array(reader.readAsArrayBuffer(file.file));
        FS.writeFile(input + "/" + file.name, bytes, {canOwn: true});
    });
    FS.chdir(input);
    var chosen = shellwaveLineOf(function (at, size) { return _choose_dropped_model(at, size); });
    if (!chosen.result) {
        postMessage({refused: chosen.line});
        return;
    }
    var model = chosen.line;
    var name = allocateUTF8(model);
    var late = shellwaveLineOf(function (at, size) { return _import_timeout_line(name, 0, at, size); });
    var lateInAll = shellwaveLineOf(function (at, size) { return _import_timeout_line(name, 1, at, size); });
    _free(name);
    postMessage({started: model, seconds: _import_deadline_seconds(), span: _import_deadline_span(),
                 late: late.line, lateInAll: lateInAll.line});
    var status;
    try {
        status = callMain(["import", model, output]);
    } catch (error) {
        // A trap of the library (an access beyond its memory, an abort)
        // ends the run: the desktop tool's crash line, with the trap's text.
        var what = error && error.message ? error.message : String(error);
        postMessage({refused: model + ": the import library crashed (" + what + ")"});
        return;
    }
    if (status !== 0) {
        postMessage({refused: shellwaveToolLine(shellwaveImport.errors, model + ": the import failed")});
        return;
    }
    var written = {}, buffers = [];
    FS.readdir(output).forEach(function (entry) {
        if (entry == "." || entry == "..")
            return;
        var bytes = FS.readFile(output + "/" + entry);
        written[entry] = bytes;
        buffers.push(bytes.buffer);
    });
    // What the mesh file holds, in the tool's words: its line with the
    // folder left out.
    var summary = "";
    shellwaveImport.report.forEach(function (line) {
        if (!summary && line.indexOf(output + "/") == 0)
            summary = line.substring(output.length + 1);
    });
    postMessage({imported: model, summary: summary, report: shellwaveImport.report, files: written}, buffers);
}
