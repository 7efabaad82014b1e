#pragma once
// Timer, tab set, splitter, image and image list.
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"

class QTimer;

// A timer of the user-interface thread. It fires in nested modal loops too.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    TNotifyEvent OnTimer;

private:
    void Restart();
    QTimer* timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};

// A row of tabs drawn along the top of its area. TabIndex -1 means no tab is selected. Setting
// TabIndex (from code or by a click) asks OnChange, which may refuse; the index changes only when
// allowed.
class TTabSet : public TCustomControl {
public:
    explicit TTabSet(TWinControl* parent);
    TStrings& Tabs() { return tabs_; }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int index);
    // The tab at a client point, or -1.
    int TabAt(TPoint p);
    TTabChangeEvent OnChange;
    // Fired after the index changed.
    TNotifyEvent OnClickTab;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    bool WantsKey(uint16_t key) const override;
    void KeyDown(uint16_t& key, TShiftState shift) override;

private:
    std::vector<TRect> TabRects();
    TStrings tabs_;
    int tabIndex_ = -1;
};

// A bar between aligned controls; dragging it resizes the control aligned before it on its side.
class TSplitter : public TControl {
public:
    explicit TSplitter(TWinControl* parent);
    int MinSize() const { return minSize_; }
    void SetMinSize(int size) { minSize_ = size; }
    TNotifyEvent OnMoved;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    TControl* FindTarget() const;
    int minSize_ = 30;
    bool dragging_ = false;
    TPoint start_;
    int startSize_ = 0;
    TControl* target_ = nullptr;
};

// Shows a picture (its own bitmap, which can be drawn on through Canvas).
class TImage : public TControl {
public:
    explicit TImage(TWinControl* parent);
    ~TImage() override;
    TBitmap& Picture() { return *bitmap_; }
    TCanvas& Canvas() { return bitmap_->Canvas(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Center() const { return center_; }
    void SetCenter(bool center);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // Shows the picture's current content (call after drawing on it or loading it).
    void PictureChanged();
    bool LoadFromFile(const std::string& path);

private:
    std::unique_ptr<TBitmap> bitmap_;
    bool stretch_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

// Images of one size (14 by 14 unless set), drawn on a canvas, enabled or greyed.
class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner, int width = 14, int height = 14);
    ~TImageList() override;
    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Adds a copy of the bitmap (scaled to the list's size); its TransparentColor, when set, is kept
    // transparent. Returns the index.
    int Add(const TBitmap& bitmap);
    int AddXpm(const char* const* xpm);
    void Clear();
    // Draws image index with its top-left at (x, y); disabled images are drawn embossed in grey.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

private:
    int width_, height_;
    std::vector<std::unique_ptr<QImage>> images_;
};
