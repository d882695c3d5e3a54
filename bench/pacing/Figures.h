// The measuring child's side of the report: one "key value" line a figure on stdout, read back by the parent.
// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Stats.h"

namespace pacing {

inline void Put(const char* key, double value) { std::printf("%s %.6f\n", key, value); }

// A spread as min, median, p99 and max lines, the keys ending in _min and so on.
inline void PutSpread(const std::string& key, const std::vector<double>& samples)
{
    const TSpread s = Spread(samples);
    Put((key + "_min").c_str(), s.min);
    Put((key + "_median").c_str(), s.median);
    Put((key + "_p99").c_str(), s.p99);
    Put((key + "_max").c_str(), s.max);
}

} // namespace pacing
