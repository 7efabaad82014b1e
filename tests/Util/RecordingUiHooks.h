#pragma once
// A user-interface fake for the core library's tests: records message boxes, busy-cursor depth,
// capture releases and hints; installed for its lifetime.
#include <string>
#include <vector>

#include "Util/UiHooks.h"

class RecordingUiHooks : public UiHooks {
public:
    struct Box {
        std::string caption, text;
        MsgButtons buttons;
        MsgIcon icon;
    };
    struct Hint {
        void* control;
        std::string text;
        int x, y;
    };

    RecordingUiHooks() { SetUiHooks(this); }
    ~RecordingUiHooks() override { SetUiHooks(nullptr); }

    MsgResult MessageBox(const std::string& caption, const std::string& text, MsgButtons buttons,
                         MsgIcon icon) override {
        boxes.push_back({caption, text, buttons, icon});
        return MsgResult::OK;
    }
    void ReleaseMouseCapture() override { ++captureReleases; }
    void PushBusyCursor() override {
        ++busyDepth;
        ++busyPushes;
    }
    void PopBusyCursor() override { --busyDepth; }
    void ShowHintAt(void* control, const std::string& text, int x, int y) override {
        hints.push_back({control, text, x, y});
        hint = text;
    }
    std::string CurrentHint() override { return hint; }
    TColor ColorToRGB(TColor c) override {
        // System colours resolve to fixed test values: index 5 (window) white, others mid grey.
        if ((static_cast<uint32_t>(c) & 0xFF000000u) == 0x80000000u)
            return (c & 0xFF) == 5 ? 0xFFFFFF : 0x808080;
        return c;
    }

    std::vector<Box> boxes;
    std::vector<Hint> hints;
    std::string hint;
    int captureReleases = 0;
    int busyDepth = 0;
    int busyPushes = 0;
};
