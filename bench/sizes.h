// How large a benchmark's work is: its full size when it measures, a small one when
// KB_BENCH_SMOKE is set in the environment. The test suite runs every benchmark once that way
// (ctest's kb_bench_smoke), so a benchmark that stops working is seen at once; figures of a
// smoke run mean nothing.
#pragma once

namespace kbbench {

bool Smoke();
inline int Size(int full, int smoke) { return Smoke() ? smoke : full; }

}  // namespace kbbench
