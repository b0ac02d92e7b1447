// Nanoseconds per call of the program's inner work: one computation, its
// correctly rounded cos and atan2 beside the C library's, one fixed-point
// field, and the entry of one typed line with the console and the screen
// commands kept in memory.
//
// Build and run (a Release build gives the figures worth reading):
//   cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target core_benchmark
//   build-bench/bench/core_benchmark
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "common/dialogue_state.h"
#include "entry/entry.h"
#include "geodesy/correctly_rounded.h"
#include "geodesy/geodesy.h"
#include "screen/console.h"
#include "screen/format_fixed.h"
#include "screen/screen.h"

namespace {

using korvale::FieldId;

// The inputs come from a table picked at run time, so the calls cannot be
// folded away. (Passing a local double through DoNotOptimize is no help: with
// g++ 12 and this library's version the local's initial value can be lost,
// and the call then works on whatever the stack held.)

// Decimal degrees as the entry hands them to compute_route.
struct Route {
    const char* label;
    double from_lat, from_lng, to_lat, to_lng;
};

constexpr std::array<Route, 2> routes{{
    {"0.81 km south-west", 52.20847222222222, 121.6695, 52.20341666666666, 121.67797222222222},
    {"4074.22 km north-west", 30.0, 80.0, 50.0, 120.0},
}};

void BM_compute_route(benchmark::State& state) {
    const Route& route = routes[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(route.label);
    korvale::RouteResult result;
    for (auto _ : state) {
        korvale::compute_route(route.from_lat, route.from_lng, route.to_lat, route.to_lng, result);
        benchmark::DoNotOptimize(result);
    }
    if (!(result.distance_km > 0.0)) state.SkipWithError("no distance computed");
}
BENCHMARK(BM_compute_route)->DenseRange(0, routes.size() - 1);

// Arguments across the domain the computation reaches: cos of mean
// latitudes and their multiples (radians), atan2 of kilometre components.
constexpr std::array<double, 8> cos_arguments{0.1745, 0.61, 1.2, 1.55, 2.3, 3.9, 5.6, 7.94};
constexpr std::array<std::array<double, 2>, 8> atan2_arguments{{{0.58, 0.56},
                                                                {3415.84, 2220.65},
                                                                {78.16, 111.14},
                                                                {0.001, 950.0},
                                                                {12000.0, 3.5},
                                                                {1.0, 1.0},
                                                                {250.0, 4000.0},
                                                                {6000.0, 6100.0}}};

template <double (*cos)(double)>
void BM_cos(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(cos(cos_arguments[i++ % cos_arguments.size()]));
}
double libm_cos(double x) {
    return std::cos(x);
}
BENCHMARK(BM_cos<korvale::correctly_rounded::cos>)->Name("BM_cos/correctly_rounded");
BENCHMARK(BM_cos<libm_cos>)->Name("BM_cos/libm");

template <double (*atan2)(double, double)>
void BM_atan2(benchmark::State& state) {
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& yx = atan2_arguments[i++ % atan2_arguments.size()];
        benchmark::DoNotOptimize(atan2(yx[0], yx[1]));
    }
}
double libm_atan2(double y, double x) {
    return std::atan2(y, x);
}
BENCHMARK(BM_atan2<korvale::correctly_rounded::atan2>)->Name("BM_atan2/correctly_rounded");
BENCHMARK(BM_atan2<libm_atan2>)->Name("BM_atan2/libm");

// Values and fields as the screen shows them: the long distance in metres, a
// zero before the first computation, and the largest seconds.
struct Field {
    const char* label;
    double value;
    int width, decimals;
};

constexpr std::array<Field, 3> fields{{
    {"4074222.94 in (15,2)", 4074222.9383, 15, 2},
    {"0.0 in (8,2)", 0.0, 8, 2},
    {"59.9 in (4,1)", 59.9, 4, 1},
}};

void BM_format_fixed(benchmark::State& state) {
    const Field& field = fields[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(field.label);
    for (auto _ : state)
        benchmark::DoNotOptimize(korvale::format_fixed(field.value, field.width, field.decimals));
    if (korvale::format_fixed(field.value, field.width, field.decimals).size() !=
        static_cast<std::size_t>(field.width))
        state.SkipWithError("field of the wrong width");
}
BENCHMARK(BM_format_fixed)->DenseRange(0, fields.size() - 1);

// One typed line, read again from its start whenever it is rewound.
class TypedLine : public korvale::ConsoleInput {
public:
    explicit TypedLine(std::string_view line) : line_(line) {}
    void rewind() { next_ = 0; }
    std::optional<unsigned char> read_byte() override {
        if (next_ == line_.size()) return std::nullopt;
        return static_cast<unsigned char>(line_[next_++]);
    }

private:
    std::string_view line_;
    std::size_t next_ = 0;
};

class DiscardedOutput : public korvale::ConsoleOutput {
public:
    void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
};

class NoScreenCommands : public korvale::ScreenCommandRunner {
public:
    void run_screen_command(korvale::ScreenCommand) override {}
};

struct TypedEntry {
    const char* label;
    FieldId field;
    std::string_view line;
};

constexpr std::array<TypedEntry, 2> entries{{
    {"FROM lat \"40 26 46.3\"", FieldId::from_lat, "40 26 46.3\n"},
    {"FROM lng \"0740012.5\"", FieldId::from_lng, "0740012.5\n"},
}};

void BM_enter_field(benchmark::State& state) {
    const TypedEntry& entry = entries[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(entry.label);
    TypedLine input(entry.line);
    DiscardedOutput output;
    korvale::ConsoleWriter writer(output);
    NoScreenCommands commands;
    korvale::Console console{input, writer, commands};
    korvale::DialogueState dialogue;
    for (auto _ : state) {
        input.rewind();
        benchmark::DoNotOptimize(korvale::enter_field(dialogue, entry.field, console));
    }
    if (dialogue.fixes[entry.field].decimal_degrees == 0.0)
        state.SkipWithError("entry not accepted");
}
BENCHMARK(BM_enter_field)->DenseRange(0, entries.size() - 1);

}  // namespace
