#pragma once
// A content folder for one test: every file of the real content/ seen through symbolic
// links, except the few files the test writes itself (a truncated or mistyped template).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace td::test {

class ContentFarm {
public:
    // `files`: paths relative to the content folder ("prefabs/Dolls/Doll1.json") and their text.
    ContentFarm(const std::filesystem::path& realContent, const std::map<std::string, std::string>& files)
        : root_(std::filesystem::temp_directory_path() / ("td-content-" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(counter()++))) {
        namespace fs = std::filesystem;
        fs::remove_all(root_);
        fs::create_directories(root_);
        link(realContent, root_, "", files);
        for (const auto& [rel, text] : files) {
            fs::create_directories((root_ / rel).parent_path());
            std::ofstream(root_ / rel, std::ios::binary | std::ios::trunc) << text;
        }
    }
    ~ContentFarm() { std::filesystem::remove_all(root_); }
    ContentFarm(const ContentFarm&) = delete;
    ContentFarm& operator=(const ContentFarm&) = delete;
    const std::filesystem::path& root() const { return root_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    // Links each entry, except folders on the way to a written file, which are made and walked.
    static void link(const std::filesystem::path& src, const std::filesystem::path& dst, const std::string& prefix,
                     const std::map<std::string, std::string>& files) {
        namespace fs = std::filesystem;
        for (const auto& e : fs::directory_iterator(src)) {
            const std::string rel = prefix + e.path().filename().string();
            if (files.count(rel)) continue;
            bool onTheWay = false;
            for (const auto& [f, text] : files) onTheWay = onTheWay || f.rfind(rel + "/", 0) == 0;
            if (onTheWay && e.is_directory()) {
                fs::create_directories(dst / e.path().filename());
                link(e.path(), dst / e.path().filename(), rel + "/", files);
            } else {
                fs::create_symlink(e.path(), dst / e.path().filename());
            }
        }
    }
    std::filesystem::path root_;
};

}  // namespace td::test
