/*
 * Creates a uniquely named folder with mkdtemp, reaches its files by name, and removes it
 * recursively on destruction; the free helpers read and write whole files in binary mode and throw
 * when they cannot.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kel::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // mkdtemp replaced the XXXXXX in place, so pattern now holds the real name; the trailing slash
    // lets file() join names by plain concatenation.
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    std::error_code ec;
    // Folders a test made read-only must become writable to be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    // Errors go to ec instead of being thrown, since this runs in a destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const { WriteFileBytes(file(name), bytes); }
std::string TempDir::read(const std::string& name) const { return ReadFileBytes(file(name)); }
bool TempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Parent folders are made first, so a name such as "sub/a.txt" can be written into a fresh
    // folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace kel::test
