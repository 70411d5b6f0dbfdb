#pragma once
#include <string>

// Short identities for things that need to be told apart during one run (audio channels and
// their playbacks), not globally unique ones.
class FriendlyGUID {
public:
    // A non-negative random integer below 2147483647 from the app's one random source, in
    // lowercase hexadecimal without leading zeros. Reproducible under a fixed seed.
    static std::string NewId_FromRandomInt();
};
