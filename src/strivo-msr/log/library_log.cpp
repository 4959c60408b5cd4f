// The log sink of the library: the program's, or stderr.
#include "log/library_log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace strivo::msr {

namespace {

std::mutex g_sinkMutex;
// The sink as set; null for stderr. Held by a shared pointer so that a
// message in progress keeps the sink it started with when another is set.
std::shared_ptr<const LogSink>& Sink()
{
    static std::shared_ptr<const LogSink> sink;
    return sink;
}

}  // namespace

void SetLogSink(LogSink sink)
{
    std::shared_ptr<const LogSink> next = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
    std::lock_guard lock(g_sinkMutex);
    Sink().swap(next);
}

void Log(LogLevel level, const std::string& source, const std::string& logicalName, const std::string& text,
         NameOnLine name)
{
    std::shared_ptr<const LogSink> sink;
    {
        std::lock_guard lock(g_sinkMutex);
        sink = Sink();
    }
    // The sink runs without the lock, so that it may set another sink.
    if (sink) {
        (*sink)(level, logicalName, text);
        return;
    }
    // One write per line, so that lines of several threads do not mix.
    const std::string line = name == NameOnLine::AfterSource && !logicalName.empty()
                                 ? source + " (" + logicalName + "): " + text + "\n"
                                 : source + ": " + text + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace strivo::msr
