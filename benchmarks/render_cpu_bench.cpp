// The renderer's own CPU time for the heaviest frame: the real renderer's code over a GL
// that does nothing (gl_stub.cpp), so batching, vertex building and state tracking are all
// that is timed. The stub also counts the calls made into GL: the work a driver is handed,
// exactly the same from run to run, for the renderer and for a plain one-call-per-quad loop.

#include <benchmark/benchmark.h>

#include "engine/render/gl_renderer.h"
#include "render_support.h"

long stubGlCalls();

namespace {

void BM_RenderCpu_HeaviestFrame(benchmark::State& state) {
    bench::FrozenFrame frame = bench::heaviestFrame();
    render::GlRenderer renderer;
    renderer.setViewportSize(1024, 768);
    renderer.setSurfaceKeepsPixels(true);
    renderer.drawFrame(frame.list);  // uploads, untimed
    long calls = 0;
    for (auto _ : state) {
        // Drawn whole every time; the same list would otherwise draw nothing.
        renderer.forgetFrame();
        const long before = stubGlCalls();
        renderer.drawFrame(frame.list);
        calls = stubGlCalls() - before;
    }
    state.counters["draw_calls"] = double(renderer.lastFrame().drawCalls);
    state.counters["state_runs"] = double(bench::stateRuns(frame.list));
    state.counters["quads"] = double(frame.list.quads.size());
    state.counters["gl_calls"] = double(calls);
}
BENCHMARK(BM_RenderCpu_HeaviestFrame)->Repetitions(7)->Unit(benchmark::kMicrosecond);

// The same frame again: compared with the last one quad by quad, found unchanged, not drawn.
void BM_RenderCpu_UnchangedFrame(benchmark::State& state) {
    bench::FrozenFrame frame = bench::heaviestFrame();
    render::GlRenderer renderer;
    renderer.setViewportSize(1024, 768);
    renderer.setSurfaceKeepsPixels(true);
    renderer.drawFrame(frame.list);
    long calls = 0;
    for (auto _ : state) {
        const long before = stubGlCalls();
        benchmark::DoNotOptimize(renderer.drawFrame(frame.list));
        calls = stubGlCalls() - before;
    }
    state.counters["gl_calls"] = double(calls);
}
BENCHMARK(BM_RenderCpu_UnchangedFrame)->Repetitions(7)->Unit(benchmark::kMicrosecond);

void BM_RenderCpu_PlainLoop(benchmark::State& state) {
    bench::FrozenFrame frame = bench::heaviestFrame();
    bench::PlainRenderer plain;
    plain.drawFrame(frame.list);  // uploads
    long calls = 0;
    for (auto _ : state) {
        const long before = stubGlCalls();
        plain.drawFrame(frame.list);
        calls = stubGlCalls() - before;
    }
    state.counters["gl_calls"] = double(calls);
}
BENCHMARK(BM_RenderCpu_PlainLoop)->Repetitions(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
