// qarpack: makes, lists and unpacks QAR resource packs.
#include <iostream>

#include "packtool.h"

int main(int argc, char** argv) { return QarPack::run(argc, argv, std::cout, std::cerr); }
