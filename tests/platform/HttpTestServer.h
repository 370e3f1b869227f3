/*
 * Serves canned HTTP answers on a free loopback port, so client code can be tested against silent,
 * truncated or oversized replies. The constructor opens the listening socket and starts one
 * thread, which accepts a connection, reads the request up to the blank line, looks up its path
 * and sends the answer before taking the next. Tests add routes from their own thread, so the
 * table sits behind a mutex, while the stop flag and request count are atomic. Waits for input
 * last at most 50 ms before the stop flag is looked at again, which lets the destructor join the
 * thread.
 */
#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: one thread, one connection at a time,
// answers by path. Behaviours: a body, a huge body, never answering, closing mid-body.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace td::test {

class HttpTestServer {
public:
    // The kind decides which fields count: Huge takes its length from hugeBytes and leaves body
    // aside, and Silent sends nothing at all.
    struct Route {
        enum Kind { Body, Silent, CutShort, Huge } kind = Body;
        std::string body;
        int status = 200;
        size_t hugeBytes = 0;
        std::string contentType = "application/json";
    };
    static Route body(std::string b, int status = 200) {
        Route r;
        r.body = std::move(b);
        r.status = status;
        return r;
    }
    static Route silent() {
        Route r;
        r.kind = Route::Silent;
        return r;
    }
    static Route cutShort(std::string b) {
        Route r = body(std::move(b));
        r.kind = Route::CutShort;
        return r;
    }
    static Route huge(size_t bytes) {
        Route r;
        r.kind = Route::Huge;
        r.hugeBytes = bytes;
        return r;
    }

    HttpTestServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, so parallel test runs do not collide;
        // getsockname below reads back the number that url() needs.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~HttpTestServer() {
        // The thread polls fd_ until it sees the flag, so the order is flag, join, close.
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    void route(const std::string& path, Route r) {
        std::lock_guard<std::mutex> lock(m_);
        routes_[path] = std::move(r);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int requests() const { return requests_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            handle(c);
            ::close(c);
        }
    }
    void handle(int c) {
        std::string req;
        char buf[2048];
        while (req.find("\r\n\r\n") == std::string::npos && !stop_) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            req.append(buf, static_cast<size_t>(n));
        }
        // Counts requests whose headers have arrived, including those answered with 404 or with
        // silence.
        ++requests_;
        const size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving "/a". A query string stays part
        // of the path and must be in the route's key.
        const std::string path = sp1 == std::string::npos ? "" : req.substr(sp1 + 1, sp2 - sp1 - 1);
        Route r;
        {
            // The route is copied out, so the lock is not held during a slow send and route() can
            // replace the entry meanwhile.
            std::lock_guard<std::mutex> lock(m_);
            auto it = routes_.find(path);
            if (it == routes_.end()) {
                r.status = 404;
                r.body = "not found";
            } else {
                r = it->second;
            }
        }
        if (r.kind == Route::Silent) {
            // Holds the connection open without a word until the client gives up.
            while (!stop_) {
                pollfd p{c, POLLIN, 0};
                if (::poll(&p, 1, 50) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) return;
            }
            return;
        }
        const size_t length = r.kind == Route::Huge ? r.hugeBytes : r.body.size();
        // CutShort doubles the promised length: a 4-byte body is announced as 8, so the client
        // sees the connection end early.
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nContent-Type: " + r.contentType +
                           "\r\nContent-Length: " + std::to_string(r.kind == Route::CutShort ? length * 2 : length) +
                           "\r\nConnection: close\r\n\r\n";
        if (!sendAll(c, head)) return;
        if (r.kind == Route::Huge) {
            const std::string chunk(64 * 1024, ' ');
            // Sends in 64 KiB pieces rather than building the whole body: 100000 bytes go out as
            // 65536 and then 34464.
            for (size_t sent = 0; sent < length && !stop_; sent += chunk.size())
                if (!sendAll(c, chunk.substr(0, std::min(chunk.size(), length - sent)))) return;
            return;
        }
        sendAll(c, r.body);  // CutShort then closes with half the promised bytes
    }
    static bool sendAll(int c, const std::string& s) {
        size_t off = 0;
        while (off < s.size()) {
            // send may take only part of the data, hence the loop. Without MSG_NOSIGNAL, a client
            // that hung up would raise SIGPIPE and end the test process.
            ssize_t n = ::send(c, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += static_cast<size_t>(n);
        }
        return true;
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::mutex m_;
    std::map<std::string, Route> routes_;
    std::thread thread_;
};

}  // namespace td::test
