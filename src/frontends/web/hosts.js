// The page under the programs that show web pages as wallpapers or screen
// savers, and in a browser tab: when the animation pauses and how fast it
// may go.
//
// Module.playback holds why the animation is paused and the frame-rate caps
// that apply; the web platform (platform_web.cpp) reads it between frames:
// while paused() it composes and presents nothing and the clock holds; with
// a cap, frames come at most cap() a second, each still one clock step, so
// the animation plays slower, as the program does on a slower machine.
//
// Who pauses and caps:
//   hidden     the page is hidden (visibilitychange): another tab, a
//              minimised window, a host that hides its view
//   host       Wallpaper Engine's setPaused(), Lively's playback event
//              (sent when the package asks for it with --pause-event true)
//   address    ?fps=N on the page's address (set by web.cpp)
//   general    Wallpaper Engine's own frame-rate limit (its general "fps")
//   user       the "framerate" property in the host's panel (Wallpaper
//              Engine's user property, Lively's property); 0 is no cap
// The smallest cap wins.  The hosts call these functions on the page's
// window; in a browser nobody calls them and nothing changes.
Module["playback"] = (function () {
    var pauses = {};
    var caps = {};
    var playback = {
        // Set by the platform: called when a pause ends or a cap changes.
        changed: null,
        paused: function () {
            for (var reason in pauses)
                if (pauses[reason])
                    return true;
            return false;
        },
        // Frames a second at most, or 0 for no cap.
        cap: function () {
            var lowest = 0;
            for (var source in caps)
                if (caps[source] > 0 && (lowest == 0 || caps[source] < lowest))
                    lowest = caps[source];
            return lowest;
        },
        pause: function (reason, on) {
            pauses[reason] = !!on;
            keepAwake();
            if (playback.changed)
                playback.changed();
        },
        setCap: function (source, framesPerSecond) {
            var value = Number(framesPerSecond);
            caps[source] = isFinite(value) && value > 0 ? value : 0;
            if (playback.changed)
                playback.changed();
        },
        wakeLock: null,
    };

    // Only what each host documents is taken: a frame rate is a number
    // (Wallpaper Engine gives a user property as {value: V}), a pause a
    // boolean, Lively's playback state a JSON text {"IsPaused": boolean}.
    // Anything else (another type, a string for a number or a boolean, an
    // argument that is no object) is ignored, as null is.
    function isObject(value) {
        return value !== null && typeof value == "object";
    }
    function takeRate(source, value) {
        if (typeof value == "number")
            playback.setCap(source, value);
    }
    function takePause(value) {
        if (typeof value == "boolean")
            playback.pause("host", value);
    }

    document.addEventListener("visibilitychange", function () {
        playback.pause("hidden", document.hidden);
    });

    // Wallpaper Engine.
    window.wallpaperPropertyListener = {
        applyUserProperties: function (properties) {
            if (isObject(properties) && isObject(properties.framerate))
                takeRate("user", properties.framerate.value);
        },
        applyGeneralProperties: function (properties) {
            if (isObject(properties))
                takeRate("general", properties.fps);
        },
        setPaused: takePause,
    };

    // Lively: its properties one by one, and its playback event.
    window.livelyPropertyListener = function (name, value) {
        if (name === "framerate")
            takeRate("user", value);
    };
    window.livelyWallpaperPlaybackChanged = function (data) {
        if (typeof data != "string")
            return;
        try {
            var state = JSON.parse(data);
            if (isObject(state))
                takePause(state.IsPaused);
        } catch (error) {
        }
    };

    // The screen stays awake while the page is full screen and playing,
    // where the browser offers it (a secure page); the lock goes on Escape,
    // when hidden (the browser lets it go then too) and when paused.
    function keepAwake() {
        var wanted = !!document.fullscreenElement && !playback.paused();
        if (wanted && !playback.wakeLock && navigator.wakeLock) {
            var asking = playback.wakeLock = {released: false, sentinel: null};
            navigator.wakeLock.request("screen").then(function (sentinel) {
                if (playback.wakeLock !== asking) {
                    sentinel.release().catch(function () {});
                    return;
                }
                asking.sentinel = sentinel;
                sentinel.addEventListener("release", function () {
                    if (playback.wakeLock === asking)
                        playback.wakeLock = null;
                });
            }, function () {
                if (playback.wakeLock === asking)
                    playback.wakeLock = null;
            });
        } else if (!wanted && playback.wakeLock) {
            var held = playback.wakeLock;
            playback.wakeLock = null;
            if (held.sentinel)
                held.sentinel.release().catch(function () {});
        }
    }
    document.addEventListener("fullscreenchange", keepAwake);

    return playback;
})();
