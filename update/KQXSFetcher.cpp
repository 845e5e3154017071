#include "update/KQXSFetcher.h"

#include "data/TextFormat.h"
#include "update/DebugChannel.h"
#include "update/HtmlScan.h"
#include "update/ResultPageReaders.h"

#include <curl/curl.h>
#include <fmt/printf.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <thread>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

namespace morvanel {

namespace {

constexpr std::array<const char*, TKQXSFetcher::kSourceCount> kPaths = {
    "/tra-cuu-ket-qua-xo-so.html?mien=2&thu=0&ngay=%d&thang=%d&nam=%d",
    "/xsmb-%02d-%02d-%04d.html",
    "/xsmb/ngay-%d-%d-%d",
};

constexpr const char* kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                   "Chrome/120.0.0.0 Safari/537.36";
constexpr const char* kAcceptHeader =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";
constexpr const char* kAcceptLanguageHeader = "Accept-Language: vi-VN,vi;q=0.9,en;q=0.8";

// A page must be longer than this (in characters) to count as a result page.
constexpr std::size_t kMinPageLength = 1000;

// No result page comes near this; a larger answer is refused while it arrives instead of being held whole.
constexpr std::size_t kMaxPageBytes = 5 * 1024 * 1024;

// libcurl is started once, by the first caller (later ones wait for it). Throws TFetchError when it cannot start,
// so a download fails with the reason instead of the program failing.
void StartCurl()
{
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK) {
        throw TFetchError(std::string("libcurl could not start: ") + curl_easy_strerror(started));
    }
}

// Decodes the bytes as UTF-8 the way a lenient decoder does: every malformed sequence becomes U+FFFD. Returns
// the text and counts its characters.
std::string DecodeUtf8(const std::string& bytes, std::size_t& characters)
{
    std::string out;
    out.reserve(bytes.size());
    characters = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t len = page::Utf8SequenceLength(bytes, i);
        if (len > 0) {
            out.append(bytes, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += 1;
        }
        ++characters;
    }
    return out;
}

// One libcurl easy handle with its header list; all attempts of one DownloadWithRetry share it.
struct TCurlClient
{
    CURL* Handle = nullptr;
    curl_slist* Headers = nullptr;
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    std::string Body;
    std::string Reason;    // the reason phrase of the last status line received
    bool TooLarge = false; // the body passed kMaxPageBytes and the transfer was stopped

    ~TCurlClient()
    {
        if (Handle) {
            curl_easy_cleanup(Handle);
        }
        if (Headers) {
            curl_slist_free_all(Headers);
        }
    }
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* client = static_cast<TCurlClient*>(user);
    if (client->Body.size() + size * count > kMaxPageBytes) {
        client->TooLarge = true;
        return 0; // libcurl ends the transfer with a write error
    }
    client->Body.append(data, size * count);
    return size * count;
}

std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    const std::size_t total = size * count;
    std::string_view line(data, total);
    // "HTTP/1.1 404 Not Found": a later status line (after a 100 Continue, say) replaces an earlier one.
    if (line.substr(0, 5) == "HTTP/") {
        auto* client = static_cast<TCurlClient*>(user);
        line = TrimControl(line);
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        client->Reason = second == std::string_view::npos ? std::string() : std::string(line.substr(second + 1));
    }
    return total;
}

void Check(CURLcode code)
{
    if (code != CURLE_OK) {
        throw TFetchError(curl_easy_strerror(code));
    }
}

} // namespace

const std::array<std::string, TKQXSFetcher::kSourceCount>& TKQXSFetcher::DefaultSourceBases()
{
    static const std::array<std::string, kSourceCount> bases = {
        "https://www.minhngoc.net.vn",
        "https://xoso.com.vn",
        "https://xskt.com.vn",
    };
    return bases;
}

TKQXSFetcher::TKQXSFetcher() : FSources(DefaultSourceBases())
{
    Log(fmt::sprintf("TKQXSFetcher initialized with %d sources", kSourceCount));
}

TKQXSFetcher::~TKQXSFetcher()
{
    Log("TKQXSFetcher destroying...");
    Log("TKQXSFetcher destroyed");
}

void TKQXSFetcher::Log(const std::string& AMessage)
{
    DebugLog("TKQXSFetcher", AMessage);
}

void TKQXSFetcher::SetSourceBase(int AIndex, const std::string& ABase)
{
    if (AIndex < 0 || AIndex >= kSourceCount) {
        throw std::out_of_range("Invalid source index: " + std::to_string(AIndex));
    }
    std::string base(TrimControl(ABase));
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    TMutexLock guard(FSourcesMutex);
    FSources[static_cast<std::size_t>(AIndex)] =
        base.empty() ? DefaultSourceBases()[static_cast<std::size_t>(AIndex)] : base;
}

std::string TKQXSFetcher::SourceBase(int AIndex) const
{
    TMutexLock guard(FSourcesMutex);
    return FSources.at(static_cast<std::size_t>(AIndex));
}

std::string TKQXSFetcher::SourceTemplate(int AIndex) const
{
    return SourceBase(AIndex) + kPaths.at(static_cast<std::size_t>(AIndex));
}

std::string TKQXSFetcher::BuildURL(int AIndex, TDateValue ADate) const
{
    const TYmd d = DecodeDate(ADate);
    const char* path = kPaths.at(static_cast<std::size_t>(AIndex));
    // Only the fixed path is a format; the base comes from the settings and is appended as it is.
    const std::string formatted = fmt::sprintf(path, d.Day, d.Month, d.Year);
    return SourceBase(AIndex) + formatted;
}

std::string TKQXSFetcher::HostOf(const std::string& AURL)
{
    CURLU* url = curl_url();
    if (!url) {
        return {};
    }
    std::string host;
    if (curl_url_set(url, CURLUPART_URL, AURL.c_str(), 0) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
            host = part;
            curl_free(part);
            std::transform(host.begin(), host.end(), host.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The scheme's own port is left out, so that http://x and https://x are one website.
            part = nullptr;
            if (curl_url_get(url, CURLUPART_PORT, &part, CURLU_NO_DEFAULT_PORT) == CURLUE_OK && part) {
                host += std::string(":") + part;
                curl_free(part);
            }
        }
    }
    curl_url_cleanup(url);
    return host;
}

namespace {

// The host name of an address, in lower case, without brackets or port; empty when it cannot be read.
std::string HostNameOf(const std::string& AURL)
{
    CURLU* url = curl_url();
    if (!url) {
        return {};
    }
    std::string host;
    char* part = nullptr;
    if (curl_url_set(url, CURLUPART_URL, AURL.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_HOST, &part, 0) == CURLUE_OK && part) {
        host = part;
        curl_free(part);
    }
    curl_url_cleanup(url);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

// The numeric addresses a host name resolves to ("127.0.0.1", "::1"); empty when it does not resolve.
std::set<std::string> AddressesOf(const std::string& AHost)
{
    std::set<std::string> addresses;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (AHost.empty() || ::getaddrinfo(AHost.c_str(), nullptr, &hints, &found) != 0) {
        return addresses;
    }
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        char text[NI_MAXHOST] = {};
        if (::getnameinfo(a->ai_addr, static_cast<socklen_t>(a->ai_addrlen), text, sizeof text, nullptr, 0,
                          NI_NUMERICHOST) == 0) {
            addresses.insert(text);
        }
    }
    ::freeaddrinfo(found);
    return addresses;
}

} // namespace

bool TKQXSFetcher::SameWebsite(const std::string& AURLA, const std::string& AURLB)
{
    StartCurl(); // on Windows this also starts the sockets the name service needs
    const std::string a = HostNameOf(AURLA);
    const std::string b = HostNameOf(AURLB);
    if (a.empty() || b.empty() || a == b) {
        return true;
    }
    const std::set<std::string> addressesA = AddressesOf(a);
    const std::set<std::string> addressesB = AddressesOf(b);
    if (addressesA.empty() || addressesB.empty()) {
        return true;
    }
    return std::any_of(addressesA.begin(), addressesA.end(),
                       [&](const std::string& address) { return addressesB.count(address) != 0; });
}

void TKQXSFetcher::AcquireHostSlot(const std::string& AHost, const std::atomic<bool>* ACancel)
{
    TMutexLock guard(FSlotsMutex);
    while (FInFlight[AHost] >= std::max(1, FMaxPerHost.load())) {
        if (ACancel && *ACancel) {
            throw TFetchError("cancelled");
        }
        FSlotFreed.wait_for(FSlotsMutex, std::chrono::milliseconds(50));
    }
    ++FInFlight[AHost];
}

void TKQXSFetcher::ReleaseHostSlot(const std::string& AHost)
{
    {
        TMutexLock guard(FSlotsMutex);
        --FInFlight[AHost];
    }
    FSlotFreed.notify_all();
}

TKQXSFetcher::THostSlot::THostSlot(TKQXSFetcher& AFetcher, std::string AHost, const std::atomic<bool>* ACancel)
    : FFetcher(AFetcher), FHost(std::move(AHost))
{
    FFetcher.AcquireHostSlot(FHost, ACancel);
}

TKQXSFetcher::THostSlot::~THostSlot()
{
    FFetcher.ReleaseHostSlot(FHost);
}

namespace {

// Runs one transfer. With a cancel flag it goes through a multi handle that looks at the flag every 50 ms: libcurl
// calls the progress function only about once a second while a server sends nothing, and a player who presses
// "Dừng" or closes the window should not wait that long. Returns CURLE_ABORTED_BY_CALLBACK when cancelled.
CURLcode PerformUnlessCancelled(CURL* AHandle, const std::atomic<bool>* ACancel)
{
    if (!ACancel) {
        return curl_easy_perform(AHandle);
    }
    struct TMulti
    {
        CURLM* Multi = curl_multi_init();
        CURL* Added = nullptr;
        ~TMulti()
        {
            if (Added) {
                curl_multi_remove_handle(Multi, Added);
            }
            if (Multi) {
                curl_multi_cleanup(Multi);
            }
        }
    } multi;
    if (!multi.Multi || curl_multi_add_handle(multi.Multi, AHandle) != CURLM_OK) {
        return CURLE_OUT_OF_MEMORY;
    }
    multi.Added = AHandle;
    constexpr int kCancelLookMs = 50;
    for (;;) {
        if (*ACancel) {
            return CURLE_ABORTED_BY_CALLBACK;
        }
        int running = 0;
        if (curl_multi_perform(multi.Multi, &running) != CURLM_OK) {
            return CURLE_RECV_ERROR;
        }
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(multi.Multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == AHandle) {
                    return message->data.result;
                }
            }
            return CURLE_GOT_NOTHING;
        }
        if (curl_multi_poll(multi.Multi, nullptr, 0, kCancelLookMs, nullptr) != CURLM_OK) {
            return CURLE_RECV_ERROR;
        }
    }
}

// Sleeps the pause in short steps, so that a cancel does not wait it out. False when cancelled.
bool PauseUnlessCancelled(int APauseMs, const std::atomic<bool>* ACancel)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(APauseMs);
    while (std::chrono::steady_clock::now() < until) {
        if (ACancel && *ACancel) {
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), until - std::chrono::steady_clock::now()));
    }
    return !(ACancel && *ACancel);
}

constexpr int kMaxRedirects = 5;

// The options every request of a client carries: timeouts, headers, where the body and the status line go, and no
// redirect followed by libcurl. Throws TFetchError when libcurl refuses one.
void SetUpClient(TCurlClient& AClient, int ATimeoutMs)
{
    CURL* h = AClient.Handle;
    Check(curl_easy_setopt(h, CURLOPT_ERRORBUFFER, AClient.ErrorBuffer));
    Check(curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L));
    Check(curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
    Check(curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ATimeoutMs)));
    // The connection gets the timeout, and the response the same again after it.
    Check(curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, ATimeoutMs > 0 ? 2L * ATimeoutMs : static_cast<long>(ATimeoutMs)));
    Check(curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent));
    AClient.Headers = curl_slist_append(AClient.Headers, kAcceptHeader);
    AClient.Headers = AClient.Headers ? curl_slist_append(AClient.Headers, kAcceptLanguageHeader) : nullptr;
    if (!AClient.Headers) {
        throw TFetchError("out of memory");
    }
    Check(curl_easy_setopt(h, CURLOPT_HTTPHEADER, AClient.Headers));
    Check(curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate"));
    Check(curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody));
    Check(curl_easy_setopt(h, CURLOPT_WRITEDATA, &AClient));
    Check(curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &ReadHeader));
    Check(curl_easy_setopt(h, CURLOPT_HEADERDATA, &AClient));
    // Redirects are followed here, not by libcurl, so that each hop's host can be checked.
    Check(curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L));
}

// One request of the client to AURL, following redirects within AHost: each hop's transfer is ATransfer's. The
// status of the last answer, or 0 after an error, which AError then names. Throws TFetchError when libcurl refuses
// the address, and whatever ATransfer throws.
long RequestFollowingRedirects(TCurlClient& AClient, const std::string& AURL, const std::string& AHost,
                               const std::function<CURLcode()>& ATransfer, std::string& AError)
{
    std::string url = AURL;
    for (int hop = 0;; ++hop) {
        AClient.Body.clear();
        AClient.Reason.clear();
        AClient.TooLarge = false;
        AClient.ErrorBuffer[0] = '\0';
        Check(curl_easy_setopt(AClient.Handle, CURLOPT_URL, url.c_str()));
        const CURLcode rc = ATransfer();
        if (AClient.TooLarge) {
            AClient.Body.clear();
            AClient.Body.shrink_to_fit();
            AError = fmt::sprintf("Page larger than %d bytes", kMaxPageBytes);
            return 0;
        }
        if (rc != CURLE_OK) {
            AError = rc == CURLE_ABORTED_BY_CALLBACK  ? std::string("cancelled")
                     : AClient.ErrorBuffer[0] != '\0' ? std::string(AClient.ErrorBuffer)
                                                      : curl_easy_strerror(rc);
            return 0;
        }
        long status = 0;
        curl_easy_getinfo(AClient.Handle, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(AClient.Handle, CURLINFO_REDIRECT_URL, &location);
        if (status < 300 || status >= 400 || !location) {
            return status;
        }
        const std::string next = location;
        const std::string nextHost = TKQXSFetcher::HostOf(next);
        if (nextHost != AHost) {
            AError = fmt::sprintf("HTTP %d: redirected to another host (%s), not followed", status,
                                  nextHost.empty() ? next : nextHost);
            return 0;
        }
        if (hop == kMaxRedirects) {
            AError = fmt::sprintf("HTTP %d: more than %d redirects", status, kMaxRedirects);
            return 0;
        }
        DebugLog("TKQXSFetcher", fmt::sprintf("Redirected (HTTP %d) to %s", status, next));
        url = next;
    }
}

} // namespace

std::string TKQXSFetcher::DownloadWithRetry(const std::string& AURL, const std::atomic<bool>* ACancel)
{
    StartCurl();
    // A new client per call, so that no connection or cookie outlives it and calls at the same time share nothing.
    auto client = std::make_unique<TCurlClient>();
    client->Handle = curl_easy_init();
    if (!client->Handle) {
        throw TFetchError("Failed to create HTTP client");
    }
    const int retryCount = FRetryCount;
    const std::string host = HostOf(AURL);
    try {
        SetUpClient(*client, FTimeoutMs);
    } catch (const std::exception& e) {
        Log(std::string("Error creating HTTP client: ") + e.what());
        throw;
    }
    const auto transfer = [&] {
        const THostSlot slot(*this, host, ACancel);
        return PerformUnlessCancelled(client->Handle, ACancel);
    };

    std::string lastError;
    for (int attempt = 1; attempt <= retryCount; ++attempt) {
        Log(fmt::sprintf("Attempt %d/%d: Downloading %s", attempt, retryCount, AURL));
        std::string error;
        const long status = RequestFollowingRedirects(*client, AURL, host, transfer, error);
        if (status == 0) {
            lastError = error;
            Log(fmt::sprintf("Network error (attempt %d): %s", attempt, lastError));
        } else if (status == 200) {
            std::size_t characters = 0;
            std::string text = DecodeUtf8(client->Body, characters);
            if (characters > kMinPageLength) {
                Log(fmt::sprintf("Download successful, size: %d bytes", characters));
                return text;
            }
            lastError = fmt::sprintf("Response too small: %d bytes", characters);
            Log("Warning: " + lastError);
        } else {
            lastError = fmt::sprintf("HTTP %d: %s", status, client->Reason);
            Log("HTTP Error: " + lastError);
        }
        if (ACancel && *ACancel) {
            throw TFetchError("cancelled");
        }
        if (attempt < retryCount) {
            const int pause = std::max(0, static_cast<int>(FRetryDelayMs));
            Log(fmt::sprintf("Waiting %d ms before retry...", pause));
            if (!PauseUnlessCancelled(pause, ACancel)) {
                throw TFetchError("cancelled");
            }
        }
    }
    throw TFetchError(fmt::sprintf("Download failed after %d attempts. Last error: %s", retryCount, lastError));
}

TFetchedRecord TKQXSFetcher::FetchRecord(TDateValue ADate, int AFirstSource, const std::atomic<bool>* ACancel,
                                         const std::string& AOtherThanWebsiteOf)
{
    Log("Fetching RODA for date: " + FormatShortDate(ADate));
    TFetchedRecord result;
    for (int index = std::max(0, AFirstSource - 1); index < kSourceCount; ++index) {
        if (ACancel && *ACancel) {
            result.Cancelled = true;
            return result;
        }
        const std::string url = BuildURL(index, ADate);
        if (!AOtherThanWebsiteOf.empty() && SameWebsite(url, AOtherThanWebsiteOf)) {
            // The same website under another slot or name: not a second opinion.
            Log(fmt::sprintf("Source %d passed over: the same website as %s", index + 1, AOtherThanWebsiteOf));
            continue;
        }
        Log(fmt::sprintf("Trying source %d: %s", index + 1, SourceTemplate(index)));
        std::string reason;
        try {
            const std::string page = DownloadWithRetry(url, ACancel);
            TPageReadResult read = ParseResultPage(index + 1, page, ADate);
            if (read.Ok) {
                Log(fmt::sprintf("Source %d gave the whole day %s", index + 1, FormatShortDate(ADate)));
                result.Ok = true;
                result.Record = std::move(read.Record);
                result.Source = index + 1;
                result.URL = url;
                return result;
            }
            reason = read.Reason;
        } catch (const std::exception& e) {
            reason = e.what();
        }
        if (ACancel && *ACancel) {
            result.Cancelled = true;
            return result;
        }
        Log(fmt::sprintf("Source %d failed: %s", index + 1, reason));
        result.Reasons.push_back(fmt::sprintf("source %d: %s", index + 1, reason));
    }
    return result;
}

bool TKQXSFetcher::AnySourceAnswers(std::chrono::milliseconds ATimeout)
{
    StartCurl();
    std::array<std::atomic<bool>, kSourceCount> answered{};
    const auto probeOnce = [&](int index) {
        CURL* h = curl_easy_init();
        if (!h) {
            answered[static_cast<std::size_t>(index)] = true; // cannot tell: let the downloads find out
            return;
        }
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_URL, SourceBase(index).c_str());
        curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ATimeout.count()));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(ATimeout.count()));
        const CURLcode rc = curl_easy_perform(h);
        curl_easy_cleanup(h);
        // Anything but "no name, no connection, no route, no reply in time" means a host is there.
        const bool silent = rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY ||
                            rc == CURLE_COULDNT_CONNECT || rc == CURLE_OPERATION_TIMEDOUT;
        answered[static_cast<std::size_t>(index)] = !silent;
        Log(fmt::sprintf("Probe of source %d (%s): %s", index + 1, SourceBase(index),
                         silent ? curl_easy_strerror(rc) : "answers"));
    };
    const auto probe = [&](int index) {
        try {
            probeOnce(index);
        } catch (...) {
            answered[static_cast<std::size_t>(index)] = true; // cannot tell: let the downloads find out
        }
    };
    {
        // Joined when they go. A probe whose thread cannot be started runs here, after the others.
        std::vector<std::jthread> probes;
        std::vector<int> withoutThread;
        for (int index = 0; index < kSourceCount; ++index) {
            try {
                probes.emplace_back(probe, index);
            } catch (const std::exception& e) {
                Log(fmt::sprintf("Probe of source %d runs without a thread of its own: %s", index + 1, e.what()));
                withoutThread.push_back(index);
            }
        }
        for (const int index : withoutThread) {
            probe(index);
        }
    }
    return std::any_of(answered.begin(), answered.end(), [](const std::atomic<bool>& a) { return a.load(); });
}

} // namespace morvanel
