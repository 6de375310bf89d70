// A temporary HOME for tests of per-user files: HOME and XDG_DATA_HOME point
// into a fresh folder while the object lives; both are restored afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class TempHome {
 public:
  TempHome() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/fw-home-XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made) m_path = made;
    point();
  }
  // The given folder, emptied first, instead of a fresh one: the C library
  // keeps every value the variables ever had, so a program that makes many
  // homes in one process gives them one name.
  explicit TempHome(const std::string& folder) : m_path(folder) {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
    std::filesystem::create_directories(m_path, ec);
    point();
  }
  ~TempHome() {
    restore("HOME", m_oldHome, m_hadHome);
    restore("XDG_DATA_HOME", m_oldXdg, m_hadXdg);
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  static void write(const std::string& file, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool exists(const std::string& file) { return std::filesystem::exists(file); }

 private:
  // HOME and XDG_DATA_HOME into the folder, the old values kept.
  void point() {
    save("HOME", m_oldHome, m_hadHome);
    save("XDG_DATA_HOME", m_oldXdg, m_hadXdg);
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_DATA_HOME", (m_path + "/data").c_str(), 1);
  }
  static void save(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    had = v != nullptr;
    if (v) value = v;
  }
  static void restore(const char* name, const std::string& value, bool had) {
    if (had)
      setenv(name, value.c_str(), 1);
    else
      unsetenv(name);
  }

  std::string m_path;
  std::string m_oldHome, m_oldXdg;
  bool m_hadHome = false, m_hadXdg = false;
};
