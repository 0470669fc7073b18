// The page's model import.  A model dropped onto the page (web.cpp hands
// over every drop without data files, through page_services.js) goes to the
// importer, the desktop's shellwave-assets compiled to WebAssembly:
// shellwave-import.js beside the page, loaded the first time a model comes,
// run in a Web Worker of its own for each import so the animation goes on
// meanwhile.  The page keeps the tool's deadline and ends the worker when it
// passes.  The dropped files go to the worker unread (File objects): the
// worker reads each once, so one copy of a model is in memory, and a model
// beyond MODEL_BYTES is refused before anything is read.  The three data
// files the tool wrote come back as a folder, which the page then uses as it
// uses dropped data files; and they can be saved from the page.
Module["modelImport"] = (function () {
    var workerSource = null;  // promise of the worker's script address
    var running = null;       // the import under way: {worker, timer}
    var folders = 0;
    var saved = [];           // addresses of the files offered for saving
    // The most a model's files may hold together: the worker's memory is
    // 2 GiB, and the model's text or binary and what the import library
    // builds from it must fit in there.
    var MODEL_BYTES = 512 * 1024 * 1024;

    function inWords(bytes) {
        var mib = bytes / (1024 * 1024);
        return mib >= 1024 ? (mib / 1024).toFixed(1) + " GiB" : Math.ceil(mib) + " MiB";
    }

    // The importer script defines shellwaveImporter(); a worker runs its text.
    // (A page opened from disk cannot start a worker from a file, but it can
    // load a script and start a worker from text.)
    function loadImporter() {
        if (!workerSource) {
            workerSource = new Promise(function (resolve, reject) {
                if (typeof shellwaveImporter == "function")
                    return resolve();
                var script = document.createElement("script");
                script.src = "shellwave-import.js";
                script.onload = function () {
                    typeof shellwaveImporter == "function" ? resolve() : reject();
                };
                script.onerror = function () { reject(); };
                document.head.appendChild(script);
            }).then(function () {
                var text = "(" + shellwaveImporter.toString() + ")();";
                return URL.createObjectURL(new Blob([text], {type: "text/javascript"}));
            });
            workerSource.catch(function () { workerSource = null; });
        }
        return workerSource;
    }

    function stop() {
        if (!running)
            return;
        if (running.worker)
            running.worker.terminate();
        clearInterval(running.timer);
        running = null;
    }

    // Imports the dropped files ([{name, file}], File objects still unread);
    // show(line) tells how it goes, and done(folder, model, summary) gets
    // the folder with the data files the tool wrote when it has worked.
    function start(files, show, done) {
        stop();
        var bytes = files.reduce(function (sum, entry) { return sum + entry.file.size; }, 0);
        if (bytes > MODEL_BYTES) {
            show("too large: the dropped files hold " + inWords(bytes) + ", and the page imports models of up to " +
                 inWords(MODEL_BYTES) + " (shellwave-assets import takes any size)");
            return;
        }
        var run = running = {worker: null, timer: 0};
        show("loading the importer…");
        loadImporter().then(function (address) {
            if (running !== run)
                return;
            var worker = run.worker = new Worker(address);
            var deadline = 0, lastDeadline = 0, seconds = 0, late = "", lateInAll = "";
            function finish(line) {
                stop();
                show(line);
            }
            worker.onmessage = function (event) {
                var message = event.data;
                if (message.started) {
                    show("importing " + message.started + "…");
                    seconds = message.seconds;
                    late = message.late;
                    lateInAll = message.lateInAll;
                    var now = Date.now();
                    deadline = now + seconds * 1000;
                    lastDeadline = now + seconds * message.span * 1000;
                    run.timer = setInterval(function () {
                        if (Date.now() >= deadline)
                            finish(deadline >= lastDeadline ? lateInAll : late);
                    }, 250);
                } else if (message.progress) {
                    deadline = Math.min(lastDeadline, Date.now() + seconds * 1000);
                } else if (message.refused) {
                    finish(message.refused);
                } else if (message.imported) {
                    stop();
                    var into = "/imported-" + (++folders);
                    FS.mkdir(into);
                    for (var name in message.files)
                        FS.writeFile(into + "/" + name, message.files[name]);
                    message.report.forEach(function (line) { console.log(line); });
                    done(into, message.imported, message.summary);
                }
            };
            worker.onerror = function (event) {
                event.preventDefault();
                finish("the importer failed: " + event.message);
            };
            // The File objects go to the worker, which reads them.
            worker.postMessage(files);
        }, function () {
            if (running !== run)
                return;
            running = null;
            show("to import a model, this page needs its importer, shellwave-import.js, beside it; " +
                 "without it, drop the three data files (sp_txt1.raw, kar.raw, kar1.3d)");
        });
    }

    // Offers the named files of folder for saving (a link each), or nothing
    // when names is empty.
    function offer(folder, names) {
        var bar = document.getElementById("save");
        saved.forEach(function (address) { URL.revokeObjectURL(address); });
        saved = [];
        if (!bar)
            return;
        bar.textContent = "";
        if (!names.length)
            return;
        bar.appendChild(document.createTextNode("save the data files: "));
        names.forEach(function (name) {
            var link = document.createElement("a");
            link.href = URL.createObjectURL(new Blob([FS.readFile(folder + "/" + name)],
                                                     {type: "application/octet-stream"}));
            link.download = name;
            link.textContent = name;
            saved.push(link.href);
            bar.appendChild(link);
            bar.appendChild(document.createTextNode(" "));
        });
    }

    return {start: start, stop: stop, offer: offer};
})();
