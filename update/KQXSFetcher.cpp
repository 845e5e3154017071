#include "update/KQXSFetcher.h"

#include "update/DebugChannel.h"
#include "update/ResultPageReaders.h"
#include "data/TextFormat.h"

#include <curl/curl.h>
#include <fmt/printf.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <type_traits>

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

// The libcurl calls the fetcher makes. On Linux libcurl is opened on the first download, not linked: it brings
// some thirty libraries (TLS, Kerberos, LDAP, IDN, ...) whose loading and relocation cost every start of either
// program about 20 ms of CPU, although most runs never download anything.
struct TCurlApi
{
    decltype(&curl_global_init) GlobalInit = nullptr;
    decltype(&curl_easy_init) EasyInit = nullptr;
    decltype(&curl_easy_setopt) EasySetopt = nullptr;
    decltype(&curl_easy_perform) EasyPerform = nullptr;
    decltype(&curl_easy_getinfo) EasyGetinfo = nullptr;
    decltype(&curl_easy_strerror) EasyStrerror = nullptr;
    decltype(&curl_easy_cleanup) EasyCleanup = nullptr;
    decltype(&curl_slist_append) SlistAppend = nullptr;
    decltype(&curl_slist_free_all) SlistFreeAll = nullptr;
    std::string LoadError; // empty when every call above is set
};

TCurlApi LoadCurlApi()
{
    TCurlApi api;
#ifdef _WIN32
    api.GlobalInit = &curl_global_init;
    api.EasyInit = &curl_easy_init;
    api.EasySetopt = &curl_easy_setopt;
    api.EasyPerform = &curl_easy_perform;
    api.EasyGetinfo = &curl_easy_getinfo;
    api.EasyStrerror = &curl_easy_strerror;
    api.EasyCleanup = &curl_easy_cleanup;
    api.SlistAppend = &curl_slist_append;
    api.SlistFreeAll = &curl_slist_free_all;
#else
    // Kept open for the life of the process.
    void* library = dlopen(MORVANEL_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        api.LoadError = std::string("Cannot load " MORVANEL_CURL_LIBRARY ": ") + (why ? why : "unknown error");
        return api;
    }
    const auto bind = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        if (!call && api.LoadError.empty()) {
            api.LoadError = std::string(MORVANEL_CURL_LIBRARY " has no function ") + name;
        }
    };
    bind(api.GlobalInit, "curl_global_init");
    bind(api.EasyInit, "curl_easy_init");
    bind(api.EasySetopt, "curl_easy_setopt");
    bind(api.EasyPerform, "curl_easy_perform");
    bind(api.EasyGetinfo, "curl_easy_getinfo");
    bind(api.EasyStrerror, "curl_easy_strerror");
    bind(api.EasyCleanup, "curl_easy_cleanup");
    bind(api.SlistAppend, "curl_slist_append");
    bind(api.SlistFreeAll, "curl_slist_free_all");
#endif
    if (api.LoadError.empty()) {
        const CURLcode rc = api.GlobalInit(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) {
            api.LoadError = std::string("libcurl could not start: ") + api.EasyStrerror(rc);
        }
    }
    return api;
}

// libcurl, opened and started once (the first caller does it, later ones wait for it). Throws TFetchError when it
// cannot be opened, so a download fails with the reason instead of the program failing to start.
const TCurlApi& Curl()
{
    static const TCurlApi api = LoadCurlApi();
    if (!api.LoadError.empty()) {
        throw TFetchError(api.LoadError);
    }
    return api;
}

// Decodes the bytes as UTF-8 the way a lenient decoder does: every malformed sequence becomes U+FFFD. Returns
// the text and counts its characters.
std::string DecodeUtf8(const std::string& bytes, std::size_t& characters)
{
    std::string out;
    out.reserve(bytes.size());
    characters = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        std::size_t len = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        }
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
            } else {
                cp = (cp << 6) | (p[i + k] & 0x3Fu);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed as well.
        if (ok && ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))) {
            ok = false;
        }
        if (ok) {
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
            Curl().EasyCleanup(Handle);
        }
        if (Headers) {
            Curl().SlistFreeAll(Headers);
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
        throw TFetchError(Curl().EasyStrerror(code));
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

std::string TKQXSFetcher::DownloadWithRetry(const std::string& AURL)
{
    // CreateHTTPClient: a new client per call, so that no connection or cookie outlives it.
    auto client = std::make_unique<TCurlClient>();
    client->Handle = Curl().EasyInit();
    if (!client->Handle) {
        throw TFetchError("Failed to create HTTP client");
    }
    const int timeoutMs = FTimeoutMs;
    const int retryCount = FRetryCount;
    try {
        CURL* h = client->Handle;
        Check(Curl().EasySetopt(h, CURLOPT_ERRORBUFFER, client->ErrorBuffer));
        Check(Curl().EasySetopt(h, CURLOPT_NOSIGNAL, 1L));
        Check(Curl().EasySetopt(h, CURLOPT_PROTOCOLS_STR, "http,https"));
        Check(Curl().EasySetopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeoutMs)));
        // The connection gets the timeout, and the response the same again after it.
        Check(Curl().EasySetopt(h, CURLOPT_TIMEOUT_MS, timeoutMs > 0 ? 2L * timeoutMs : static_cast<long>(timeoutMs)));
        Check(Curl().EasySetopt(h, CURLOPT_USERAGENT, kUserAgent));
        client->Headers = Curl().SlistAppend(client->Headers, kAcceptHeader);
        client->Headers = client->Headers ? Curl().SlistAppend(client->Headers, kAcceptLanguageHeader) : nullptr;
        if (!client->Headers) {
            throw TFetchError("out of memory");
        }
        Check(Curl().EasySetopt(h, CURLOPT_HTTPHEADER, client->Headers));
        Check(Curl().EasySetopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate"));
        Check(Curl().EasySetopt(h, CURLOPT_WRITEFUNCTION, &WriteBody));
        Check(Curl().EasySetopt(h, CURLOPT_WRITEDATA, client.get()));
        Check(Curl().EasySetopt(h, CURLOPT_HEADERFUNCTION, &ReadHeader));
        Check(Curl().EasySetopt(h, CURLOPT_HEADERDATA, client.get()));
        Check(Curl().EasySetopt(h, CURLOPT_URL, AURL.c_str()));
    } catch (const std::exception& e) {
        Log(std::string("Error creating HTTP client: ") + e.what());
        throw;
    }

    std::string lastError;
    for (int attempt = 1; attempt <= retryCount; ++attempt) {
        Log(fmt::sprintf("Attempt %d/%d: Downloading %s", attempt, retryCount, AURL));
        client->Body.clear();
        client->Reason.clear();
        client->TooLarge = false;
        client->ErrorBuffer[0] = '\0';
        const CURLcode rc = Curl().EasyPerform(client->Handle);
        if (client->TooLarge) {
            client->Body.clear();
            client->Body.shrink_to_fit();
            lastError = fmt::sprintf("Page larger than %d bytes", kMaxPageBytes);
            Log(fmt::sprintf("Network error (attempt %d): %s", attempt, lastError));
        } else if (rc != CURLE_OK) {
            lastError = client->ErrorBuffer[0] != '\0' ? std::string(client->ErrorBuffer) : Curl().EasyStrerror(rc);
            Log(fmt::sprintf("Network error (attempt %d): %s", attempt, lastError));
        } else {
            long status = 0;
            Curl().EasyGetinfo(client->Handle, CURLINFO_RESPONSE_CODE, &status);
            if (status == 200) {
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
        }
        if (attempt < retryCount) {
            const int pause = std::max(0, static_cast<int>(FRetryDelayMs));
            Log(fmt::sprintf("Waiting %d ms before retry...", pause));
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }
    throw TFetchError(fmt::sprintf("Download failed after %d attempts. Last error: %s", retryCount, lastError));
}

std::string TKQXSFetcher::FetchKQXSHTML(TDateValue ADate)
{
    TMutexLock guard(FCriticalSection);
    Log("Fetching RODA for date: " + FormatShortDate(ADate));
    std::string lastError;
    for (int index = 0; index < kSourceCount; ++index) {
        const std::string url = BuildURL(index, ADate);
        Log(fmt::sprintf("Trying source %d: %s", index + 1, SourceTemplate(index)));
        try {
            std::string page = DownloadWithRetry(url);
            if (!page.empty()) {
                Log(fmt::sprintf("Successfully fetched from source %d", index + 1));
                return page;
            }
        } catch (const std::exception& e) {
            lastError = e.what();
            Log(fmt::sprintf("Source %d failed: %s", index + 1, lastError));
        }
    }
    throw TFetchError(fmt::sprintf("All %d sources failed. Last error: %s", kSourceCount, lastError));
}

} // namespace morvanel

namespace morvanel {

TFetchedRecord TKQXSFetcher::FetchRecord(TDateValue ADate, int AFirstSource)
{
    TMutexLock guard(FCriticalSection);
    Log("Fetching RODA for date: " + FormatShortDate(ADate));
    TFetchedRecord result;
    for (int index = std::max(0, AFirstSource - 1); index < kSourceCount; ++index) {
        const std::string url = BuildURL(index, ADate);
        Log(fmt::sprintf("Trying source %d: %s", index + 1, SourceTemplate(index)));
        std::string reason;
        try {
            const std::string page = DownloadWithRetry(url);
            TPageReadResult read = ParseResultPage(index + 1, page, ADate);
            if (read.Ok) {
                Log(fmt::sprintf("Source %d gave the whole day %s", index + 1, FormatShortDate(ADate)));
                result.Ok = true;
                result.Record = std::move(read.Record);
                result.Source = index + 1;
                return result;
            }
            reason = read.Reason;
        } catch (const std::exception& e) {
            reason = e.what();
        }
        Log(fmt::sprintf("Source %d failed: %s", index + 1, reason));
        result.Reasons.push_back(fmt::sprintf("source %d: %s", index + 1, reason));
    }
    return result;
}

} // namespace morvanel
