/*
 * Sends each diagnostic line through one process-wide channel, whose mutex serialises output.
 * DebugLog builds the prefixed line and hands it to DebugOutput, which passes it to the installed
 * sink or writes it to standard error. SetDebugSink swaps the sink under the same mutex, and
 * TQuietDebugChannel uses that swap to hold a do-nothing sink for its lifetime.
 */
#include "update/DebugChannel.h"

#include "data/ThreadAnnotations.h"

#include <cstdio>

namespace morvanel {

namespace {

struct TChannel
{
    TMutex Mutex;
    TDebugSink Sink GUARDED_BY(Mutex);
};

// A function-local static, so the channel is built on first call, even when that call comes during
// static initialisation.
TChannel& Channel()
{
    static TChannel channel;
    return channel;
}

} // namespace

void DebugOutput(const std::string& ALine)
{
    try {
        TChannel& channel = Channel();
        TMutexLock guard(channel.Mutex);
        if (channel.Sink) {
            channel.Sink(ALine);
        } else {
            // One write per line so that lines of different threads (and processes) stay whole.
            const std::string text = ALine + "\n";
            std::fwrite(text.data(), 1, text.size(), stderr);
        }
    } catch (...) {
        // Diagnostics never stop the work that produces them.
    }
}

void DebugLog(std::string_view AClassName, std::string_view AMessage)
{
    try {
        std::string line;
        // The extra 3 bytes are the two brackets and the blank.
        line.reserve(AClassName.size() + AMessage.size() + 3);
        line += '[';
        line += AClassName;
        line += "] ";
        line += AMessage;
        DebugOutput(line);
    } catch (...) {
    }
}

TDebugSink SetDebugSink(TDebugSink ASink)
{
    TChannel& channel = Channel();
    TMutexLock guard(channel.Mutex);
    TDebugSink previous = std::move(channel.Sink);
    channel.Sink = std::move(ASink);
    return previous;
}

TQuietDebugChannel::TQuietDebugChannel()
{
    FPrevious = SetDebugSink([](const std::string&) {});
}

TQuietDebugChannel::~TQuietDebugChannel()
{
    SetDebugSink(std::move(FPrevious));
}

} // namespace morvanel
