// The page's service worker, registered only when the page is served over
// http(s) (shell.html): it keeps the page, its importer, its manifest and
// its icons for use without a network.
//
// - While there is a network, each of them is fetched from it, revalidated
//   with the server (so an updated page shows on the very next visit, also
//   from a server that sends only Last-Modified), and that answer is shown,
//   whatever the address's options (?fps=30 and the rest).
// - The kept files are one set, of one version: they are kept together, at
//   the install and whenever the page answered differs from the kept one
//   (a new deployment), all fetched anew into a new set that replaces the
//   old one only once it is whole.  A file fetched on its own (the importer
//   when a model is dropped) is never kept by itself.
// - Only a good copy of the page is kept or shown as the page: an answer of
//   200 that carries the page's mark.  For anything else (a 503, a captive
//   portal's page of its own, no network at all) the kept page answers.
// - Without a network, the kept set answers.  The folder's own address (a
//   listing, an index page of the server's) is not the page's and is left
//   to the network.
var PREFIX = "shellwave-page";
var PAGE = "shellwave.html";
var FILES = [PAGE, "shellwave-import.js", "shellwave.webmanifest", "shellwave-192.png", "shellwave-512.png"];
// Every copy of the page carries this line (shell.html).
var MARK = '<meta name="application-name" content="shellwave">';

function keptName(request) {
    var url = new URL(request.url);
    var base = new URL("./", self.registration.scope);
    if (request.method != "GET" || url.origin != base.origin || url.pathname.indexOf(base.pathname) != 0)
        return null;
    var name = url.pathname.substring(base.pathname.length);
    return FILES.indexOf(name) >= 0 ? name : null;
}

function revalidated(request) {
    return fetch(request, {cache: "no-cache"});
}

// The sets kept, oldest first: caches named PREFIX-N.
function setNames() {
    return caches.keys().then(function (names) {
        return names.filter(function (name) { return /^shellwave-page-\d+$/.test(name); }).sort(function (a, b) {
            return Number(a.substring(PREFIX.length + 1)) - Number(b.substring(PREFIX.length + 1));
        });
    });
}

// The newest whole set (one that has its page, which goes in last), or null.
function keptSet() {
    return setNames().then(function (names) {
        function from(i) {
            if (i < 0)
                return null;
            return caches.open(names[i]).then(function (cache) {
                return cache.match(PAGE).then(function (page) { return page ? cache : from(i - 1); });
            });
        }
        return from(names.length - 1);
    });
}

function keptFile(name) {
    return keptSet().then(function (cache) { return cache ? cache.match(name) : undefined; });
}

// The page's bytes if the answer is a good copy of the page, else null.
function goodPage(response) {
    if (response.status != 200)
        return Promise.resolve(null);
    return response.clone().arrayBuffer().then(function (bytes) {
        return new TextDecoder().decode(bytes).indexOf(MARK) >= 0 ? bytes : null;
    }, function () { return null; });
}

function sameBytes(a, b) {
    if (a.byteLength != b.byteLength)
        return false;
    var x = new Uint8Array(a), y = new Uint8Array(b);
    for (var i = 0; i < x.length; i++)
        if (x[i] != y[i])
            return false;
    return true;
}

// Keeps a new set around the page answered (its response and bytes): the
// other files fetched anew, then the page, then the older sets removed.  A
// file the server does not have (404: a deployment may leave out the
// importer, say) is not in the set; one that cannot be had otherwise (no
// network, another failure) leaves the sets as they were.
function keepSet(page, bytes) {
    return Promise.all(FILES.filter(function (name) { return name != PAGE; }).map(function (name) {
        return revalidated(name).then(function (response) {
            if (response.ok)
                return [name, response];
            if (response.status == 404)
                return null;
            throw new Error(name + ": " + response.status);
        });
    })).then(function (files) {
        return setNames().then(function (names) {
            var last = names.length ? Number(names[names.length - 1].substring(PREFIX.length + 1)) : 0;
            var name = PREFIX + "-" + (last + 1);
            return caches.open(name).then(function (cache) {
                return Promise.all(files.filter(Boolean).map(function (file) {
                    return cache.put(file[0], file[1]);
                })).then(function () {
                    var type = page.headers.get("Content-Type") || "text/html";
                    return cache.put(PAGE, new Response(bytes, {status: 200, headers: {"Content-Type": type}}));
                }).then(function () {
                    return caches.keys();
                }).then(function (all) {
                    return Promise.all(all.filter(function (other) {
                        return other != name && other.indexOf(PREFIX) == 0;
                    }).map(function (other) { return caches.delete(other); }));
                });
            });
        });
    });
}

// One new set at a time, and only for a page other than the kept one.
var keeping = Promise.resolve();
function keepIfNew(page, bytes) {
    keeping = keeping.then(function () {
        return keptFile(PAGE).then(function (kept) {
            return kept ? kept.arrayBuffer() : null;
        }).then(function (keptBytes) {
            if (!keptBytes || !sameBytes(keptBytes, bytes))
                return keepSet(page, bytes);
        });
    }).catch(function () {});
    return keeping;
}

// Installed with a whole set; without a good copy of the page the install
// fails, and the browser tries again at a later visit.
self.addEventListener("install", function (event) {
    event.waitUntil(revalidated(PAGE).then(function (page) {
        return goodPage(page).then(function (bytes) {
            if (!bytes)
                throw new Error(PAGE + " is not the page");
            return keepSet(page, bytes);
        });
    }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
    event.waitUntil(self.clients.claim());
});

function answer(name, event) {
    return revalidated(event.request).then(function (response) {
        if (name != PAGE) {
            if (response.ok)
                return response;
            return keptFile(name).then(function (kept) { return kept || response; });
        }
        return goodPage(response).then(function (bytes) {
            if (bytes) {
                event.waitUntil(keepIfNew(response, bytes));
                return response;
            }
            return keptFile(name).then(function (kept) { return kept || response; });
        });
    }, function () {
        return keptFile(name).then(function (kept) { return kept || Response.error(); });
    });
}

self.addEventListener("fetch", function (event) {
    var name = keptName(event.request);
    if (name)
        event.respondWith(answer(name, event));
});
