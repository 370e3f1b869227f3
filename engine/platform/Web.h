#pragma once
// Web requests by libcurl, and opening links in the system's browser.
//
// A request has a size cap and a total timeout, so a server that never answers, stops
// mid-body or sends far too much ends the request with an error instead of a hang or
// an unbounded buffer. Only the schemes a request allows are followed (redirects to
// http(s) only), and nothing a server sends is ever run.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/Worker.h"

namespace td::web {

struct Request {
    std::string url;
    size_t maxBytes = 1 << 20;
    double timeoutSeconds = 10;
    // file:// links are for settings the player controls (never for links from a server).
    bool allowFile = false;
};

struct Response {
    bool ok = false;       // the whole body arrived with a success status
    long status = 0;       // HTTP status (0 for file:// and failures before an answer)
    std::string body;
    std::string error;     // why it failed, for the log
};

// Sets libcurl up for the process. The app calls it once on the main thread at start-up,
// before any worker can make a request (libcurl's set-up is not thread-safe); a request made
// without it (tests) sets it up on first use.
void init();

// Blocks until done: call it on a worker. With a worker's token, cancelling it ends the request early.
Response fetch(const Request& request);
Response fetch(const Request& request, const Worker::TokenPtr& token);
// Fetches on a worker and hands the answer to `done` on the main thread.
void fetchAsync(Request request, std::function<void(Response)> done);

// "http://host..." or "https://host..." (any case), with a host and no blanks or controls.
bool isWebLink(std::string_view url);
// Opens a web link in the browser through SDL_OpenURL (never a shell). Anything that is not
// a web link is refused with a log line. Returns whether the system took the link.
bool openLink(std::string_view url);
// Tests see the links instead of a browser opening; null restores SDL_OpenURL.
void setLinkOpenerForTests(std::function<bool(const std::string&)> opener);

// file:// URL of a local path.
std::string fileUrl(const std::string& path);

}  // namespace td::web
