/*
 * Turns a failure count into a wait of 1 to 64 seconds.
 */
#include "app/ads/AdRetry.h"

#include <algorithm>
#include <cmath>

double AdRetry::Delay(int n) { return std::pow(2.0, std::min(6, std::max(0, n))); }
