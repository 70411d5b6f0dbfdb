// Bodies from a server that misbehaves: how much memory an endless answer costs the process, and
// how long the main thread is held while a large remote-configuration document arrives.
//
//   build/bench/bench_HttpBodyBench
//
// BM_EndlessBody: a loopback server sends one answer without end; the client keeps it in memory
// (remote configuration, shipped text) or streams it to a file (a clip), cut at the given limit.
// Each run is a child process, so peak_MB_added is that request's own high-water mark of resident
// memory above where the child started. Without a limit the growth would only end with the time
// limit (10 s for a clip: gigabytes on loopback).
//
// BM_ProbeClip: the check a downloaded clip passes before it is stored (and a stored clip once
// per run): opening it as a video with ProbeVideoFile.
//
// BM_RemoteConfigMainThread: a JSON document of the given size arrives for the remote
// configuration service; longest_drain_ms is the longest the main thread spent in one dispatcher
// drain until the answer was handled, main_parse_ms what parsing the same document on the main
// thread (as the service did before) costs.
#include "bench/BenchSupport.h"

#include "engine/core/EventLog.h"
#include "engine/core/MainThreadDispatcher.h"
#include "engine/media/VideoProbe.h"
#include "engine/platform/FileStore.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRemoteConfig.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TempDir.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs one request for an endless answer in a child; the MB its peak memory rose by.
double EndlessPeakMB(const std::string& url, int64_t limit, bool toFile, const std::filesystem::path& folder)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        const double before = wp::bench::StatusMB(::getpid(), "VmRSS:");
        wp::MainThreadDispatcher dispatcher;
        wp::EventLog events;
        bool done = false;
        {
            wp::HttpClient http(dispatcher, events);
            wp::HttpRequest request { .url = url, .timeoutSeconds = 10, .maxBytes = limit };
            if (toFile)
                request.destination = folder / "clip.mp4";
            http.Send(request, [&](wp::HttpResult) { done = true; });
            while (!done) {
                dispatcher.Drain();
                ::usleep(1000);
            }
        }
        double added = wp::bench::StatusMB(::getpid(), "VmHWM:") - before;
        (void)!::write(pipeFds[1], &added, sizeof added);
        ::_exit(0);
    }
    double added = -1;
    (void)!::read(pipeFds[0], &added, sizeof added);
    ::waitpid(child, nullptr, 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return added;
}

void BM_EndlessBody(benchmark::State& state)
{
    const int64_t limit = state.range(0) << 20;
    const bool toFile = state.range(1) != 0;
    wp::test::LoopbackHttpServer server;
    server.Route("/endless", { .body = std::string(64 << 10, 'x'), .endless = true });
    wp::test::TempDir folder;
    double peak = 0;
    for (auto _ : state)
        peak = std::max(peak, EndlessPeakMB(server.Url("/endless"), limit, toFile, folder.path));
    state.counters["limit_MB"] = static_cast<double>(state.range(0));
    state.counters["peak_MB_added"] = peak;
}
BENCHMARK(BM_EndlessBody)->ArgNames({ "limit_MiB", "to_file" })
    ->Args({ 1, 0 })->Args({ 64, 0 })->Args({ 256, 0 })->Args({ 64, 1 })
    ->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ProbeClip(benchmark::State& state)
{
    std::vector<std::filesystem::path> clips;
    for (const auto& file : wp::FileStore::ListFiles(std::filesystem::path(WP_BINARY_DIR) / "content" / "videos"))
        if (file.extension() == ".mp4")
            clips.push_back(file);
    size_t i = 0;
    for (auto _ : state) {
        auto probed = wp::ProbeVideoFile(clips[i++ % clips.size()]);
        if (!probed)
            state.SkipWithError(probed.error().c_str());
    }
}
BENCHMARK(BM_ProbeClip)->Unit(benchmark::kMicrosecond);

std::string Document(int64_t bytes)
{
    nlohmann::json doc = { { "ads_interval", 40 }, { "show_mrec", false } };
    std::string padding;
    for (int i = 0; static_cast<int64_t>(padding.size()) < bytes; ++i)
        padding += fmt::format("{{\"n\":{},\"text\":\"some words of padding\"}},", i);
    return doc.dump().substr(0, doc.dump().size() - 1) + ",\"padding\":[" + padding + "1]}";
}

void BM_RemoteConfigMainThread(benchmark::State& state)
{
    const int64_t bytes = state.range(0) << 20;
    const std::string body = Document(bytes);
    wp::test::LoopbackHttpServer server;
    server.Route("/remote.json", { .body = body });
    wp::MainThreadDispatcher dispatcher;
    wp::EventLog events;
    auto http = std::make_shared<wp::HttpClient>(dispatcher, events);
    double longest = 0;
    double total = 0;
    for (auto _ : state) {
        // A service per fetch, as a run makes one fetch: no earlier document to let go of.
        auto config = std::make_unique<wp::HttpRemoteConfig>(http, dispatcher,
            [&] { return server.Url("/remote.json"); }, [] { return wp::DateTime {}; });
        config->SetMaxBytes(bytes * 2);
        bool done = false;
        config->FetchAsync(0, [&](wp::RemoteFetchState) { done = true; });
        while (!done) {
            const auto start = Clock::now();
            dispatcher.Drain();
            const double ms = Ms(Clock::now() - start);
            longest = std::max(longest, ms);
            total += ms;
            if (!done)
                ::usleep(200);
        }
        state.PauseTiming();
        config.reset();
        state.ResumeTiming();
    }
    const auto start = Clock::now();
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    benchmark::DoNotOptimize(parsed);
    state.counters["longest_drain_ms"] = longest;
    state.counters["main_ms_per_fetch"] = total / static_cast<double>(state.iterations());
    state.counters["main_parse_ms"] = Ms(Clock::now() - start);
}
BENCHMARK(BM_RemoteConfigMainThread)->ArgName("MiB")->Arg(1)->Arg(64)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
