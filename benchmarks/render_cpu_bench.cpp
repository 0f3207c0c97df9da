// The renderer's own CPU time for the heaviest frame: the real renderer's code over a GL
// that does nothing (gl_stub.cpp), so batching, vertex building and state tracking are all
// that is timed.

#include <benchmark/benchmark.h>

#include "engine/render/gl_renderer.h"
#include "render_support.h"

namespace {

void BM_RenderCpu_HeaviestFrame(benchmark::State& state) {
    bench::FrozenFrame frame = bench::heaviestFrame();
    render::GlRenderer renderer;
    renderer.setViewportSize(1024, 768);
    renderer.drawFrame(frame.list);  // uploads, untimed
    for (auto _ : state) renderer.drawFrame(frame.list);
    state.counters["draw_calls"] = double(renderer.lastFrame().drawCalls);
    state.counters["state_runs"] = double(bench::stateRuns(frame.list));
    state.counters["quads"] = double(frame.list.quads.size());
}
BENCHMARK(BM_RenderCpu_HeaviestFrame)->Repetitions(7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
