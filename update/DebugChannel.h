#pragma once
// The diagnostic channel of the result-acquisition classes: one English line per message, "[ClassName] " in
// front, no time stamp and no line break. Lines go to standard error unless a sink is installed (tests drop
// them; the command-line tool keeps them quiet unless asked). Safe to call from any thread; never throws.

#include <functional>
#include <string>
#include <string_view>

namespace morvanel {

using TDebugSink = std::function<void(const std::string& ALine)>;

// Sends one line to the channel. Lines from different threads never interleave.
void DebugOutput(const std::string& ALine);

// Sends "[AClassName] " followed by the message.
void DebugLog(std::string_view AClassName, std::string_view AMessage);

// Installs a sink that receives every line instead of standard error; an empty sink restores standard error.
// Returns the sink that was installed before. The sink runs under the channel's lock, so it must not log.
TDebugSink SetDebugSink(TDebugSink ASink);

// Keeps the channel quiet while it lives: every line is dropped, and the previous sink is restored when it goes.
// For tests and tools whose output the lines would only clutter.
class TQuietDebugChannel
{
public:
    TQuietDebugChannel();
    ~TQuietDebugChannel();
    TQuietDebugChannel(const TQuietDebugChannel&) = delete;
    TQuietDebugChannel& operator=(const TQuietDebugChannel&) = delete;

private:
    TDebugSink FPrevious;
};

} // namespace morvanel
