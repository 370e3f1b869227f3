#include "app/App.h"

int main(int argc, char** argv) { return td::app::run(argc, argv); }
