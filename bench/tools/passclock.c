/* Preloaded into kelmiraput-capture (or the show) by bench/pass-profile:
 * times every pass of every frame. Each draw is fenced by glFinish before
 * and after it, so the software rasteriser's deferred work lands on the
 * pass that caused it: the particle draws (instanced), then the five
 * fullscreen passes in the order the scene draws them. Whatever happens
 * between one frame's last pass and the next frame's first draw (clears,
 * update, spectrum upload, read-back or swap) is "rest". Fencing removes the
 * overlap of CPU and rasteriser, so the sum is a little above the live frame
 * time; the split is what it is for.
 *
 * The clock is the calling thread's CPU time: run with LP_NUM_THREADS=0 so
 * llvmpipe rasterises on that thread, and the figures hardly depend on what
 * else the machine is doing.
 *
 * Writes one line per frame to $PASSCLOCK_OUT: milliseconds of
 * particles bleh dirblur blender dynamics postproc rest. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;
typedef void (*Proc)(void);

enum { PARTICLES, BLEH, DIRBLUR, BLENDER, DYNAMICS, POSTPROC, REST, SLOTS };

static double mark = -1, slot[SLOTS];
static int fullscreenDraws, particlesStarted;
static FILE* out;
static void (*finish)(void);

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static void fence(int into)
{
    if (!finish) finish = (void (*)(void))dlsym(RTLD_NEXT, "glFinish");
    finish();
    double t = now();
    if (mark >= 0) slot[into] += (t - mark) * 1000.0;
    mark = t;
}

static void endFrame(void)
{
    if (!out) {
        const char* path = getenv("PASSCLOCK_OUT");
        out = path ? fopen(path, "w") : stderr;
        if (!out) out = stderr;
    }
    for (int i = 0; i < SLOTS; ++i) fprintf(out, i ? " %.3f" : "%.3f", slot[i]);
    fputc('\n', out);
    fflush(out);
    memset(slot, 0, sizeof slot);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static void (*real)(GLenum, GLint, GLsizei);
    if (!real) real = (void (*)(GLenum, GLint, GLsizei))dlsym(RTLD_NEXT, "glDrawArrays");
    int pass = BLEH + fullscreenDraws;
    fence(pass);
    real(mode, first, count);
    fence(pass);
    if (++fullscreenDraws == 5) {
        /* What follows this frame's last pass counts towards the next line. */
        fullscreenDraws = 0;
        particlesStarted = 0;
        endFrame();
    }
}

static void (*realInstanced)(GLenum, GLint, GLsizei, GLsizei);

static void drawInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances)
{
    fence(particlesStarted ? PARTICLES : REST);
    particlesStarted = 1;
    realInstanced(mode, first, count, instances);
    fence(PARTICLES);
}

static Proc wrap(const char* name, Proc real)
{
    if (real && strcmp(name, "glDrawArraysInstanced") == 0) {
        realInstanced = (void (*)(GLenum, GLint, GLsizei, GLsizei))real;
        return (Proc)drawInstanced;
    }
    return real;
}

Proc glXGetProcAddressARB(const unsigned char* name)
{
    static Proc (*real)(const unsigned char*);
    if (!real) real = (Proc(*)(const unsigned char*))dlsym(RTLD_NEXT, "glXGetProcAddressARB");
    return wrap((const char*)name, real(name));
}

Proc glXGetProcAddress(const unsigned char* name)
{
    static Proc (*real)(const unsigned char*);
    if (!real) real = (Proc(*)(const unsigned char*))dlsym(RTLD_NEXT, "glXGetProcAddress");
    return wrap((const char*)name, real(name));
}
