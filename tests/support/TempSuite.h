#pragma once
// A temporary suite for tests: <root>/suite/ (the suite folder, with an empty tarnwick.ini and
// archives/) and <root>/windows/ (the Windows folder stand-in, with rq.ini naming suite/).
// TARNWICK_WINDIR points at windows/ while the fixture lives; the environment, the current folder
// and the settings object it may have started are put back when it goes, and the folder is removed.
#include <memory>
#include <string>
#include <string_view>

class TSettings;

class TempSuite {
public:
    TempSuite();
    ~TempSuite();
    TempSuite(const TempSuite&) = delete;
    TempSuite& operator=(const TempSuite&) = delete;

    // All folders end in '/'.
    const std::string& Root() const { return root_; }
    const std::string& SuiteDir() const { return suite_; }
    const std::string& WindowsDir() const { return windows_; }

    // The full path of a file of the suite; relative may use either separator ("archives\x.adm").
    std::string Path(std::string_view relative) const;
    std::string IniPath() const { return suite_ + "tarnwick.ini"; }
    std::string RqIniPath() const { return windows_ + "rq.ini"; }

    // Writes a file of the suite (its folders are made as needed); returns its full path.
    std::string WriteFile(std::string_view relative, std::string_view content) const;
    // The content of a file of the suite ("" when missing).
    std::string ReadFile(std::string_view relative) const;
    bool FileExists(std::string_view relative) const;
    void RemoveFile(std::string_view relative) const;

    // Sets a key of tarnwick.ini / of rq.ini.
    void SetIni(std::string_view section, std::string_view key, std::string_view value) const;
    void SetRqIni(std::string_view section, std::string_view key, std::string_view value) const;
    // Replaces tarnwick.ini as a whole.
    void WriteIni(std::string_view content) const { WriteFile("tarnwick.ini", content); }

    // Makes and initialises the settings object on this suite (GlobalSettings points at it) and
    // returns it; it is deleted with the fixture, or earlier by StopSettings.
    TSettings& StartSettings();
    void StopSettings();

private:
    std::string root_, suite_, windows_;
    std::string savedCwd_;
    bool hadWinDir_ = false;
    std::string savedWinDir_;
    std::unique_ptr<TSettings> settings_;
};
