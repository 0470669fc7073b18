// The page's service worker, registered only when the page is served over
// http(s) (shell.html): it keeps the page, its importer, its manifest and
// its icons for use without a network.  Each of them is fetched from the
// network while there is one (so an updated page shows at once) and kept;
// without a network the kept copy answers, whatever the address's options
// (?fps=30 and the rest).  Everything else goes to the network untouched.
var KEPT = "shellwave-page";
var FILES = ["shellwave.html", "shellwave-import.js", "shellwave.webmanifest", "shellwave-192.png",
             "shellwave-512.png"];

function keptName(request) {
    var url = new URL(request.url);
    var base = new URL("./", self.registration.scope);
    if (request.method != "GET" || url.origin != base.origin || url.pathname.indexOf(base.pathname) != 0)
        return null;
    var name = url.pathname.substring(base.pathname.length) || "shellwave.html";
    return FILES.indexOf(name) >= 0 ? name : null;
}

// Installed with every file there is (the importer is optional).
self.addEventListener("install", function (event) {
    event.waitUntil(caches.open(KEPT).then(function (cache) {
        return Promise.all(FILES.map(function (name) {
            return fetch(name, {cache: "no-cache"}).then(function (response) {
                return response.ok ? cache.put(name, response) : null;
            }, function () { return null; });
        }));
    }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
    event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", function (event) {
    var name = keptName(event.request);
    if (!name)
        return;
    event.respondWith(caches.open(KEPT).then(function (cache) {
        return fetch(event.request).then(function (response) {
            if (response.ok)
                cache.put(name, response.clone());
            return response;
        }).catch(function () {
            return cache.match(name).then(function (kept) {
                return kept || Response.error();
            });
        });
    }));
});
