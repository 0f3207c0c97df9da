// The heaviest frame through the GLES2 renderer on the EGL off-screen context (llvmpipe),
// against a plain loop that draws the same quads with one draw call each. Manual time is the
// submission (drawFrame up to its return); the counter finish_us adds glFinish, that is the
// driver's rasterising.

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/core/texture.h"
#include "engine/render/egl_offscreen.h"
#include "engine/render/gl_renderer.h"
#include "render_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::unique_ptr<render::EglOffscreen> offscreen() {
    std::string why;
    auto context = render::EglOffscreen::create(1024, 768, &why);
    if (!context) std::fprintf(stderr, "render_bench: %s\n", why.c_str());
    return context;
}

template <class Draw>
void timeFrames(benchmark::State& state, Draw&& draw) {
    draw();  // uploads, untimed
    glFinish();
    double finishSum = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        draw();
        const auto t1 = Clock::now();
        glFinish();
        const auto t2 = Clock::now();
        state.SetIterationTime(seconds(t1 - t0));
        finishSum += seconds(t2 - t0);
    }
    state.counters["finish_us"] = finishSum / double(state.iterations()) * 1e6;
}

void BM_Render_Ours(benchmark::State& state) {
    auto context = offscreen();
    if (!context) return state.SkipWithError("no EGL context");
    bench::FrozenFrame frame = bench::heaviestFrame();
    render::GlRenderer renderer;
    renderer.setViewportSize(1024, 768);
    renderer.setSurfaceKeepsPixels(true);
    // The same list again and again: drawn whole each time, not skipped as unchanged.
    timeFrames(state, [&] {
        renderer.forgetFrame();
        renderer.drawFrame(frame.list);
    });
    state.counters["draw_calls"] = double(renderer.lastFrame().drawCalls);
    state.counters["state_runs"] = double(bench::stateRuns(frame.list));
    state.counters["quads"] = double(frame.list.quads.size());
}
BENCHMARK(BM_Render_Ours)->UseManualTime()->Iterations(200)->Repetitions(7)->Unit(benchmark::kMicrosecond);

void BM_Render_PlainLoop(benchmark::State& state) {
    auto context = offscreen();
    if (!context) return state.SkipWithError("no EGL context");
    bench::FrozenFrame frame = bench::heaviestFrame();
    bench::PlainRenderer plain;
    timeFrames(state, [&] { plain.drawFrame(frame.list); });
    state.counters["draw_calls"] = double(frame.list.quads.size());
    state.counters["quads"] = double(frame.list.quads.size());
}
BENCHMARK(BM_Render_PlainLoop)->UseManualTime()->Iterations(200)->Repetitions(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
