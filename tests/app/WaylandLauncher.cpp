// A launcher as a desktop has one: a plain Wayland client with one
// fullscreen window. A click on it asks the compositor for an activation
// token tied to that click, as a file manager or a dock does before it starts
// a program, and prints it. It says when its window gains and loses the
// compositor's activation, so a test can see another window come forward.
// Lines on stdout: "activated", "deactivated", "pointer" (it came over the
// window), "token TOKEN". A line "token" on stdin asks for a token without a
// click. Ends when stdin ends.
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>

// The seat and the shell are bound at version 1, which sends none of the
// events the listeners below leave out.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// State shared by every listener through the user-data pointer: the globals that global() binds,
// the window objects main() creates, the size from the last configure and the activation state.
struct Launcher
{
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    wl_seat *seat = nullptr;
    wl_pointer *pointer = nullptr;
    xdg_wm_base *shell = nullptr;
    xdg_activation_v1 *activation = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *shellSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;
    wl_buffer *buffer = nullptr;
    // Used as the buffer size until a toplevel configure brings a positive width and height; a
    // configure of 0x0 leaves these unchanged.
    int width = 640, height = 480;
    bool activated = false;
    // Filled by the toplevel configure and applied only when the xdg_surface configure that closes
    // the sequence arrives, so each change of activation is said once.
    bool pendingActivated = false;
    // Empty until the first press, then the serial of the latest press, which lets a token be tied
    // to that click.
    std::optional<uint32_t> clickSerial;
};

void say(const char *line)
{
    std::printf("%s\n", line);
    // Flushed after each line, since stdout into a pipe is fully buffered and the test reads each
    // line as it comes.
    std::fflush(stdout);
}

// Builds an XRGB8888 buffer with every byte 0x80 (mid grey). For 640x480 the stride is 2560 and
// the size 1228800 bytes. Returns null when memfd_create, ftruncate or mmap fails.
wl_buffer *greyBuffer(wl_shm *shm, int width, int height)
{
    const int stride = width * 4;
    const size_t size = size_t(stride) * size_t(height);
    const int fd = memfd_create("launcher", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, off_t(size)) < 0)
        return nullptr;
    void *pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::memset(pixels, 0x80, size);
    // The pixels are already written into the shared memory, so this mapping can go; the
    // compositor maps the same fd through the pool.
    munmap(pixels, size);
    wl_shm_pool *pool = wl_shm_create_pool(shm, fd, int32_t(size));
    wl_buffer *buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The pool and the fd can be released once the buffer exists; the buffer keeps the memory
    // alive.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// Prints the token the compositor granted; the token object is destroyed because nothing more
// comes on it after done.
void tokenDone(void *, xdg_activation_token_v1 *token, const char *text)
{
    std::printf("token %s\n", text);
    std::fflush(stdout);
    xdg_activation_token_v1_destroy(token);
}
const xdg_activation_token_v1_listener tokenListener{tokenDone};

// Asks for a token for this window, tied to the last click when there was one.
void askForToken(Launcher *l)
{
    xdg_activation_token_v1 *token = xdg_activation_v1_get_activation_token(l->activation);
    xdg_activation_token_v1_add_listener(token, &tokenListener, l);
    // The serial is set only after a click. Without one, a token asked for through stdin goes out
    // with just the surface, and the compositor decides whether to grant it.
    if (l->clickSerial)
        xdg_activation_token_v1_set_serial(token, *l->clickSerial, l->seat);
    xdg_activation_token_v1_set_surface(token, l->surface);
    // Commit sends the request; the answer arrives later as tokenDone during dispatch.
    xdg_activation_token_v1_commit(token);
}

void pointerButton(void *data, wl_pointer *, uint32_t serial, uint32_t, uint32_t, uint32_t state)
{
    auto *l = static_cast<Launcher *>(data);
    // Releases are ignored, so one click asks for one token.
    if (state != WL_POINTER_BUTTON_STATE_PRESSED)
        return;
    l->clickSerial = serial;
    askForToken(l);
}
// Says "pointer" so the test knows the pointer is over the window before it presses.
void pointerEnter(void *, wl_pointer *, uint32_t, wl_surface *, wl_fixed_t, wl_fixed_t) { say("pointer"); }
void pointerLeave(void *, wl_pointer *, uint32_t, wl_surface *) { }
void pointerMotion(void *, wl_pointer *, uint32_t, wl_fixed_t, wl_fixed_t) { }
void pointerAxis(void *, wl_pointer *, uint32_t, uint32_t, wl_fixed_t) { }
const wl_pointer_listener pointerListener{.enter = pointerEnter,
                                          .leave = pointerLeave,
                                          .motion = pointerMotion,
                                          .button = pointerButton,
                                          .axis = pointerAxis};

void seatCapabilities(void *data, wl_seat *seat, uint32_t caps)
{
    auto *l = static_cast<Launcher *>(data);
    // The capabilities event can come more than once; the check keeps a single pointer object with
    // a single listener.
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !l->pointer) {
        l->pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(l->pointer, &pointerListener, l);
    }
}
void seatName(void *, wl_seat *, const char *) { }
const wl_seat_listener seatListener{seatCapabilities, seatName};

// The compositor sends pings to see whether the client is alive, and each one is answered with a
// pong.
void ping(void *, xdg_wm_base *shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }
const xdg_wm_base_listener shellListener{ping};

void toplevelConfigure(void *data, xdg_toplevel *, int32_t width, int32_t height, wl_array *states)
{
    auto *l = static_cast<Launcher *>(data);
    if (width > 0 && height > 0) {
        l->width = width;
        l->height = height;
    }
    // Cleared first, so a configure without the ACTIVATED state counts as deactivation.
    l->pendingActivated = false;
    const auto *state = static_cast<const uint32_t *>(states->data);
    // states holds uint32_t values; its size is in bytes, hence the division.
    for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
        if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED)
            l->pendingActivated = true;
}
void toplevelClose(void *, xdg_toplevel *) { }
const xdg_toplevel_listener toplevelListener{.configure = toplevelConfigure, .close = toplevelClose};

void surfaceConfigure(void *data, xdg_surface *shellSurface, uint32_t serial)
{
    auto *l = static_cast<Launcher *>(data);
    // The configure is acked before the new buffer is committed, so the commit applies the acked
    // state.
    xdg_surface_ack_configure(shellSurface, serial);
    if (l->buffer)
        wl_buffer_destroy(l->buffer);
    // A new buffer is made on each configure at the current size, and the previous one is
    // destroyed.
    l->buffer = greyBuffer(l->shm, l->width, l->height);
    wl_surface_attach(l->surface, l->buffer, 0, 0);
    wl_surface_damage(l->surface, 0, 0, l->width, l->height);
    wl_surface_commit(l->surface);
    // Only a change is reported: a repeated configure with the same state prints nothing.
    if (l->pendingActivated != l->activated) {
        l->activated = l->pendingActivated;
        say(l->activated ? "activated" : "deactivated");
    }
}
const xdg_surface_listener surfaceListener{surfaceConfigure};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *l = static_cast<Launcher *>(data);
    const auto bind = [&](const wl_interface *i, uint32_t version) {
        return wl_registry_bind(registry, name, i, version);
    };
    if (!std::strcmp(interface, wl_compositor_interface.name))
        l->compositor = static_cast<wl_compositor *>(bind(&wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name))
        l->shm = static_cast<wl_shm *>(bind(&wl_shm_interface, 1));
    else if (!std::strcmp(interface, wl_seat_interface.name) && !l->seat) {
        // Only the first advertised seat is bound; the pointer and its clicks come from that seat.
        l->seat = static_cast<wl_seat *>(bind(&wl_seat_interface, 1));
        wl_seat_add_listener(l->seat, &seatListener, l);
    } else if (!std::strcmp(interface, xdg_wm_base_interface.name)) {
        l->shell = static_cast<xdg_wm_base *>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(l->shell, &shellListener, l);
    } else if (!std::strcmp(interface, xdg_activation_v1_interface.name))
        l->activation = static_cast<xdg_activation_v1 *>(bind(&xdg_activation_v1_interface, 1));
}
void globalRemove(void *, wl_registry *, uint32_t) { }
const wl_registry_listener registryListener{global, globalRemove};

} // namespace

int main()
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no Wayland display\n");
        return 2;
    }
    Launcher l;
    wl_registry_add_listener(wl_display_get_registry(display), &registryListener, &l);
    // The first roundtrip delivers the globals. The second delivers events of the newly bound
    // objects, such as the seat's capabilities, so the pointer exists before the window is shown.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    // Exit status 2 means the launcher could not run, here or without a display.
    if (!l.compositor || !l.shm || !l.seat || !l.shell || !l.activation) {
        std::fprintf(stderr, "the compositor lacks a global this launcher needs\n");
        return 2;
    }
    l.surface = wl_compositor_create_surface(l.compositor);
    l.shellSurface = xdg_wm_base_get_xdg_surface(l.shell, l.surface);
    xdg_surface_add_listener(l.shellSurface, &surfaceListener, &l);
    l.toplevel = xdg_surface_get_toplevel(l.shellSurface);
    xdg_toplevel_add_listener(l.toplevel, &toplevelListener, &l);
    xdg_toplevel_set_title(l.toplevel, "launcher");
    xdg_toplevel_set_fullscreen(l.toplevel, nullptr); // under the pointer wherever it is
    // This first commit has no buffer; it asks for the first configure, and surfaceConfigure
    // attaches the grey buffer.
    wl_surface_commit(l.surface);

    pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    for (;;) {
        // prepare_read fails while events are already queued, so those are dispatched first. Each
        // successful prepare must end in read_events or cancel_read.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Requests made while dispatching, such as pongs or token requests, are sent before poll
        // sleeps.
        wl_display_flush(display);
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            break;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0)
                break;
        } else {
            wl_display_cancel_read(display);
        }
        // A protocol error or a hang-up from the compositor ends the loop.
        if (wl_display_dispatch_pending(display) < 0 || (fds[0].revents & (POLLHUP | POLLERR)))
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            // A line "token" asks for one without a click, as a launcher that
            // is the active window may.
            char line[64];
            // At most 63 bytes, which leaves room for the terminating zero. End of input (n == 0)
            // ends the launcher, as closing the test's write channel does.
            const ssize_t n = read(STDIN_FILENO, line, sizeof line - 1);
            if (n <= 0)
                break;
            line[n] = 0;
            // Only the prefix is compared, so "token\n" matches.
            if (!std::strncmp(line, "token", 5))
                askForToken(&l);
        }
    }
    wl_display_disconnect(display);
    return 0;
}
