// The default user-interface hooks: message boxes go to stderr and take their first button.
#include "UiHooks.h"

#include <cstdio>

namespace {

class StderrUiHooks final : public UiHooks {
public:
    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons,
                         MsgIcon) override {
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                                   : MsgResult::OK;
    }
    void ReleaseMouseCapture() override {}
    void PushBusyCursor() override {}
    void PopBusyCursor() override {}
    void ShowHintAt(void*, const std::string& text, int, int) override { hint_ = text; }
    std::string CurrentHint() override { return hint_; }
    TColor ColorToRGB(TColor c) override {
        // Without a user interface, system colours resolve to a neutral grey.
        return (static_cast<uint32_t>(c) & 0xFF000000u) ? 0x00C0C0C0 : c;
    }

private:
    std::string hint_;
};

StderrUiHooks defaultHooks;
UiHooks* current = nullptr;

} // namespace

UiHooks& Ui() { return current ? *current : defaultHooks; }

void SetUiHooks(UiHooks* hooks) { current = hooks; }
