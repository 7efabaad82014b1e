#pragma once
// The dsw-demo tool's main form: it starts up on the suite as kova's main form does (the shell's
// start-up from a timer once the message loop runs), runs the data-series wizard once and writes
// what the wizard chose. The wizard is otherwise reachable only through buttons the program keeps
// hidden.
#include <ostream>
#include <string>
#include <vector>

#include "MainForm/MainFormCore.h"

// The tool's exit codes.
enum DswDemoExit { kDswFinished = 0, kDswFailed = 1, kDswUsage = 2, kDswCancelled = 3 };

class TDswDemoForm : public TMainFormCoreForm {
public:
    // out receives the outcome and exitCode how the run ended (the form frees itself when it
    // closes); fromFactsheet runs the wizard the way the factsheet dialog does.
    TDswDemoForm(TComponent* owner, bool fromFactsheet, std::ostream& out, int& exitCode);
    ~TDswDemoForm() override;

    TTimer* StartupTimer = nullptr;
    bool FromFactsheet = false;

    // Fires once: start-up, the wizard, the outcome; then the form closes, which ends the program
    // when it is the main form.
    void StartupTimerTimer(TObject* sender);
    // Start-up as kova's: the shell's start-up and the suite's help file. False when it failed or
    // the suite is distributing database updates.
    bool Startup() override;
    // Runs the wizard once and writes its outcome; returns the exit code.
    int RunWizard();

private:
    std::ostream& out_;
    int& exitCode_;
};

// What the wizard chose, as the tool prints it: "Finished", MarketType, IsStock, the result count
// and one line per result (number, symbol and name, tab-separated, in UTF-8).
std::string DescribeOutcome(int marketType, int isStock, const std::vector<long>& results);

// A private Windows folder whose rq.ini names the suite, so that the settings find it the way
// they find kova's suite; TARNWICK_WINDIR points at it while the object lives (the previous value
// is put back), and the folder is removed with it.
class PrivateWindowsFolder {
public:
    // suite: the suite folder (any form; made absolute). error is set when it failed.
    PrivateWindowsFolder(const std::string& suite, std::string& error);
    ~PrivateWindowsFolder();
    PrivateWindowsFolder(const PrivateWindowsFolder&) = delete;
    PrivateWindowsFolder& operator=(const PrivateWindowsFolder&) = delete;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    bool envSet_ = false;
    bool hadWinDir_ = false;
    std::string savedWinDir_;
};
