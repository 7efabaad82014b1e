// The Windows-1252 table, the clipboard and string lists.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <gtest/gtest.h>
#include <random>

#include "platform/heap/CountedHeap.h"
#include "ui/ui.h"

TEST(CodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(ui::FromQ(ui::ToQ(all)), all);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(ui::UnicodeToByte(ui::ByteToUnicode(static_cast<unsigned char>(b))), b);
}

TEST(CodePage, TheTableMatchesWindows1252) {
    struct {
        unsigned char byte;
        char32_t unicode;
    } const cases[] = {{0x41, U'A'},   {0x80, 0x20AC}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x92, 0x2019},
                       {0x96, 0x2013}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9},
                       {0xFF, 0x00FF}, {0x81, 0x0081}, {0x9D, 0x009D}};
    for (const auto& c : cases)
        EXPECT_EQ(ui::ByteToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(ui::ToQ("Caf\xE9 \x80"), QString::fromUtf8("Caf\u00e9 \u20ac"));
    // Characters without a byte become '?'.
    EXPECT_EQ(ui::FromQ(QString::fromUtf8("\u03a9x\U0001F600")), "?x?");
}

// The conversion byte by byte, as ToQ made it before it widened blocks without table bytes at once.
QString ByteByByte(const std::string& text) {
    QString out;
    out.resize(static_cast<qsizetype>(text.size()));
    QChar* p = out.data();
    for (unsigned char c : text)
        *p++ = QChar(static_cast<char16_t>(ui::ByteToUnicode(c)));
    return out;
}

// The forms of the conversion (each form this build has, and ToQ, which takes the program's) that
// differ from the byte-by-byte one on text: empty when none does.
std::string FormsDifferingFromByteByByte(const std::string& text) {
    const QString expected = ByteByByte(text);
    std::string differing;
    if (ui::ToQ(text) != expected) differing += " ToQ";
    for (platform::VectorForm form : platform::kBuiltVectorForms)
        if (ui::ToQBy(form, text) != expected) differing += std::string(" ") + platform::VectorFormName(form);
    return differing;
}

TEST(CodePage, ToQEqualsTheByteByByteConversion) {
    // Every byte at every place of a block of sixteen and of a text's unaligned tail.
    for (int b = 0; b < 256; ++b)
        for (size_t length : {1, 15, 16, 17, 31, 32, 33, 40})
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = static_cast<char>(b);
                ASSERT_EQ(FormsDifferingFromByteByByte(text), "")
                    << "byte " << b << " at " << at << " of " << length;
            }
    // Texts of every length and mix: ASCII only, Latin-1 letters, table bytes now and then or often.
    std::mt19937 rng(25);
    for (int i = 0; i < 20000; ++i) {
        const size_t length = rng() % 200;
        const unsigned kind = rng() % 4;
        std::string text(length, ' ');
        for (char& c : text) {
            const unsigned r = rng();
            c = static_cast<char>(kind == 0   ? r % 128
                                  : kind == 1 ? (r % 64 ? 32 + r % 96 : 0x80 + r % 32)
                                  : kind == 2 ? 0xA0 + r % 96
                                              : r % 256);
        }
        ASSERT_EQ(FormsDifferingFromByteByByte(text), "") << i;
    }
    EXPECT_TRUE(ui::ToQ(std::string()).isEmpty());
    EXPECT_EQ(ui::ToQ(std::string()).isNull(), ByteByByte(std::string()).isNull());
    for (platform::VectorForm form : platform::kBuiltVectorForms)
        EXPECT_EQ(ui::ToQBy(form, std::string()).isNull(), ByteByByte(std::string()).isNull());
#if defined(__x86_64__)
    // Every x86-64 build has the SSE2 form, so the loops above compare both.
    EXPECT_TRUE(platform::HasVectorForm(platform::VectorForm::Sse2));
#endif
}

TEST(Clipboard, KeepsEightBitTextWithItsLineBreaks) {
    const std::string text = "Date\tP/L\r\n2024-01-02\t-12.50\r\nCaf\xE9 \x80\r\n";
    Clipboard::SetText(text);
    EXPECT_TRUE(Clipboard::HasText());
    EXPECT_EQ(Clipboard::GetText(), text);
    Clipboard::SetText("");
    EXPECT_EQ(Clipboard::GetText(), "");
}

// What a paste reads: the clipboard's plain text as Unicode, and its bytes as UTF-8.
TEST(Clipboard, AReaderGetsTheTextInUnicode) {
    struct {
        std::string bytes;
        const char* utf8;
    } const cases[] = {
        {"Date\tP/L\r\n2024-01-02\t-12.50\r\n", "Date\tP/L\r\n2024-01-02\t-12.50\r\n"},
        {"Caf\xE9 \x80 \x85\x92\r\n", "Caf\u00e9 \u20ac \u2026\u2019\r\n"},
        // Bytes Windows-1252 leaves undefined are the control characters of the same number.
        {"\x81\x9D", "\u0081\u009d"},
        {"", ""},
    };
    QClipboard* c = QGuiApplication::clipboard();
    ASSERT_NE(c, nullptr);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.utf8);
        for (bool moved : {false, true}) {
            std::string text = k.bytes;
            if (moved)
                Clipboard::SetText(std::move(text));
            else
                Clipboard::SetText(text);
            const QMimeData* m = c->mimeData();
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->hasText());
            EXPECT_TRUE(m->formats().contains("text/plain"));
            EXPECT_EQ(c->text(), QString::fromUtf8(k.utf8));
            EXPECT_EQ(m->text(), QString::fromUtf8(k.utf8));
            EXPECT_EQ(m->data("text/plain"), QByteArray(k.utf8));
            // Read again: the same text each time.
            EXPECT_EQ(c->text(), QString::fromUtf8(k.utf8));
            EXPECT_EQ(Clipboard::GetText(), k.bytes);
        }
    }
}

// Another program's text (or one set through Qt) is read back in Windows-1252.
TEST(Clipboard, TextSetThroughQtIsReadInWindows1252) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8("Caf\u00e9 \u20ac \u03a9\r\n"));
    EXPECT_TRUE(Clipboard::HasText());
    EXPECT_EQ(Clipboard::GetText(), "Caf\xE9 \x80 ?\r\n");
    Clipboard::Clear();
}

// The heap at its peak while a text goes to the clipboard, over base.
uint64_t PeakOfSetText(const std::string& text, uint64_t base) {
    platform::heap::ResetPeak();
    Clipboard::SetText(text);
    return platform::heap::PeakBytes() - base;
}

TEST(Clipboard, ANewTextIsTakenAfterTheOldOneIsFreedAndHeldOnce) {
    // A text of 4 MB: the clipboard holds its bytes, one a character, and no converted form.
    const std::string text(size_t(4) << 20, 'x');
    Clipboard::SetText("");
    const uint64_t base = platform::heap::BytesInUse();
    const uint64_t first = PeakOfSetText(text, base);
    const uint64_t second = PeakOfSetText(text, base);
    EXPECT_GE(first, text.size());
    // A converted form would add twice the text's length.
    EXPECT_LE(first, text.size() + text.size() / 8) << "first " << first;
    // The second text is taken once the first one is gone: the peak is the first one's.
    EXPECT_LE(second, first + text.size() / 8) << "first " << first << ", second " << second;
    EXPECT_EQ(Clipboard::GetText(), text);
    // Clear lets go of the held text.
    const uint64_t held = platform::heap::BytesInUse();
    Clipboard::Clear();
    EXPECT_FALSE(Clipboard::HasText());
    EXPECT_LE(platform::heap::BytesInUse() + text.size(), held);
}

// A text handed over is kept in its own storage: nothing of its size is made for the clipboard,
// and a read by a paste makes its converted form only while it is read.
TEST(Clipboard, AHandedOverTextIsKeptInItsOwnStorage) {
    std::string text(size_t(4) << 20, 'y');
    Clipboard::Clear();
    const uint64_t base = platform::heap::BytesInUse();
    platform::heap::ResetPeak();
    Clipboard::SetText(std::move(text));
    EXPECT_LE(platform::heap::PeakBytes() - base, size_t(64) << 10);
    EXPECT_EQ(Clipboard::GetText().size(), size_t(4) << 20);
    const uint64_t held = platform::heap::BytesInUse();
    EXPECT_EQ(QGuiApplication::clipboard()->text().size(), qsizetype(4) << 20);
    EXPECT_LE(platform::heap::BytesInUse(), held + (size_t(64) << 10));
    Clipboard::Clear();
    EXPECT_LE(platform::heap::BytesInUse() + (size_t(4) << 20), held);
}

TEST(Strings, ListOperationsAndTheirNotifications) {
    TStrings s;
    std::vector<std::pair<TStrings::Change, int>> seen;
    s.OnChange = [&](TStrings::Change c, int i) { seen.emplace_back(c, i); };
    s.Add("b");
    s.Insert(0, "a");
    s.SetString(1, "c");
    s.Delete(0);
    EXPECT_EQ(s.ToVector(), std::vector<std::string>{"c"});
    s.BeginUpdate();
    s.Add("x");
    s.Add("y");
    s.EndUpdate();
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back().first, TStrings::Change::Reset);
    s.SetText("one\r\ntwo\nthree\rfour");
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Text(), "one\r\ntwo\r\nthree\r\nfour\r\n");
    s.Assign({"b", "A", "c"});
    s.Sort();
    EXPECT_EQ(s.ToVector(), (std::vector<std::string>{"A", "b", "c"}));
}

TEST(FileDialogs, FiltersMatchWithoutCase) {
    EXPECT_TRUE(TFileDialog::Matches("*.txt;*.prn", "TRADES.TXT"));
    EXPECT_TRUE(TFileDialog::Matches("*.*", "noext"));
    EXPECT_FALSE(TFileDialog::Matches("*.txt", "trades.txt.bak"));
    EXPECT_EQ(TFileDialog::QtFilter("Text files (*.txt)|*.txt;*.Prn|All files (*.*)|*.*"),
              "Text files (*.txt *.Prn);;All files (*)");
    EXPECT_EQ(TFileDialog::QtFilter("Microsoft Excel File|*.xls"), "Microsoft Excel File (*.xls)");
}
