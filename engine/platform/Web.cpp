/*
 * Fetches web links and local files into memory, and hands web links to the system to open. Both
 * forms of fetch, and fetchAsync on a Worker job, end in fetchWith, which checks the link, sends
 * file links to fetchFile and otherwise blocks in libcurl until the transfer is over. A Transfer
 * on its stack carries the body, the cap and the cancel token to the two libcurl callbacks. A
 * failure comes back as a Response with `ok` false, an empty body and the reason in `error`.
 */
#include "engine/platform/Web.h"

#include <SDL.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "engine/base/JsonRead.h"
#include "engine/base/Log.h"
#include "engine/platform/Worker.h"

namespace td::web {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string* body;
    size_t cap;
    bool overCap = false;
    const Worker::TokenPtr* token = nullptr;
};

// Checks the cap before appending, so the body never grows past it: with 1000 bytes held and a cap
// of 1024, a chunk of 24 fits and one of 25 is refused whole. overCap records why the transfer was
// stopped.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body->size() + n > t->cap) {
        t->overCap = true;
        return 0;  // ends the transfer with a write error
    }
    t->body->append(data, n);
    return n;
}

// libcurl calls this during the transfer, idle waits included, and a non-zero return aborts it.
// That is how a cancelled token ends a request before its timeout.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return (t->token && *t->token && (*t->token)->cancel.load()) ? 1 : 0;
}

std::function<bool(const std::string&)>& testOpener() {
    static std::function<bool(const std::string&)> f;
    return f;
}

// Lowers only `s`, so `prefix` must be given in lower case. The cast is needed because tolower is
// undefined for most negative values.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// file://[localhost]/path, read here rather than by libcurl: its open() of a FIFO or a
// device waits for a writer inside the kernel, where no timeout reaches. A regular file
// is read whole within the size cap; anything else is refused at once.
Response fetchFile(const Request& rq) {
    Response out;
    std::string_view rest = std::string_view(rq.url).substr(7);
    if (startsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest[0] != '/') {
        out.error = "a file link names no local path";
        return out;
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // "%41" becomes 'A', while a percent sign without two hex digits after it stays as it is.
        // A decoded '?' or '#' is part of the name; only a bare one ends the path.
        if (rest[i] == '%' && i + 2 < rest.size() && hexDigit(rest[i + 1]) >= 0 && hexDigit(rest[i + 2]) >= 0) {
            const char c = static_cast<char>(hexDigit(rest[i + 1]) * 16 + hexDigit(rest[i + 2]));
            if (c == '\0') {
                out.error = "a file link holds a NUL";
                return out;
            }
            path += c;
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            break;
        } else {
            path += rest[i];
        }
    }
    std::string why;
    if (!json_read::readText(path, out.body, why, rq.maxBytes)) {
        out.body.clear();
        out.error = log::quoted(path, 300) + " " + why;
        return out;
    }
    out.ok = true;
    return out;
}

Response fetchWith(const Request& rq, const Worker::TokenPtr* token) {
    Response out;
    const bool file = startsWithNoCase(rq.url, "file://");
    if (!isWebLink(rq.url) && !(rq.allowFile && file)) {
        out.error = "refused link " + log::quoted(rq.url);
        return out;
    }
    if (file) return fetchFile(rq);
    globalInit();
    CURL* c = curl_easy_init();
    if (!c) {
        out.error = "cannot start a request";
        return out;
    }
    Transfer t{&out.body, rq.maxBytes, false, token};
    // The finite test comes first because clamp cannot order NaN. 0.01 becomes 50 ms, 900 becomes
    // 600000 ms, and NaN or infinity becomes 10000 ms.
    const double timeout = std::isfinite(rq.timeoutSeconds) ? std::clamp(rq.timeoutSeconds, 0.05, 600.0) : 10.0;
    const long timeoutMs = static_cast<long>(timeout * 1000);
    curl_easy_setopt(c, CURLOPT_URL, rq.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, which does not suit a program with
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rq.maxBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tumbledoll");
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &out.status);
    curl_easy_cleanup(c);
    // Tested before the general failure: an overflow stopped by onData arrives as a plain write
    // error, which would hide the cause.
    if (t.overCap || rc == CURLE_FILESIZE_EXCEEDED) {
        out.body.clear();
        out.error = "the answer is larger than " + std::to_string(rq.maxBytes) + " bytes";
        return out;
    }
    if (rc != CURLE_OK) {
        out.body.clear();
        out.error = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        return out;
    }
    if (out.status < 200 || out.status >= 300) {
        out.body.clear();
        out.error = "HTTP status " + std::to_string(out.status);
        return out;
    }
    out.ok = true;
    return out;
}

}  // namespace

void init() { globalInit(); }

Response fetch(const Request& request) { return fetchWith(request, nullptr); }
Response fetch(const Request& request, const Worker::TokenPtr& token) { return fetchWith(request, &token); }

// `done` runs at most once and perhaps never: Worker drops the answer when the run that started
// the request has ended.
void fetchAsync(Request request, std::function<void(Response)> done) {
    Worker::run([request = std::move(request), done = std::move(done)](const Worker::TokenPtr& token) {
        Response r = fetchWith(request, &token);
        Worker::post(token, [done, r = std::move(r)]() mutable {
            if (done) done(std::move(r));
        });
    });
}

bool isWebLink(std::string_view url) {
    size_t hostStart = 0;
    if (startsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return false;
    if (url.size() > 8192) return false;
    for (char ch : url) {
        // Refusing bytes up to 0x20 also keeps out NUL, so openLink can pass c_str() without
        // losing the tail of the link.
        const auto u = static_cast<unsigned char>(ch);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    // A host must follow: "http://" or "https:///path" is no link.
    return hostStart < url.size() && url[hostStart] != '/' && url[hostStart] != '?' && url[hostStart] != '#';
}

bool openLink(std::string_view url) {
    const std::string link(url);
    if (!isWebLink(link)) {
        log::info("Refused to open the link " + log::quoted(link));
        return false;
    }
    if (testOpener()) return testOpener()(link);
    if (SDL_OpenURL(link.c_str()) != 0) {
        log::error(std::string("Cannot open the link: ") + SDL_GetError());
        return false;
    }
    return true;
}

void setLinkOpenerForTests(std::function<bool(const std::string&)> opener) { testOpener() = std::move(opener); }

std::string fileUrl(const std::string& path) {
    // Percent-encode what a URL path may not hold as it is.
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char ch : path) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

}  // namespace td::web
