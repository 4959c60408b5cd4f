// The stop signals: each one makes the pipe readable and is recorded; the
// handlers that were there before come back.
#include "strivo-swipe/stop_signals.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace {

TEST(StopSignalsTest, SignalWakesThePollAndIsRecorded)
{
    for (int sig : {SIGINT, SIGTERM}) {
        swipe::StopSignals stop;
        ASSERT_TRUE(stop.ok());
        swipe::StopSignals second;
        EXPECT_FALSE(second.ok()) << "one at a time";
        pollfd p{stop.fd(), POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 0), 0);
        EXPECT_EQ(stop.Received(), 0);
        ASSERT_EQ(::raise(sig), 0);
        ASSERT_EQ(::raise(SIGPIPE), 0) << "ignored";
        EXPECT_EQ(::poll(&p, 1, 1000), 1);
        EXPECT_EQ(stop.Received(), sig) << "the first one counts";
        ::raise(sig == SIGINT ? SIGTERM : SIGINT);
        EXPECT_EQ(stop.Received(), sig);
    }
    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGINT, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

}  // namespace
