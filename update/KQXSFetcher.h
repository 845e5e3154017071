#pragma once
// TKQXSFetcher: downloads the result page of one draw day from three result websites, tried in a fixed order,
// each with a number of attempts and a pause between them, and reads it with the website's page reader. Calls
// from several threads run at the same time, each on its own connection; at most MaxPerHost requests are under
// way to one website at once, the others waiting for a place. Messages go to the debug channel with
// "[TKQXSFetcher] ".

#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/ThreadAnnotations.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace morvanel {

// The day's record from the first source whose page reads as a whole, valid day, or why none did.
struct TFetchedRecord
{
    bool Ok = false;
    TKQXSRecord Record;               // when Ok
    int Source = 0;                   // 1..3: the source that gave the record; 0 when none did
    std::string URL;                  // the address that gave the day; empty when none did
    std::vector<std::string> Reasons; // one per source that failed, "source N: reason", in the order tried
    bool Cancelled = false;           // the cancel flag stopped the call before a source gave the day
};

// The failure of a download; the message is the one the caller shows or logs.
class TFetchError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TKQXSFetcher
{
public:
    static constexpr int kSourceCount = 3;

    // The built-in scheme and host of each source, in the order they are tried.
    static const std::array<std::string, kSourceCount>& DefaultSourceBases();

    TKQXSFetcher();
    ~TKQXSFetcher();
    TKQXSFetcher(const TKQXSFetcher&) = delete;
    TKQXSFetcher& operator=(const TKQXSFetcher&) = delete;

    // Tries the sources from AFirstSource (1..3) on, each one's page read by its own reader: a download that
    // fails, or a page that does not give the whole day ADate, is a failure of that source, and the next is
    // tried. A page counts when it has more than 1000 characters (and at most 5 MB) with status 200; redirects
    // within the same website are followed (at most 5), one to another website is a failure that names it.
    // Sources that are the same website as the address AOtherThanWebsiteOf (SameWebsite) are passed over: a second
    // opinion must come from another website. Once *ACancel is set, the transfer under way stops, no pause is
    // waited out and the call returns with Cancelled. Never throws for a download or a page. Any thread, several
    // at once.
    TFetchedRecord FetchRecord(TDateValue ADate, int AFirstSource = 1, const std::atomic<bool>* ACancel = nullptr,
                               const std::string& AOtherThanWebsiteOf = {});

    // One quick try of each source's website at the same time, no retry and no pause: true when at least one
    // accepts a connection within ATimeout (whatever it would answer), false when none does (no name, refused,
    // no route, no reply). Any thread.
    bool AnySourceAnswers(std::chrono::milliseconds ATimeout);

    // The website of an address: its host in lower case, with the port when it is not the scheme's own one, so
    // that http://x and https://x are one website. Empty when the address cannot be read.
    static std::string HostOf(const std::string& AURL);

    // Whether two addresses belong to one website, whose word counts once: their hosts are one name, or names that
    // resolve to a common address (127.0.0.1 and localhost are one website; so are two names of one server, or two
    // websites behind one shared address). Ports are not looked at: one machine is one opinion. A host that cannot
    // be resolved counts as the same website as any other, so that it never gives a second opinion. Asks the
    // system's name service (which knows localhost without a network). Any thread.
    static bool SameWebsite(const std::string& AURLA, const std::string& AURLB);

    // Requests under way at once to one website; below 1 counts as 1. Any thread.
    void SetMaxPerHost(int AValue) { FMaxPerHost = AValue; }

    // Connection timeout, and the further time allowed for the response, of every request, in milliseconds.
    // Passed to libcurl as they are: 0 means no limit, a negative value makes every request fail.
    int TimeoutMs() const { return FTimeoutMs; }
    void SetTimeoutMs(int AValue) { FTimeoutMs = AValue; }
    // Attempts per source; 0 or less sends nothing and fails at once.
    int RetryCount() const { return FRetryCount; }
    void SetRetryCount(int AValue) { FRetryCount = AValue; }
    // Pause between two attempts on one source, in milliseconds; a negative pause counts as 0.
    int RetryDelayMs() const { return FRetryDelayMs; }
    void SetRetryDelayMs(int AValue) { FRetryDelayMs = AValue; }

    // The scheme and host (with an optional port) of source AIndex (0..2), e.g. "http://127.0.0.1:8080"; blanks
    // and trailing '/' are dropped, and an empty value restores the built-in one. Throws std::out_of_range for
    // another index.
    void SetSourceBase(int AIndex, const std::string& ABase);
    std::string SourceBase(int AIndex) const;
    // The base followed by the source's path template, with its conversions still in it.
    std::string SourceTemplate(int AIndex) const;

    // The source's address for the day: ngay=D&thang=M&nam=YYYY for source 1, /xsmb-DD-MM-YYYY.html for 2 and
    // /xsmb/ngay-D-M-YYYY for 3.
    std::string BuildURL(int AIndex, TDateValue ADate) const;

private:
    std::string DownloadWithRetry(const std::string& AURL, const std::atomic<bool>* ACancel);

    // A place among the requests to one website, held while the object lives: its construction waits for the place
    // (throws TFetchError "cancelled" once *ACancel is set), and its end frees it on every way out of a transfer.
    class THostSlot
    {
    public:
        THostSlot(TKQXSFetcher& AFetcher, std::string AHost, const std::atomic<bool>* ACancel);
        ~THostSlot();
        THostSlot(const THostSlot&) = delete;
        THostSlot& operator=(const THostSlot&) = delete;

    private:
        TKQXSFetcher& FFetcher;
        std::string FHost;
    };
    void AcquireHostSlot(const std::string& AHost, const std::atomic<bool>* ACancel) EXCLUDES(FSlotsMutex);
    void ReleaseHostSlot(const std::string& AHost) EXCLUDES(FSlotsMutex);
    void Log(const std::string& AMessage);

    std::atomic<int> FTimeoutMs{30000};
    std::atomic<int> FRetryCount{3};
    std::atomic<int> FRetryDelayMs{2000};
    std::atomic<int> FMaxPerHost{4};

    TMutex FSlotsMutex;
    std::condition_variable_any FSlotFreed;
    std::map<std::string, int> FInFlight GUARDED_BY(FSlotsMutex); // requests under way, by website

    mutable TMutex FSourcesMutex;
    std::array<std::string, kSourceCount> FSources GUARDED_BY(FSourcesMutex); // the bases
};

} // namespace morvanel
