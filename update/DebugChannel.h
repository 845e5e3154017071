#pragma once
// The diagnostic channel of the result-acquisition classes: one English line per message, "[ClassName] " in
// front, no time stamp and no line break. Lines go to standard error unless a sink is installed (tests record
// them; the command-line tool keeps them quiet unless asked). Safe to call from any thread; never throws.

#include "data/ThreadAnnotations.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvanel {

using TDebugSink = std::function<void(const std::string& ALine)>;

// Sends one line to the channel. Lines from different threads never interleave.
void DebugOutput(const std::string& ALine);

// Sends "[AClassName] " followed by the message.
void DebugLog(std::string_view AClassName, std::string_view AMessage);

// Installs a sink that receives every line instead of standard error; an empty sink restores standard error.
// Returns the sink that was installed before. The sink runs under the channel's lock, so it must not log.
TDebugSink SetDebugSink(TDebugSink ASink);

// Records every line while it lives (and restores the previous sink when it goes). For tests and tools.
class TDebugRecorder
{
public:
    TDebugRecorder();
    ~TDebugRecorder();
    TDebugRecorder(const TDebugRecorder&) = delete;
    TDebugRecorder& operator=(const TDebugRecorder&) = delete;

    std::vector<std::string> Lines() const;
    // Number of recorded lines that contain the text.
    int Count(std::string_view AText) const;
    bool Contains(std::string_view AText) const { return Count(AText) > 0; }
    void Clear();

private:
    mutable TMutex FMutex;
    std::vector<std::string> FLines GUARDED_BY(FMutex);
    TDebugSink FPrevious;
};

} // namespace morvanel
