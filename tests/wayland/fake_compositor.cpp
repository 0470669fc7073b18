// Compositors that are not right, for the Wayland tests: a Unix socket at
// PATH that clients connect to as they would to a compositor.
//   fake_compositor silent PATH    accepts and never answers
//   fake_compositor zero PATH      accepts and sends, first, a message
//                                  whose length is 0
//   fake_compositor garbage PATH   accepts and sends bytes that are no
//                                  Wayland messages
//   fake_compositor nameless PATH  a real compositor (libwayland-server)
//                                  with wl_compositor, layer-shell and two
//                                  outputs of wl_output version 3, which
//                                  carry no names
// Prints "listening" once clients can connect; runs until killed.  What
// clients send is read and dropped (silent, zero, garbage) or dispatched
// (nameless), so a client never blocks on a full socket.
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <vector>

#include <wayland-server.h>

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-server-protocol.h"
#undef namespace

static int listen_at(const char *path)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || strlen(path) >= sizeof address.sun_path) {
        fprintf(stderr, "fake_compositor: no socket at %s\n", path);
        return -1;
    }
    strcpy(address.sun_path, path);
    unlink(path);
    if (bind(fd, (sockaddr *)&address, sizeof address) != 0 || listen(fd, 16) != 0) {
        fprintf(stderr, "fake_compositor: %s: %s\n", path, strerror(errno));
        return -1;
    }
    return fd;
}

static void ready()
{
    printf("listening\n");
    fflush(stdout);
}

// silent, zero, garbage: what each connection is sent once, then nothing.
static int serve_raw(int listener, const char *mode)
{
    std::vector<unsigned char> first;
    if (strcmp(mode, "zero") == 0) {
        // Object 1 (wl_display), opcode 0, length 0.
        uint32_t header[2] = {1, 0};
        first.assign((unsigned char *)header, (unsigned char *)header + sizeof header);
    } else if (strcmp(mode, "garbage") == 0) {
        // Bytes of a fixed pseudo-random sequence.
        uint32_t x = 12345;
        for (int i = 0; i < 4096; i++) {
            x = x * 1103515245u + 12345u;
            first.push_back((unsigned char)(x >> 16));
        }
    }
    ready();
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return 1;
        for (size_t i = 1; i < fds.size(); i++) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char bytes[4096];
            if (read(fds[i].fd, bytes, sizeof bytes) <= 0) {
                close(fds[i].fd);
                fds.erase(fds.begin() + i--);
            }
        }
        if (fds[0].revents & POLLIN) {
            int client = accept4(listener, NULL, NULL, SOCK_CLOEXEC);
            if (client >= 0) {
                if (!first.empty() && write(client, first.data(), first.size()) < 0)
                    perror("fake_compositor: write");
                fds.push_back({client, POLLIN, 0});
            }
        }
    }
}

// ---- nameless ----

static void bind_plain(wl_client *client, void *interface, uint32_t version, uint32_t id)
{
    wl_resource *resource =
        wl_resource_create(client, (const wl_interface *)interface, (int)version, id);
    if (resource == NULL)
        wl_client_post_no_memory(client);
}

static void bind_output(wl_client *client, void *, uint32_t version, uint32_t id)
{
    wl_resource *output = wl_resource_create(client, &wl_output_interface, (int)version, id);
    if (output == NULL) {
        wl_client_post_no_memory(client);
        return;
    }
    wl_output_send_geometry(output, 0, 0, 300, 200, WL_OUTPUT_SUBPIXEL_UNKNOWN, "fake", "fake",
                            WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(output, WL_OUTPUT_MODE_CURRENT, 320, 200, 60000);
    if (version >= 2) {
        wl_output_send_scale(output, 1);
        wl_output_send_done(output);
    }
}

static int serve_nameless(int listener)
{
    wl_display *display = wl_display_create();
    if (display == NULL || wl_display_add_socket_fd(display, listener) != 0)
        return 1;
    wl_global_create(display, &wl_compositor_interface, 4, (void *)&wl_compositor_interface,
                     bind_plain);
    wl_global_create(display, &zwlr_layer_shell_v1_interface, 4,
                     (void *)&zwlr_layer_shell_v1_interface, bind_plain);
    for (int i = 0; i < 2; i++)
        wl_global_create(display, &wl_output_interface, 3, NULL, bind_output);
    ready();
    wl_display_run(display);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 3 || (strcmp(argv[1], "silent") != 0 && strcmp(argv[1], "zero") != 0 &&
                      strcmp(argv[1], "garbage") != 0 && strcmp(argv[1], "nameless") != 0)) {
        fprintf(stderr, "usage: fake_compositor silent|zero|garbage|nameless PATH\n");
        return 2;
    }
    int listener = listen_at(argv[2]);
    if (listener < 0)
        return 1;
    if (strcmp(argv[1], "nameless") == 0)
        return serve_nameless(listener);
    return serve_raw(listener, argv[1]);
}
