#pragma once

// The main of a benchmark that talks to the development server: the server started on a free
// port, the client pointed at it with the server's token, then the benchmarks with the ratio
// reporter over the given pairs. A benchmark with widgets passes QApplication as `App`.
#include "../tests/support/peer_server.h"
#include "median_ratios.h"

#include "api/api_environment.h"
#include "api/graphql_clients.h"
#include "api/session_token.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace kv::bench {

template<typename App = QCoreApplication>
int runAgainstPeer(int argc, char **argv, test::PeerServer *&peerSlot,
                   std::initializer_list<MedianRatios::Pair> pairs)
{
    App app(argc, argv);
    test::PeerServer peer;
    if (!peer.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(peer.errorText()));
        return 1;
    }
    peerSlot = &peer;
    apiEnvironment().serverAddress = [&peer] { return peer.address(); };
    sessionToken().setAccessToken(test::PeerServer::token());
    buildGraphQLClient();
    benchmark::Initialize(&argc, argv);
    MedianRatios reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace kv::bench
