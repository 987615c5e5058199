// Where a solve spends its time, without an external profiler: a sampling timer on the process's
// CPU time records the interrupted instruction, and after the solve the addresses are mapped to
// functions through the program's own symbol table and grouped into areas.
//
// Sampling: ITIMER_PROF every millisecond of CPU time (the kernel's tick may make it coarser), a
// SIGPROF handler that stores the interrupted program counter from its ucontext into an array
// allocated before the timer starts (one atomic increment and one store: async-signal-safe). A
// sample that finds the array full is counted as dropped. The handler stays installed once
// armed, since SIGPROF's default action ends the process and a late signal may still be pending.
//
// Mapping: the function symbols of .symtab (or .dynsym when the program was stripped) of
// /proc/self/exe, shifted by the program's load address. The library is linked statically into
// the benchmark, so its internal functions (hidden visibility) are in that table. An address
// outside the program resolves through dladdr to the shared object that holds it.
//
// Areas: the demangled name's enclosing scope (classes and namespaces, with template arguments,
// the library's namespace `tvo` and anonymous namespaces left out): `tvo::Cover::PermanentFix`
// is in `Cover`, `std::vector<bool>::_M_erase` in `std::vector`, a lambda in the area of the
// function that holds it. A function without an enclosing scope is an area of its own; an
// address in another shared object is in the area `[file name]`, one that resolves to nothing in
// `[unknown]`. Inlined code counts where it was inlined.
#ifndef TVO_BENCH_MIP_AREA_SAMPLER_H
#define TVO_BENCH_MIP_AREA_SAMPLER_H

#include <cstddef>
#include <string>
#include <vector>

namespace areasampler {

struct Area {
    std::string name;
    double share = 0.0;       // of the samples, in percent
    std::string topFunction;  // the area's function with the most samples
    double topShare = 0.0;    // its share of all samples, in percent
};

// Starts sampling, with room for capacity samples; the samples of an earlier run are dropped.
// False when the timer or the handler could not be set up.
bool Start(std::size_t capacity);
// Stops the timer; the samples stay until the next Start.
void Stop();
// Samples taken since Start (the dropped ones included).
std::size_t Taken();
// Samples that found the array full.
std::size_t Dropped();

// The areas of the stored samples, largest first.
std::vector<Area> Areas();
// "Area 41.2 (Function 20.1), ..." for the first count areas.
std::string Summary(const std::vector<Area>& areas, int count);

}  // namespace areasampler

#endif  // TVO_BENCH_MIP_AREA_SAMPLER_H
