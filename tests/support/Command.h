#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace wp::test {

// A program run to its end without a shell (arguments go to it as they are), for tests that check
// what tools and the installed app do.
struct CommandResult {
    int exitCode { -1 }; // -1: it did not start or was killed by a signal
    std::string output;  // standard output
    std::string errors;  // standard error
};

struct CommandOptions {
    std::filesystem::path workingDir {};            // empty: the test's own
    std::map<std::string, std::string> environment {}; // set (or, with an empty value, removed)
};

CommandResult RunCommand(const std::vector<std::string>& argv, const CommandOptions& options = {});

} // namespace wp::test
