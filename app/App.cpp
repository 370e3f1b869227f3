#include "app/App.h"

#include <cstdio>

namespace td::app {
int run(int, char**) {
    std::puts("Tumbledoll");
    return 0;
}
}  // namespace td::app
