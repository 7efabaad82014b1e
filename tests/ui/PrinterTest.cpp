// Printing to a PDF file: the pages are there and show what was drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "Util/DebugStream.h"
#include "platform/Process.h"
#include "ui/ui.h"

namespace fs = std::filesystem;

namespace {

// Sets KOVA_PRINT_TO for the scope of one test. The destructor removes the variable and does not
// restore an earlier value, which is what EnvScope below does.
struct PrintTo {
    explicit PrintTo(const fs::path& p) { setenv("KOVA_PRINT_TO", p.c_str(), 1); }
    ~PrintTo() { unsetenv("KOVA_PRINT_TO"); }
};

// The process id keeps test processes running at the same time apart, and remove_all clears what
// an earlier process with the same id left behind, so the folder starts empty. The caller removes
// it.
fs::path TempDir(const char* name) {
    fs::path d =
        fs::temp_directory_path() / (std::string("kova-ui-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

bool HavePdftoppm() {
    return access("/usr/bin/pdftoppm", X_OK) == 0;
}

// Dark pixels of a page image inside a rectangle given as fractions of the page.
int DarkIn(TBitmap& page, double l, double t, double r, double b) {
    int n = 0;
    // The fractions are cut to whole pixels and the right and bottom ends are left out: on a page
    // 400 pixels wide, l = 0.25 and r = 0.5 cover columns 100 to 199.
    for (int y = int(t * page.Height()); y < int(b * page.Height()); ++y)
        for (int x = int(l * page.Width()); x < int(r * page.Width()); ++x) {
            TColor c = page.Canvas().Pixel(x, y);
            // All three channels must be below 100, so pale grey edges of smoothed strokes and
            // strong single colours such as (255, 0, 0) do not count.
            if (GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100) ++n;
        }
    return n;
}

} // namespace

TEST(Printer, WritesThePagesToThePdfNamedByKovaPrintTo) {
    fs::path dir = TempDir("print");
    fs::path pdf = dir / "histogram.pdf";
    PrintTo to(pdf);
    TPrinter* p = Printer();
    p->SetTitle("Histogram Print");
    p->SetOrientation(poLandscape);
    p->BeginDoc();
    EXPECT_TRUE(p->Printing());
    EXPECT_EQ(p->OutputName(), pdf.string());
    int w = p->PageWidth(), h = p->PageHeight();
    EXPECT_GT(w, h) << "landscape";
    EXPECT_EQ(p->PixelsPerInch(), 600);
    EXPECT_EQ(p->Canvas().SurfaceWidth(), w);
    // Page 1: a filled box in the top-left quarter; page 2: one in the bottom-right quarter.
    TCanvas& c = p->Canvas();
    c.Brush().Color = clBlack;
    // The box spans 10% to 40% of the printable area, while DarkIn later samples 15% to 35% of the
    // whole page. That slack absorbs the shift caused by the margins.
    c.Rectangle(w / 10, h / 10, w * 4 / 10, h * 4 / 10);
    c.Font().SetSize(12);
    // 12 points at 600 pixels per inch are 12 * 600 / 72 = 100 pixels, and a line is about 1.15
    // times that, 115. Heights from 75 to 155 pass; a font sized for a 96 dpi screen would give
    // under 20.
    EXPECT_NEAR(c.TextHeight("W"), 12 * 600 / 72 * 1.15, 40) << "fonts scale to the printer";
    // The brush is still black from the box, so it is cleared to keep a black ground from being
    // drawn behind the text.
    c.Brush().Style = TBrushStyle::bsClear;
    c.TextOut(w / 10, h / 2, "Frequency of Profits and Losses");
    p->NewPage();
    EXPECT_EQ(p->PageNumber(), 2);
    // Without a solid brush the second box would be a mere outline and its sampled middle blank.
    // The colour is not set again: the page 2 check relies on the canvas reference and its black
    // brush outlasting NewPage.
    c.Brush().Style = TBrushStyle::bsSolid;
    c.Rectangle(w * 6 / 10, h * 6 / 10, w * 9 / 10, h * 9 / 10);
    p->EndDoc();
    EXPECT_FALSE(p->Printing());

    ASSERT_TRUE(fs::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    // The skip returns from the test here, after the checks that need no external tool have run.
    if (!HavePdftoppm()) GTEST_SKIP() << "pdftoppm is not installed";
    // pdftoppm appends the page number to this prefix, padded to the digits of the page count: two
    // pages give page-1.png and page-2.png, where ten would start at page-01.png.
    fs::path prefix = dir / "page";
    pid_t pid = 0;
    ASSERT_EQ(platform::SpawnProcess({"pdftoppm", "-png", "-r", "60", pdf.string(), prefix.string()}, &pid),
              0);
    // The child writes the images, so they can be loaded once it has exited with status 0.
    ASSERT_EQ(platform::WaitForProcess(pid), 0);
    TBitmap page1, page2;
    ASSERT_TRUE(page1.LoadFromFile((dir / "page-1.png").string()));
    ASSERT_TRUE(page2.LoadFromFile((dir / "page-2.png").string()));
    // EndDoc must not leave an extra blank page behind the last one drawn.
    EXPECT_FALSE(fs::exists(dir / "page-3.png"));
    EXPECT_GT(page1.Width(), page1.Height());
    EXPECT_GT(DarkIn(page1, 0.15, 0.15, 0.35, 0.35), 100);
    EXPECT_EQ(DarkIn(page1, 0.65, 0.65, 0.85, 0.85), 0);
    // The limit is low because thin strokes at 60 dpi are mostly smoothed to grey and few pixels
    // fall below DarkIn's threshold.
    EXPECT_GT(DarkIn(page1, 0.1, 0.45, 0.5, 0.6), 10) << "the text";
    EXPECT_GT(DarkIn(page2, 0.65, 0.65, 0.85, 0.85), 100);
    EXPECT_EQ(DarkIn(page2, 0.15, 0.15, 0.35, 0.35), 0);
    // Kept for looking at: the first page as the printer drew it.
    page1.SaveToPng(KOVA_BINARY_DIR "/png/printer-page-1.png");
    fs::remove_all(dir);
}

TEST(Printer, AbortDiscardsTheJobAndMisuseIsAnError) {
    fs::path dir = TempDir("abort");
    fs::path pdf = dir / "aborted.pdf";
    PrintTo to(pdf);
    TPrinter* p = Printer();
    EXPECT_THROW(p->NewPage(), std::exception);
    EXPECT_THROW(p->EndDoc(), std::exception);
    p->BeginDoc();
    // The refused second BeginDoc must leave the running job usable, since the next line still
    // draws on it.
    EXPECT_THROW(p->BeginDoc(), std::exception);
    p->Canvas().Rectangle(0, 0, 100, 100);
    p->Abort();
    EXPECT_TRUE(p->Aborted());
    EXPECT_FALSE(p->Printing());
    EXPECT_FALSE(fs::exists(pdf));
    fs::remove_all(dir);
}

TEST(Printer, AnUnwritableTargetIsAClearError) {
    PrintTo to("/nonexistent-folder/x/out.pdf");
    TPrinter* p = Printer();
    try {
        p->BeginDoc();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-folder/x/out.pdf"), std::string::npos) << e.what();
    }
    // A BeginDoc that throws must not leave a job open.
    EXPECT_FALSE(p->Printing());
}

TEST(Printer, WithoutAPrinterTheJobTitleNamesAPdfInTheCurrentFolder) {
    fs::path dir = TempDir("default");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    unsetenv("KOVA_PRINT_TO");
    TPrinter* p = Printer();
    p->SetTitle("P/L Print");
    p->BeginDoc();
    // A name without ".pdf" means that a system printer took the job. It is aborted so that the
    // test puts nothing on paper, and the folder is restored first because GTEST_SKIP returns.
    if (p->OutputName().find(".pdf") == std::string::npos) {
        p->Abort();
        fs::current_path(old);
        GTEST_SKIP() << "a system printer is installed: " << p->OutputName();
    }
    EXPECT_EQ(p->OutputName(), "P-L Print.pdf") << "a title cannot lead into another folder";
    p->EndDoc();
    EXPECT_TRUE(fs::exists(dir / "P-L Print.pdf"));
    // The current folder belongs to the whole process, so it is put back before the temporary one
    // is deleted.
    fs::current_path(old);
    fs::remove_all(dir);
}

TEST(Printer, AJobThatWentToAPdfSaysWhichFileInTheDebugStreamAndAHint) {
    fs::path dir = TempDir("notice");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    std::FILE* log = std::tmpfile();
    auto* stream = new TDebugStream();
    stream->AttachLogFile(log);
    // dup gives a second descriptor with the same file position as log. Rewinding copy therefore
    // moves the writer too, and the read loop below must run to the end of the file so that the
    // next notice is appended and not written over the first.
    std::FILE* copy = fdopen(dup(fileno(log)), "r");
    // The expected notices hold full paths, although the variable and the title give bare file
    // names that are resolved against the current folder.
    struct Case {
        const char* printTo; // nullptr: no KOVA_PRINT_TO
        std::string notice;
    } cases[] = {
        {"named.pdf", "\"Chart Print\" was printed to the PDF file " + (dir / "named.pdf").string() +
                          " (named by KOVA_PRINT_TO)."},
        {nullptr, "\"Chart Print\" was printed to the PDF file " + (dir / "Chart Print.pdf").string() +
                      " (no printer is set up)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        if (c.printTo)
            setenv("KOVA_PRINT_TO", c.printTo, 1);
        else
            unsetenv("KOVA_PRINT_TO");
        TPrinter* p = Printer();
        p->SetTitle("Chart Print");
        p->BeginDoc();
        p->Canvas().TextOut(100, 100, "x");
        if (p->OutputName().find(".pdf") == std::string::npos) {
            p->Abort(); // a system printer takes the default job: nothing to tell
            continue;
        }
        p->EndDoc();
        EXPECT_EQ(p->PdfNotice(), c.notice);
        EXPECT_EQ(Application->HintText(), c.notice);
        std::rewind(copy);
        std::string logged;
        char buf[1024];
        // Each line replaces the one before, so the last line logged remains: in the second pass
        // the first notice is read and dropped. A line over 1,023 characters would arrive in
        // pieces and leave just its tail.
        while (std::fgets(buf, sizeof buf, copy))
            logged = buf;
        EXPECT_EQ(logged, c.notice + "\n");
    }
    unsetenv("KOVA_PRINT_TO");
    ui::HideHint();
    std::fclose(copy);
    delete stream;
    // Clears the global so that later code cannot reach the deleted stream through it.
    DebugStream = nullptr;
    fs::current_path(old);
    fs::remove_all(dir);
}

namespace {

// Sets an environment variable for a scope (nullptr: unset), and puts the old value back.
struct EnvScope {
    EnvScope(const char* name, const char* value) : name(name) {
        // The value is copied because setenv may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) saved = old;
        had = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    // The pointer is kept, not the characters, so the name must outlive the scope; the callers
    // here pass literals.
    const char* name;
    std::string saved;
    // Tells a variable that was set to an empty string from one that was not set, as saved is
    // empty in both cases.
    bool had = false;
};

// Reads in binary so that two files can be compared byte for byte; a file that cannot be opened
// gives an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// A print named after its job never replaces an earlier one: the next job of the same title takes
// "<title> (2).pdf", then "(3)", and so on; the earlier files keep their pages. A file that
// KOVA_PRINT_TO names is the user's choice and is written over.
TEST(Printer, AJobNamedAfterItsTitleTakesAFreeName) {
    fs::path dir = TempDir("free-name");
    fs::path old = fs::current_path();
    fs::current_path(dir);
    {
        EnvScope to("KOVA_PRINT_TO", nullptr);
        TPrinter* p = Printer();
        p->SetTitle("Chart Print");
        std::vector<std::string> names;
        std::string first;
        for (int job = 1; job <= 3; ++job) {
            p->BeginDoc();
            if (p->OutputName().find(".pdf") == std::string::npos) {
                p->Abort(); // a system printer takes the job
                break;
            }
            // Text and position differ from job to job, so a later job written over the first file
            // would change its bytes.
            p->Canvas().TextOut(100, 100 * job, "job " + std::to_string(job));
            p->EndDoc();
            names.push_back(p->OutputName());
            EXPECT_NE(p->PdfNotice().find((dir / names.back()).string()), std::string::npos)
                << p->PdfNotice();
            // Read before the second job starts, as the reference for the comparison after the
            // loop.
            if (job == 1) first = ReadAll(dir / "Chart Print.pdf");
        }
        // The list is empty when a system printer took the first job, and then there are no file
        // names to check.
        if (!names.empty()) {
            EXPECT_EQ(names, (std::vector<std::string>{"Chart Print.pdf", "Chart Print (2).pdf",
                                                       "Chart Print (3).pdf"}));
            EXPECT_EQ(ReadAll(dir / "Chart Print.pdf"), first) << "the first print is kept";
            // A name taken by an aborted job is given back.
            p->BeginDoc();
            EXPECT_EQ(p->OutputName(), "Chart Print (4).pdf");
            p->Abort();
            EXPECT_FALSE(fs::exists(dir / "Chart Print (4).pdf"));
        }
    }
    {
        EnvScope to("KOVA_PRINT_TO", "named.pdf");
        TPrinter* p = Printer();
        for (int job = 0; job < 2; ++job) {
            p->BeginDoc();
            p->EndDoc();
            EXPECT_EQ(p->OutputName(), "named.pdf");
        }
        EXPECT_FALSE(fs::exists(dir / "named (2).pdf"));
    }
    ui::HideHint();
    fs::current_path(old);
    fs::remove_all(dir);
}

// The paper of a PDF follows the user's locale: Letter in the United States and Canada, A4
// elsewhere; LC_ALL before LC_PAPER before LANG, as the C library reads them.
TEST(Printer, APdfHasThePaperOfTheUsersLocale) {
    // The country decides, not the language: fr_CA gives Letter and en_GB gives A4. A codeset or
    // @modifier after it changes nothing, and a name without a country gives A4.
    struct Name {
        const char* name;
        TPaperSize paper;
    } names[] = {
        {"en_US.UTF-8", TPaperSize::Letter},
        {"en_CA", TPaperSize::Letter},
        {"fr_CA.UTF-8", TPaperSize::Letter},
        {"es_US@latin", TPaperSize::Letter},
        {"en_GB.UTF-8", TPaperSize::A4},
        {"de_DE", TPaperSize::A4},
        {"C", TPaperSize::A4},
        {"POSIX", TPaperSize::A4},
        {"C.UTF-8", TPaperSize::A4},
        {"", TPaperSize::A4},
    };
    for (const Name& n : names)
        EXPECT_EQ(PaperSizeOfLocale(n.name), n.paper) << n.name;

    // A nullptr leaves the variable unset. An empty value counts as unset too: in the fourth case
    // LC_ALL is "", so LC_PAPER's en_US decides and gives Letter despite the German LANG.
    struct Env {
        const char* all;
        const char* paper;
        const char* lang;
        TPaperSize expected;
    } envs[] = {
        {nullptr, nullptr, "en_US.UTF-8", TPaperSize::Letter},
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", TPaperSize::A4},
        {"en_CA.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", TPaperSize::Letter},
        {"", "en_US.UTF-8", "de_DE.UTF-8", TPaperSize::Letter},
        {nullptr, nullptr, nullptr, TPaperSize::A4},
    };
    fs::path dir = TempDir("paper");
    for (const Env& e : envs) {
        SCOPED_TRACE(std::string(e.all ? e.all : "-") + " " + (e.paper ? e.paper : "-") + " " +
                     (e.lang ? e.lang : "-"));
        // The three scopes end with each pass, so no case sees the variables of the one before.
        EnvScope all("LC_ALL", e.all), paper("LC_PAPER", e.paper), lang("LANG", e.lang);
        EXPECT_EQ(UserPaperSize(), e.expected);
        PrintTo to(dir / "paper.pdf");
        TPrinter* p = Printer();
        // The ratios below are height by width of an upright page; landscape would turn them over.
        p->SetOrientation(poPortrait);
        const double before = double(p->PageHeight()) / p->PageWidth();
        p->BeginDoc();
        const double ratio = double(p->PageHeight()) / p->PageWidth();
        p->EndDoc();
        // The printable area within 6.35 mm margins: Letter 10.5 in by 8 in, A4 284.3 mm by 197.3 mm.
        const double wanted = e.expected == TPaperSize::Letter ? 10.5 / 8 : 284.3 / 197.3;
        EXPECT_NEAR(ratio, wanted, 0.005);
        EXPECT_NEAR(before, wanted, 0.005) << "the page before the job starts";
    }
    fs::remove_all(dir);
}
