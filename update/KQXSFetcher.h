#pragma once
// TKQXSFetcher: downloads the result page of one draw day from three result websites, tried in a fixed order,
// each with a number of attempts and a pause between them. It returns the page as UTF-8 text and never looks
// inside it. Messages go to the debug channel with "[TKQXSFetcher] ".

#include "data/DateValue.h"
#include "data/KQXSRecord.h"
#include "data/ThreadAnnotations.h"

#include <array>
#include <atomic>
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
    std::vector<std::string> Reasons; // one per source that failed, "source N: reason", in the order tried
};

// The failure of a download; the message is the one the caller shows or logs (the messages nest, see
// FetchKQXSHTML).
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

    // The page of the draw on ADate from the first source that delivers more than 1000 characters (and at most
    // 5 MB) with status 200. Throws TFetchError "All 3 sources failed. Last error: " + the last source's error when
    // none does. Calls from several threads run one at a time (a waiting caller also waits out the other's pauses).
    std::string FetchKQXSHTML(TDateValue ADate);

    // Tries the sources from AFirstSource (1..3) on, each one's page read by its own reader: a download that
    // fails, or a page that does not give the whole day ADate, is a failure of that source, and the next is
    // tried. Never throws for a download or a page. Calls from several threads run one at a time.
    TFetchedRecord FetchRecord(TDateValue ADate, int AFirstSource = 1);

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
    std::string DownloadWithRetry(const std::string& AURL);
    void Log(const std::string& AMessage);

    std::atomic<int> FTimeoutMs{30000};
    std::atomic<int> FRetryCount{3};
    std::atomic<int> FRetryDelayMs{2000};
    TMutex FCriticalSection; // serialises FetchKQXSHTML

    mutable TMutex FSourcesMutex;
    std::array<std::string, kSourceCount> FSources GUARDED_BY(FSourcesMutex); // the bases
};

} // namespace morvanel
