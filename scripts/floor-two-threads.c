/* floor-two-threads: the peers' floor.c (the least a 30 ms-tick X client can
 * do to show N changed rectangles a frame: N xcb_put_image requests of WxH
 * pixels, one xcb_flush) in the shape of this game's frame: a timer thread
 * sleeps to each absolute tick and wakes a second thread through a futex,
 * which puts the frame and waits for the next tick. Its CPU against
 * floor.c's, measured side by side, is what the second thread and its
 * wake-up cost by themselves (docs/performance.md, "Ours ÷ floor").
 *   floor2 N W H SECONDS [PERIOD_MS]
 * Build: cc -O2 -o /tmp/floor2 scripts/floor-two-threads.c -lxcb -lpthread
 * (the window is named "floor2": measure_peer.sh -n '^floor2$'). */
#include <xcb/xcb.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <sys/resource.h>
#include <pthread.h>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <stdatomic.h>
static atomic_uint ticks; static atomic_uint waiting;
static void *ticker(void *arg) {
    long long period_ns = *(long long *)arg;
    struct timespec next; clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        next.tv_nsec += period_ns;
        while (next.tv_nsec >= 1000000000L) { next.tv_nsec -= 1000000000L; next.tv_sec++; }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
        atomic_fetch_add(&ticks, 1);
        if (atomic_load(&waiting)) syscall(SYS_futex, &ticks, FUTEX_WAKE_PRIVATE, 1, NULL, NULL, 0);
    }
    return NULL;
}
static void wait_tick(void) {
    while (atomic_load(&ticks) == 0) {
        atomic_fetch_add(&waiting, 1);
        if (atomic_load(&ticks) == 0) syscall(SYS_futex, &ticks, FUTEX_WAIT_PRIVATE, 0, NULL, NULL, 0);
        atomic_fetch_sub(&waiting, 1);
    }
    atomic_exchange(&ticks, 0);
}

int main(int argc, char **argv) {
    if (argc < 5) { fprintf(stderr, "usage: floor2 N W H SECONDS [PERIOD_MS]\n"); return 1; }
    int n = atoi(argv[1]), w = atoi(argv[2]), h = atoi(argv[3]);
    double secs = atof(argv[4]), period_ms = argc > 5 ? atof(argv[5]) : 30.0;
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) { fprintf(stderr, "floor2: no display\n"); return 1; }
    xcb_screen_t *s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t win = xcb_generate_id(c);
    uint32_t vals[2] = { s->black_pixel, XCB_EVENT_MASK_EXPOSURE };
    xcb_create_window(c, s->root_depth, win, s->root, 0, 0, 800, 600, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      s->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, vals);
    const char *title = "floor2";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(title), title);
    xcb_map_window(c, win);
    xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, win, 0, NULL);
    xcb_flush(c);
    uint32_t *px = malloc((size_t)w * h * 4);
    struct timespec next; clock_gettime(CLOCK_MONOTONIC, &next);
    long long period_ns = (long long)(period_ms * 1e6);
    long frames = 0, total = (long)(secs * 1000.0 / period_ms);
    pthread_t tt; pthread_create(&tt, NULL, ticker, &period_ns);
    for (long f = 0; f < total; f++) {
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c))) free(ev);
        for (int i = 0; i < n; i++) {
            uint32_t colour = 0x00ff00u ^ (uint32_t)(f * 2654435761u + i * 40503u);
            for (int k = 0; k < w * h; k++) px[k] = (k % (w + 1)) ? colour & 0xffffff : 0;
            int x = (int)((i * 97 + f * 3) % (800 - w)), y = (int)((i * 61 + f * 2) % (600 - h));
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, win, gc, w, h, x, y, 0, s->root_depth,
                          (uint32_t)w * h * 4, (const uint8_t *)px);
        }
        xcb_flush(c);
        frames++;
        wait_tick();
    }
    xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL);  /* round trip: all requests done */
    struct rusage ru; getrusage(RUSAGE_SELF, &ru);
    printf("frames: %ld\nbytes_per_frame: %d\ncpu_s: %.3f\n", frames, n * w * h * 4,
           ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6);
    xcb_disconnect(c);
    return 0;
}
