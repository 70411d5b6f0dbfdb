#pragma once

// The back-off of the ad managers' reloads after a failed load.
class AdRetry {
public:
    // Seconds before retry number n (n >= 1): 2^min(6, n).
    static double Delay(int n);
};
