// The engine targets' seeds (make_engine_seeds.cpp), written through save.
#pragma once

#include <string>

namespace fuzz {

using SaveFn = void (*)(const char* target, const char* name, const std::string& bytes);
void writeEngineSeeds(SaveFn save);

}  // namespace fuzz
