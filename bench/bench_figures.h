#pragma once

// Figures the benchmarks print: min / median / max of runs in wall and CPU time, and ratios to a
// reference measured in the same runs.
#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace BenchFigures {

struct Spread
{
    double min = 0, median = 0, max = 0;
    QByteArray text(int decimals = 1) const
    {
        return QByteArray::number(min, 'f', decimals) + " / " + QByteArray::number(median, 'f', decimals)
            + " / " + QByteArray::number(max, 'f', decimals);
    }
};

inline Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? Spread {} : Spread {v.front(), v[v.size() / 2], v.back()};
}

// CPU time of every thread of the process, in milliseconds.
inline double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU time of each run, in milliseconds.
struct Timed
{
    std::vector<double> wall, cpu;
};

template<class Work> void timeInto(Timed &into, Work &&work)
{
    QElapsedTimer t;
    const double cpu = cpuMs();
    t.start();
    work();
    into.wall.push_back(double(t.nsecsElapsed()) / 1e6);
    into.cpu.push_back(cpuMs() - cpu);
}

// Run by run: the runs were taken in turns, so the machine's drift reaches both alike.
inline QByteArray ratio(const std::vector<double> &ours, const std::vector<double> &reference)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i)
        r.push_back(ours[i] / reference[i]);
    return spread(r).text(2);
}

// bounded: the ratio has the bound of 2 (the records); otherwise it is printed for scale.
inline void printTimed(const char *what, const Timed &t, const Timed *reference, bool bounded = true)
{
    std::printf("  %-40s wall %s ms, cpu %s ms\n", what, spread(t.wall).text().constData(),
                spread(t.cpu).text().constData());
    if (reference)
        std::printf("    %-38s wall %s, cpu %s%s\n", "ratio to simdjson, run by run",
                    ratio(t.wall, reference->wall).constData(), ratio(t.cpu, reference->cpu).constData(),
                    bounded ? " (bound 2.00)" : " (no bound)");
}

} // namespace BenchFigures
