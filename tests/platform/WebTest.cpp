// Web requests, remote settings and picture decoding against a server on 127.0.0.1.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/World.h"
#include "engine/platform/ImageDecoder.h"
#include "engine/platform/Paths.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/platform/Web.h"
#include "engine/platform/Worker.h"
#include "platform/HttpTestServer.h"

namespace td {
namespace {

using test::HttpTestServer;
using Route = HttpTestServer::Route;

// Runs frames until `done` holds or `seconds` of real time pass.
bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    // The steady clock is used because a change of the system time cannot move it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        // Asynchronous answers are delivered while frames run, so merely sleeping would wait in
        // vain. The step of 1/60 is game time; real time passes in the short sleep, which also
        // leaves the processor to the server and workers.
        World::get().frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(WebTest, RequestsEndWithTheBodyOrAnErrorWithinTheirTimeout) {
    HttpTestServer server;
    server.route("/ok", HttpTestServer::body(R"({"a": 1})"));
    server.route("/missing", HttpTestServer::body("gone", 404));
    server.route("/huge", HttpTestServer::huge(50u * 1024 * 1024));
    server.route("/silent", HttpTestServer::silent());
    server.route("/cut", HttpTestServer::cutShort(std::string(1000, 'x')));
    struct Case {
        const char* path;
        bool ok;
        const char* errorFragment;
    } cases[] = {
        {"/ok", true, ""},
        {"/missing", false, "404"},
        {"/huge", false, "larger than"},
        {"/silent", false, ""},
        {"/cut", false, ""},
    };
    for (const Case& c : cases) {
        web::Request rq;
        rq.url = server.url(c.path);
        // The cap is 262144 bytes, and the /huge answer of 50 MB is 200 times that.
        rq.maxBytes = 256 * 1024;
        // The server that never answers shows the timeout holds; the others end on their own
        // long before theirs (a generous one: a loaded machine is slow to schedule the server).
        rq.timeoutSeconds = std::string(c.path) == "/silent" ? 1 : 10;
        const auto start = std::chrono::steady_clock::now();
        web::Response r = web::fetch(rq);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
        // Five seconds lies between the two timeouts: above the 1 second of /silent and below the
        // 10 of the others. A case that ended merely because its 10 seconds ran out would fail
        // here.
        EXPECT_LT(took, 5.0) << c.path;
        if (c.ok) {
            EXPECT_EQ(r.body, R"({"a": 1})");
        } else {
            // A failed request hands out no partial body, even where bytes had arrived, as with
            // /huge.
            EXPECT_TRUE(r.body.empty()) << c.path;
            // An empty fragment is found in any text, so for /silent and /cut this line asks
            // nothing about the wording.
            EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << c.path << ": " << r.error;
        }
    }
}

TEST(WebTest, OnlyWebLinksAreFetchedOrOpened) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"http://example.com/", true},   {"HTTPS://example.com/a?b=c", true}, {"https://", false},
        {"http:///path", false},         {"ftp://example.com/", false},       {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},  {"", false},                         {"https://exa mple.com", false},
        {"https://a.com/\n; rm -rf", false}, {"example.com", false},
    };
    std::vector<std::string> opened;
    // The replacement opener records the link instead of starting a browser. It returns true, so a
    // false from openLink means the link was refused before reaching it.
    web::setLinkOpenerForTests([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    for (const Case& c : cases) {
        EXPECT_EQ(web::isWebLink(c.url), c.web) << c.url;
        EXPECT_EQ(web::openLink(c.url), c.web) << c.url;
        if (!c.web) {
            EXPECT_FALSE(web::fetch({c.url, 1024, 1, false}).ok) << c.url;
        }
    }
    // The opener refers to the local vector, so it must be taken out before the test returns.
    web::setLinkOpenerForTests(nullptr);
    // The accepted links arrive unchanged, with the upper-case scheme kept.
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.com/", "HTTPS://example.com/a?b=c"}));
    // A file link is fetched only where the request allows it.
    const auto file = std::filesystem::temp_directory_path() / "td-web-file.txt";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the fetch reads it.
    std::ofstream(file) << "local";
    EXPECT_FALSE(web::fetch({web::fileUrl(file.string()), 1024, 1, false}).ok);
    // Same request as above except for the last field, which shows that the flag alone decides.
    web::Response r = web::fetch({web::fileUrl(file.string()), 1024, 1, true});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "local");
    std::filesystem::remove(file);
}

TEST(WebTest, AnAsyncAnswerArrivesOnTheMainThreadAndAResetDropsIt) {
    HttpTestServer server;
    server.route("/ok", HttpTestServer::body("hello"));
    const auto mainThread = std::this_thread::get_id();
    std::string body;
    bool onMain = false;
    web::fetchAsync({server.url("/ok"), 1024, 10, false}, [&](web::Response r) {
        body = r.body;
        onMain = std::this_thread::get_id() == mainThread;
    });
    // A failed fetch would leave the body empty, so it shows up here as a timeout.
    ASSERT_TRUE(pumpUntil([&] { return !body.empty(); }));
    EXPECT_TRUE(onMain);

    server.route("/silent", HttpTestServer::silent());
    bool answered = false;
    // With 30 seconds allowed, this request will not time out by itself during the test; the reset
    // has to end it.
    web::fetchAsync({server.url("/silent"), 1024, 30, false}, [&](web::Response) { answered = true; });
    World::get().reset();  // the run ends: the request is cancelled and its answer dropped
    Worker::joinAll();
    // Answers are delivered in a frame, so one must run after the join. Without it the flag would
    // stay false even if the answer had been kept.
    World::get().frame(1.0 / 60);
    EXPECT_FALSE(answered);
}

TEST(WorkerTest, NoJobOutlivesTheJoinNotEvenOneAJobStartsMeanwhile) {
    // The analytics answer starting a fetch while the game shuts down: the inner job used to
    // start after the join had taken the list, and ran on into the process's teardown.
    std::atomic<bool> joined{false};
    std::atomic<int> ranAfterJoin{0}, innerStarted{0};
    // The outer job waits until its token is cancelled, which joinAll brings about. Its request
    // for the inner job therefore comes while the join is under way.
    Worker::run([&](const Worker::TokenPtr& token) {
        while (!token->cancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The pause gives joinAll time to be waiting for this job before the inner one is asked
        // for.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Worker::run([&](const Worker::TokenPtr&) {
            ++innerStarted;
            // The sleep makes an inner job that slipped through last beyond the join, where it
            // would count itself.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            if (joined) ++ranAfterJoin;
        });
    });
    Worker::joinAll();
    joined = true;
    // 100 ms is well over the 30 ms an escaped job needs, so it would have shown itself by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ranAfterJoin, 0);
    // A job asked for during the join is dropped, not merely waited for.
    EXPECT_EQ(innerStarted, 0);
    EXPECT_EQ(Worker::running(), 0);
    // After the join the next run's jobs start as usual.
    std::atomic<bool> ran{false};
    Worker::run([&](const Worker::TokenPtr&) { ran = true; });
    // This job was accepted before the join and ignores its token, so the join must let it run to
    // its end.
    Worker::joinAll();
    EXPECT_TRUE(ran);
}

class RemoteConfigTest : public ::testing::Test {
protected:
    // Turns the asynchronous fetch into a blocking call by running frames until the callback has
    // come.
    FetchTaskState fetch(LocalRemoteConfig& rc) {
        bool done = false;
        // Canceled is a result that no test here expects, so a callback that does not come also
        // fails the caller's comparison.
        FetchTaskState state = FetchTaskState::Canceled;
        rc.fetchAsync(0, [&](FetchTaskState s) {
            state = s;
            done = true;
        });
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return state;
    }
};

TEST_F(RemoteConfigTest, AFetchOverHttpIsReadableOnceActivated) {
    HttpTestServer server;
    server.route("/config.json", HttpTestServer::body(R"({"game_rate_dialog": "1", "game_time_show_ad": 50,
        "crosspromotion_url_game": "https://example.com/app", "nested": {"a": [1]}, "nothing": null})"));
    LocalRemoteConfig rc(server.url("/config.json"), 2);
    EXPECT_EQ(fetch(rc), FetchTaskState::Completed);
    EXPECT_EQ(rc.info().status, LastFetchStatus::Success);
    EXPECT_EQ(rc.getString("game_rate_dialog"), "");  // fetched, not yet active
    bool changed = false;
    // The flag is checked right after the call without running a frame, so activation has to call
    // back before it returns.
    rc.activateAsync([&](bool c) { changed = c; });
    EXPECT_TRUE(changed);
    EXPECT_EQ(rc.getString("game_rate_dialog"), "1");
    // Text that holds a number can be read as an int as well, here "1" as 1.
    EXPECT_EQ(rc.getInt("game_rate_dialog"), 1);
    EXPECT_EQ(rc.getInt("game_time_show_ad"), 50);
    EXPECT_EQ(rc.getString("crosspromotion_url_game"), "https://example.com/app");
    // Nested values come back as compact JSON text; the space in the source document is gone.
    EXPECT_EQ(rc.getString("nested"), R"({"a":[1]})");
    // A null setting reads the same as one that is absent.
    EXPECT_EQ(rc.getString("nothing"), "");
    EXPECT_EQ(rc.getString("absent"), "");
    // getInt returns an optional, so text that is no number is told apart from a real 0.
    EXPECT_FALSE(rc.getInt("crosspromotion_url_game").has_value());
}

TEST_F(RemoteConfigTest, BadAnswersFailTheFetchAndKeepTheActiveValues) {
    HttpTestServer server;
    server.route("/good", HttpTestServer::body(R"({"k": "kept"})"));
    server.route("/text", HttpTestServer::body("<html>not json</html>"));
    server.route("/array", HttpTestServer::body("[1, 2, 3]"));
    server.route("/huge", HttpTestServer::huge(50u * 1024 * 1024));
    server.route("/silent", HttpTestServer::silent());
    server.route("/cut", HttpTestServer::cutShort(R"({"k": "half)"));
    LocalRemoteConfig good(server.url("/good"), 2);
    // These values are made active first and checked again after the loop, to show that failures
    // of other instances do not touch them.
    ASSERT_EQ(fetch(good), FetchTaskState::Completed);
    good.activateAsync(nullptr);
    for (const char* path : {"/text", "/array", "/huge", "/silent", "/cut", "/nowhere"}) {
        LogCapture log;
        // Half a second keeps the /silent case short. The path /nowhere has no route on the
        // server.
        LocalRemoteConfig rc(server.url(path), 0.5);
        EXPECT_EQ(fetch(rc), FetchTaskState::Faulted) << path;
        EXPECT_EQ(rc.info().status, LastFetchStatus::Failure) << path;
        EXPECT_TRUE(log.contains("Remote settings from")) << path;
        // Activating after a failed fetch must bring in nothing, not even the "half" value from
        // the answer that was cut off.
        rc.activateAsync(nullptr);
        EXPECT_EQ(rc.getString("k"), "") << path;
    }
    EXPECT_EQ(good.getString("k"), "kept");
}

TEST_F(RemoteConfigTest, ADocumentNestedTooDeepIsRefusedAndTheGameGoesOn) {
    // About 200 KB, under the size cap, 100 000 deep: it once overflowed the stack at start.
    std::string deep = R"({"game_rate_dialog": "1", "x": )";
    for (int i = 0; i < 100000; ++i) deep += "[";
    // Every bracket is closed again, so the document is well formed and its depth is the one
    // reason to refuse it.
    for (int i = 0; i < 100000; ++i) deep += "]";
    deep += "}";
    // Were the document over the size cap, the fetch below could fail for its size and the depth
    // check would go untested.
    ASSERT_LT(deep.size(), LocalRemoteConfig::kMaxBytes);
    std::map<std::string, std::string> values;
    std::string error;
    EXPECT_FALSE(LocalRemoteConfig::parseDocument(deep, values, error));
    EXPECT_EQ(error, "the answer is nested deeper than 128 levels");
    EXPECT_TRUE(values.empty());

    const auto file = Paths::dataDir() / LocalRemoteConfig::kFileName;
    // The parser was called directly above; now the same document takes the whole way through the
    // file in the data folder, which an empty address selects.
    std::ofstream(file) << deep;
    LogCapture log;
    LocalRemoteConfig rc("", 1);
    EXPECT_EQ(fetch(rc), FetchTaskState::Faulted);
    EXPECT_TRUE(log.contains("the answer is nested deeper than 128 levels"));
    // Other tests use this same file, so it must not stay behind.
    std::filesystem::remove(file);
}

TEST_F(RemoteConfigTest, AFileThatNeverAnswersEndsWithinTheTimeout) {
    // A FIFO nobody writes to, named as the remote settings' file: the timeout holds for
    // file:// as for http, so neither the fetch nor the exit waits for ever.
    const auto fifo = std::filesystem::temp_directory_path() / ("td-remote-fifo-" + std::to_string(::getpid()));
    // mkfifo fails if the path exists, and a run with the same process id may have left one.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    LogCapture log;
    LocalRemoteConfig rc(web::fileUrl(fifo.string()), 0.5);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(rc), FetchTaskState::Faulted);
    // The limit is ten times the timeout, for slow machines, yet below the 10 seconds after which
    // pumpUntil gives up.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // The callback alone does not prove that the worker is free. A thread still blocked on the
    // FIFO would hang this join.
    Worker::joinAll();
    EXPECT_TRUE(log.contains("Remote settings from"));
    std::filesystem::remove(fifo);
}

TEST_F(RemoteConfigTest, AFetchAskedForOnAWorkerStartsFromTheMainThread) {
    const auto file = Paths::dataDir() / LocalRemoteConfig::kFileName;
    std::ofstream(file) << R"({"spam_ads_time_check": 7})";
    LocalRemoteConfig rc("", 1);
    std::atomic<bool> done{false};
    std::atomic<bool> doneOnWorker{false};
    Worker::run([&](const Worker::TokenPtr&) {
        rc.fetchAsync(0, [&](FetchTaskState s) {
            // Set before done, so that by the time the main thread sees done, this answer is
            // already in place.
            doneOnWorker = Worker::onWorker();
            // A failed fetch leaves done false, so it appears as a timeout of the wait below.
            done = s == FetchTaskState::Completed;
        });
    });
    EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
    EXPECT_FALSE(doneOnWorker);
    rc.activateAsync(nullptr);
    EXPECT_EQ(rc.getInt("spam_ads_time_check"), 7);
    std::filesystem::remove(file);
}

TEST_F(RemoteConfigTest, TheDefaultSourceIsAFileInTheDataFolder) {
    const auto file = Paths::dataDir() / LocalRemoteConfig::kFileName;
    // A file left from an earlier run would make the first fetch succeed.
    std::filesystem::remove(file);
    LocalRemoteConfig missing("", 1);
    EXPECT_EQ(missing.url().rfind("file://", 0), 0u);
    EXPECT_EQ(fetch(missing), FetchTaskState::Faulted);
    std::ofstream(file) << R"({"spam_ads_time_check": 12})";
    // A new instance with the same empty address finds the file that has appeared since the failed
    // fetch.
    LocalRemoteConfig rc("", 1);
    EXPECT_EQ(fetch(rc), FetchTaskState::Completed);
    rc.activateAsync(nullptr);
    EXPECT_EQ(rc.getInt("spam_ads_time_check"), 12);
    std::filesystem::remove(file);
}

std::string pngBytes(int w, int h) {
    // RGBA32 means the byte order red, green, blue, alpha in memory on any machine, whichever end
    // comes first in an int.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 30, 40, 255));
    const auto file = std::filesystem::temp_directory_path() / "td-decode.png";
    // The picture is saved to a scratch file and read back as bytes.
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep the compiler from reading this line as the declaration of a
    // function.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

TEST(ImageDecoderTest, DecodesPicturesAndRefusesWhatIsNoneOrTooLarge) {
    // Width and height differ so that swapping them would be noticed.
    const std::string png = pngBytes(8, 4);
    DecodedImage img;
    std::string error;
    ASSERT_TRUE(decodeImage(png.data(), png.size(), kMaxDecodedPixels, img, error)) << error;
    EXPECT_EQ(img.width, 8);
    EXPECT_EQ(img.height, 4);
    // 8 x 4 pixels of four bytes make 128, so the rows are packed without padding. It is an ASSERT
    // because the lines below index into the data.
    ASSERT_EQ(img.rgba.size(), 8u * 4 * 4);
    EXPECT_EQ(img.rgba[0], 200);
    EXPECT_EQ(img.rgba[3], 255);

    // The same file claiming 20000 x 20000 pixels: refused from its header, nothing decoded.
    std::string giant = png;
    // 0x4E20 is 20000; PNG stores its numbers with the highest byte first.
    const unsigned char dims[8] = {0, 0, 0x4E, 0x20, 0, 0, 0x4E, 0x20};
    // The width starts at byte 16: 8 bytes of signature, 4 of chunk length and 4 of chunk name
    // come before it. The chunk's checksum no longer matches, and the header must be readable all
    // the same.
    giant.replace(16, 8, reinterpret_cast<const char*>(dims), 8);
    int w = 0, h = 0;
    std::string format;
    ASSERT_TRUE(readImageHeader(giant.data(), giant.size(), format, w, h));
    EXPECT_EQ(w, 20000);
    EXPECT_EQ(h, 20000);
    EXPECT_FALSE(decodeImage(giant.data(), giant.size(), kMaxDecodedPixels, img, error));
    // The wording matters: it shows that the size was the reason and not the wrong checksum.
    // Decoded, the picture would take 1.6 GB.
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    struct Case {
        // std::string can hold zero bytes; the jpeg case passes its length of 6 because a zero
        // byte would otherwise end the text early.
        std::string name, bytes;
    } bad[] = {
        {"text", "<html>this is not a picture</html>"},
        {"empty", ""},
        {"truncated png", png.substr(0, 40)},
        {"png signature only", png.substr(0, 8)},
        {"jpeg without frame", std::string("\xFF\xD8\xFF\xE0\x00\x02", 6)},
        // Not a format a promotion comes in: never handed to a decoder.
        {"bmp", std::string("BM") + std::string(60, '\x01')},
    };
    for (const Case& c : bad) {
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), kMaxDecodedPixels, img, error)) << c.name;
        // img held the decoded 8 x 4 picture earlier, so a failed decode must also leave no old
        // pixels behind.
        EXPECT_TRUE(img.rgba.empty()) << c.name;
    }
}

std::string bytesOf(std::initializer_list<int> b) {
    std::string s;
    // The list holds ints so that values such as 0xFF can be written without a narrowing error;
    // each becomes one byte here.
    for (int v : b) s += static_cast<char>(v);
    return s;
}

TEST(ImageDecoderTest, EveryFrameSizeIsCheckedBeforeDecoding) {
    DecodedImage img;
    std::string error;
    // The smallest GIF (1 x 1, two colours) and a lossless WebP of 1 x 1: both decode.
    const std::string gif = bytesOf({0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                                     0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                                     0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B});
    ASSERT_TRUE(decodeImage(gif.data(), gif.size(), kMaxDecodedPixels, img, error)) << error;
    EXPECT_EQ(img.width, 1);
    const std::string webp = bytesOf({'R', 'I', 'F', 'F', 0x1A, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0x0D, 0, 0, 0,
                                      0x2F, 0, 0, 0, 0x10, 0x07, 0x10, 0x11, 0x11, 0x88, 0x88, 0xFE, 0x07, 0x00});
    ASSERT_TRUE(decodeImage(webp.data(), webp.size(), kMaxDecodedPixels, img, error)) << error;
    EXPECT_EQ(img.width, 1);
    EXPECT_EQ(img.height, 1);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // A 1 x 1 logical screen whose one frame claims 65535 x 65535 (4.3 GB once decoded).
    std::string giantFrame = gif;
    // Bytes 32 to 35 are the frame's width and height: the image descriptor starts at 27 with
    // 0x2C, followed by four bytes of position. The logical screen still says 1 x 1, so checking
    // that alone would let the frame through.
    giantFrame[32] = giantFrame[33] = giantFrame[34] = giantFrame[35] = '\xFF';
    // A PNG whose animation frame claims 20000 x 20000 (an fcTL chunk after the header).
    const std::string png = pngBytes(2, 2);
    std::string apng = png;
    // The header chunk ends at byte 33: 8 of signature, then 4 + 4 + 13 + 4. The new chunk's
    // length 0x1a is 26, made up of 4 bytes of sequence number, 8 of size and 14 of other fields;
    // four more stand in the checksum's place.
    apng.insert(33, std::string("\0\0\0\x1a", 4) + "fcTL" + std::string(4, '\0') +
                        std::string("\0\0\x4E\x20\0\0\x4E\x20", 8) + std::string(14, '\0') + std::string(4, '\0'));
    // A WebP whose extended header claims a canvas of 65536 x 65536 around a 1 x 1 picture.
    std::string canvas = webp;
    // WebP stores the canvas sides less one in three bytes, lowest first, so FF FF 00 is 65535 and
    // means 65536.
    canvas.insert(12, bytesOf({'V', 'P', '8', 'X', 10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0x00}));
    // The RIFF size grows by the 18 inserted bytes, from 26 to 44. That fits in its lowest byte,
    // so the other three stay zero.
    canvas[4] = static_cast<char>(0x1A + 18);
    // An animated WebP frame of 16000 x 16000.
    std::string anim = webp.substr(0, 12) +
                       bytesOf({'A', 'N', 'M', 'F', 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x3E, 0, 0x7F, 0x3E, 0, 0, 0, 0, 0});
    // The size is 36 bytes less the 8 of the RIFF header, so 28. The frame's sides are stored less
    // one: 7F 3E 00 is 15999 and means 16000. No picture data follows, so the frame header alone
    // must lead to the refusal.
    anim[4] = static_cast<char>(anim.size() - 8);
    const Case cases[] = {
        {"gif frame", giantFrame}, {"apng frame", apng}, {"webp canvas", canvas}, {"webp animation frame", anim}};
    for (const Case& c : cases) {
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), kMaxDecodedPixels, img, error)) << c.name;
        // Some of these files are also malformed in other ways, so the wording has to show that
        // the size check came first.
        EXPECT_NE(error.find("too large"), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(img.rgba.empty()) << c.name;
    }
}

}  // namespace
}  // namespace td
