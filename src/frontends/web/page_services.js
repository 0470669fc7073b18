// The page's services to its entry (src/frontends/web.cpp), an Emscripten
// JavaScript library (linked with --js-library; page_services.h declares
// its functions for C): the options of the page's address, its one message
// line, files fetched into the in-memory file system, files dropped onto the
// page, each file read only as far as its limit, and the hand-off of a
// dropped model to the importer (import.js).  None of it is about the canvas
// or its frames, which are the web platform's (platform_web.cpp); a drop
// only asks the platform for a frame (Module.page.redraw), since the picture
// may change with it.
//
// Its state, in webPageData:
//   dropped    folder of the files dropped last, not yet taken
//   drops      drops so far: a drop still being read when another comes is
//              forgotten once read
//   imported   the message line of each folder an import made, by folder
//   readLimit  by file name: how much of a dropped file of that name is read
//   unread     by folder: the dropped files of other names, still unread,
//              as File objects ([{name, file}]) for the importer
mergeInto(LibraryManager.library, {
    $webPageData: {
        dropped: "",
        drops: 0,
        imported: {},
        readLimit: {},
        unread: {},

        // Removes a folder of the in-memory file system with the files in it.
        discard: function (path) {
            delete webPageData.unread[path];
            try {
                FS.readdir(path).forEach(function (name) {
                    if (name != "." && name != "..")
                        FS.unlink(path + "/" + name);
                });
                FS.rmdir(path);
            } catch (error) {
            }
        },

        // The folder to take next, in place of one not taken yet; the
        // platform composes a frame for it even when it holds still.
        arrive: function (folder) {
            if (webPageData.dropped)
                webPageData.discard(webPageData.dropped);
            webPageData.dropped = folder;
            if (Module.page && Module.page.redraw)
                Module.page.redraw();
        },
    },

    // Files dropped onto the page: each drop gets a folder of its own in the
    // in-memory file system, holding the files of the names in readLimit
    // under their own names, each cut to its limit (the loaders read no
    // more, so a huge file costs no memory); the others stay unread for the
    // importer.  web.cpp decides whether they are data files or a model.
    web_accept_drops__deps: ["$webPageData"],
    web_accept_drops: function () {
        var data = webPageData;
        window.addEventListener("dragover", function (event) { event.preventDefault(); });
        window.addEventListener("drop", function (event) {
            event.preventDefault();
            // A new drop ends an import under way, and a drop still being
            // read is dropped when it is: what the user drops last wins.
            Module.modelImport.stop();
            var files = Array.prototype.slice.call(event.dataTransfer ? event.dataTransfer.files : []);
            files = files.filter(function (file) {
                return file.name && file.name.indexOf("/") < 0 && file.name != "." && file.name != "..";
            });
            var number = ++data.drops;
            var folder = "/dropped-" + number;
            Promise.all(files.map(function (file) {
                if (!data.readLimit.hasOwnProperty(file.name))
                    return null;
                return file.slice(0, data.readLimit[file.name]).arrayBuffer();
            })).then(function (read) {
                if (number != data.drops)
                    return;
                FS.mkdir(folder);
                var unread = [];
                files.forEach(function (file, i) {
                    if (read[i])
                        FS.writeFile(folder + "/" + file.name, new Uint8Array(read[i]), {canOwn: true});
                    else
                        unread.push({name: file.name, file: file});
                });
                data.unread[folder] = unread;
                data.arrive(folder);
            }, function (error) {
                if (number == data.drops)
                    Module.showMessage("cannot read the dropped files: " + error);
            });
        });
    },

    web_read_at_most__deps: ["$webPageData"],
    web_read_at_most: function (name, bytes) {
        webPageData.readLimit[UTF8ToString(name)] = bytes;
    },

    web_take_dropped_folder__deps: ["$webPageData"],
    web_take_dropped_folder: function (folder, size) {
        var dropped = webPageData.dropped;
        if (!dropped)
            return 0;
        webPageData.dropped = "";
        stringToUTF8(dropped, folder, size);
        return 1;
    },

    web_discard_folder__deps: ["$webPageData"],
    web_discard_folder: function (folder) {
        webPageData.discard(UTF8ToString(folder));
    },

    // The unread files of the folder go to the importer (import.js); the
    // folder it fills arrives as a drop does.
    web_import_model__deps: ["$webPageData"],
    web_import_model: function (folder) {
        var data = webPageData;
        var from = UTF8ToString(folder);
        Module.modelImport.start(data.unread[from] || [], Module.showMessage, function (into, model, summary) {
            data.imported[into] = model + " imported" + (summary ? ": " + summary : "");
            data.arrive(into);
        });
        data.discard(from);
    },

    web_data_in_use__deps: ["$webPageData"],
    web_data_in_use: function (folder, names) {
        var at = UTF8ToString(folder);
        var line = webPageData.imported[at];
        if (line) {
            Module.showMessage(line);
            Module.modelImport.offer(at, UTF8ToString(names).split(" "));
        } else {
            Module.modelImport.offer(at, []);
        }
    },

    web_show_message: function (line) {
        Module.showMessage(UTF8ToString(line));
    },

    web_page_option: function (name, value, size) {
        var found = new URLSearchParams(location.search).get(UTF8ToString(name));
        if (found === null)
            return 0;
        stringToUTF8(found, value, size);
        return 1;
    },

    // The answer's body is read as it comes, and only up to limit bytes: the
    // rest is never fetched (a huge file costs neither time nor memory).
    // The browser has its event loop back until the answer is in (an import
    // of Asyncify's: cmake/web.cmake).
    web_fetch_file__deps: ["$Asyncify"],
    web_fetch_file: function (url, path, limit) {
        var from = UTF8ToString(url), to = UTF8ToString(path);
        return Asyncify.handleAsync(async function () {
            try {
                var response = await fetch(from);
                if (!response.ok)
                    return 0;
                var bytes = new Uint8Array(limit), length = 0;
                if (response.body && response.body.getReader) {
                    var reader = response.body.getReader();
                    while (length < limit) {
                        var part = await reader.read();
                        if (part.done)
                            break;
                        var take = Math.min(part.value.length, limit - length);
                        bytes.set(part.value.subarray(0, take), length);
                        length += take;
                    }
                    reader.cancel().catch(function () {});
                } else {
                    var whole = new Uint8Array(await response.arrayBuffer());
                    length = Math.min(whole.length, limit);
                    bytes.set(whole.subarray(0, length));
                }
                FS.mkdirTree(to.substring(0, to.lastIndexOf("/")) || "/");
                FS.writeFile(to, bytes.subarray(0, length));
                return 1;
            } catch (error) {
                return 0;
            }
        });
    },
});
