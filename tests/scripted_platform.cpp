// A scripted platform for the frame loop: the same main as the real
// program (src/frontends/shellwave.cpp), linked against this file instead of
// the platform choice and the GLFW platform, renders into a small headless
// pbuffer and follows a script of Escape key events.
//
// The script comes from the environment (only this test platform reads it):
//   SHELLWAVE_SCRIPT_KEYS   events, separated by commas, each applied just
//                           before the poll it names (polls count from 0):
//                             down@K  Escape goes down and stays down
//                             tap@K   Escape is pressed and released again
//                             up@K    Escape is released
//   SHELLWAVE_SCRIPT_CLOCK  the clock's value when the loop starts
//                           (default 0, as in the real program)
// The key model is that of the real platforms: a poll reports Escape if it is
// down now or has been pressed since the previous poll.
//
// Everything the loop does is reported on stdout, one line per event:
//   poll K clock C vertices V textures T0 T1 quadric Q
//   cursor K clock C lit L sum S
//   present K clock C lit L sum S
// where lit counts the non-black pixels of what has been drawn so far and
// sum is an FNV-1a hash of its RGB bytes (so a cursor line shows whether the
// frame was composed before the cursor call).  If the script never ends the loop, the run stops after
// MAX_PASSES passes with status 3.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "src/common/shellwave.h"
#include "src/display/headless.h"
#include "src/display/platform.h"

static const int WIDTH = 64;
static const int HEIGHT = 48;
static const int MAX_PASSES = 10000;
static const int MAX_EVENTS = 16;

enum KeyEvent { KEY_DOWN, KEY_TAP, KEY_UP };

static int event_poll[MAX_EVENTS];
static KeyEvent event_kind[MAX_EVENTS];
static int event_count;

static int polls;
static int presents;
static int cursors;
static bool escape_down;
static bool escape_pressed_since_poll;
static unsigned char frame_rgb[WIDTH * HEIGHT * 3];

static void script_fail(const char *what)
{
    fprintf(stderr, "scripted platform: %s\n", what);
    exit(2);
}

static void read_script()
{
    const char *keys = getenv("SHELLWAVE_SCRIPT_KEYS");
    while (keys != NULL && *keys != '\0') {
        if (event_count == MAX_EVENTS)
            script_fail("too many key events");
        int poll = 0, used = 0;
        char kind[8] = {0};
        if (sscanf(keys, "%7[a-z]@%d%n", kind, &poll, &used) != 2)
            script_fail("bad SHELLWAVE_SCRIPT_KEYS");
        if (strcmp(kind, "down") == 0)
            event_kind[event_count] = KEY_DOWN;
        else if (strcmp(kind, "tap") == 0)
            event_kind[event_count] = KEY_TAP;
        else if (strcmp(kind, "up") == 0)
            event_kind[event_count] = KEY_UP;
        else
            script_fail("unknown key event");
        event_poll[event_count++] = poll;
        keys += used;
        if (*keys == ',')
            keys++;
    }
    const char *clock = getenv("SHELLWAVE_SCRIPT_CLOCK");
    if (clock != NULL)
        frame_clock = strtof(clock, NULL);
}

static void open_display()
{
    if (!headless_open(WIDTH, HEIGHT)) {
        fprintf(stderr, "shellwave: %s\n", headless_failure);
        exit(1);
    }
    read_script();
}

static void apply_key_events(int poll)
{
    for (int i = 0; i < event_count; i++) {
        if (event_poll[i] != poll)
            continue;
        if (event_kind[i] == KEY_DOWN) {
            escape_down = true;
            escape_pressed_since_poll = true;
        } else if (event_kind[i] == KEY_TAP) {
            escape_pressed_since_poll = true;
        } else {
            escape_down = false;
        }
    }
}

static bool await_frame()
{
    if (polls == MAX_PASSES) {
        fprintf(stderr, "scripted platform: the loop did not end\n");
        exit(3);
    }
    printf("poll %d clock %.1f vertices %d textures %u %u quadric %d\n", polls, (double)frame_clock,
           vertex_count, texture_names[0], texture_names[1], sphere_quadric != NULL);
    apply_key_events(polls++);
    bool escape = escape_down || escape_pressed_since_poll;
    escape_pressed_since_poll = false;
    return escape;
}

// Reads back what has been drawn and reports it as "EVENT K clock C lit L sum S".
static void report_drawing(const char *event, int index)
{
    headless_read_rgb(frame_rgb);
    unsigned int hash = 2166136261u;
    int lit = 0;
    for (int i = 0; i < WIDTH * HEIGHT * 3; i += 3) {
        if (frame_rgb[i] | frame_rgb[i + 1] | frame_rgb[i + 2])
            lit++;
        for (int c = 0; c < 3; c++)
            hash = (hash ^ frame_rgb[i + c]) * 16777619u;
    }
    printf("%s %d clock %.1f lit %d sum %08x\n", event, index, (double)frame_clock, lit, hash);
}

static void hide_cursor()
{
    report_drawing("cursor", cursors++);
}

// Captures the frame just composed before it is "presented".
static void present()
{
    report_drawing("present", presents++);
}

static const Platform scripted_platform = {open_display, await_frame, hide_cursor, present};

// The program's main runs over this platform.
const Platform &program_platform()
{
    return scripted_platform;
}
