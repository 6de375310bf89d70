// The command-line defaults of the benchmark programs.
#pragma once

#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace bench {

// The repetitions and their order that a benchmark program runs with unless
// its command line says otherwise: --benchmark_repetitions=N (default given
// here) and --benchmark_enable_random_interleaving (default true, so that a
// load that comes and goes on the machine weighs on every benchmark alike).
// Changes argc and argv for benchmark::Initialize; lives as long as they do.
class DefaultFlags {
 public:
  DefaultFlags(int& argc, char**& argv, int repetitions) {
    m_args.assign(argv, argv + argc);
    add("--benchmark_repetitions", "=" + std::to_string(repetitions));
    add("--benchmark_enable_random_interleaving", "=true");
    m_args.push_back(nullptr);
    argc = static_cast<int>(m_args.size()) - 1;
    argv = m_args.data();
  }
  DefaultFlags(const DefaultFlags&) = delete;
  DefaultFlags& operator=(const DefaultFlags&) = delete;

 private:
  void add(const char* flag, const std::string& value) {
    const size_t n = std::strlen(flag);
    for (size_t i = 1; i < m_args.size(); ++i)
      if (std::strncmp(m_args[i], flag, n) == 0 && (m_args[i][n] == '=' || m_args[i][n] == 0)) return;
    m_texts.push_back(flag + value);
    m_args.insert(m_args.begin() + 1, m_texts.back().data());
  }

  std::vector<char*> m_args;
  // A list: its texts stay where they are as more are added.
  std::list<std::string> m_texts;
};

}  // namespace bench
