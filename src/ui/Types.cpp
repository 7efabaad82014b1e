// Ownership, fonts, string lists and the system colour scheme.
#include "ui/Types.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// Implements component ownership and deletion notices, system colour lookup, and fonts and string
// lists that report their changes. Components form a tree through owner_ and components_; a second
// set of links, freeWatchers_ on one side and watched_ on the other, has to be kept in step.
// Destruction cuts those links first, then deletes the children, then leaves the owner. Fonts and
// lists change their data before they call OnChange, so a handler reads the new state.
TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
    // A derived destructor may have run this already. The second run finds freeWatchers_ empty and
    // just unlinks what this component began to watch in between.
    MarkDestroying();
    DestroyComponents();
    if (owner_) owner_->Remove(this);
}

// Records the pair on both sides, so whichever dies first can unlink the other. A repeated request
// is dropped, so the watcher is told once. Nothing is added once destroying_ is set, which lets
// the loop in MarkDestroying run out.
void TComponent::FreeNotification(TComponent* watcher) {
    if (!watcher || watcher == this || destroying_) return;
    if (std::find(freeWatchers_.begin(), freeWatchers_.end(), watcher) != freeWatchers_.end()) return;
    freeWatchers_.push_back(watcher);
    watcher->watched_.push_back(this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::MarkDestroying() {
    destroying_ = true;
    // What this one watched forgets it, so a later deletion there does not reach a dying object.
    for (TComponent* w : watched_)
        w->freeWatchers_.erase(std::remove(w->freeWatchers_.begin(), w->freeWatchers_.end(), this),
                               w->freeWatchers_.end());
    watched_.clear();
    // One watcher at a time: a watcher deleted by another's Notification takes itself off the list.
    while (!freeWatchers_.empty()) {
        TComponent* w = freeWatchers_.back();
        freeWatchers_.pop_back();
        w->watched_.erase(std::remove(w->watched_.begin(), w->watched_.end(), this), w->watched_.end());
        w->Notification(this, opRemove);
    }
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        // Off the list and without an owner, the child skips Remove in its destructor. The loop
        // reads back() afresh each time, so a child may delete siblings, which take themselves off
        // the list.
        c->owner_ = nullptr;
        delete c;
    }
}

void TComponent::Remove(TComponent* c) {
    auto it = std::find(components_.begin(), components_.end(), c);
    if (it != components_.end()) components_.erase(it);
}

static bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Components without a name never match, and an empty name finds nothing because the sizes differ.
// Among duplicates the earliest inserted wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (TComponent* c : components_)
        if (!c->name_.empty() && SameText(c->name_, name)) return c;
    return nullptr;
}

// --- colours -------------------------------------------------------------------------------

TColor ColorToRGB(TColor color) {
    // The classic Windows scheme, fixed so that drawings come out the same on every machine.
    static const TColor table[] = {
        RGB(212, 208, 200), // scroll bar
        RGB(58, 110, 165),  // desktop
        RGB(10, 36, 106),   // active caption
        RGB(128, 128, 128), // inactive caption
        RGB(212, 208, 200), // menu
        RGB(255, 255, 255), // window
        RGB(0, 0, 0),       // window frame
        RGB(0, 0, 0),       // menu text
        RGB(0, 0, 0),       // window text
        RGB(255, 255, 255), // caption text
        RGB(212, 208, 200), // active border
        RGB(212, 208, 200), // inactive border
        RGB(128, 128, 128), // application work space
        RGB(10, 36, 106),   // highlight
        RGB(255, 255, 255), // highlight text
        RGB(212, 208, 200), // button face
        RGB(128, 128, 128), // button shadow
        RGB(128, 128, 128), // grey text
        RGB(0, 0, 0),       // button text
        RGB(212, 208, 200), // inactive caption text
        RGB(255, 255, 255), // button highlight
        RGB(64, 64, 64),    // 3D dark shadow
        RGB(212, 208, 200), // 3D light
        RGB(0, 0, 0),       // info text
        RGB(255, 255, 225), // info background
    };
    uint32_t u = static_cast<uint32_t>(color);
    if ((u & 0xFF000000u) == 0x80000000u) {
        // The low byte is the row in table, so the rows must keep the order of the SystemColor
        // indices. clBtnFace is 0x8000000F: index 15, RGB(212, 208, 200), which is 0x00C8D0D4. An
        // index of 25 or more gives black.
        uint32_t index = u & 0xFFu;
        return index < std::size(table) ? table[index] : clBlack;
    }
    // Has to come before the mask below, which would turn clDefault, 0x20000000, into black.
    if (color == clNone || color == clDefault) return clWhite;
    return TColor(u & 0x00FFFFFFu);
}

// --- fonts ---------------------------------------------------------------------------------

TFont::TFont() = default;
TFont::TFont(const TFont& o)
    : name_(o.name_), height_(o.height_), style_(o.style_), color_(o.color_), ppi_(o.ppi_) {}

TFont& TFont::operator=(const TFont& o) {
    if (this == &o) return *this;
    name_ = o.name_;
    height_ = o.height_;
    style_ = o.style_;
    color_ = o.color_;
    if (ppi_ != o.ppi_) {
        // Keep the size in points on a surface of another resolution.
        int pts = o.Size();
        // The target's ppi_ stays. From -11 at 96 ppi, Size() gives 8, and a target at 600 ppi
        // gets -lround(66.67) = -67.
        height_ = -static_cast<int>(std::lround(pts * double(ppi_) / 72.0));
    }
    // Unlike the setters, assignment notifies even when nothing differs.
    Changed();
    return *this;
}

void TFont::SetName(const std::string& name) {
    if (name_ == name) return;
    name_ = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height_ == height) return;
    height_ = height;
    Changed();
}

int TFont::Size() const {
    return -static_cast<int>(std::lround(height_ * 72.0 / ppi_));
}

void TFont::SetSize(int points) {
    SetHeight(-static_cast<int>(std::lround(points * double(ppi_) / 72.0)));
}

void TFont::SetStyle(TFontStyles style) {
    if (style_ == style) return;
    style_ = style;
    Changed();
}

void TFont::SetColor(TColor color) {
    if (color_ == color) return;
    color_ = color;
    Changed();
}

void TFont::SetPixelsPerInch(int ppi) {
    if (ppi <= 0 || ppi == ppi_) return;
    // Read before ppi_ changes, since Size() divides by it. Rounding to whole points can shift the
    // height: -13 at 96 is 10 points, which at 192 gives -27, not -26.
    int pts = Size();
    ppi_ = ppi;
    height_ = -static_cast<int>(std::lround(pts * double(ppi_) / 72.0));
    Changed();
}

// --- string lists --------------------------------------------------------------------------

void TStrings::Notify(Change change, int index) {
    if (updating_ > 0) {
        pending_ = true;
        return;
    }
    if (OnChange) OnChange(change, index);
}

void TStrings::EndUpdate() {
    // Calls nest and just the outermost one reports; a call without BeginUpdate is ignored.
    // pending_ is cleared first, so a handler may run a batch of its own without this change being
    // reported again.
    if (updating_ > 0 && --updating_ == 0 && pending_) {
        pending_ = false;
        if (OnChange) OnChange(Change::Reset, -1);
    }
}

void TStrings::SetString(int index, const std::string& text) {
    // at() throws std::out_of_range for a bad index, a negative one included, while Insert and
    // Delete tolerate it.
    items_.at(static_cast<size_t>(index)).text = text;
    Notify(Change::Replaced, index);
}

int TStrings::Add(const std::string& text, void* object) {
    items_.push_back({text, object});
    Notify(Change::Inserted, Count() - 1);
    return Count() - 1;
}

void TStrings::Insert(int index, const std::string& text, void* object) {
    if (index < 0 || index > Count()) index = Count();
    items_.insert(items_.begin() + index, Item{text, object});
    Notify(Change::Inserted, index);
}

void TStrings::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    Notify(Change::Deleted, index);
}

void TStrings::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Notify(Change::Reset, -1);
}

int TStrings::IndexOf(const std::string& text) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].text == text) return i;
    return -1;
}

void TStrings::Assign(const std::vector<std::string>& texts) {
    items_.clear();
    for (const auto& t : texts)
        items_.push_back({t, nullptr});
    Notify(Change::Reset, -1);
}

std::string TStrings::Text() const {
    std::string out;
    for (const auto& i : items_) {
        out += i.text;
        out += "\r\n";
    }
    return out;
}

void TStrings::SetText(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            // CR LF counts as one break: "a\r\n\r\nb" gives a, an empty item and b.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    // A final break adds no empty item, so for items without breaks in them, the result of Text()
    // reads back as the same list.
    if (!cur.empty()) lines.push_back(cur);
    Assign(lines);
}

std::vector<std::string> TStrings::ToVector() const {
    std::vector<std::string> v;
    v.reserve(items_.size());
    for (const auto& i : items_)
        v.push_back(i.text);
    return v;
}

void TStrings::Sort() {
    // Stable, so texts that differ just in case keep their order: b, A, a becomes A, a, b.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return std::lexicographical_compare(a.text.begin(), a.text.end(), b.text.begin(), b.text.end(),
                                            [](char x, char y) {
                                                return std::tolower(static_cast<unsigned char>(x)) <
                                                       std::tolower(static_cast<unsigned char>(y));
                                            });
    });
    Notify(Change::Reset, -1);
}
