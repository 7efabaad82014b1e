// The Windows-1252 table, the clipboard and string lists.
#include <QString>
#include <gtest/gtest.h>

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

TEST(Clipboard, KeepsEightBitTextWithItsLineBreaks) {
    const std::string text = "Date\tP/L\r\n2024-01-02\t-12.50\r\nCaf\xE9 \x80\r\n";
    Clipboard::SetText(text);
    EXPECT_TRUE(Clipboard::HasText());
    EXPECT_EQ(Clipboard::GetText(), text);
    Clipboard::SetText("");
    EXPECT_EQ(Clipboard::GetText(), "");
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
