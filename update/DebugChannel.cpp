#include "DebugChannel.h"

#include <cstdio>

namespace morvanel {

namespace {

std::mutex& ChannelMutex()
{
    static std::mutex mutex;
    return mutex;
}

TDebugSink& Sink()
{
    static TDebugSink sink; // guarded by ChannelMutex()
    return sink;
}

} // namespace

void DebugOutput(const std::string& ALine)
{
    try {
        std::lock_guard<std::mutex> guard(ChannelMutex());
        if (Sink()) {
            Sink()(ALine);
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
    std::lock_guard<std::mutex> guard(ChannelMutex());
    TDebugSink previous = std::move(Sink());
    Sink() = std::move(ASink);
    return previous;
}

TDebugRecorder::TDebugRecorder()
{
    FPrevious = SetDebugSink([this](const std::string& line) {
        std::lock_guard<std::mutex> guard(FMutex);
        FLines.push_back(line);
    });
}

TDebugRecorder::~TDebugRecorder()
{
    SetDebugSink(std::move(FPrevious));
}

std::vector<std::string> TDebugRecorder::Lines() const
{
    std::lock_guard<std::mutex> guard(FMutex);
    return FLines;
}

int TDebugRecorder::Count(std::string_view AText) const
{
    std::lock_guard<std::mutex> guard(FMutex);
    int n = 0;
    for (const std::string& line : FLines) {
        if (line.find(AText) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

void TDebugRecorder::Clear()
{
    std::lock_guard<std::mutex> guard(FMutex);
    FLines.clear();
}

} // namespace morvanel
