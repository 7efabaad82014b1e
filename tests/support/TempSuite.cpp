/*
 * Builds a throwaway suite on disk and leads the program to it through TARNWICK_WINDIR, the folder
 * whose rq.ini names the suite. The constructor makes the folders and ini files before it changes
 * the environment. The destructor drops the settings object first, then puts back the environment
 * and the current folder, and removes the files last. File names pass through Path, and WriteFile,
 * SetIni and SetRqIni throw when a write fails.
 */
#include "TempSuite.h"

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "Util/Settings.h"

TempSuite::TempSuite() {
    // mkdtemp replaces the X's in place, so tmpl holds the real folder name afterwards.
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/kova-suite-XXXXXX";
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary suite folder");
    root_ = tmpl + "/";
    suite_ = root_ + "suite/";
    windows_ = root_ + "windows/";
    platform::CreateDirectories(suite_ + "archives");
    platform::CreateDirectories(windows_);
    platform::ReplaceFileContent(IniPath(), "");
    platform::ReplaceFileContent(RqIniPath(), "[Program]\r\nDirectory=" + suite_ + "\r\n");

    savedCwd_ = platform::CurrentDirectory();
    // The value is copied because setenv may invalidate getenv's pointer. The flag tells a
    // variable set to nothing from one not set.
    if (const char* w = std::getenv("TARNWICK_WINDIR")) {
        hadWinDir_ = true;
        savedWinDir_ = w;
    }
    setenv("TARNWICK_WINDIR", windows_.c_str(), 1);
}

TempSuite::~TempSuite() {
    StopSettings();
    if (hadWinDir_)
        setenv("TARNWICK_WINDIR", savedWinDir_.c_str(), 1);
    else
        unsetenv("TARNWICK_WINDIR");
    if (!savedCwd_.empty()) platform::ChangeDirectory(savedCwd_);
    std::error_code ec;
    // A test may have taken rights off the root folder, which would stop the removal. The error
    // code keeps both calls from throwing filesystem errors out of the destructor.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(root_, ec);
}

std::string TempSuite::Path(std::string_view relative) const {
    return suite_ + platform::NormalizeSeparators(relative);
}

std::string TempSuite::WriteFile(std::string_view relative, std::string_view content) const {
    std::string path = Path(relative);
    // A slash is always found, as suite_ ends in one.
    size_t slash = path.rfind('/');
    platform::CreateDirectories(path.substr(0, slash));
    if (int err = platform::ReplaceFileContent(path, content))
        throw std::runtime_error("cannot write " + path + ": " + platform::ErrorText(err));
    return path;
}

std::string TempSuite::ReadFile(std::string_view relative) const {
    std::string content;
    platform::ReadWholeFile(Path(relative), content);
    return content;
}

bool TempSuite::FileExists(std::string_view relative) const {
    return platform::Exists(Path(relative));
}

void TempSuite::RemoveFile(std::string_view relative) const {
    platform::Remove(Path(relative));
}

void TempSuite::SetIni(std::string_view section, std::string_view key, std::string_view value) const {
    platform::IniFile ini(IniPath());
    if (!ini.WriteString(section, key, value)) throw std::runtime_error("cannot write " + IniPath());
}

void TempSuite::SetRqIni(std::string_view section, std::string_view key, std::string_view value) const {
    platform::IniFile ini(RqIniPath());
    if (!ini.WriteString(section, key, value)) throw std::runtime_error("cannot write " + RqIniPath());
}

TSettings& TempSuite::StartSettings() {
    // The old object goes before the new one is made, so references from an earlier call are no
    // longer valid.
    StopSettings();
    settings_ = std::make_unique<TSettings>();
    settings_->Initialize();
    return *settings_;
}
void TempSuite::StopSettings() {
    settings_.reset();
}
