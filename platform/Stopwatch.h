#pragma once
// Time since a moment, in milliseconds, from the performance counter (GetTickCount steps by 10
// to 16 ms on Windows, too coarse for a request).
#include <windows.h>

class Stopwatch {
public:
    Stopwatch() { ::QueryPerformanceCounter(&start_); }

    double Milliseconds() const {
        static const double frequency = [] {
            LARGE_INTEGER f;
            ::QueryPerformanceFrequency(&f);
            return static_cast<double>(f.QuadPart);
        }();
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start_.QuadPart) * 1000.0 / frequency;
    }

private:
    LARGE_INTEGER start_;
};
